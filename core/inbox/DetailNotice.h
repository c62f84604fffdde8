#pragma once

#include <optional>
#include <string>
#include <vector>

namespace pelimo {

// Why the main window's detail area is empty.
struct DetailNoticeKind {
    enum class Kind { removedFromChannel, loggedOut, sessionExpired, unsubscribed, unsubscribeFailed, channelGone };

    Kind kind = Kind::loggedOut;
    std::vector<std::string> names; // removedFromChannel only: the channels this device was removed from

    static DetailNoticeKind removedFromChannel(std::vector<std::string> names) { return {Kind::removedFromChannel, std::move(names)}; }
    static DetailNoticeKind loggedOut() { return {Kind::loggedOut, {}}; }
    // Signed out because the console found the session gone.
    static DetailNoticeKind sessionExpired() { return {Kind::sessionExpired, {}}; }
    static DetailNoticeKind unsubscribed() { return {Kind::unsubscribed, {}}; }
    static DetailNoticeKind unsubscribeFailed() { return {Kind::unsubscribeFailed, {}}; }
    static DetailNoticeKind channelGone() { return {Kind::channelGone, {}}; }

    // Same case, and for removals the same names in the same order.
    friend bool operator==(const DetailNoticeKind&, const DetailNoticeKind&) = default;
};

// Which notice an event leaves in the detail area; none means no notice is due.
namespace DetailNoticePolicy {

std::optional<DetailNoticeKind> makeLoggedOutNotice(bool selectionWasOperatedChannel);
std::optional<DetailNoticeKind> makeUnsubscribedNotice(const std::optional<std::string>& selectedChannelId,
                                                       const std::string& unsubscribedChannelId);
std::optional<DetailNoticeKind> makeChannelGoneNotice(const std::optional<std::string>& selectedOperatedChannelId,
                                                      const std::string& deletedChannelId);
// The names sorted by code point (after canonical composition), so that the notice and its
// equality do not depend on the order a dictionary handed them over; duplicates stay.
std::optional<DetailNoticeKind> makeRemovedNotice(bool nothingSelected, std::vector<std::string> names);
bool shouldClearPendingRemovals(bool windowIsKey, bool removalNoticeShown);

} // namespace DetailNoticePolicy

// The texts of an operator's removal of this device from channels.
namespace RemovalNoticeCopy {

std::string makeRemovedMessage(const std::vector<std::string>& names);
std::string makeDetailText(const std::vector<std::string>& names);

} // namespace RemovalNoticeCopy

// What the empty detail area shows: a symbol (a symbol name of the bundled icon table), a title
// and a description.
struct DetailPlaceholder {
    std::string symbol;
    std::string title;
    std::string description;

    friend bool operator==(const DetailPlaceholder&, const DetailPlaceholder&) = default;
};

DetailPlaceholder detailPlaceholder(const std::optional<DetailNoticeKind>& notice);

} // namespace pelimo
