/*
 * Checks the row types that sit between model values and database columns. InboxRow and
 * SubscriptionRow convert to and from their model types. OutboxOp maps its stored type text to
 * OutboxType, and SyncMeta keeps a device token only as its hash. Dates pass through PelDate text
 * and the choices list through the StringsJson form, so a round trip must give back an equal
 * value. Rows read back with text that cannot be parsed fall back to fixed defaults instead of
 * failing.
 */
#include "StoreTestSupport.h"

#include "core/store/InboxRow.h"
#include "core/store/OutboxOp.h"
#include "core/store/SubscriptionRow.h"
#include "core/store/SyncMeta.h"

using namespace pelimo;
using namespace pelimo::storetest;

namespace {

// Sets every optional field so that a round trip has to carry each one; the readAt fraction ".5"
// is later expected back as ".500".
InboxItem fullItem()
{
    InboxItem it = item("m1", "app1", "2025-03-01T09:30:00.123Z");
    it.kind = MessageKind::ask;
    it.url = "https://example.com/a";
    it.image = "https://example.com/a.png";
    it.icon = "bell";
    it.priority = Priority::high;
    it.expiresAt = at("2025-03-02T00:00:00Z");
    it.readAt = at("2025-03-01T10:00:00.5Z");
    it.replyState = ReplyState::answered;
    it.choices = std::vector<std::string>{"예", "아니오"};
    it.application.icon = "app-icon";
    it.myReply = "예";
    it.threadId = "t1";
    it.replySeenAt = at("2025-03-01T11:00:00Z");
    return it;
}

TEST(InboxRow, StoresEveryFieldInItsColumnForm)
{
    // The two flags after the item fill locally_deleted and notified, which the item itself does
    // not carry.
    const InboxRow row = InboxRow::fromItem(fullItem(), true, true);
    EXPECT_EQ(row.message_id, "m1");
    EXPECT_EQ(row.app_id, "app1");
    // "channel app1" comes from the helper item(), which names the channel after its app id.
    EXPECT_EQ(row.app_name, "channel app1");
    EXPECT_EQ(row.app_icon, "app-icon");
    EXPECT_EQ(row.kind, "ask");
    EXPECT_EQ(row.priority, "high");
    EXPECT_EQ(row.choices, "[\"예\",\"아니오\"]");
    EXPECT_EQ(row.reply_state, "answered");
    EXPECT_EQ(row.expires_at, "2025-03-02T00:00:00.000Z");
    EXPECT_EQ(row.created_at, "2025-03-01T09:30:00.123Z");
    EXPECT_EQ(row.read_at, "2025-03-01T10:00:00.500Z");
    EXPECT_TRUE(row.locally_deleted);
    EXPECT_TRUE(row.notified);
    EXPECT_EQ(row.my_reply, "예");
    EXPECT_EQ(row.thread_id, "t1");
    EXPECT_EQ(row.reply_seen_at, "2025-03-01T11:00:00.000Z");
}

TEST(InboxRow, RoundTripKeepsTheItem)
{
    const InboxItem full = fullItem();
    // With both flags false the row still converts back to an equal item, so the flags are state
    // of the row only.
    EXPECT_EQ(InboxRow::fromItem(full, false, false).toItem(), full);

    InboxItem bare = item("m2", "app1", "2025-03-01T09:30:00Z");
    bare.title.reset();
    const InboxRow row = InboxRow::fromItem(bare, false, false);
    // No choices and no reply state leave their columns absent rather than holding empty text.
    EXPECT_EQ(row.choices, std::nullopt);
    EXPECT_EQ(row.reply_state, std::nullopt);
    EXPECT_EQ(row.toItem(), bare);

    InboxItem emptyChoices = bare;
    emptyChoices.choices = std::vector<std::string>{};
    // An empty list is stored as "[]" and read back as an empty list, not as absent, which keeps
    // it apart from the bare item's missing choices.
    EXPECT_EQ(InboxRow::fromItem(emptyChoices, false, false).choices, "[]");
    EXPECT_EQ(InboxRow::fromItem(emptyChoices, false, false).toItem().choices, std::vector<std::string>{});
}

TEST(InboxRow, UnreadableStoredValuesTurnIntoFixedOnes)
{
    // Each case spoils one column of an otherwise valid row and checks what toItem falls back to.
    // createdAt becomes the zero Timestamp, and other dates and the reply state become absent.
    // kind and priority take notify and normal, with "ASK" unknown because matching is
    // case-sensitive. A missing thread_id falls back to the message id "m1".
    const InboxRow good = InboxRow::fromItem(fullItem(), false, false);
    const struct {
        const char* name;
        void (*spoil)(InboxRow&);
        void (*check)(const InboxItem&);
    } cases[] = {
        {"created_at empty", [](InboxRow& r) { r.created_at = ""; },
         [](const InboxItem& i) { EXPECT_EQ(i.createdAt, Timestamp{}); }},
        {"created_at a word", [](InboxRow& r) { r.created_at = "yesterday"; },
         [](const InboxItem& i) { EXPECT_EQ(i.createdAt, Timestamp{}); }},
        {"expires_at empty", [](InboxRow& r) { r.expires_at = ""; },
         [](const InboxItem& i) { EXPECT_EQ(i.expiresAt, std::nullopt); }},
        {"read_at garbage", [](InboxRow& r) { r.read_at = "soon"; },
         [](const InboxItem& i) { EXPECT_EQ(i.readAt, std::nullopt); }},
        {"kind in other case", [](InboxRow& r) { r.kind = "ASK"; },
         [](const InboxItem& i) { EXPECT_EQ(i.kind, MessageKind::notify); }},
        {"priority unknown", [](InboxRow& r) { r.priority = "urgent"; },
         [](const InboxItem& i) { EXPECT_EQ(i.priority, Priority::normal); }},
        {"reply_state unknown", [](InboxRow& r) { r.reply_state = "pending"; },
         [](const InboxItem& i) { EXPECT_EQ(i.replyState, std::nullopt); }},
        {"choices of numbers", [](InboxRow& r) { r.choices = "[1,2]"; },
         [](const InboxItem& i) { EXPECT_EQ(i.choices, std::nullopt); }},
        {"choices not JSON", [](InboxRow& r) { r.choices = "a,b"; },
         [](const InboxItem& i) { EXPECT_EQ(i.choices, std::nullopt); }},
        {"thread_id NULL", [](InboxRow& r) { r.thread_id.reset(); },
         [](const InboxItem& i) { EXPECT_EQ(i.threadId, "m1"); }},
        {"reply_seen_at garbage", [](InboxRow& r) { r.reply_seen_at = "x"; },
         [](const InboxItem& i) { EXPECT_EQ(i.replySeenAt, std::nullopt); }},
    };
    // SCOPED_TRACE labels any failing expectation inside check with the case name, since the
    // function pointers cannot stream it themselves.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        InboxRow row = good;
        c.spoil(row);
        c.check(row.toItem());
    }
}

