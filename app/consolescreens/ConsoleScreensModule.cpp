#include "app/cards/ImageLoader.h"
#include "app/console/ChannelConsolePane.h"
#include "app/console/ConsoleHub.h"
#include "app/consolescreens/ConsoleScreens.h"
#include "app/feature/FeatureModule.h"
#include "app/feature/FeatureRegistry.h"
#include "app/feature/Navigator.h"
#include "app/inbox/AvatarImages.h"
#include "app/model/AppModel.h"
#include "app/services/AppServices.h"

#include <QPointer>

namespace pelimo {

namespace {

// The console's screens in the detail area of an operated channel. Registered after the console
// module (folders register in name order), so its screen replaces the console's placeholder.
class ConsoleScreensModule final : public FeatureModule {
public:
    void attach(FeatureContext& context) override
    {
        AppModel* model = &context.model;
        FeatureRegistry* registry = &context.registry;
        // Thumbnails of sent messages: only allowed addresses, capped, on the loader's own threads.
        images_ = new ImageLoader({context.services.transport, std::nullopt, model->pool()}, model);
        context.navigator.setScreen(SidebarItem::Kind::myChannel,
                                    [model, registry, images = images_](QWidget* parent) -> QWidget* {
                                        auto* hub = registry->find<ConsoleHub>();
                                        auto* avatars = model->findChild<AvatarImages*>();
                                        if (QWidget* screens = makeConsoleScreens(model, hub, avatars, images, parent))
                                            return screens;
                                        return new ChannelConsolePane(hub, model->feed(), parent);
                                    });
    }

private:
    QPointer<ImageLoader> images_;
};

} // namespace

std::unique_ptr<FeatureModule> makeConsoleScreensFeature()
{
    return std::make_unique<ConsoleScreensModule>();
}

} // namespace pelimo
