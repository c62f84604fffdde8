// The rules of substance that individual records add to the shared wire rules.
#include "core/model/Announcement.h"
#include "core/model/ConsoleMessage.h"
#include "core/model/ConsoleThread.h"
#include "core/model/InboxItem.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using nlohmann::json;

// Builds a valid inbox item holding only the required keys, then json::update overwrites or adds
// the keys in changes, so each test varies just what it names.
json inboxItem(const json &changes = json::object())
{
    json item = json::parse(R"({"message_id": "m1", "kind": "notify", "body": "b", "priority": "normal",
        "created_at": "2024-05-01T09:30:00Z", "application": {"id": "a", "name": "n"}})");
    item.update(changes);
    return item;
}

// Decodes a two-item page whose second item is the given one and returns the resulting error; the
// valid first item puts the failing one at index 1, so paths start with messages[1].
DecodingError pageFailure(const json &item)
{
    try {
        decodeJson<InboxPage>(json{{"messages", json::array({inboxItem(), item})}});
    } catch (const DecodingError &e) {
        return e;
    }
    ADD_FAILURE() << "page decoded with " << item;
    return DecodingError(DecodingError::Kind::dataCorrupted, "none");
}

TEST(InboxItemRules, anItemWithoutThreadStartsItsOwn)
{
    // With thread_id missing or null the item starts its own thread and takes message_id; an empty
    // string is a present value and is kept.
    EXPECT_EQ(decodeJson<InboxItem>(inboxItem()).threadId, "m1");
    EXPECT_EQ(decodeJson<InboxItem>(inboxItem({{"thread_id", nullptr}})).threadId, "m1");
    EXPECT_EQ(decodeJson<InboxItem>(inboxItem({{"thread_id", "m0"}})).threadId, "m0");
    EXPECT_EQ(decodeJson<InboxItem>(inboxItem({{"thread_id", ""}})).threadId, "");

    const AppRef app{"a", "n", std::nullopt};
    // The constructor follows the same rule: nullopt in the second-to-last argument gives threadId
    // the message id, while an empty string there is kept.
    const InboxItem own("m9", MessageKind::notify, std::nullopt, "b", std::nullopt, std::nullopt, std::nullopt,
                        Priority::normal, std::nullopt, Timestamp{}, std::nullopt, std::nullopt, std::nullopt, app,
                        std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(own.threadId, "m9");
    const InboxItem reply("m9", MessageKind::notify, std::nullopt, "b", std::nullopt, std::nullopt, std::nullopt,
                          Priority::normal, std::nullopt, Timestamp{}, std::nullopt, std::nullopt, std::nullopt, app,
                          std::nullopt, std::string(), std::nullopt);
    EXPECT_EQ(reply.threadId, "");
    // The derived thread id is written out, so thread_id is present after encoding.
    EXPECT_EQ(encodeJson(own)["thread_id"], "m9");
}

TEST(InboxItemRules, enumerationsAcceptOnlyTheirWireTexts)
{
    const struct
    {
        const char *key;
        json value;
        bool accepted;
    } cases[] = {
        {"kind", "ask", true},
        {"kind", "Ask", false},
        {"kind", " ask", false},
        {"kind", "poll", false},
        {"kind", "", false},
        {"priority", "high", true},
        {"priority", "urgent", false},
        {"reply_state", "expired", true},
        {"reply_state", "NONE", false},
    };
    // Accepted texts must encode back unchanged; rejected ones are decoded inside a page so the
    // error path shows the item index.
    for (const auto &c : cases) {
        const json item = inboxItem({{c.key, c.value}});
        if (c.accepted) {
            EXPECT_NO_THROW(decodeJson<InboxItem>(item)) << c.key << c.value;
            EXPECT_EQ(encodeJson(decodeJson<InboxItem>(item))[c.key], c.value);
        } else {
            const auto error = pageFailure(item);
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted) << c.key << c.value;
            EXPECT_EQ(error.path(), std::string("messages[1].") + c.key);
        }
    }
    // A number where the enumeration text belongs is the wrong JSON type, so the error is
    // typeMismatch rather than dataCorrupted.
    EXPECT_EQ(pageFailure(inboxItem({{"kind", 1}})).kind(), DecodingError::Kind::typeMismatch);
    // reply_state is optional, so null reads as absent instead of failing.
    EXPECT_EQ(decodeJson<InboxItem>(inboxItem({{"reply_state", nullptr}})).replyState, std::nullopt);
}

