/*
 * Makes the default log sink: each line goes to standard error, prefixed by its category.
 */
#include "core/device/LogSink.h"

#include <cstdio>

namespace pelimo {

LogSink stderrLogSink(std::string category)
{
    return [category = std::move(category)](std::string_view line) {
        std::fprintf(stderr, "%s: %.*s\n", category.c_str(), static_cast<int>(line.size()), line.data());
    };
}

} // namespace pelimo
