/*
 * Specializes the generic personal-list store for D-Days. It supplies the storage keys and reads
 * the current or legacy envelope on load. It rewrites items whose reminder needs migrating, and
 * turns the reminder plans computed by DDayCalc into notifier calls. The base class drives these
 * overrides: load hands items and tombstones to it through setLoaded, and the scheduling and
 * missed-reminder hooks receive lists the base class passes in.
 */
#include "core/ddaystore/DDayStore.h"

#include "core/dday/DDayReminders.h"

#include <algorithm>

namespace pelimo {

PersonalListKeys DDayStore::defaultKeys()
{
    // The first string is the key load reads as keys().key; the legacy key is not part of this
    // set, because it is only ever read.
    return {"pel.ddays.v2", "pel.ddays.envelope.v1", "pel.ddays.remindersShownUntil"};
}

DDayStore::DDayStore(PersonalListServices services, PersonalListKeys keys)
    : PersonalListStore<DDay>(std::move(services), std::move(keys))
{
}

std::optional<DDay> DDayStore::nextUpcoming() const
{
    // Taking front() relies on partition listing upcoming D-Days soonest first.
    auto parts = DDayCalc::partition(items(), now(), calendar());
    if (parts.upcoming.empty())
        return std::nullopt;
    return std::move(parts.upcoming.front());
}

void DDayStore::load()
{
    const auto current = defaults().data(keys().key);
    const auto legacy = defaults().data(legacyKey);
    // Either blob may be absent; loaded.unreadable is set when stored bytes could not be decoded.
    LoadedEnvelope<DDay> loaded = loadDDayEnvelope(current, legacy);
    // Only the current key is ever written, so only its bytes need setting aside; an older list
    // that does not read stays under its own key, and the screen says so.
    if (loaded.unreadable && current)
        keepUnreadable(*loaded.unreadable, *current);
    else if (loaded.unreadable)
        noteUnreadableKeptAt(*loaded.unreadable, legacyKey);

    const Calendar cal = calendar();
    std::vector<DDay> migrated;
    migrated.reserve(loaded.envelope.items.size());
    for (const DDay& dday : loaded.envelope.items)
        migrated.push_back(DDayCalc::migrateLegacyReminder(dday, cal));
    // The whole list is compared, so loading writes back only when at least one D-Day was
    // migrated; an unchanged list causes no write on start.
    const bool rewritten = migrated != loaded.envelope.items;
    // setLoaded must come before persist, so that encodedEnvelope encodes the migrated items
    // together with the loaded tombstones.
    setLoaded(std::move(migrated), std::move(loaded.envelope.tombstones));
    if (rewritten)
        persist(encodedEnvelope());
    // Observers are notified once after loading, whether or not anything was rewritten.
    changed();
}

std::vector<std::string> DDayStore::reminderIdentifiers(const DDay& dday) const
{
    return DDayCalc::reminderIdentifiers(dday.id, reminderOccurrences);
}

void DDayStore::scheduleReminders(const std::vector<DDay>& items, Timestamp now, std::int64_t badgeBase,
                                  const Calendar& calendar)
{
    // Repeating requests match calendar fields, so the trigger calendar uses the same time zone as
    // the planning calendar.
    const TriggerCalendar trigger = TriggerCalendar::gregorian(calendar.timeZoneId());
    for (const DDayCalc::PlannedReminder& reminder :
         DDayCalc::plannedReminders(items, now, reminderLimit, reminderOccurrences, badgeBase, calendar)) {
        // A repeating reminder without matching fields falls through to a one-time request at
        // fireAt, as every non-repeating one does.
        if (reminder.repeating && reminder.matching) {
            DateComponents matching;
            matching.hour = reminder.matching->hour;
            matching.minute = reminder.matching->minute;
            matching.weekday = reminder.matching->weekday;
            matching.month = reminder.matching->month;
            matching.day = reminder.matching->day;
            notifier().scheduleRepeatingReminder(reminder.id, reminder.ddayId, reminder.title, reminder.body,
                                                 reminder.badge, matching, trigger);
        } else {
            notifier().scheduleDDayReminder(reminder.id, reminder.ddayId, reminder.title, reminder.body,
                                            reminder.badge, reminder.fireAt);
        }
    }
}

std::vector<DueReminder> DDayStore::remindersDue(const std::vector<DDay>& items, Timestamp after, Timestamp upTo,
                                                 const Calendar& calendar) const
{
    std::vector<DueReminder> due;
    // Unlike scheduling, no reminderLimit applies here: every reminder DDayCalc finds firing
    // between after and upTo is returned.
    for (DDayCalc::PlannedReminder& reminder :
         DDayCalc::remindersFiringBetween(items, after, upTo, reminderOccurrences, calendar))
        due.push_back({std::move(reminder.id), std::move(reminder.ddayId), std::move(reminder.title),
                       std::move(reminder.body), reminder.fireAt});
    return due;
}

void DDayStore::showMissedReminder(const DueReminder& reminder)
{
    notifier().showMissedDDayReminder(reminder.id, reminder.ownerId, reminder.title, reminder.body);
}

} // namespace pelimo
