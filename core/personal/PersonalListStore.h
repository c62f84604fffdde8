#pragma once

// A list the user keeps on this machine (D-Days, to-dos): its items and tombstones as one envelope
// (core/dday/TombstoneEnvelope.h) under a settings key, a copy in the cloud store that other
// devices merge, the reminder notifications kept in step with the list, and a day counter for
// screens that group by "today".
//
// Every change takes one path: the changed envelope is applied (state set, bytes stored, reminders
// planned afresh), then pushed to the cloud store. A pull applies only when the merge changes the
// encoded envelope; it withdraws the reminders of the items it removes.
//
// What a list must never lose:
// - Stored bytes that cannot be read are copied to a side key ("<key>.unreadable", then ".2", ...,
//   never written over) at start. A stored value the settings cannot read at all (another user's
//   file, a link or a folder in the file's place) is not copied: what is wrong with it is said
//   instead. Before the first save either is moved, exactly as stored, to its side key, so the
//   list's key never holds it when the new list is written, and a kept previous version
//   ("<key>.previous") is never replaced by it. While that cannot be done, changes stay in memory.
// - A save that fails (a full disk, a read-only folder) keeps the changes in memory and says
//   why (saveFailure()); the next change and retrySave() save again, and the first save that works
//   clears it.
// - When the stored list could not be read, its previous version ("<key>.previous") is kept
//   before the first save under a side key of its own ("<key>.previous.kept", or with the unreadable
//   copies when it does not read either): the saves that follow replace "<key>.previous", and
//   the version from before the damage must outlive them. A readable one can be restored
//   (restorePrevious()), merged with what was added since, for as long as the run lasts.
// - Reminders are planned afresh at every change, at each calendar day change and after a wake
//   from sleep, so a long session keeps its soonest reminders registered.
// - Reminders that fell due while the application was not running (at most the last 24 hours)
//   are shown at start; the settings key `coveredKey` records until when reminders had their
//   chance to show (noteRunning()).
//
// Synchronous, not thread-safe: the application uses it on the GUI thread only. The notifier's
// centre answers from its own records, so withdrawing and registering happen in one step.

#include "core/calendar/Calendar.h"
#include "core/dday/TombstoneEnvelope.h"
#include "core/model/Timestamp.h"
#include "core/notify/UNNotifier.h"
#include "core/personal/CloudKeyValueStore.h"
#include "core/settings/KeyValueStore.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace pelimo {

struct PersonalListKeys {
    std::string key;        // settings key of the envelope bytes ("pel.todos.v1")
    std::string cloudKey;   // key of the copy in the cloud store ("pel.todos.envelope.v1")
    std::string coveredKey; // settings key: until when reminders had their chance to show
};

struct PersonalListServices {
    KeyValueStore& defaults;
    CloudKeyValueStore& cloud;
    UNNotifier& notifier;
    std::function<Timestamp()> clock;   // none: the system clock
    std::function<Calendar()> calendar; // none: Calendar::system()
};

// A reminder that fell due while the application was not running.
struct DueReminder {
    std::string id;      // request identifier
    std::string ownerId; // upper-case id text of the item
    std::string title;
    std::string body;
    Timestamp fireAt{};

    friend bool operator==(const DueReminder&, const DueReminder&) = default;
};

// The part of a list that does not depend on its item type.
class PersonalListBase {
public:
    static constexpr std::chrono::hours missedReminderWindow{24};
    static constexpr int maxSideCopies = 100;

    PersonalListBase(PersonalListServices services, PersonalListKeys keys);
    virtual ~PersonalListBase();
    PersonalListBase(const PersonalListBase&) = delete;
    PersonalListBase& operator=(const PersonalListBase&) = delete;

    const PersonalListKeys& keys() const { return keys_; }

