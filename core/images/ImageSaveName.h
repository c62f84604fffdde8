#pragma once

#include "core/calendar/Calendar.h"
#include "core/images/ImageFormat.h"
#include "core/model/Timestamp.h"

#include <string>
#include <string_view>

namespace pelimo {

// The characters a saved image's name never contains: / : \ ? % * | " < >
inline constexpr std::string_view forbiddenFileNameCharacters = "/:\\?%*|\"<>";

// The name proposed when the user saves a message image: the channel name cleaned for a file
// name, "-", the date as yyyy-MM-dd-HHmmss on the calendar's wall clock (24-hour, ASCII digits),
// and the extension of the saved bytes' real format (".jpg", ".png", ...), so the name never
// claims a format the file does not have.
//
// The channel name is trimmed of white space, loses the forbidden characters and any control
// characters, is trimmed again and loses leading dots (which would hide the file); "Pelimo" when
// nothing is left. It is then cut, a whole user-perceived character at a time, to at most 200
// bytes of UTF-8.
std::string makeImageSaveName(std::string_view channelName, Timestamp date, const Calendar& calendar,
                              ImageFormat format);

} // namespace pelimo
