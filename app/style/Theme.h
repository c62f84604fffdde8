#pragma once

#include <functional>
#include <optional>
#include <string_view>

class QWidget;

namespace pelimo {

// The appearance setting ("themeMode"): follow the desktop, or always light or dark.
enum class ThemeMode { system, light, dark };

namespace Theme {

inline constexpr std::string_view settingKey = "themeMode";

// "system", "light" or "dark" exactly; any other text gives none and leaves the look alone.
std::optional<ThemeMode> modeFromText(std::string_view text);

// Sets the application's palette: the style's own for system, a fixed light or dark palette
// otherwise. The brand colours do not change with it.
void apply(ThemeMode mode);

// Runs `apply` now and again whenever the widget's or the application's palette changes (a theme
// switch), for colours a widget takes from another role than its own (a button's text in the
// secondary colour) or writes into its style sheet. A palette change that `apply` itself makes
// does not run it again.
void follow(QWidget* widget, std::function<void()> apply);

} // namespace Theme

} // namespace pelimo
