#pragma once

#include "core/calendar/Localized.h"
#include "core/text/DisplayText.h"

#include <QString>

#include <string_view>

namespace pelimo {

// Text from the core (UTF-8 in a std::string or string_view) as a QString.
inline QString qString(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// Text from the service (a name, a title, a note, an answer) as it is shown on its own: direction
// overrides and control characters taken out (displayText). The text itself, as stored and
// copied, stays as received.
inline QString shownText(std::string_view utf8)
{
    return qString(displayText(utf8));
}

// Text from the service placed inside a sentence of ours (isolatedText).
inline QString isolatedShownText(std::string_view utf8)
{
    return qString(isolatedText(utf8));
}

// A user-visible text by its Korean key, as the current locale shows it.
inline QString localizedText(std::string_view korean)
{
    return qString(localized(korean));
}

} // namespace pelimo
