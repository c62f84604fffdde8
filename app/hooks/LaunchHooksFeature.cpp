/*
 * Makes the launch hooks when the feature attaches, parented to the model so they live as long as
 * it does. It hands them the help menu's first action as the About command, if the menu has one,
 * and runs them each time the window is ready.
 */
#include "app/feature/FeatureModule.h"
#include "app/hooks/LaunchHooks.h"
#include "app/model/AppModel.h"

#include <QAction>
#include <QMenu>

namespace pelimo {

namespace {

class LaunchHooksFeature final : public FeatureModule {
public:
    void attach(FeatureContext& context) override
    {
        hooks_ = new LaunchHooks(context.model, context.registry, context.navigator, &context.model);
    }

    void attachWindow(FeatureWindow& window) override
    {
        const auto actions = window.helpMenu->actions();
        if (!actions.isEmpty())
            hooks_->setAboutAction(actions.front());
    }

    void windowReady() override { hooks_->run(); }

private:
    LaunchHooks* hooks_ = nullptr;
};

} // namespace

std::unique_ptr<FeatureModule> makeLaunchHooksFeature()
{
    return std::make_unique<LaunchHooksFeature>();
}

} // namespace pelimo
