#pragma once

#include <QDialog>
#include <QString>

namespace pelimo {

// "Pelimo에 관하여": the application's icon beside its name, version and build, maker, tagline and
// copyright. One window; opening it again brings it forward.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    explicit AboutWindow(QWidget* parent = nullptr);

    // "Pelimo" unless the application has a display name of its own.
    static QString appName();
    // "버전 1.0.0 (빌드 1)"; "—" stands in for a missing version or build.
    static QString versionText(const QString& version, const QString& build);
    static QString copyrightText();
};

} // namespace pelimo
