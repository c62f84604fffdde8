#include "core/personal/PersonalListStore.h"

namespace pelimo {

PersonalListBase::PersonalListBase(PersonalListServices services, PersonalListKeys keys)
    : services_(std::move(services))
    , keys_(std::move(keys))
{
    lastDay_ = calendar().localDayNumber(now());
}

PersonalListBase::~PersonalListBase() = default;

Timestamp PersonalListBase::now() const
{
    if (services_.clock)
        return services_.clock();
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

Calendar PersonalListBase::calendar() const
{
    return services_.calendar ? services_.calendar() : Calendar::system();
}

void PersonalListBase::setBadgeBaseProvider(std::function<std::int64_t()> provider)
{
    badgeBaseProvider_ = std::move(provider);
}

std::int64_t PersonalListBase::badgeBase() const
{
    return badgeBaseProvider_ ? badgeBaseProvider_() : 0;
}

void PersonalListBase::changed()
{
    if (changeHandler_)
        changeHandler_();
}

void PersonalListBase::raiseDayTick()
{
    ++dayTick_;
    lastDay_ = calendar().localDayNumber(now());
}

void PersonalListBase::dayChanged()
{
    raiseDayTick();
    rescheduleReminders();
    noteRunning();
    changed();
}

void PersonalListBase::resumed()
{
    if (calendar().localDayNumber(now()) != lastDay_)
        raiseDayTick();
    rescheduleReminders();
    changed();
}

void PersonalListBase::noteRunning()
{
    const auto ms = now().time_since_epoch().count();
    services_.defaults.setInteger(keys_.coveredKey, static_cast<std::int64_t>(ms));
}

std::optional<Timestamp> PersonalListBase::coveredUntil() const
{
    if (!services_.defaults.contains(keys_.coveredKey))
        return std::nullopt;
    const std::int64_t ms = services_.defaults.integer(keys_.coveredKey);
    if (ms <= 0)
        return std::nullopt;
    return Timestamp{std::chrono::milliseconds{ms}};
}

void PersonalListBase::keepUnreadable(std::string reason, std::string bytes)
{
    KeyValueStore& store = services_.defaults;
    if (auto problem = store.readProblem(keys_.key)) {
        // Nothing of it could be read: a copy would hold nothing. Said as it is, and moved as it
        // is before the first save.
        unreadable_ = std::move(*problem);
        unreadableValue_ = true;
    } else {
        unreadable_ = std::move(reason);
        unreadableBytes_ = std::move(bytes);
        // Where no copy can be made yet, the first save tries again and waits for it.
        copyAside();
    }
    if (const auto previous = store.data(previousKey()); previous && !store.readProblem(previousKey())) {
        previousBytes_ = *previous;
        restorableItems_ = readableItemCount(*previous);
        previousUnreadable_ = !restorableItems_;
        keepPrevious();
    }
}

void PersonalListBase::noteUnreadableKeptAt(std::string reason, std::string key)
{
    unreadable_ = std::move(reason);
    setAsideKey_ = std::move(key);
    // Nothing stands in the list's own key to be moved before the first save.
    movedAside_ = true;
}

void PersonalListBase::notePreviousRestored(std::size_t items)
{
    restorableItems_.reset();
    restoredItems_ = items;
}

std::optional<std::string> PersonalListBase::freeSideKey() const
{
    for (int n = 1; n <= maxSideCopies; ++n) {
        std::string side = keys_.key + ".unreadable";
        if (n > 1)
            side += "." + std::to_string(n);
        if (!services_.defaults.contains(side))
            return side;
    }
    return std::nullopt;
}

std::optional<std::string> PersonalListBase::keepCopy(const std::string& base, const std::string& bytes,
                                                      std::optional<std::string>& kept)
{
    KeyValueStore& store = services_.defaults;
    for (int n = 1; n <= maxSideCopies; ++n) {
        std::string side = base;
        if (n > 1)
            side += "." + std::to_string(n);
        if (store.contains(side)) {
            // An earlier start kept the same bytes already; anything else there stays untouched.
            if (store.data(side) == bytes && !store.readProblem(side)) {
                kept = side;
                return std::nullopt;
            }
            continue;
        }
        if (KeyValueWrite written = store.setData(side, bytes); !written.stored())
            return written.failure;
        if (store.data(side) != bytes)
            return "따로 보관한 내용을 다시 읽지 못했습니다.";
        kept = side;
        return std::nullopt;
    }
    return "따로 보관할 자리가 없습니다.";
}

std::optional<std::string> PersonalListBase::copyAside()
{
    if (setAsideKey_ || !unreadableBytes_)
        return std::nullopt;
    return keepCopy(keys_.key + ".unreadable", *unreadableBytes_, setAsideKey_);
}

std::optional<std::string> PersonalListBase::keepPrevious()
{
    if (previousKeptKey_ || !previousBytes_)
        return std::nullopt;
    // A previous version that does not read either is kept with the unreadable copies.
    const std::string base = previousUnreadable_ ? keys_.key + ".unreadable" : keys_.key + ".previous.kept";
    return keepCopy(base, *previousBytes_, previousKeptKey_);
}

std::optional<std::string> PersonalListBase::moveAside()
{
    if (!unreadable_ || movedAside_)
        return std::nullopt;
    // The saves from here on replace "<key>.previous" one after another.
    if (const auto failure = keepPrevious())
        return *failure + " 이전 버전을 따로 보관할 수 없어, 덮어쓰지 않으려고 저장을 멈췄습니다.";
    KeyValueStore& store = services_.defaults;
    if (!store.contains(keys_.key)) {
        // Gone meanwhile (the user took it away): nothing is left to keep from being written over.
        unreadable_.reset();
        unreadableBytes_.reset();
        unreadableValue_ = false;
        return std::nullopt;
    }
    if (const auto failure = copyAside())
        return *failure + " 읽을 수 없는 원래 목록을 따로 보관할 수 없어, 덮어쓰지 않으려고 저장을 멈췄습니다.";
    // Bytes that were read are moved onto their own copy; a value that could not be read to a
    // free side key.
    const std::optional<std::string> side = setAsideKey_ ? setAsideKey_ : freeSideKey();
    if (!side)
        return "읽을 수 없는 원래 목록을 옮겨 둘 자리가 없습니다.";
    KeyValueWrite moved = store.move(keys_.key, *side);
    if (!moved.stored())
        return moved.failure;
    setAsideKey_ = *side;
    movedAside_ = true;
    return std::nullopt;
}

bool PersonalListBase::persist(const std::string& bytes)
{
    std::optional<std::string> failure = moveAside();
    if (!failure)
        failure = services_.defaults.setData(keys_.key, bytes).failure;
    saveFailure_ = std::move(failure);
    return !saveFailure_;
}

void PersonalListBase::retrySave()
{
    if (!saveFailure_)
        return;
    persist(encodedEnvelope());
    changed();
}

} // namespace pelimo
