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
    // An upper-case letter after the first character starts a word, unless it continues a run of
    // upper-case letters; the last letter of such a run starts the next word when a lower-case
    // letter follows it ("myURLValue" is "my" + "URL" + "Value").
    std::string result;
    result.reserve(name.size() + 4);
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (i > 0 && isUpper(c)) {
            const bool continuesRun = isUpper(name[i - 1]);
            const bool endsRun = i + 1 < name.size() && isLower(name[i + 1]);
            if (!continuesRun || endsRun)
                result += '_';
        }
        result += toLower(c);
    }
    return result;
}

} // namespace pelimo
