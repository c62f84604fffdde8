#include "core/store/StringsJson.h"

#include <nlohmann/json.hpp>

namespace pelimo {

std::optional<std::string> encodeStringsJSON(const std::optional<std::vector<std::string>>& list)
{
    if (!list)
        return std::nullopt;
    try {
        return nlohmann::json(*list).dump();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt; // invalid UTF-8 inside one of the strings
    }
}

std::optional<std::vector<std::string>> decodeStringsJSON(const std::optional<std::string>& text)
{
    if (!text)
        return std::nullopt;
    const auto json = nlohmann::json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (!json.is_array())
        return std::nullopt;
    std::vector<std::string> list;
    list.reserve(json.size());
    for (const auto& element : json) {
        if (!element.is_string())
            return std::nullopt;
        list.push_back(element.get<std::string>());
    }
    return list;
}

} // namespace pelimo
