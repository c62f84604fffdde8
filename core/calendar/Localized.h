#pragma once

// User-visible texts built by the core library. The Korean text is the key and also the text
// shown when the current locale has no translation; the core ships Korean only, so every key
// currently shows itself. Keeping every such text behind these functions leaves one place to add
// a table when another language arrives.

#include <string>
#include <string_view>

namespace pelimo {

std::string localized(std::string_view koreanText);

// Fills a localized printf-style format that takes integers only ("%d", "%lld", "%1$d", "%2$d").
std::string localizedFormat(std::string_view koreanFormat, long long first);
std::string localizedFormat(std::string_view koreanFormat, long long first, long long second);

// Fills a localized format whose one placeholder is "%@" with a text.
std::string localizedFormat(std::string_view koreanFormat, std::string_view text);

} // namespace pelimo
