#pragma once

#include "core/model/ConsoleThread.h"
#include "core/model/InboxItem.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace pelimo {

// The bell in the tray: whether something unread waits (received messages or unseen replies in
// the operator's channels), and whether a D-Day falls on today or a to-do is overdue.
struct MenubarBellLabel {
    bool unread = false;
    bool attention = false;

    enum class Colour { white, peach, accent };

    static MenubarBellLabel make(std::int64_t unreadTotal, std::int64_t operatorUnseenTotal, int ddayTodayCount,
                                 long long todoOverdueCount);

    // Neither flag: the plain bell that the desktop tints in its own colour.
    bool isPlain() const { return !unread && !attention; }
    // "bell.badge.fill" while unread, else "bell.fill".
    std::string symbolName() const;
    // The bell's own colour: peach (sRGB 1.0, 0.72, 0.6) with attention, else white.
    Colour bellColour() const { return attention ? Colour::peach : Colour::white; }
    // The badge dot's colour: accent while unread, else the bell colour.
    Colour badgeColour() const { return unread ? Colour::accent : bellColour(); }

    friend bool operator==(const MenubarBellLabel&, const MenubarBellLabel&) = default;
};

namespace MenubarRules {

inline constexpr std::size_t unreadRowLimit = 5;

// The header badge's number: unread received messages plus unseen operator replies.
std::int64_t headerTotal(std::int64_t unreadTotal, std::int64_t operatorUnseenTotal);

// The first five unread messages of the recent list (the 30 newest received), in its order.
std::vector<InboxItem> unreadRows(const std::vector<InboxItem>& recentInbox);

// A message row's first line: its title when it has one (an empty title stays empty), else the body.
const std::string& messageRowTitle(const InboxItem& item);

// The to-do row's text, or none when the row is left out: "오늘 n" with nothing overdue, else
// "오늘 n · 임박 m" (an overdue to-do counts in both).
std::optional<std::string> todoRowText(long long dueToday, long long overdue);

// The operator row's text ("내 채널 새 응답 n건"), or none when there is nothing unseen.
std::optional<std::string> operatorRowText(std::int64_t operatorUnseenTotal);

// The operated channel whose newest unseen reply is the latest (on equal times the one earlier in
// the list), as (channel id, latest message id).
std::optional<std::pair<std::string, std::string>> latestOperatorReply(const std::vector<OperatorUnseenChannel>& channels);

// Its latest message id for one channel, from the first entry with that id.
std::optional<std::string> operatorLatestMessageId(const std::vector<OperatorUnseenChannel>& channels,
                                                   const std::string& channelId);

} // namespace MenubarRules

} // namespace pelimo