TEST(InboxItemRules, enumerationTextsBothWays)
{
    EXPECT_EQ(enumText(MessageKind::ask), "ask");
    EXPECT_EQ(enumText(Priority::normal), "normal");
    EXPECT_EQ(enumText(ReplyState::answered), "answered");
    EXPECT_EQ(enumFromText<ReplyState>("none"), ReplyState::none);
    // Matching is exact, so a change of case, a trailing space, an empty string or an unknown word
    // each give nullopt.
    for (const char *text : {"None", "none ", "", "unanswered"})
        EXPECT_EQ(enumFromText<ReplyState>(text), std::nullopt) << text;
}

TEST(InboxItemRules, anItemThatFailsFailsItsPage)
{
    const struct
    {
        json item;
        const char *path;
    } cases[] = {
        {inboxItem({{"application", {{"id", "a"}}}}), "messages[1].application.name"},
        {inboxItem({{"created_at", "2024-05-01 09:30:00"}}), "messages[1].created_at"},
        {inboxItem({{"choices", json::array({"a", 1})}}), "messages[1].choices[1]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(pageFailure(c.item).path(), c.path);
    EXPECT_EQ(pageFailure(inboxItem({{"created_at", "2024-05-01 09:30:00"}})).description(),
              "Invalid ISO8601 date: 2024-05-01 09:30:00");
    // messages is required, so an empty object fails.
    EXPECT_THROW(decodeJson<InboxPage>(json::object()), DecodingError);
    // retention_days given as a string fails even though the messages list is valid.
    EXPECT_THROW(decodeJson<InboxPage>(json{{"messages", json::array()}, {"retention_days", "30"}}), DecodingError);
}

TEST(InboxItemRules, emptyChoicesAndEmptyPagesStayPresent)
{
    // An empty choices array stays an empty vector, unlike the absent choices of an item without
    // the key.
    EXPECT_EQ(decodeJson<InboxItem>(inboxItem({{"choices", json::array()}})).choices, std::vector<std::string>{});
    EXPECT_EQ(decodeJson<InboxItem>(inboxItem()).choices, std::nullopt);
    const auto page = decodeJson<InboxPage>(json{{"messages", json::array()}});
    EXPECT_TRUE(page.messages.empty());
    // The optional page fields stay unset when their keys are missing.
    EXPECT_FALSE(page.nextCursor || page.syncCursor || page.retentionDays);
}

TEST(ConsoleRecipientRules, identityIsTheSubscriptionElseTheDevice)
{
    const auto withSubscription = parseJson<ConsoleRecipient>(
        R"({"subscription_id": "s1", "device": "d1", "platform": "ios", "status": "read"})");
    // id() prefers subscription_id and falls back to device when it is null or missing.
    EXPECT_EQ(withSubscription.id(), "s1");
    const auto first = parseJson<ConsoleRecipient>(R"({"subscription_id": null, "device": "d1", "platform": "ios", "status": "sent"})");
    const auto second = parseJson<ConsoleRecipient>(R"({"device": "d1", "platform": "ios", "status": "failed"})");
    EXPECT_EQ(first.id(), "d1");
    EXPECT_EQ(first.id(), second.id());
    // Both share an id but differ in status, so equality compares more than id().
    EXPECT_NE(first, second);
    // device is required even when subscription_id is set.
    EXPECT_THROW(parseJson<ConsoleRecipient>(R"({"subscription_id": "s1", "platform": "ios", "status": "sent"})"),
                 DecodingError);
}

TEST(SendTargetRules, writtenAsBroadcastOrSubscriptionList)
{
    // Broadcast is written as a bare string and a subscription list as an array of sub:-prefixed
    // ids, keeping order and duplicates; an empty list is an empty array.
    const struct
    {
        SendTarget target;
        const char *written;
    } cases[] = {
        {SendTarget::broadcast(), R"("broadcast")"},
        {SendTarget::subs({"a", "b"}), R"(["sub:a","sub:b"])"},
        {SendTarget::subs({"b", "b"}), R"(["sub:b","sub:b"])"},
        {SendTarget::subs({}), R"([])"},
        {SendTarget::subs({"x\"/y"}), R"(["sub:x\"/y"])"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(writeJson(c.target), c.written);
        // Each written form must parse back to an equal target.
        EXPECT_EQ(parseJson<SendTarget>(c.written), c.target) << c.written;
    }
    // A body holding it as a field writes it under that field's key.
    struct Body
    {
        SendTarget to = SendTarget::broadcast();
        std::string body;
        static constexpr auto fields()
        {
            return std::tuple{coding::field("to", &Body::to), coding::field("body", &Body::body)};
        }
    };
    EXPECT_EQ(encodeJson(Body{SendTarget::subs({"s1"}), "hi"}), json::parse(R"({"to": ["sub:s1"], "body": "hi"})"));
    // A string other than broadcast, ids without the sub: prefix, and a number are all rejected.
    for (const char *bad : {R"("all")", R"(["s1"])", R"(3)"})
        EXPECT_THROW(parseJson<SendTarget>(bad), DecodingError) << bad;
}

TEST(AnnouncementRules, kindAndSeverityAreReadFromTheirTexts)
{
    // severity is missing here, so severityLevel() gives nullopt, and the written keys come out
    // sorted alphabetically.
    auto announcement = parseJson<Announcement>(R"({"id": "a", "kind": "sheet", "title": "t", "body": "b"})");
    EXPECT_TRUE(announcement.isSheet());
    EXPECT_FALSE(announcement.isPush());
    EXPECT_EQ(announcement.severityLevel(), std::nullopt);
    EXPECT_EQ(writeJson(announcement), R"({"body":"b","id":"a","kind":"sheet","title":"t"})");

    const struct
    {
        const char *severity;
        std::optional<AnnouncementSeverity> level;
    } cases[] = {
        {"info", AnnouncementSeverity::info}, {"warn", AnnouncementSeverity::warn},
        {"crit", AnnouncementSeverity::crit}, {"WARN", std::nullopt},
        {"warn ", std::nullopt},              {"critical", std::nullopt},
    };
    for (const auto &c : cases) {
        // severity holds raw text that severityLevel() maps only on an exact match, so a change of
        // case, a trailing space or a longer word gives nullopt.
        announcement.severity = c.severity;
        EXPECT_EQ(announcement.severityLevel(), c.level) << c.severity;
    }
    // With kind set to Push, neither isPush() nor isSheet() holds.
    announcement.kind = "Push";
    EXPECT_FALSE(announcement.isPush() || announcement.isSheet());

    EXPECT_EQ(announcementSeverityLabel(AnnouncementSeverity::info), "안내");
    EXPECT_EQ(announcementSeverityLabel(AnnouncementSeverity::warn), "주의");
    EXPECT_EQ(announcementSeverityLabel(AnnouncementSeverity::crit), "비상");
    EXPECT_TRUE(isNonCritical(AnnouncementSeverity::warn));
    EXPECT_FALSE(isNonCritical(AnnouncementSeverity::crit));
    const std::array expectedOrder = {AnnouncementSeverity::info, AnnouncementSeverity::warn,
                                      AnnouncementSeverity::crit};
    // allAnnouncementSeverities() lists the levels in the order info, warn, crit.
    EXPECT_EQ(allAnnouncementSeverities(), expectedOrder);
}

} // namespace
} // namespace pelimo
