#pragma once

// The application's one D-Day list, kept under "pel.ddays.v2" with its copy in the cloud store
// under "pel.ddays.envelope.v1". An older list under "pel.ddays.v1" (a bare array) is read when
// nothing current is stored, and never written. D-Days stored with a reminder time but no lead
// days get theirs on loading, and the list is written back only when that changed something.
//
// Each planning registers at most the 60 soonest reminders, with single requests for the next 3
// occurrences of a repeating D-Day where a calendar-matching request cannot express them. See
// PersonalListStore for the rules every change follows.

#include "core/dday/DDayEnvelope.h"
#include "core/dday/DDayOccurrences.h"
#include "core/personal/PersonalListStore.h"

#include <optional>

namespace pelimo {

class DDayStore final : public PersonalListStore<DDay> {
public:
    static constexpr int reminderLimit = 60;
    static constexpr int reminderOccurrences = 3;
    static constexpr const char* legacyKey = "pel.ddays.v1";

    static PersonalListKeys defaultKeys();

    explicit DDayStore(PersonalListServices services, PersonalListKeys keys = defaultKeys());

    // The soonest upcoming D-Day now; none when nothing is upcoming.
    std::optional<DDay> nextUpcoming() const;

protected:
    void load() override;
    std::vector<std::string> reminderIdentifiers(const DDay& dday) const override;
    void scheduleReminders(const std::vector<DDay>& items, Timestamp now, std::int64_t badgeBase,
                           const Calendar& calendar) override;
    std::vector<DueReminder> remindersDue(const std::vector<DDay>& items, Timestamp after, Timestamp upTo,
                                          const Calendar& calendar) const override;
    void showMissedReminder(const DueReminder& reminder) override;
};

} // namespace pelimo
