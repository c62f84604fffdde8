/*
 * Keeps calendar-triggered requests in a vector sorted by next firing, each firing reckoned by
 * nextMatch from the `now` the caller passes. add and remove change the set; takeDue hands out
 * what has fallen due and moves repeating entries on; rearm reckons every entry afresh. Each path
 * that changes firing times ends in sortByFiring, so nextFiring only reads the front.
 */
#include "core/notify/ReminderSchedule.h"

#include "core/notify/CalendarMatching.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace pelimo {

std::optional<Timestamp> ReminderSchedule::firingAfter(const NotificationRequest& request, Timestamp now)
{
    // A request without a trigger has no firing, so add drops it.
    if (!request.trigger)
        return std::nullopt;
    return nextMatch(request.trigger->components, request.trigger->calendar, now);
}

void ReminderSchedule::sortByFiring()
{
    std::stable_sort(m_entries.begin(), m_entries.end(),
        [](const Entry& a, const Entry& b) { return a.firesAt < b.firesAt; });
}

bool ReminderSchedule::add(const NotificationRequest& request, Timestamp now)
{
    // Removing first means that a replacement which no longer fires still withdraws the old entry
    // of that identifier.
    remove({request.identifier});
    const std::optional<Timestamp> firesAt = firingAfter(request, now);
    if (!firesAt)
        return false;
    m_entries.push_back({request, *firesAt});
    // Because the sort is stable, entries with equal firing times stay in the order they were
    // added.
    sortByFiring();
    return true;
}

void ReminderSchedule::remove(const std::vector<std::string>& identifiers)
{
    if (m_entries.empty() || identifiers.empty())
        return;
    // A list's full re-plan withdraws every identifier its items can carry (tens of thousands):
    // one lookup per entry, not one scan of the list.
    const std::unordered_set<std::string_view> withdrawn(identifiers.begin(), identifiers.end());
    std::erase_if(m_entries, [&](const Entry& entry) { return withdrawn.contains(entry.request.identifier); });
}

std::vector<NotificationRequest> ReminderSchedule::pending() const
{
    std::vector<NotificationRequest> requests;
    requests.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        requests.push_back(entry.request);
    return requests;
}

std::optional<Timestamp> ReminderSchedule::nextFiring() const
{
    if (m_entries.empty())
        return std::nullopt;
    return m_entries.front().firesAt;
}

std::vector<NotificationRequest> ReminderSchedule::takeDue(Timestamp now)
{
    std::vector<NotificationRequest> due;
    std::vector<Entry> kept;
    kept.reserve(m_entries.size());
    for (Entry& entry : m_entries) {
        if (entry.firesAt > now) {
            kept.push_back(std::move(entry));
            continue;
        }
        due.push_back(entry.request);
        // Every entry has a trigger, because add keeps only requests that firingAfter accepted.
        // The next firing is counted from `now`, not from the old one. Example: a daily 09:00
        // entry, when the machine wakes on the third day at 10:00, is delivered once and next
        // fires at 09:00 the following day.
        if (entry.request.trigger->repeats) {
            if (std::optional<Timestamp> next = firingAfter(entry.request, now))
                kept.push_back({std::move(entry.request), *next});
        }
    }
    m_entries = std::move(kept);
    // Repeating entries moved to later times break the order, so the vector is sorted again.
    sortByFiring();
    return due;
}

void ReminderSchedule::rearm(Timestamp now)
{
    std::vector<Entry> kept;
    kept.reserve(m_entries.size());
    for (Entry& entry : m_entries) {
        // An entry with no match after `now` drops out.
        if (std::optional<Timestamp> next = firingAfter(entry.request, now))
            kept.push_back({std::move(entry.request), *next});
    }
    m_entries = std::move(kept);
    sortByFiring();
}

} // namespace pelimo
