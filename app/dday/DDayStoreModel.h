#pragma once

#include "app/common/Observed.h"
#include "app/personal/PersonalListHost.h"
// moc reads headers as C++17 and cannot parse <compare>, which the calendar needs.
#ifndef Q_MOC_RUN
#include "core/calendar/Calendar.h"
#endif
#include "core/dday/DDay.h"
#include "core/dday/DDayEnvelope.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pelimo {

class DDayStore;
class UNNotifier;

// The D-Day store as the screens see it: the list, its tombstones and the day counter as observed
// fields, mirrored from the store in core after every operation, and the operations themselves.
// Lives on the GUI thread; every operation is synchronous (a small local file and the in-process
// reminder scheduler).
class DDayStoreModel : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<Timestamp()>;

    // `calendar`: the user's calendar for the screens' dates; `clock`: the current time;
    // `notifier`: where permission for reminders is asked (none: nothing is asked).
    DDayStoreModel(std::shared_ptr<DDayStore> store, Clock clock, Calendar calendar, UNNotifier* notifier,
                   QObject* parent = nullptr);
    ~DDayStoreModel() override;

    const std::vector<DDay>& items() const { return items_.get(); }
    const Tombstones& tombstones() const { return tombstones_.get(); }
    std::int64_t dayTick() const { return dayTick_.get(); }
    // Said on the D-Day screen while the stored list could not be read or not be saved.
    const std::optional<ListNotice>& notice() const { return notice_.get(); }

    Timestamp now() const { return clock_(); }
    const Calendar& calendar() const { return calendar_; }
    // The soonest upcoming D-Day; none when nothing is upcoming.
    std::optional<DDay> nextUpcoming() const;

    void upsert(const DDay& dday);
    void remove(const DDay& dday);
    void replaceAll(std::vector<DDay> items, Tombstones tombstones);
    // Brings back the D-Days of the previous version (the notice offers it).
    void restorePrevious();
    // The main window became active: the day counter moves on and the cloud copy is pulled.
    void refresh();
    // The calendar day changed or the computer woke: the day counter moves on, reminders re-planned.
    void dayChanged();
    // Asks for permission to show reminders (nothing to ask on this desktop; kept for its effect
    // elsewhere).
    void requestAuthorization();

    DDayStore& store() const { return *store_; }
    // Keeps what the store was built on (its storage) alive as long as the store.
    void keepAlive(std::shared_ptr<void> owned) { keepAlive_ = std::move(owned); }

Q_SIGNALS:
    void itemsChanged();
    void tombstonesChanged();
    void dayTickChanged();
    void noticeChanged();

private:
    void mirror();

    std::shared_ptr<void> keepAlive_; // destroyed after the store
    std::shared_ptr<DDayStore> store_;
    Clock clock_;
    Calendar calendar_;
    UNNotifier* notifier_;
    Observed<std::vector<DDay>> items_{this, &DDayStoreModel::itemsChanged};
    Observed<Tombstones> tombstones_{this, &DDayStoreModel::tombstonesChanged};
    Observed<std::int64_t> dayTick_{this, &DDayStoreModel::dayTickChanged};
    Observed<std::optional<ListNotice>> notice_{this, &DDayStoreModel::noticeChanged};
};

} // namespace pelimo