    // Raised by one at every calendar-day change and every refresh(); only its change matters.
    std::int64_t dayTick() const { return dayTick_; }
    std::optional<Timestamp> lastSyncedAt() const { return lastSyncedAt_; }
    bool syncActive() const { return syncActive_; }
    // Why the stored list could not be read at start; none when it could (or there was none).
    const std::optional<std::string>& unreadable() const { return unreadable_; }
    // The stored value itself could not be read (the settings' readProblem(), in unreadable()), so
    // no copy of it was made; it is moved to a side key before the first save.
    bool unreadableValue() const { return unreadableValue_; }
    // The settings key that holds the unreadable list (a copy, or the value itself once moved);
    // none while it is not set aside.
    const std::optional<std::string>& setAsideKey() const { return setAsideKey_; }
    // The unreadable value has left the list's key for setAsideKey().
    bool movedAside() const { return movedAside_; }
    // Why the last save failed, as a Korean sentence; the changes are then kept in memory only.
    // None once a save worked.
    const std::optional<std::string>& saveFailure() const { return saveFailure_; }
    // The number of items of the previous version ("<key>.previous") while it can be restored:
    // the stored list could not be read, and its previous version can.
    std::optional<std::size_t> restorableItems() const { return restorableItems_; }
    // The number of items the previous version brought back that the list lacked; none before
    // restorePrevious().
    std::optional<std::size_t> restoredItems() const { return restoredItems_; }
    // The settings key that keeps the previous version found beside an unreadable list; none
    // while it is not kept (or there was none).
    const std::optional<std::string>& previousKeptKey() const { return previousKeptKey_; }
    // The previous version found beside an unreadable list could not be read either.
    bool previousUnreadable() const { return previousUnreadable_; }

    // The base of the badge numbers that reminders carry (the unread total); 0 until set.
    void setBadgeBaseProvider(std::function<std::int64_t()> provider);
    // Called after every change of the items, the tombstones, the day counter or the notice state.
    void setChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }

    // Raises the day counter and pulls from the cloud store (the main window became active).
    virtual void refresh() = 0;
    // Withdraws the identifiers of every listed item and registers the plan afresh.
    virtual void rescheduleReminders() = 0;

    // The calendar day changed: the day counter moves on and reminders are planned afresh.
    void dayChanged();
    // The computer woke from sleep: reminders are planned afresh, and the day counter moves on
    // when the day changed meanwhile.
    void resumed();
    // Records that reminders due until now had their chance to show.
    void noteRunning();
    // Saves the list again after a failed save; nothing when the last save worked.
    void retrySave();
    // Adds the items of the previous version that the list lacks (restorableItems()).
    virtual void restorePrevious() = 0;
    // The list as stored: its envelope's bytes.
    virtual std::string encodedEnvelope() const = 0;

protected:
    Timestamp now() const;
    Calendar calendar() const;
    std::int64_t badgeBase() const;
    UNNotifier& notifier() const { return services_.notifier; }
    KeyValueStore& defaults() const { return services_.defaults; }
    CloudKeyValueStore& cloud() const { return services_.cloud; }

    void changed();
    void raiseDayTick();
    // Stores the envelope bytes under the key, once an unreadable value there is set aside; false
    // (saveFailure() says why) when either fails.
    bool persist(const std::string& bytes);
    // The stored bytes could not be read: keep them under a side key before anything is written.
    void keepUnreadable(std::string reason, std::string bytes);
    // A list under an older key, which this version reads but never writes, could not be read: it
    // stays there as it is, and setAsideKey() names it.
    void noteUnreadableKeptAt(std::string reason, std::string key);
    // The number of items in stored bytes; none when they cannot be read.
    virtual std::optional<std::size_t> readableItemCount(const std::string& bytes) = 0;
    // The key of the previous version that the settings keep beside the list.
    std::string previousKey() const { return keys_.key + ".previous"; }
    // The bytes of the previous version found beside an unreadable list, as read at start.
    const std::optional<std::string>& previousBytes() const { return previousBytes_; }
    void notePreviousRestored(std::size_t items);
    // When reminders last had their chance to show; none on a first run.
    std::optional<Timestamp> coveredUntil() const;

    std::optional<Timestamp> lastSyncedAt_;
    bool syncActive_ = false;

