#include "core/todo/TodoScreenRules.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

Todo todo(std::string title, std::optional<std::string> notes = std::nullopt, bool done = false)
{
    Todo t;
    t.title = std::move(title);
    t.notes = std::move(notes);
    t.done = done;
    return t;
}

std::vector<std::string> titles(const std::vector<Todo>& list)
{
    std::vector<std::string> out;
    for (const auto& t : list)
        out.push_back(t.title);
    return out;
}

TEST(TodoScreenRules, SearchTrimsBlanksAndIgnoresCaseOverTitleAndNotes)
{
    const std::vector<Todo> items = {todo("abc 사기"), todo("우유", "Abc 마트"), todo("빵"), todo("Straße", "café")};
    struct Case {
        const char* query;
        std::vector<std::string> found;
    };
    for (const Case& c : {
             // Empty or blank-only queries keep every item in list order. Ideographic and no-break
             // spaces are trimmed, but a line break is kept, so "\nABC" matches nothing. Case
             // folding is full, so "STRASSE" finds "Straße", while accents are not folded, so
             // "cafe" misses "café" and "CAFÉ" finds it in the notes.
             Case{"", {"abc 사기", "우유", "빵", "Straße"}},
             Case{" \t\u3000\u00a0", {"abc 사기", "우유", "빵", "Straße"}}, // blanks only
             Case{"ABC", {"abc 사기", "우유"}},
             Case{"\u3000ABC\t", {"abc 사기", "우유"}},
             Case{"\nABC", {}}, // a line break is not a blank
             Case{"STRASSE", {"Straße"}},
             Case{"cafe", {}}, // accents count
             Case{"CAFÉ", {"Straße"}},
             Case{"없음", {}},
         }) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(titles(TodoScreen::filtered(items, c.query)), c.found);
    }
}

TEST(TodoScreenRules, SubtitleCountsOpenToDosOfTheWholeList)
{
    EXPECT_EQ(TodoScreen::subtitle({}), "모두 완료 · 이 기기에 저장");
    EXPECT_EQ(TodoScreen::subtitle({todo("a", {}, true)}), "모두 완료 · 이 기기에 저장");
    // Three of the four are open; "all done" appears only when no to-do is open, including the
    // empty list.
    EXPECT_EQ(TodoScreen::subtitle({todo("a"), todo("b"), todo("c", {}, true), todo("d")}), "남은 할 일 3");
}

TEST(TodoScreenRules, SavedTitleAndNotes)
{
    EXPECT_EQ(TodoScreen::savedTitle("  회신서 제출\t"), "회신서 제출");
    EXPECT_EQ(TodoScreen::savedTitle(" \t "), "");
    // savedTitle trims only spaces and tabs, while savedNotes also strips line breaks and turns an
    // all-blank or empty result into nullopt.
    EXPECT_EQ(TodoScreen::savedTitle("\n"), "\n"); // a line break is not blank
    EXPECT_EQ(TodoScreen::savedNotes(" \n 메모 \n"), "메모");
    EXPECT_EQ(TodoScreen::savedNotes(" \n\n "), std::nullopt);
    EXPECT_EQ(TodoScreen::savedNotes(""), std::nullopt);
}

} // namespace
} // namespace pelimo
