#pragma once

#include <QIcon>
#include <QString>

#include <filesystem>
#include <optional>

namespace pelimo::AppIcon {

// The icon's name in the desktop's icon theme, as the .desktop file's Icon= line gives it.
inline constexpr const char* themeName = "com.pelimo.mac";

// The application's icon (bundled SVG), for its windows.
QIcon icon();

// What a notification server gets as the application's icon: the theme name when the icon is
// installed, else the bundled SVG written into `folder` (an absolute path; a run from the build
// tree), else nothing.
QString forNotifications(const std::optional<std::filesystem::path>& folder);

} // namespace pelimo::AppIcon
