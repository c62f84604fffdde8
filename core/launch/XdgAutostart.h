#pragma once

#include "core/launch/LoginItem.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo {

// The parts of the freedesktop.org Desktop Entry format that an autostart entry needs.
namespace DesktopEntry {

// One argument of an Exec line: quoted when it holds a reserved character (or is empty), with
// "%" written "%%". The result still needs escapeString() before it goes into a file.
std::string quoteExecArgument(std::string_view argument);

// The escapes of a string value: backslash, newline, tab and carriage return.
std::string escapeString(std::string_view value);

// The value of an Exec key that runs exactly this command: quoted arguments, then string escapes.
std::string execValue(const std::vector<std::string>& command);

// The command an Exec value runs (string escapes undone, then quoting); none for an unbalanced quote
// or a bad escape. Field codes other than "%%" are kept as they stand.
std::optional<std::vector<std::string>> parseExecValue(std::string_view value);

// The key/value pairs of the "[Desktop Entry]" group, values with string escapes undone.
std::vector<std::pair<std::string, std::string>> mainGroup(std::string_view fileText);

} // namespace DesktopEntry

// The user's autostart folder: $XDG_CONFIG_HOME/autostart, else ~/.config/autostart.
std::filesystem::path userAutostartDirectory();

// One start-at-login item as an XDG autostart entry in the user's autostart folder.
//
// The entry may go by several file names (an older build or the desktop's own "startup
// applications" tool named it differently); the first name is the one this item writes, every name
// counts for its status, and unregistering removes them all. An entry switched off by the user
// (Hidden=true or X-GNOME-Autostart-enabled=false) still exists but does not run: that is
// "requires approval", the user must switch it on again.
class XdgAutostartItem final : public LoginItemService {
public:
    struct Entry {
        std::string name;       // Name=
        std::string comment;    // Comment=
        std::string identifier; // X-Pelimo-Identifier=
    };

    // program: the absolute path of the program the entry runs; none when it cannot be found, in
    // which case the item cannot be registered and reports notFound unless an entry already exists.
    XdgAutostartItem(std::filesystem::path directory, std::vector<std::string> fileNames,
                     std::optional<std::filesystem::path> program, Entry entry);

    LoginItemStatus status() const override;
    void registerItem() override;
    void unregisterItem() override;

    // The text registerItem() writes.
    std::string entryText() const;
    std::filesystem::path primaryPath() const { return directory_ / fileNames_.front(); }

private:
    std::filesystem::path directory_;
    std::vector<std::string> fileNames_;
    std::optional<std::filesystem::path> program_;
    Entry entry_;
};

} // namespace pelimo
