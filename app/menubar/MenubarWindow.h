#pragma once

#include <QWidget>

class QKeyEvent;
class QVBoxLayout;

namespace pelimo {

class AvatarImages;
class InboxFeedController;
class InboxOverview;

// The small window under the tray bell: "Pelimo" with the count of everything unread, settings
// and quit; the nearest D-Day, today's to-dos and new replies in the operator's channels when
// there are any; the five newest unread messages; and "전체 열기". Every row opens the main
// window on what it shows. It keeps no state: it is rebuilt from the overview when that changes.
class MenubarWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int width = 320;

    MenubarWindow(InboxOverview* overview, InboxFeedController* controller, AvatarImages* avatars,
                  QWidget* parent = nullptr);

    void rebuild();
    // Shows the gear ("설정") only where a settings window answers it.
    void setSettingsOffered(bool offered)
    {
        settingsOffered_ = offered;
        rebuild();
    }

Q_SIGNALS:
    void openInboxRequested();
    void settingsRequested();
    void quitRequested();
    void operatorResponseRequested(const QString& channelId, const QString& messageId);

protected:
    // Escape puts the window away, as it closes a menu (the window is a tool window, which Qt does
    // not close on Escape as it does popups).
    void keyPressEvent(QKeyEvent* event) override;

private:
    void addSeparator();
    void openScreen(bool dday);

    InboxOverview* overview_;
    InboxFeedController* controller_;
    AvatarImages* avatars_;
    QVBoxLayout* layout_;
    QWidget* body_ = nullptr;
    bool settingsOffered_ = false;
};

} // namespace pelimo
