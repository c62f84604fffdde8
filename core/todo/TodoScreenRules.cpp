/*
 * Implements search, the subtitle and save-time text cleanup for the to-do screen. Search
 * case-folds the query and each title and notes with ICU, then looks for a substring. filtered
 * folds the query once and reuses it for every to-do.
 */
#include "core/todo/TodoScreenRules.h"

#include "core/text/TextLines.h"
#include "core/text/Whitespace.h"
#include "core/todo/TodoSections.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace pelimo::TodoScreen {
namespace {

icu::UnicodeString folded(std::string_view text)
{
    icu::UnicodeString s = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    // Full case folding maps, for example, ß to ss, so the query "ss" finds it. Accents are left
    // as they are.
    s.foldCase();
    return s;
}

bool containsFolded(std::string_view text, const icu::UnicodeString& needle)
{
    return folded(text).indexOf(needle) >= 0;
}

} // namespace

std::string_view trimmedQuery(std::string_view query)
{
    return trimHorizontalSpace(query);
}

bool matches(const Todo& todo, std::string_view query)
{
    const icu::UnicodeString needle = folded(query);
    // Notes are searched only when present, so a to-do without notes matches by its title alone.
    return containsFolded(todo.title, needle) || (todo.notes && containsFolded(*todo.notes, needle));
}

std::vector<Todo> filtered(const std::vector<Todo>& items, std::string_view query)
{
    const std::string_view q = trimmedQuery(query);
    // A blank query returns a copy of the whole list in its original order.
    if (q.empty())
        return items;
    const icu::UnicodeString needle = folded(q);
    std::vector<Todo> out;
    for (const Todo& todo : items) {
        if (containsFolded(todo.title, needle) || (todo.notes && containsFolded(*todo.notes, needle)))
            out.push_back(todo);
    }
    return out;
}

std::string subtitle(const std::vector<Todo>& items)
{
    const long long open = TodoCalc::openCount(items);
    // open < 1 covers zero, including an empty list.
    if (open < 1)
        return "모두 완료 · 이 기기에 저장";
    return "남은 할 일 " + std::to_string(open);
}

std::string savedTitle(std::string_view typed)
{
    return std::string(trimmedQuery(typed));
}

std::optional<std::string> savedNotes(std::string_view typed)
{
    // Unlike the title, notes also lose line breaks at both ends, and an all-blank text becomes no
    // notes rather than an empty string.
    const std::string_view trimmed = trimWhitespaceAndNewlines(typed);
    if (trimmed.empty())
        return std::nullopt;
    return std::string(trimmed);
}

} // namespace pelimo::TodoScreen
