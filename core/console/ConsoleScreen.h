#pragma once

// Which console screen the channel pane shows: the dashboard, the member list, the sent and
// scheduled history, the settings, the responses to one sent message, or one member's thread
// under it. Equal when the case and its ids are equal.

#include <cstddef>
#include <functional>
#include <string>

namespace pelimo {

struct ConsoleScreen {
    enum class Kind { dashboard, members, history, settings, response, thread };

    Kind kind = Kind::dashboard;
    std::string messageId;      // response and thread
    std::string subscriptionId; // thread

    static ConsoleScreen dashboard() { return {Kind::dashboard, {}, {}}; }
    static ConsoleScreen members() { return {Kind::members, {}, {}}; }
    static ConsoleScreen history() { return {Kind::history, {}, {}}; }
    static ConsoleScreen settings() { return {Kind::settings, {}, {}}; }
    static ConsoleScreen response(std::string messageId) { return {Kind::response, std::move(messageId), {}}; }
    static ConsoleScreen thread(std::string messageId, std::string subscriptionId)
    {
        return {Kind::thread, std::move(messageId), std::move(subscriptionId)};
    }

    bool isResponse(const std::string& id) const { return kind == Kind::response && messageId == id; }
    bool isThread(const std::string& message, const std::string& subscription) const
    {
        return kind == Kind::thread && messageId == message && subscriptionId == subscription;
    }

    friend bool operator==(const ConsoleScreen&, const ConsoleScreen&) = default;
};

// The case's position (0 to 5), then the ids in order.
std::size_t hashValue(const ConsoleScreen& screen);

} // namespace pelimo

template <>
struct std::hash<pelimo::ConsoleScreen> {
    std::size_t operator()(const pelimo::ConsoleScreen& screen) const { return pelimo::hashValue(screen); }
};
