#pragma once

#include "core/calendar/Localized.h"

#include <QString>

#include <string_view>

namespace pelimo {

// Text from the core (UTF-8 in a std::string or string_view) as a QString.
inline QString qString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// A user-visible text by its Korean key, as the current locale shows it.
inline QString localizedText(std::string_view korean)
{
    return qString(localized(korean));
}

} // namespace pelimo
