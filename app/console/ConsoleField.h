#pragma once

#include <QObject>

#include <functional>
#include <utility>

namespace pelimo {

// An observed field of a console store. A whole new value notifies only when it differs from the
// stored one (like Observed); a change made in place (edit: an element removed or inserted, one
// map entry set) always notifies, whether or not the value ends up different.
template <typename T>
class ConsoleField {
public:
    template <typename Owner>
    ConsoleField(Owner* owner, void (Owner::*changed)(), T initial = T{})
        : value_(std::move(initial))
        , notify_([owner, changed] { Q_EMIT(owner->*changed)(); })
    {
    }

    ConsoleField(const ConsoleField&) = delete;
    ConsoleField& operator=(const ConsoleField&) = delete;

    const T& get() const { return value_; }

    bool set(T value)
    {
        if (value_ == value)
            return false;
        value_ = std::move(value);
        notify_();
        return true;
    }

    template <typename F>
    void edit(F change)
    {
        change(value_);
        notify_();
    }

private:
    T value_;
    std::function<void()> notify_;
};

} // namespace pelimo
