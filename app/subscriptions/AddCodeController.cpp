/*
 * Runs the add-code flow and its API calls on the model's pool, away from the UI thread, and
 * refreshes the model afterwards. of() finds or creates a single controller as a direct child of
 * each AppModel. Each call copies what it needs into a pool job and awaits it as a coroutine: the
 * device and API handles, the typed code, the saved external ID. After each await, a QPointer
 * check makes sure the controller still exists before it is touched again.
 */
#include "app/subscriptions/AddCodeController.h"

#include "app/model/AppModel.h"
#include "app/subscriptions/OnPool.h"
#include "app/sync/InboxPoller.h"
#include "core/api/APIClient.h"
#include "core/codes/ExternalID.h"
#include "core/device/DeviceStore.h"

#include <QPointer>

namespace pelimo {

AddCodeController& AddCodeController::of(AppModel& model)
{
    // Only direct children are searched. A new controller is parented to the model, which owns it.
    if (auto* existing = model.findChild<AddCodeController*>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new AddCodeController(model);
}

AddCodeController::AddCodeController(AppModel& model)
    : QObject(&model)
    , model_(model)
{
}

QCoro::Task<AddCodeResult> AddCodeController::addCode(QString code)
{
    QPointer<AddCodeController> self(this);
    // Everything is captured by value, so the pool job holds no reference to this controller or to
    // the QString.
    auto running = onPool(model_.pool(), [device = model_.device(), api = model_.api(), typed = code.toStdString(),
                                          saved = savedExternalID()] {
        return AddCodeFlow::run(typed, *device, *api, saved);
    });
    AddCodeFlow::Answer answer = co_await running;
    // The refresh runs only when the flow asks for it and the controller is still alive; the
    // flow's result is returned either way.
    if (self && answer.refresh) {
        auto refreshing = refreshSubscriptionsAndInbox();
        co_await refreshing;
    }
    co_return answer.result;
}

QCoro::Task<> AddCodeController::submitExternalID(std::string code, std::optional<std::string> subscriptionID,
                                                  std::string externalID, bool confirmDuplicate)
{
    auto sending = onPool(model_.pool(), [api = model_.api(), code, subscriptionID, externalID, confirmDuplicate] {
        // With a subscription ID the external ID is bound to that subscription; otherwise the code
        // is subscribed with it.
        if (subscriptionID)
            api->bindExternalID(*subscriptionID, externalID, confirmDuplicate);
        else
            api->subscribe(code, externalID, confirmDuplicate);
    });
    co_await sending;
}

QCoro::Task<> AddCodeController::requestRelease(std::string code, std::string externalID)
{
    auto sending = onPool(model_.pool(), [api = model_.api(), code, externalID] {
        api->requestExternalIDRelease(code, externalID);
    });
    co_await sending;
}

QCoro::Task<> AddCodeController::refreshSubscriptionsAndInbox()
{
    QPointer<AddCodeController> self(this);
    auto subscriptions = model_.refreshSubscriptions();
    co_await subscriptions;
    if (!self)
        co_return;
    // The order is fixed: subscriptions first, then an inbox poll, then the registered steps in
    // order. Each step starts only after the previous one finishes.
    auto polling = model_.poller()->pollNow();
    co_await polling;
    if (!self)
        co_return;
    // Copied: a step may add another while it runs.
    const std::vector<RefreshStep> steps = refreshSteps_;
    for (const RefreshStep& step : steps) {
        auto running = step();
        co_await running;
        if (!self)
            co_return;
    }
}

std::optional<std::string> AddCodeController::savedExternalID() const
{
    // Reads the default external ID from the model's stored defaults; nullopt when there is none.
    return ExternalID::savedDefault(model_.defaults());
}

void AddCodeController::saveExternalID(const std::string& id)
{
    ExternalID::saveDefault(model_.defaults(), id);
}

} // namespace pelimo
