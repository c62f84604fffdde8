#pragma once

#include <string>

namespace pelimo {

// What the main window's sidebar has selected, and so what its detail area shows: a subscribed
// channel, one of the operator's own channels (both by channel id), the D-Day screen or the to-do
// screen. "Nothing selected" is an empty std::optional<SidebarItem>.
struct SidebarItem {
    enum class Kind { app, myChannel, dday, todo };

    Kind kind = Kind::dday;
    std::string id; // the channel id for app and myChannel; empty otherwise

    static SidebarItem app(std::string channelId) { return {Kind::app, std::move(channelId)}; }
    static SidebarItem myChannel(std::string channelId) { return {Kind::myChannel, std::move(channelId)}; }
    static SidebarItem dday() { return {Kind::dday, {}}; }
    static SidebarItem todo() { return {Kind::todo, {}}; }

    bool isApp() const { return kind == Kind::app; }
    bool isApp(const std::string& channelId) const { return kind == Kind::app && id == channelId; }

    friend bool operator==(const SidebarItem&, const SidebarItem&) = default;
};

} // namespace pelimo
