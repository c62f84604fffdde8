#pragma once

#include "core/notify/NotificationRequest.h"

#include <optional>
#include <string>
#include <vector>

namespace pelimo {

// The calendar-triggered requests waiting to fire, each with the instant of its next firing.
// It never reads a clock: the caller passes the wall-clock time, so a timer, a resume from
// suspend or a clock change all come down to "what is due now". Not thread-safe.
class ReminderSchedule {
public:
    // Keeps the request (replacing one with the same identifier) and returns true, or drops it and
    // returns false when it has no trigger or its trigger never fires after `now` (a one-shot time
    // that has passed).
    bool add(const NotificationRequest& request, Timestamp now);
    void remove(const std::vector<std::string>& identifiers);

    // Waiting requests, earliest next firing first.
    std::vector<NotificationRequest> pending() const;
    std::optional<Timestamp> nextFiring() const;

    // Every request whose firing time is at or before `now`, earliest first. One-shot requests
    // leave the schedule; repeating ones move on to their first match after `now`, so a machine
    // that slept through several matches shows one notification, not a burst.
    std::vector<NotificationRequest> takeDue(Timestamp now);

    // The wall clock was set back: reckons every firing afresh from `now`, so a repeating
    // reminder whose match now lies ahead again fires again.
    void rearm(Timestamp now);

private:
    struct Entry {
        NotificationRequest request;
        Timestamp firesAt;
    };

    static std::optional<Timestamp> firingAfter(const NotificationRequest& request, Timestamp now);
    void sortByFiring();

    std::vector<Entry> m_entries; // kept sorted by firesAt
};

} // namespace pelimo
