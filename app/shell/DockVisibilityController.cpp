/*
 * Recomputes the activation policy from the window descriptors whenever a top-level window changes
 * state, folding such events into one queued apply. The application-wide event filter is installed
 * only on the first start(), while every start() also evaluates the rule at once.
 */
#include "app/shell/DockVisibilityController.h"

#include "app/shell/Windows.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace pelimo {

DockVisibilityController::DockVisibilityController(QObject* parent)
    : QObject(parent)
{
}

void DockVisibilityController::start()
{
    if (!started_) {
        started_ = true;
        qApp->installEventFilter(this);
    }
    apply();
}

void DockVisibilityController::apply()
{
    // Cleared before evaluating, so events arriving from now on can queue another pass.
    applyQueued_ = false;
    const auto wanted = DockPolicy::wantedPolicy(Windows::descriptors());
    // Only a change of policy raises windows or emits policyChanged.
    if (wanted == policy_)
        return;
    policy_ = wanted;
    if (wanted == DockPolicy::ActivationPolicy::regular) {
        // Bring forward the window that made the application regular, but never un-minimise one.
        for (QWidget* w : Windows::all()) {
            if (Windows::descriptorOf(*w).countsForDock() && !w->isMinimized()) {
                w->raise();
                w->activateWindow();
                break;
            }
        }
    }
    Q_EMIT policyChanged(policy_);
}

bool DockVisibilityController::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Close:
    case QEvent::WindowActivate:
        // Only top-level widgets count; returning false below lets every event reach its target
        // unchanged.
        if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow())
            scheduleApply();
        break;
    default:
        break;
    }
    return false;
}

void DockVisibilityController::scheduleApply()
{
    // Several events before the queued call runs collapse into one apply.
    if (applyQueued_)
        return;
    applyQueued_ = true;
    QMetaObject::invokeMethod(this, &DockVisibilityController::apply, Qt::QueuedConnection);
}

} // namespace pelimo
