#include "core/model/KeyConversion.h"

#include <vector>

namespace pelimo {
namespace {

bool isUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool isLower(char c) { return c >= 'a' && c <= 'z'; }
char toUpper(char c) { return isLower(c) ? char(c - 'a' + 'A') : c; }
char toLower(char c) { return isUpper(c) ? char(c - 'A' + 'a') : c; }

} // namespace

std::string convertFromSnakeCase(std::string_view key)
{
    const auto first = key.find_first_not_of('_');
    if (first == std::string_view::npos)
        return std::string(key); // empty or only underscores
    const auto last = key.find_last_not_of('_');
    const std::string_view inner = key.substr(first, last - first + 1);

    std::vector<std::string_view> pieces;
    for (std::size_t start = 0; start < inner.size();) {
        const auto end = inner.find('_', start);
        const auto stop = end == std::string_view::npos ? inner.size() : end;
        if (stop > start)
            pieces.push_back(inner.substr(start, stop - start));
        start = stop + 1;
    }
    if (pieces.size() <= 1)
        return std::string(key);

    std::string result(key.substr(0, first));
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        for (std::size_t c = 0; c < pieces[i].size(); ++c) {
            const bool capital = i > 0 && c == 0;
            result += capital ? toUpper(pieces[i][c]) : toLower(pieces[i][c]);
        }
    }
    result += key.substr(last + 1);
    return result;
}

std::string convertToSnakeCase(std::string_view name)
{
    if (name.empty())
        return {};

    // Word boundaries as [begin, end) pairs. An upper-case letter starts a word; a run of
    // upper-case letters is one word up to the letter before the next lower-case one ("URLValue"
    // is "URL" + "Value").
    std::vector<std::string_view> words;
    std::size_t wordStart = 0;
    std::size_t searchFrom = 1;
    const std::size_t end = name.size();
    auto findFrom = [&](std::size_t from, bool (*pred)(char)) {
        for (std::size_t i = from; i < end; ++i)
            if (pred(name[i]))
                return i;
        return end;
    };
    while (true) {
        const std::size_t upper = findFrom(searchFrom, isUpper);
        if (upper == end)
            break;
        words.push_back(name.substr(wordStart, upper - wordStart));
        const std::size_t lower = findFrom(upper, isLower);
        if (lower == end) {
            wordStart = upper; // a trailing upper-case run is one word
            searchFrom = end;
            break;
        }
        if (lower == upper + 1) {
            wordStart = upper;
        } else {
            words.push_back(name.substr(upper, lower - 1 - upper));
            wordStart = lower - 1;
        }
        searchFrom = lower + 1;
    }
    words.push_back(name.substr(wordStart));

    std::string result;
    result.reserve(name.size() + words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0)
            result += '_';
        for (char c : words[i])
            result += toLower(c);
    }
    return result;
}

} // namespace pelimo
