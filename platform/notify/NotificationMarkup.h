#pragma once

#include <QString>

namespace pelimo {

// Text from a channel or the user, made safe for a server that reads the body as markup: "&",
// "<" and ">" become entities, so "<b>" shows as typed and a stray "&" cannot break the body.
QString escapeNotificationMarkup(const QString& text);

} // namespace pelimo
