#pragma once

#include "app/style/Theme.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <string>

namespace pelimo {

// The backup sheet the main window is to present: the export, or the import of a file (when one
// is known, e.g. a file opened with the application).
struct BackupRoute {
    enum class Kind { exportBackup, importFile };

    Kind kind = Kind::exportBackup;
    std::optional<QUrl> file; // importFile only

    static BackupRoute exportBackup() { return {Kind::exportBackup, std::nullopt}; }
    static BackupRoute importFile(std::optional<QUrl> file = std::nullopt) { return {Kind::importFile, std::move(file)}; }

    // "export", or "import:" followed by the file's path (nothing after the colon without a file).
    QString id() const;

    friend bool operator==(const BackupRoute&, const BackupRoute&) = default;
};

// The label of an appearance choice in the settings: "시스템", "라이트", "어둡게".
QString themeTitle(ThemeMode mode);

} // namespace pelimo
