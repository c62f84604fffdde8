// Structural equality, hashing and identity of the records.
#include "core/model/ConsoleAccount.h"
#include "core/model/ConsoleMessage.h"
#include "core/model/ConsoleThread.h"
#include "core/model/InboxItem.h"
#include "core/model/SubscriptionSummary.h"

#include <gtest/gtest.h>

#include <functional>
#include <unordered_set>

namespace pelimo {
namespace {

using namespace std::chrono;

// Two canonically equivalent spellings of one word: one precomposed code point against a base
// letter plus a combining accent, so their bytes differ.
const std::string kPrecomposed = "caf\u00e9";   // é as one code point
const std::string kDecomposed = "cafe\u0301";   // e + combining acute accent

// Baseline record. Every call returns an equal value, and each change below alters one field of a
// copy.
InboxItem item()
{
    return InboxItem("m1", MessageKind::ask, "소풍", "참석하나요?", std::nullopt, std::nullopt, std::nullopt,
                     Priority::normal, std::nullopt, Timestamp(milliseconds(1714555800000)), std::nullopt,
                     ReplyState::none, std::vector<std::string>{"예", "아니오"}, AppRef{"a", "반", std::nullopt},
                     std::nullopt, std::nullopt, std::nullopt);
}

struct Change
{
    const char *what;
    std::function<void(InboxItem &)> apply;
};

TEST(RecordEquality, anyChangedFieldMakesItemsUnequalButKeepsTheirIdentity)
{
    // Absent and empty optionals differ (choices, url), list order counts, a one-millisecond time
    // change counts, and a nested application field counts. The body change swaps the question
    // mark for its full-width form, which is only compatibility-equivalent, so the items stay
    // unequal.
    const Change changes[] = {
        {"readAt set", [](InboxItem &i) { i.readAt = Timestamp{}; }},
        {"createdAt one millisecond later", [](InboxItem &i) { i.createdAt += milliseconds(1); }},
        {"choices absent", [](InboxItem &i) { i.choices.reset(); }},
        {"choices empty", [](InboxItem &i) { i.choices = std::vector<std::string>{}; }},
        {"choices reordered", [](InboxItem &i) { i.choices = std::vector<std::string>{"아니오", "예"}; }},
        {"url empty instead of absent", [](InboxItem &i) { i.url = ""; }},
        {"kind", [](InboxItem &i) { i.kind = MessageKind::notify; }},
        {"replyState absent", [](InboxItem &i) { i.replyState.reset(); }},
        {"nested application icon", [](InboxItem &i) { i.application.icon = ""; }},
        {"threadId", [](InboxItem &i) { i.threadId = "m0"; }},
        {"body case", [](InboxItem &i) { i.body = "참석하나요？"; }},
    };
    const InboxItem original = item();
    // Both != and == are checked so the two operators must agree; id() stays the same because
    // identity ignores these fields.
    for (const auto &change : changes) {
        InboxItem changed = original;
        change.apply(changed);
        EXPECT_NE(changed, original) << change.what;
        EXPECT_FALSE(changed == original) << change.what;
        EXPECT_EQ(changed.id(), original.id()) << change.what;
    }
    // A fresh item() equals and hashes like the untouched copy.
    EXPECT_EQ(item(), original);
    EXPECT_EQ(hashValue(item()), hashValue(original));
}

TEST(RecordEquality, canonicallyEquivalentTextsAreEqualAndHashEqually)
{
    InboxItem composed = item();
    composed.title = kPrecomposed;
    composed.application.name = kPrecomposed;
    composed.choices = std::vector<std::string>{kPrecomposed};
    InboxItem decomposed = item();
    decomposed.title = kDecomposed;
    decomposed.application.name = kDecomposed;
    decomposed.choices = std::vector<std::string>{kDecomposed};
    // Equality, hashValue and std::hash all treat the two spellings as the same, in a plain
    // string, a nested record and a list.
    EXPECT_EQ(composed, decomposed);
    EXPECT_EQ(hashValue(composed), hashValue(decomposed));
    EXPECT_EQ(std::hash<InboxItem>{}(composed), std::hash<InboxItem>{}(decomposed));

    // Hangul syllables and their conjoining jamo are canonically equivalent too.
    const ConsoleAccount syllables{"id", "\uD55C"};             // 한
    const ConsoleAccount jamo{"id", "\u1112\u1161\u11AB"};      // ᄒ + ᅡ + ᆫ
    EXPECT_EQ(syllables, jamo);
    EXPECT_EQ(hashValue(syllables), hashValue(jamo));

    // Compatibility equivalents are different text, and bytes that are not UTF-8 equal only themselves.
    EXPECT_NE((ConsoleAccount{"id", "\uFB01"}), (ConsoleAccount{"id", "fi"}));
    // Bytes that are not valid UTF-8 compare as the bytes themselves: different bytes are unequal,
    // identical bytes equal.
    EXPECT_NE((ConsoleAccount{"id", "a\xff"}), (ConsoleAccount{"id", "a\xfe"}));
    EXPECT_EQ((ConsoleAccount{"id", "a\xff"}), (ConsoleAccount{"id", "a\xff"}));
}

TEST(RecordEquality, equalRecordsCollapseInHashedSets)
{
    // The two item() values collapse into one, and the composed and decomposed titles collapse
    // into a second element, giving 2.
    std::unordered_set<InboxItem> items{item(), item()};
    InboxItem decomposed = item();
    decomposed.title = kDecomposed;
    InboxItem composed = item();
    composed.title = kPrecomposed;
    items.insert(decomposed);
    items.insert(composed);
    EXPECT_EQ(items.size(), 2u);
}

TEST(RecordEquality, listsCompareInOrder)
{
    const ResponseStats::Choice yes{0, "예", 2};
    const ResponseStats::Choice no{1, "아니오", 1};
    // Holds delivery counts, the choice list and a free-text count; swapping only the choices
    // makes the records unequal.
    const ResponseStats inOrder{DeliveryCounts{0, 3, 0, 3}, {yes, no}, 0};
    const ResponseStats reversed{DeliveryCounts{0, 3, 0, 3}, {no, yes}, 0};
    EXPECT_NE(inOrder, reversed);
    EXPECT_EQ(inOrder, (ResponseStats{DeliveryCounts{0, 3, 0, 3}, {yes, no}, 0}));
    EXPECT_NE(inOrder, (ResponseStats{DeliveryCounts{0, 3, 0, 2}, {yes, no}, 0})); // nested record
}

TEST(RecordEquality, sendTargetsCompareByCaseThenIdsInOrder)
{
    EXPECT_EQ(SendTarget::broadcast(), SendTarget::broadcast());
    // A broadcast and an empty subscriber list are different cases even though neither holds ids.
    EXPECT_NE(SendTarget::broadcast(), SendTarget::subs({}));
    EXPECT_EQ(SendTarget::subs({"a", "b"}), SendTarget::subs({"a", "b"}));
    EXPECT_NE(SendTarget::subs({"a", "b"}), SendTarget::subs({"b", "a"}));
    // Reordered ids must also hash differently, and the case itself enters the hash.
    EXPECT_NE(hashValue(SendTarget::subs({"a", "b"})), hashValue(SendTarget::subs({"b", "a"})));
    EXPECT_NE(hashValue(SendTarget::broadcast()), hashValue(SendTarget::subs({})));
    // Ids go through the same canonical equivalence as other text before hashing.
    EXPECT_EQ(std::hash<SendTarget>{}(SendTarget::subs({kPrecomposed})),
              std::hash<SendTarget>{}(SendTarget::subs({kDecomposed})));
}

TEST(RecordIdentity, identityIsTheNamedField)
{
    const SubscriptionSummary first{"app", "sub1", "반", {}, {}, "CODE", false, {}, {}, Timestamp{}};
    SubscriptionSummary second = first;
    second.subscriptionId = "sub2";
    // A subscription summary is identified by its subscription id, so two subscriptions to one app
    // stay distinct.
    EXPECT_NE(identityOf(first), identityOf(second)); // same channel, two subscriptions
    EXPECT_EQ(identityOf(first), "sub1");

    const ConsoleChannel channel{"c1", "n", {}, {}};
    EXPECT_EQ(identityOf(channel), "c1");
    ConsoleSubscriber member{"s1", "ios", {}, true, Timestamp{}, {}, "note"};
    ConsoleSubscriber renoted = member;
    renoted.ownerNote = "other";
    // A subscriber is identified by its id, so a new owner note keeps the identity but breaks
    // equality.
    EXPECT_EQ(identityOf(member), identityOf(renoted));
    EXPECT_NE(member, renoted);
    // The unseen-channel record is identified by its first field, the app.
    EXPECT_EQ(identityOf(OperatorUnseenChannel{"app", 1, "m", Timestamp{}, {}}), "app");
    EXPECT_EQ(identityOf(ConsoleHistoryItem{.messageId = "m7"}), "m7"); // designated initialisers need no other field
}

} // namespace
} // namespace pelimo
