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
    unreadable_ = std::move(reason);
    unreadableBytes_ = std::move(bytes);
    setAside();
}

bool PersonalListBase::setAside()
{
    if (setAsideKey_ || !unreadableBytes_)
        return true;
    KeyValueStore& store = services_.defaults;
    for (int n = 1; n <= maxSideCopies; ++n) {
        std::string side = keys_.key + ".unreadable";
        if (n > 1)
            side += "." + std::to_string(n);
        if (store.contains(side)) {
            // An earlier start kept the same bytes already; anything else there stays untouched.
            if (store.data(side) == unreadableBytes_) {
                setAsideKey_ = side;
                return true;
            }
            continue;
        }
        store.setData(side, *unreadableBytes_);
        if (store.data(side) == unreadableBytes_) {
            setAsideKey_ = side;
            return true;
        }
        return false;
    }
    return false;
}

bool PersonalListBase::persist(const std::string& bytes)
{
    if (unreadableBytes_ && !setAside()) {
        if (!writesBlocked_) {
            writesBlocked_ = true;
            changed();
        }
        return false;
    }
    if (writesBlocked_) {
        writesBlocked_ = false;
        changed();
    }
    services_.defaults.setData(keys_.key, bytes);
    return true;
}

} // namespace pelimo