private:
    // Copies the bytes that did not decode to a side key; why not, when no copy could be made.
    std::optional<std::string> copyAside();
    // Copies the previous version found beside an unreadable list to a side key of its own; why
    // not, when no copy could be made.
    std::optional<std::string> keepPrevious();
    // Stores the bytes under the first key of the family "<base>", "<base>.2", ... that holds
    // nothing, or finds them already there, and sets `kept` to that key; why not, when no copy
    // could be made.
    std::optional<std::string> keepCopy(const std::string& base, const std::string& bytes,
                                        std::optional<std::string>& kept);
    // Moves the unreadable value off the list's key; why not, when it cannot.
    std::optional<std::string> moveAside();
    // The first side key that holds nothing.
    std::optional<std::string> freeSideKey() const;

    PersonalListServices services_;
    PersonalListKeys keys_;
    std::function<std::int64_t()> badgeBaseProvider_;
    std::function<void()> changeHandler_;
    std::int64_t dayTick_ = 0;
    long long lastDay_ = 0;
    std::optional<std::string> unreadable_;
    std::optional<std::string> unreadableBytes_;
    bool unreadableValue_ = false;
    std::optional<std::string> setAsideKey_;
    bool movedAside_ = false;
    std::optional<std::string> saveFailure_;
    std::optional<std::size_t> restorableItems_;
    std::optional<std::size_t> restoredItems_;
    std::optional<std::string> previousBytes_;
    std::optional<std::string> previousKeptKey_;
    bool previousUnreadable_ = false;
};

template <class Item>
class PersonalListStore : public PersonalListBase {
public:
    using Envelope = TombstoneEnvelope<Item>;

    using PersonalListBase::PersonalListBase;

    ~PersonalListStore() override
    {
        if (cloudStarted_)
            cloud().setExternalChangeHandler({});
    }

    // Loads the stored list, plans its reminders, shows those that fell due while the application
    // was not running, and, with `cloudSync`, starts following the cloud store. Once, after
    // construction.
    void start(bool cloudSync)
    {
        load();
        rescheduleReminders();
        showMissedReminders();
        if (cloudSync)
            startCloudSync();
    }

    const std::vector<Item>& items() const { return items_; }
    const Tombstones& tombstones() const { return tombstones_; }

    // The list as an envelope, version 1.
    Envelope envelope() const
    {
        Envelope current;
        current.items = items_;
        current.tombstones = tombstones_;
        current.schemaVersion = Envelope::currentSchemaVersion;
        return current;
    }
    std::string encodedEnvelope() const override { return envelope().encode(); }

    // Adds the item or replaces the one with its id (stamped updatedAt = now).
    void upsert(const Item& item)
    {
        Envelope next = envelope();
        next.upsert(item, now());
        apply(next);
        pushToCloud();
    }

    // Deletes the item with this id and leaves a tombstone; its notifications go first.
    void remove(const Item& item)
    {
        notifier().removeRequests(reminderIdentifiers(item));
        Envelope next = envelope();
        next.remove(item.id, now());
        apply(next);
        pushToCloud();
    }

    // Makes the envelope's items and tombstones the list (restore and its undo); the
    // notifications of items that go are withdrawn first.
    void replaceAll(const Envelope& replacement)
    {
        withdrawLeaving(replacement.items);
        apply(replacement);
        pushToCloud();
    }

    void refresh() override
    {
        raiseDayTick();
        syncActive_ = cloud().synchronize();
        pullFromCloud();
        changed();
    }

    void rescheduleReminders() override
    {
        std::vector<std::string> identifiers;
        for (const Item& item : items_) {
            auto ids = reminderIdentifiers(item);
            identifiers.insert(identifiers.end(), std::make_move_iterator(ids.begin()),
                               std::make_move_iterator(ids.end()));
        }
        notifier().removeRequests(identifiers);
        scheduleReminders(items_, now(), badgeBase(), calendar());
    }

    void restorePrevious() override
    {
        // The version counted at start, not what "<key>.previous" holds now: the saves since
        // have replaced that.
        if (!restorableItems() || !previousBytes())
            return;
        LoadedEnvelope<Item> previous = decodeStored(previousBytes());
        if (previous.unreadable)
            return;
        const Envelope merged = mergeEnvelopes(envelope(), previous.envelope, now());
        std::unordered_set<Uuid> listed;
        for (const Item& item : items_)
            listed.insert(item.id);
        notePreviousRestored(static_cast<std::size_t>(std::count_if(
            merged.items.begin(), merged.items.end(), [&listed](const Item& item) { return !listed.contains(item.id); })));
        withdrawLeaving(merged.items);
        apply(merged);
        pushToCloud();
    }