TEST(SubscriptionRow, RoundTripAndUnreadableCreationTime)
{
    SubscriptionSummary s = subscription("s1", "app1", "2025-01-02T03:04:05.678Z");
    s.applicationIcon = "icon";
    s.applicationDescription = "desc";
    s.externalBound = true;
    s.externalId = "20240001";
    // Any text is accepted for externalIdMode and survives the round trip unchanged.
    s.externalIdMode = "whatever the service says";

    SubscriptionRow row = SubscriptionRow::fromSummary(s, true);
    EXPECT_EQ(row.subscription_id, "s1");
    EXPECT_EQ(row.app_id, "app1");
    EXPECT_EQ(row.created_at, "2025-01-02T03:04:05.678Z");
    EXPECT_TRUE(row.locally_removed);
    EXPECT_EQ(row.toSummary(), s);

    // An unreadable created_at gives the zero Timestamp, the same fallback as for inbox rows.
    row.created_at = "not a date";
    EXPECT_EQ(row.toSummary().createdAt, Timestamp{});
}

TEST(OutboxOp, TypeIsReadOnlyForTheFiveRawValues)
{
    const struct {
        const char* type;
        std::optional<OutboxType> expected;
    } cases[] = {
        {"markAppRead", OutboxType::markAppRead},       {"deleteMessage", OutboxType::deleteMessage},
        {"deleteMessages", OutboxType::deleteMessages}, {"deleteApp", OutboxType::deleteApp},
        {"unsubscribe", OutboxType::unsubscribe},       {"markAllRead", std::nullopt},
        {"MarkAppRead", std::nullopt},                  {"", std::nullopt},
    };
    // Only the five exact names map to a type; a change of case or an unknown name gives nullopt.
    for (const auto& c : cases) {
        OutboxOp op;
        op.type = c.type;
        EXPECT_EQ(op.opType(), c.expected) << c.type;
    }

    // make fills a fresh operation: the type written as its raw name, the time in PelDate text,
    // zero attempts and no error yet.
    const OutboxOp made = OutboxOp::make("id-1", OutboxType::deleteMessages, "{}", at("2025-03-01T09:30:00Z"));
    EXPECT_EQ(made.type, "deleteMessages");
    EXPECT_EQ(made.created_at, "2025-03-01T09:30:00.000Z");
    EXPECT_EQ(made.attempts, 0);
    EXPECT_EQ(made.last_error, std::nullopt);
}

TEST(SyncMeta, KeepsOnlyTheHashOfTheDeviceToken)
{
    // 64 is the length of a SHA-256 digest in hex; belongsTo checks a token against the stored
    // hash, so the raw token does not have to be kept.
    const SyncMeta meta = SyncMeta::make(1, "secret-device-token", std::nullopt, std::nullopt);
    EXPECT_EQ(meta.device_token.size(), 64u);
    EXPECT_EQ(meta.device_token.find("secret"), std::string::npos);
    EXPECT_TRUE(meta.belongsTo("secret-device-token"));
    EXPECT_FALSE(meta.belongsTo("another-token"));
    EXPECT_EQ(meta.updated_at, std::nullopt);
    // The well-known digest of "abc", so the stored form is plain SHA-256.
    EXPECT_EQ(SyncMeta::tokenHash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace
