#pragma once

#include <QObject>

#include <functional>
#include <utility>

namespace pelimo {

// One observed field of a model object (AppModel, the stores, the update checker): it keeps the
// value and emits the owner's change signal only when a new value differs from the old one, so
// views that redraw on the signal never redraw for nothing. This is the one way the application
// makes a field observable; T needs operator==.
//
//     class UpdateChecker : public QObject {
//         Q_OBJECT
//     public:
//         const std::optional<AppRelease>& available() const { return available_.get(); }
//         void setAvailable(std::optional<AppRelease> value) { available_.set(std::move(value)); }
//     Q_SIGNALS:
//         void availableChanged();
//     private:
//         Observed<std::optional<AppRelease>> available_{this, &UpdateChecker::availableChanged};
//     };
//
// A view connects to availableChanged and reads available(). The value is already stored when the
// signal is emitted, and the signal carries no argument, so a handler always reads the newest value.
template<typename T>
class Observed {
public:
    template<typename Owner>
    Observed(Owner* owner, void (Owner::*changed)(), T initial = T{})
        : value_(std::move(initial))
        , notify_([owner, changed] { Q_EMIT(owner->*changed)(); })
    {
    }

    Observed(const Observed&) = delete;
    Observed& operator=(const Observed&) = delete;

    const T& get() const { return value_; }

    // Stores the value and notifies when it differs; returns whether it did.
    bool set(T value)
    {
        if (value_ == value)
            return false;
        value_ = std::move(value);
        notify_();
        return true;
    }

    // Changes the value in place (an element removed or inserted, one map entry set) and always
    // notifies, whether or not the value ends up different: for containers too large to copy and
    // compare on every change.
    template<typename F>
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
