/*
 * Checks inbox text search, both the one-shot `filterItems` and the reusable `SearchIndex` that
 * keeps folded texts between calls. Matching uses full Unicode case folding and composed Hangul,
 * trims the query, looks only at title and body, keeps diacritics distinct and preserves input
 * order. The index tests require each call to agree with `filterItems`, and a message whose texts
 * change under the same id must be folded again.
 */
#include "core/inbox/InboxSearch.h"

#include "TestTime.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

// One search case: a single message with an optional title and a body, one query, and whether it
// should be found.
struct SearchCase {
    const char* name;
    std::optional<std::string> title;
    std::string body;
    std::string query;
    bool matches;
};

class Search : public ::testing::TestWithParam<SearchCase> {};

TEST_P(Search, MatchesTitleOrBody)
{
    const SearchCase& c = GetParam();
    // Builds one message with a default timestamp, since search ignores dates.
    const std::vector<InboxItem> items = {test::item("m", {}, c.title, c.body)};
    EXPECT_EQ(InboxSearch::filterItems(items, c.query).size(), c.matches ? 1u : 0u);
    // The index that keeps the folded texts answers the same, also when asked again.
    InboxSearch::SearchIndex index;
    // A fresh index is asked twice, so the second call runs on the texts cached by the first and
    // must give the same answer.
    EXPECT_EQ(index.filter(items, c.query).size(), c.matches ? 1u : 0u);
    EXPECT_EQ(index.filter(items, c.query).size(), c.matches ? 1u : 0u);
}

// "full_folding" needs ß to fold to "ss". In "greek_final_sigma", capital Σ and final ς both fold
// to σ. The Kelvin sign U+212A folds to k. "diacritics_count" shows é is not reduced to e.
INSTANTIATE_TEST_SUITE_P(
    Cases, Search,
    ::testing::Values(
        SearchCase{"korean_in_body", std::nullopt, "내일 체육대회가 있습니다", "체육", true},
        SearchCase{"korean_in_title", "가정통신문", "", "통신", true},
        SearchCase{"trimmed_query", std::nullopt, "field trip tomorrow", "  trip \n", true},
        SearchCase{"query_in_capitals_body_lower", std::nullopt, "field trip", "TRIP", true},
        SearchCase{"title_in_capitals", "FIELD TRIP", "", "trip", true},
        SearchCase{"full_folding", std::nullopt, "Straße", "STRASSE", true},
        SearchCase{"greek_final_sigma", std::nullopt, "ΣΟΦΟΣ", "σοφος", true},
        // Hangul typed as conjoining jamo matches the composed syllables.
        SearchCase{"decomposed_hangul_query", std::nullopt, "한글 공지", "\u1112\u1161\u11AB", true},
        SearchCase{"diacritics_count", std::nullopt, "café", "cafe", false},
        SearchCase{"kelvin_sign_folds", std::nullopt, "\u212Aorea", "korea", true},
        SearchCase{"absent", "공지", "본문", "학교", false}),
    [](const auto& info) { return info.param.name; });

TEST(SearchFilter, EmptyOrBlankQueryKeepsEverythingInOrder)
{
    const std::vector<InboxItem> items = {test::item("a", {}, std::nullopt, "x"), test::item("b", {}, "t", "y")};
    // Blank covers more than ASCII spaces: the ideographic space U+3000 plus a newline is trimmed
    // to nothing as well.
    for (const char* query : {"", "   ", "\u3000\n"}) {
        const auto result = InboxSearch::filterItems(items, query);
        ASSERT_EQ(result.size(), 2u) << query;
        EXPECT_EQ(result[0].messageId, "a");
    }
}

// The query appears in the channel name, a choice and the user's reply, yet nothing matches,
// because those fields are not searched.
TEST(SearchFilter, OnlyTitleAndBodyAreSearched)
{
    auto message = test::item("a", {}, "제목", "본문");
    message.application.name = "과학반";
    message.choices = std::vector<std::string>{"과학"};
    message.myReply = "과학";
    EXPECT_TRUE(InboxSearch::filterItems({message}, "과학").empty());
}

TEST(SearchFilter, KeepsTheGivenOrder)
{
    const std::vector<InboxItem> items = {test::item("1", {}, std::nullopt, "apple"), test::item("2", {}, std::nullopt, "pear"),
                                          test::item("3", {}, std::nullopt, "Apple pie")};
    // Case-insensitive matching finds "Apple pie", and the kept items stay in input order, 1 then
    // 3.
    const auto result = InboxSearch::filterItems(items, "apple");
    ASSERT_EQ(result.size(), 2u);
    EXPECT_EQ(result[0].messageId, "1");
    EXPECT_EQ(result[1].messageId, "3");
}

TEST(SearchIndex, EveryEditGivesWhatTheFilterGivesAndChangedTextsAreFoldedAgain)
{
    // The fourth message has neither title nor body, so it can match only the blank query.
    std::vector<InboxItem> items = {test::item("1", {}, "급식 안내", "Apple pie"), test::item("2", {}, std::nullopt, "STRASSE 3"),
                                    test::item("3", {}, "체육대회", "운동장"), test::item("4", {}, std::nullopt, "")};
    InboxSearch::SearchIndex index;
    // Compares results as id sequences, which checks both membership and order.
    const auto ids = [](const std::vector<InboxItem>& list) {
        std::vector<std::string> out;
        for (const InboxItem& item : list)
            out.push_back(item.messageId);
        return out;
    };
    // The queries grow one character at a time ("급" then "급식", "a" then "ap"), as they would while
    // typing, and also include a blank query and one that matches nothing.
    for (const char* query : {"급", "급식", "a", "ap", "APPLE", "straße", "체육", " ", "운동장", "없음"})
        EXPECT_EQ(ids(index.filter(items, query)), ids(InboxSearch::filterItems(items, query))) << query;

    // A message whose texts changed under the same id is searched by its new texts.
    items[2].title = "현장 학습";
    items[2].body = "버스";
    EXPECT_TRUE(index.filter(items, "체육").empty());
    EXPECT_EQ(ids(index.filter(items, "버스")), std::vector<std::string>{"3"});
    // Removing the title must also drop the old folded title from the index.
    items[0].title.reset();
    EXPECT_TRUE(index.filter(items, "급식").empty());
}

} // namespace
} // namespace pelimo
