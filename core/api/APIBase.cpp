/*
 * Supplies the fixed service addresses and picks the one the application uses from an environment
 * map. Each address is parsed once, into a function-local static, on its first call. resolve
 * prefers a non-empty PELIMO_API and refuses an unparsable one with a message instead of falling
 * back. processEnvironment builds the map that resolve takes.
 */
#include "core/api/APIBase.h"

#include <unistd.h>

namespace pelimo::APIBase {

const BaseUrl& production()
{
    static const BaseUrl url = *BaseUrl::parse("https://api.pelimo.app");
    return url;
}

const BaseUrl& local()
{
    static const BaseUrl url = *BaseUrl::parse("http://127.0.0.1:8080");
    return url;
}

const BaseUrl& none()
{
    static const BaseUrl url = *BaseUrl::parse("https://service.invalid");
    return url;
}

Resolution resolve(const std::map<std::string, std::string>& environment, bool useLocal)
{
    // An empty PELIMO_API counts as unset and falls through to local() or production().
    if (const auto it = environment.find("PELIMO_API"); it != environment.end() && !it->second.empty()) {
        if (auto url = BaseUrl::parse(it->second))
            return {std::move(url), {}};
        return {std::nullopt, "PELIMO_API \"" + it->second
                                  + "\" is not a service address (a whole address is needed, such as "
                                    "http://127.0.0.1:8080); starting without a service"};
    }
    return {useLocal ? local() : production(), {}};
}

std::map<std::string, std::string> processEnvironment()
{
    std::map<std::string, std::string> result;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string text(*entry);
        // An entry without '=' is skipped. A value may hold further '=' signs, since only the
        // first one splits. For a repeated name, emplace keeps the first entry.
        if (const auto equals = text.find('='); equals != std::string::npos)
            result.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
    return result;
}

} // namespace pelimo::APIBase
