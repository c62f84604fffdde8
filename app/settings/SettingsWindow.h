#pragma once

#include "app/pairing/DeviceManageView.h"
#include "core/launch/LoginItem.h"
#include "core/model/SubscriptionSummary.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QVBoxLayout;

namespace pelimo {

class AppModel;
class AvatarImages;
class ChannelIdentifierSheet;
class DevicePairingStore;

// The settings window, one per application: start at login, the theme, the notification status,
// where the data lives, the identifier channels receive, the subscribed channels (with
// unsubscribing), and this device with its device management. It keeps no data of its own: what it
// shows comes from the model, the user's settings and the autostart entry, and what it changes
// goes back through them.
//
// Every showing re-reads the autostart entry, clears an unsubscribe error reported elsewhere, and
// refreshes the subscriptions and the notification status; the autostart entry is read again
// whenever the application becomes active. While the model's deviceManageOpen is set the window
// shows the device management sheet, and closing that sheet clears the flag.
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int windowWidth = 460;
    static constexpr int windowHeight = 600;
    // The sample address of the identifier fields (a reserved example domain).
    static constexpr const char* samplePlaceholder = "name@example.com";

    struct Parts {
        AppModel* model = nullptr;
        DevicePairingStore* pairing = nullptr;
        // None where the start at login cannot be changed (the section is then left out).
        LoginItemController* loginItems = nullptr;
        AvatarImages* avatars = nullptr;
    };

    explicit SettingsWindow(Parts parts, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    // Shows the window in front.
    void present();
    // The device management sheet, while shown.
    DeviceManageView* deviceManage() const { return deviceManage_; }
    // The identifier sheet of a channel, while shown; the alert of the identifier editor's step.
    ChannelIdentifierSheet* identifierSheet() const;
    QMessageBox* identifierAlert() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void build();
    void readLoginItem();
    void flipLoginItem(bool on);
    // "로그인 항목 열기": the desktop's startup settings, or switching the entry on here.
    void openStartupSettings();
    void showTheme();
    void showNotificationStatus();
    void showSubscriptions();
    void confirmUnsubscribe(const SubscriptionSummary& subscription);
    void showUnsubscribeError();
    void syncDeviceManage();
    void openIdentifierSheet(const SubscriptionSummary& subscription);
    void showIdentifierAlert();

    Parts parts_;
    LoginItemController::State loginItem_ = LoginItemController::State::off;
    QCheckBox* autostart_ = nullptr;
    QWidget* approvalRow_ = nullptr; // shown while the entry waits to be switched on again
    QButtonGroup* theme_ = nullptr;
    QWidget* notificationStatus_ = nullptr;
    QLineEdit* myExternalID_ = nullptr;
    QVBoxLayout* subscriptions_ = nullptr;
    QPointer<DeviceManageView> deviceManage_;
    bool unsubscribeAlertShown_ = false;
    QPointer<QDialog> identifierSheet_;
    QPointer<QMessageBox> identifierAlert_;
    // A release request the service did not take, said in the blocked alert.
    bool releaseFailed_ = false;
};

} // namespace pelimo
