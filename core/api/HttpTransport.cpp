/*
 * Looks up answer headers by name, ignoring ASCII case, scanning them in arrival order. header
 * returns the first match and headers_named returns every match.
 */
#include "core/api/HttpTransport.h"

#include "core/text/AsciiCase.h"

namespace pelimo {

std::optional<std::string> HttpResponse::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringAsciiCase(key, name))
            return value;
    }
    return std::nullopt;
}

std::vector<std::string> HttpResponse::headers_named(std::string_view name) const
{
    std::vector<std::string> values;
    for (const auto& [key, value] : headers) {
        if (equalsIgnoringAsciiCase(key, name))
            values.push_back(value);
    }
    return values;
}

} // namespace pelimo
