/*
 * Escapes "&", "<" and ">" in notification text into entities, in one pass, and copies every other
 * character unchanged.
 */
#include "platform/notify/NotificationMarkup.h"

namespace pelimo {

QString escapeNotificationMarkup(const QString& text)
{
    QString escaped;
    // Reserves an eighth more room for the longer entities, so 80 characters reserve 90; more
    // escapes only cost a reallocation.
    escaped.reserve(text.size() + text.size() / 8);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '&':
            escaped += QLatin1String("&amp;");
            break;
        case '<':
            escaped += QLatin1String("&lt;");
            break;
        case '>':
            escaped += QLatin1String("&gt;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace pelimo
