#pragma once

#include <optional>
#include <string_view>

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

} // namespace Theme

} // namespace pelimo
