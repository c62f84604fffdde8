#pragma once

#include "core/api/Url.h"

#include <map>
#include <optional>
#include <string>

namespace pelimo::APIBase {

// The service's API host.
const BaseUrl& production();
// A development server on this computer, port 8080.
const BaseUrl& local();

// Where no service is to be asked: a name that never resolves (the reserved ".invalid" domain).
const BaseUrl& none();

// The service address the application uses, and why there is none.
struct Resolution {
    // None when "PELIMO_API" is set but unusable: the application then runs without a service
    // rather than quietly talking to another one than the one asked for.
    std::optional<BaseUrl> url;
    // Why "PELIMO_API" was refused, as one line for standard error; empty when it was not.
    std::string refusal;
};

// "PELIMO_API" from the environment when it is set and not empty: used as it stands (a path
// included) when it parses as an absolute URL with a scheme and a host, else refused. Without it,
// local() when useLocal is set, else production().
Resolution resolve(const std::map<std::string, std::string>& environment, bool useLocal);

// The process environment as resolve() takes it.
std::map<std::string, std::string> processEnvironment();

} // namespace pelimo::APIBase
