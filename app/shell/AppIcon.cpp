/*
 * Provides the bundled SVG icon, as a QIcon for windows and, for notifications, as the installed
 * theme name or else a copy of the SVG written into a given folder. Both paths register the Qt
 * resource through ensureRegistered before reading it.
 */
#include "app/shell/AppIcon.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

// The icon lives in a static library: its resource is registered by hand, once (outside any
// namespace, as Q_INIT_RESOURCE requires).
static void registerAppIconResource()
{
    Q_INIT_RESOURCE(appicon);
}

namespace pelimo::AppIcon {

namespace {

const QString resourcePath = QStringLiteral(":/app/com.pelimo.mac.svg");

void ensureRegistered()
{
    // A function-local static initialiser runs once, even when first calls race, so the resource
    // is registered a single time.
    static const bool registered = [] {
        registerAppIconResource();
        return true;
    }();
    (void)registered;
}

} // namespace

QIcon icon()
{
    ensureRegistered();
    return QIcon(resourcePath);
}

QString forNotifications(const std::optional<std::filesystem::path>& folder)
{
    const QString name = QString::fromLatin1(themeName);
    if (QIcon::hasThemeIcon(name))
        return name;
    if (!folder)
        return {};
    ensureRegistered();
    QFile bundled(resourcePath);
    if (!bundled.open(QIODevice::ReadOnly))
        return {};
    const QByteArray svg = bundled.readAll();
    const QString target = QDir(QString::fromStdString(folder->string())).absoluteFilePath(name + QStringLiteral(".svg"));
    QFile existing(target);
    // An identical copy already on disk is reused without being rewritten.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == svg)
        return target;
    existing.close();
    QDir().mkpath(QString::fromStdString(folder->string()));
    QSaveFile out(target);
    // QSaveFile replaces the target only on commit, so a failed write leaves no half-written icon;
    // any failure yields an empty name.
    if (!out.open(QIODevice::WriteOnly) || out.write(svg) != svg.size() || !out.commit())
        return {};
    return target;
}

} // namespace pelimo::AppIcon
