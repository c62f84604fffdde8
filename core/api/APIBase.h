#pragma once

#include "core/api/Url.h"

#include <map>
#include <string>

namespace pelimo::APIBase {

// The service's API host.
const BaseUrl& production();
// A development server on this computer, port 8080.
const BaseUrl& local();

// The base address the client talks to: "PELIMO_API" from the environment when it parses as an
// absolute URL with a scheme (used as it stands, a path included), else local() when useLocal is
// set, else production(). An unusable "PELIMO_API" is passed over without a message.
BaseUrl resolve(const std::map<std::string, std::string>& environment, bool useLocal);

// The process environment as resolve() takes it.
std::map<std::string, std::string> processEnvironment();

} // namespace pelimo::APIBase
