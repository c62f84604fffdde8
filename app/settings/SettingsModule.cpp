#include "app/feature/FeatureModule.h"
#include "app/feature/Navigator.h"
#include "app/inbox/AvatarImages.h"
#include "app/model/AppModel.h"
#include "app/pairing/DevicePairingStore.h"
#include "app/settings/SettingsWindow.h"
#include "app/shell/Application.h"
#include "app/shell/LoginItems.h"
#include "app/shell/MainWindow.h"
#include "core/notify/NotificationCenter.h"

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
        pairing_ = DevicePairingStore::of(context.model);
        context.navigator.setHandler(Navigator::Route::settings, [this] { openSettings(); });
        context.navigator.setHandler(Navigator::Route::deviceManage, [this] {
            // The sheet lives in the settings window; the window shows it for the model's flag.
            openSettings();
        });
        // A request followed without its sheet ended: tell the user how.
        QObject::connect(pairing_, &DevicePairingStore::joinerConcluded, model_,
                         [model = model_](const QString& title, const QString& message) {
                             NotificationRequest request;
                             request.identifier = "device-pairing";
                             request.content.title = title.toStdString();
                             request.content.body = message.toStdString();
                             model->notificationCenter().add(request);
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
            parts.pairing = pairing_;
            parts.loginItems = shell_ ? &shell_->loginItems().controller() : nullptr;
            parts.avatars = model_->findChild<AvatarImages*>();
            window_ = new SettingsWindow(parts);
        }
        window_->present();
    }

    AppModel* model_ = nullptr;
    DevicePairingStore* pairing_ = nullptr;
    ApplicationShell* shell_ = nullptr;
    QPointer<SettingsWindow> window_;
};

} // namespace

std::unique_ptr<FeatureModule> makeSettingsFeature()
{
    return std::make_unique<SettingsModule>();
}

} // namespace pelimo
