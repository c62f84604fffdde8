#include "app/feature/FeatureModule.h"
#include "app/model/AppModel.h"
#include "app/pairing/DevicePairingStore.h"
#include "core/notify/NotificationCenter.h"

namespace pelimo {

namespace {

// Device pairing: the one pairing store of the application, provided to the other modules (the
// settings window presents its sheets, the launch hooks drive it).
class PairingModule final : public FeatureModule {
public:
    void attach(FeatureContext& context) override
    {
        AppModel* model = &context.model;
        auto* store = new DevicePairingStore(model->api(), model->pool(), DevicePairingTiming(), model);
        context.registry.provide(store);
        // A request followed without its sheet ended: the user hears how.
        QObject::connect(store, &DevicePairingStore::joinerConcluded, model, [model](const QString& title, const QString& message) {
            NotificationRequest request;
            request.identifier = "device-pairing";
            request.content.title = title.toStdString();
            request.content.body = message.toStdString();
            model->notificationCenter().add(request);
        });
    }
};

} // namespace

std::unique_ptr<FeatureModule> makePairingFeature()
{
    return std::make_unique<PairingModule>();
}

} // namespace pelimo
