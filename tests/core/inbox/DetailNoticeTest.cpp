/*
 * Checks the rules that decide which notice the detail pane shows after an event, and the symbol,
 * title and body that each notice turns into. Each `DetailNoticePolicy` maker returns an optional
 * `DetailNoticeKind`, and `detailPlaceholder` maps that optional (absent meaning no notice) to a
 * `DetailPlaceholder`. `DetailNoticeKind` values are compared with `==`, so removal notices must
 * carry their names in a fixed order.
 */
#include "core/inbox/DetailNotice.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using Names = std::vector<std::string>;

TEST(DetailNoticePolicy, EachEventGivesItsNoticeOnlyWhenItConcernsTheSelection)
{
    // The flag alone decides: true gives the logged-out notice, false gives none.
    EXPECT_EQ(DetailNoticePolicy::makeLoggedOutNotice(true), DetailNoticeKind::loggedOut());
    EXPECT_EQ(DetailNoticePolicy::makeLoggedOutNotice(false), std::nullopt);

    // The notice comes only when the first id equals the selected id; an absent id never matches,
    // not even an empty selection.
    EXPECT_EQ(DetailNoticePolicy::makeUnsubscribedNotice(std::string("a"), "a"), DetailNoticeKind::unsubscribed());
    EXPECT_EQ(DetailNoticePolicy::makeUnsubscribedNotice(std::string("a"), "b"), std::nullopt);
    EXPECT_EQ(DetailNoticePolicy::makeUnsubscribedNotice(std::nullopt, ""), std::nullopt);

    EXPECT_EQ(DetailNoticePolicy::makeChannelGoneNotice(std::string("c"), "c"), DetailNoticeKind::channelGone());
    EXPECT_EQ(DetailNoticePolicy::makeChannelGoneNotice(std::nullopt, "c"), std::nullopt);

    // Pending removals are cleared only when both conditions hold.
    EXPECT_TRUE(DetailNoticePolicy::shouldClearPendingRemovals(true, true));
    EXPECT_FALSE(DetailNoticePolicy::shouldClearPendingRemovals(false, true));
    EXPECT_FALSE(DetailNoticePolicy::shouldClearPendingRemovals(true, false));
}

// The expected order is by raw code point, not by locale, so uppercase "Zoo" (Z is U+005A) sorts
// before "art" (a is U+0061), and duplicates are kept.
TEST(DetailNoticePolicy, RemovedNamesAreSortedByCodePoint)
{
    EXPECT_EQ(DetailNoticePolicy::makeRemovedNotice(true, {"하늘반", "나무반", "가람반"}),
              DetailNoticeKind::removedFromChannel({"가람반", "나무반", "하늘반"}));
    EXPECT_EQ(DetailNoticePolicy::makeRemovedNotice(true, {"art", "Zoo", "art"}),
              DetailNoticeKind::removedFromChannel({"Zoo", "art", "art"}));
    // A name handed over decomposed sorts (and compares) as its composed form.
    EXPECT_EQ(DetailNoticePolicy::makeRemovedNotice(true, {"\u1112\u1161\u11AB"}), DetailNoticeKind::removedFromChannel({"한"}));
    // An empty name list, or a false flag, gives no notice at all.
    EXPECT_EQ(DetailNoticePolicy::makeRemovedNotice(true, {}), std::nullopt);
    EXPECT_EQ(DetailNoticePolicy::makeRemovedNotice(false, {"a"}), std::nullopt);
}

TEST(DetailNoticeKind, RemovalsAreEqualOnlyWithTheSameNamesInTheSameOrder)
{
    EXPECT_EQ(DetailNoticeKind::removedFromChannel({"a", "b"}), DetailNoticeKind::removedFromChannel({"a", "b"}));
    // The same names in another order count as a different notice, which is why makeRemovedNotice
    // sorts them first.
    EXPECT_NE(DetailNoticeKind::removedFromChannel({"a", "b"}), DetailNoticeKind::removedFromChannel({"b", "a"}));
    EXPECT_NE(DetailNoticeKind::unsubscribed(), DetailNoticeKind::unsubscribeFailed());
}

TEST(DetailPlaceholder, TextsAndSymbolsPerNotice)
{
    struct Case {
        std::optional<DetailNoticeKind> notice;
        DetailPlaceholder expected;
    };
    const std::string pickOther = "왼쪽에서 다른 항목을 선택하십시오.";
    const std::string removedSentence = "채널 운영자가 구독을 해제했습니다. 왼쪽에서 다른 항목을 선택하십시오.";
    // The title depends on how many names there are: one name is quoted in the title, two or more
    // give a count in the title and a quoted list before the shared body sentence, and an empty
    // list falls back to a title without names.
    const Case cases[] = {
        {std::nullopt, {"sidebar.left", "항목을 선택하십시오", "왼쪽에서 디데이·할 일·채널을 선택하거나 + 로 코드를 추가하십시오."}},
        {DetailNoticeKind::loggedOut(), {"person.crop.circle.badge.xmark", "로그아웃되었습니다.", pickOther}},
        {DetailNoticeKind::unsubscribed(), {"bell.slash", "구독이 취소되었습니다.", pickOther}},
        {DetailNoticeKind::unsubscribeFailed(), {"exclamationmark.triangle", "구독을 취소하지 못했습니다.", "연결을 확인한 뒤 다시 시도해 주십시오."}},
        {DetailNoticeKind::channelGone(), {"trash", "이 채널이 삭제되었습니다.", "웹 콘솔에서 삭제된 것으로 보입니다. 왼쪽에서 다른 항목을 선택하십시오."}},
        {DetailNoticeKind::removedFromChannel({"과학반"}), {"person.crop.circle.badge.minus", "‘과학반’ 채널의 명단에서 제외되었습니다.", removedSentence}},
        {DetailNoticeKind::removedFromChannel({"A", "B"}), {"person.crop.circle.badge.minus", "2개 채널의 명단에서 제외되었습니다.", "‘A’, ‘B’ — " + removedSentence}},
        {DetailNoticeKind::removedFromChannel({}), {"person.crop.circle.badge.minus", "채널의 명단에서 제외되었습니다.", removedSentence}},
    };
    // The expected title is streamed into each failure, so a failing row can be told apart.
    for (const Case& c : cases)
        EXPECT_EQ(detailPlaceholder(c.notice), c.expected) << c.expected.title;
}

} // namespace
} // namespace pelimo
