#include "app/feature/FeatureModule.h"
#include "app/feature/Navigator.h"
#include "app/inbox/AvatarImages.h"
#include "app/model/AppModel.h"
#include "app/pairing/DevicePairingStore.h"
#include "app/settings/SettingsWindow.h"
#include "app/shell/Application.h"
#include "app/shell/LoginItems.h"
#include "app/shell/MainWindow.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>

namespace pelimo {

namespace {

// The settings window and device management: the tray's gear, "설정…" (Ctrl+,) and the model's
// deviceManageOpen open them. One window, made on first use and kept for the life of the model.
class SettingsModule final : public FeatureModule {
public:
    ~SettingsModule() override { delete window_; }

    void attach(FeatureContext& context) override
    {
        model_ = &context.model;
        registry_ = &context.registry;
        context.navigator.setHandler(Navigator::Route::settings, [this] { openSettings(); });
        context.navigator.setHandler(Navigator::Route::deviceManage, [this] {
            // The sheet lives in the settings window; the window shows it for the model's flag.
            openSettings();
        });
    }

    void attachWindow(FeatureWindow& window) override
    {
        shell_ = &window.shell;
        QAction* open = window.fileMenu->addAction(QStringLiteral("설정…"), model_, [this] { openSettings(); });
        open->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
        open->setMenuRole(QAction::PreferencesRole);
    }

private:
    void openSettings()
    {
        if (!window_) {
            SettingsWindow::Parts parts;
            parts.model = model_;
            parts.pairing = registry_->find<DevicePairingStore>();
            parts.loginItems = shell_ ? &shell_->loginItems().controller() : nullptr;
            parts.avatars = model_->findChild<AvatarImages*>();
            window_ = new SettingsWindow(parts);
        }
        window_->present();
    }

    AppModel* model_ = nullptr;
    FeatureRegistry* registry_ = nullptr;
    ApplicationShell* shell_ = nullptr;
    QPointer<SettingsWindow> window_;
};

} // namespace

std::unique_ptr<FeatureModule> makeSettingsFeature()
{
    return std::make_unique<SettingsModule>();
}

} // namespace pelimo
