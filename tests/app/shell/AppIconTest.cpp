// The application's icon: bundled for its windows, and handed to notification servers by theme
// name when installed or as a file of its own otherwise.
#include "app/shell/AppIcon.h"

#include <QFile>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace pelimo {
namespace {

TEST(AppIcon, IsBundledAndDrawable)
{
    const QIcon icon = AppIcon::icon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_FALSE(icon.pixmap(64, 64).isNull());
}

TEST(AppIcon, NotificationsGetAFileWhenTheThemeHasNone)
{
    // The test's own home has no icon theme with the application's icon.
    ASSERT_FALSE(QIcon::hasThemeIcon(QString::fromLatin1(AppIcon::themeName)));
    QTemporaryDir folder;
    const std::filesystem::path data = std::filesystem::path(folder.path().toStdString()) / "Pelimo";

    const QString path = AppIcon::forNotifications(data);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_TRUE(std::filesystem::path(path.toStdString()).is_absolute());
    EXPECT_TRUE(QSvgRenderer(path).isValid());
    EXPECT_EQ(AppIcon::forNotifications(data), path); // the same file the next time

    EXPECT_TRUE(AppIcon::forNotifications(std::nullopt).isEmpty());
}

// The installed desktop entry names the icon the install rule puts into the icon theme.
TEST(AppIcon, DesktopEntryNamesIt)
{
    std::ifstream entry(std::string(PELIMO_SOURCE_DIR) + "/app/shell/com.pelimo.mac.desktop");
    std::string text((std::istreambuf_iterator<char>(entry)), {});
    EXPECT_NE(text.find("\nIcon=" + std::string(AppIcon::themeName) + "\n"), std::string::npos);
    EXPECT_NE(text.find("\nMimeType=application/x-pelimo-backup;"), std::string::npos);
}

} // namespace
} // namespace pelimo
