/*
 * Checks the follow-up composer rules: which kind a pair of flags yields, how the closing toggle
 * changes the other two, how the choice field is split into options, and when options are sent.
 */
#include "core/composer/FollowUp.h"

#include <gtest/gtest.h>

using namespace pelimo;

TEST(FollowUpTest, Kind)
{
    // Only the first flag on with the second off gives ask. Every other pair gives notify.
    EXPECT_EQ(FollowUpKind::chooseKind(true, false), "ask");
    EXPECT_EQ(FollowUpKind::chooseKind(true, true), "notify");
    EXPECT_EQ(FollowUpKind::chooseKind(false, false), "notify");
    EXPECT_EQ(FollowUpKind::chooseKind(false, true), "notify");
    EXPECT_TRUE(FollowUpKind::isAsk(true, false));
    EXPECT_FALSE(FollowUpKind::isAsk(false, true));
}

TEST(FollowUpTest, ClosingCouplesTheToggles)
{
    using T = FollowUp::Toggles;
    // Turning closing on clears the other two toggles. Turning it off sets the first back on and
    // leaves the second off.
    EXPECT_EQ(FollowUp::setClosing(T{true, true, false}, true), (T{false, false, true}));
    EXPECT_EQ(FollowUp::setClosing(T{false, false, true}, false), (T{true, false, false}));
    // No change of the flag, no change of the others.
    EXPECT_EQ(FollowUp::setClosing(T{false, true, false}, false), (T{false, true, false}));
}

TEST(FollowUpTest, SplitChoices)
{
    using V = std::vector<std::string>;
    struct Case { const char* text; V expected; };
    // The text is split on commas. Segments with nothing between commas are dropped, but one of
    // only spaces is kept as an empty text. Spaces and tabs are trimmed, while a newline and
    // duplicates are kept.
    const Case cases[] = {
        {"참석, 불참", {"참석", "불참"}},
        {",a,,b,", {"a", "b"}},
        {"", {}},
        {"a, ,b", {"a", "", "b"}},
        {"a,a", {"a", "a"}},
        {"\ta\t,b\n", {"a", "b\n"}},
        {"하나", {"하나"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FollowUp::splitChoices(c.text), c.expected) << c.text;
}

TEST(FollowUpTest, ChoicesFollowTheToggles)
{
    using T = FollowUp::Toggles;
    // Options are given only with the first two toggles on and closing off. Then an empty field
    // gives an empty list, not none.
    EXPECT_FALSE(FollowUp::choices(T{true, false, false}, "a,b"));
    EXPECT_FALSE(FollowUp::choices(T{false, true, false}, "a,b")); // a notice ignores the field
    EXPECT_FALSE(FollowUp::choices(T{true, true, true}, "a,b"));
    EXPECT_EQ(FollowUp::choices(T{true, true, false}, ""), std::vector<std::string>{});
    EXPECT_EQ(FollowUp::choices(T{true, true, false}, "a,b"), (std::vector<std::string>{"a", "b"}));
}

TEST(FollowUpTest, AtMostSixChoicesAndSendButton)
{
    // Six options pass and seven give the too-many text. The send button needs no send running and
    // a non-blank body.
    EXPECT_FALSE(FollowUp::checkChoiceCount(FollowUp::splitChoices("1,2,3,4,5,6")));
    EXPECT_EQ(FollowUp::checkChoiceCount(FollowUp::splitChoices("1,2,3,4,5,6,7")), FollowUp::tooManyChoicesText);
    EXPECT_FALSE(FollowUp::checkChoiceCount(std::nullopt));
    EXPECT_FALSE(FollowUp::canSend(false, " \n\t"));
    EXPECT_FALSE(FollowUp::canSend(true, "hi"));
    EXPECT_TRUE(FollowUp::canSend(false, "hi"));
}