    void pushToCloud()
    {
        const std::string data = encodedEnvelope();
        if (cloud().data(keys().cloudKey) == data)
            return;
        cloud().setData(keys().cloudKey, data);
        syncActive_ = cloud().synchronize();
        if (syncActive_)
            lastSyncedAt_ = now();
    }

    void pullFromCloud()
    {
        const auto data = cloud().data(keys().cloudKey);
        if (!data)
            return;
        Envelope remote;
        try {
            remote = Envelope::decode(*data);
        } catch (const DecodingError&) {
            return;
        }
        syncActive_ = true;
        const Envelope merged = mergeEnvelopes(envelope(), remote, now());
        if (merged.encode() != encodedEnvelope()) {
            withdrawLeaving(merged.items);
            apply(merged);
        }
        lastSyncedAt_ = now();
        pushToCloud();
    }

protected:
    // Every identifier a notification of the item can carry.
    virtual std::vector<std::string> reminderIdentifiers(const Item& item) const = 0;
    // Plans the list's reminders after `now` and registers them with the notifier.
    virtual void scheduleReminders(const std::vector<Item>& items, Timestamp now, std::int64_t badgeBase,
                                   const Calendar& calendar) = 0;
    // The reminders of the list that fell due after `after`, up to and including `upTo`.
    virtual std::vector<DueReminder> remindersDue(const std::vector<Item>& items, Timestamp after, Timestamp upTo,
                                                  const Calendar& calendar) const = 0;
    // Shows a reminder that fell due while the application was not running.
    virtual void showMissedReminder(const DueReminder& reminder) = 0;

    // Reads the stored bytes of the key (absent when it holds nothing) into an envelope.
    virtual LoadedEnvelope<Item> decodeStored(const std::optional<std::string>& bytes)
    {
        return loadEnvelope<Item>(bytes);
    }

    std::optional<std::size_t> readableItemCount(const std::string& bytes) override
    {
        LoadedEnvelope<Item> loaded = decodeStored(bytes);
        if (loaded.unreadable)
            return std::nullopt;
        return loaded.envelope.items.size();
    }

    // Sets the state, stores the bytes and plans the reminders afresh.
    void apply(const Envelope& next)
    {
        items_ = next.items;
        tombstones_ = next.tombstones;
        persist(encodedEnvelope());
        rescheduleReminders();
        changed();
    }

    // Sets the state as loaded, without storing anything.
    void setLoaded(std::vector<Item> items, Tombstones tombstones)
    {
        items_ = std::move(items);
        tombstones_ = std::move(tombstones);
    }

    virtual void load()
    {
        const auto bytes = defaults().data(keys().key);
        LoadedEnvelope<Item> loaded = decodeStored(bytes);
        if (loaded.unreadable && bytes)
            keepUnreadable(*loaded.unreadable, *bytes);
        setLoaded(std::move(loaded.envelope.items), std::move(loaded.envelope.tombstones));
        changed();
    }

    void startCloudSync()
    {
        cloudStarted_ = true;
        cloud().setExternalChangeHandler([this] { pullFromCloud(); });
        syncActive_ = cloud().synchronize();
        pullFromCloud();
        pushToCloud();
    }

    void showMissedReminders()
    {
        const Timestamp current = now();
        if (const auto covered = coveredUntil()) {
            const Timestamp after = std::max(*covered, current - missedReminderWindow);
            if (after < current) {
                for (const DueReminder& reminder : remindersDue(items_, after, current, calendar()))
                    showMissedReminder(reminder);
            }
        }
        noteRunning();
    }

private:
    // Withdraws the notifications of the listed items that `kept` no longer holds.
    void withdrawLeaving(const std::vector<Item>& kept)
    {
        std::unordered_set<Uuid> keptIds;
        for (const Item& item : kept)
            keptIds.insert(item.id);
        std::vector<std::string> identifiers;
        for (const Item& item : items_) {
            if (keptIds.contains(item.id))
                continue;
            auto ids = reminderIdentifiers(item);
            identifiers.insert(identifiers.end(), std::make_move_iterator(ids.begin()),
                               std::make_move_iterator(ids.end()));
        }
        if (!identifiers.empty())
            notifier().removeRequests(identifiers);
    }

    std::vector<Item> items_;
    Tombstones tombstones_;
    bool cloudStarted_ = false;
};

} // namespace pelimo
