#pragma once

#include "core/launch/DockPolicy.h"

#include <QObject>

namespace pelimo {

// Keeps the application's presentation in step with its windows: "regular" while a visible,
// titled, non-panel window is open, "accessory" (tray only) otherwise. Linux has no dock icon to
// switch, so the policy is state that the tray and the launch log read; the one visible effect is
// that a switch to regular brings the window that caused it to the front.
//
// The rule runs once at start() and again, queued, after any top-level window is shown, hidden,
// closed or activated; never inside the event that caused it.
class DockVisibilityController : public QObject {
    Q_OBJECT
public:
    explicit DockVisibilityController(QObject* parent = nullptr);

    void start();
    // Evaluates the rule now.
    void apply();

    DockPolicy::ActivationPolicy policy() const { return policy_; }

Q_SIGNALS:
    void policyChanged(pelimo::DockPolicy::ActivationPolicy policy);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleApply();

    DockPolicy::ActivationPolicy policy_ = DockPolicy::ActivationPolicy::accessory;
    bool started_ = false;
    bool applyQueued_ = false;
};

} // namespace pelimo
