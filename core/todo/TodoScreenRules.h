#pragma once

// Texts and filtering of the to-do screen. Pure functions.

#include "core/todo/Todo.h"

#include <string>
#include <string_view>
#include <vector>

namespace pelimo::TodoScreen {

// The search text without blanks at either end: tabs and Unicode space separators (the space,
// the no-break space, the ideographic space ...). Line breaks are not blanks and stay.
std::string_view trimmedQuery(std::string_view query);

// Whether the to-do matches a trimmed, non-empty query: its title or its notes contain it,
// ignoring letter case (full Unicode case folding); accents count.
bool matches(const Todo& todo, std::string_view trimmedQuery);

// The to-dos the search shows, in list order: all of them for a blank query.
std::vector<Todo> filtered(const std::vector<Todo>& items, std::string_view query);

// "남은 할 일 N" over all open to-dos, or "모두 완료 · 이 기기에 저장" when none is open.
std::string subtitle(const std::vector<Todo>& items);

// The title of the sheet when saving: the text without blanks (tabs and space separators) at
// either end; line breaks stay.
std::string savedTitle(std::string_view typed);

// The notes when saving: without white space and line breaks at either end; none when empty.
std::optional<std::string> savedNotes(std::string_view typed);

} // namespace pelimo::TodoScreen
