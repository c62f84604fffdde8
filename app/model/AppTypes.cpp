/*
 * Gives a backup route its text identity and each theme mode its localized label, both computed
 * from the value passed in on each call.
 */
#include "app/model/AppTypes.h"

#include "core/calendar/Localized.h"

namespace pelimo {

QString BackupRoute::id() const
{
    if (kind == Kind::exportBackup)
        return QStringLiteral("export");
    return QStringLiteral("import:") + (file ? file->path() : QString());
}

QString themeTitle(ThemeMode mode)
{
    switch (mode) {
    case ThemeMode::system:
        return QString::fromStdString(localized("시스템"));
    case ThemeMode::light:
        return QString::fromStdString(localized("라이트"));
    case ThemeMode::dark:
        return QString::fromStdString(localized("어둡게"));
    }
    // Reached only for a mode value outside the three named cases, and it yields an empty label.
    return {};
}

} // namespace pelimo
