#pragma once

#include "core/inbox/SidebarItem.h"

#include <QWidget>

#include <functional>
#include <map>

class QSplitter;
class QStackedWidget;
class QUrl;

namespace pelimo {

class AvatarImages;
class CardContext;
class DetailNoticeView;
class InboxFeedController;
class InboxOverview;
class KeyValueStore;
class KeyringAccess;
class KeyringNotice;
class MessageFeedView;
class SidebarView;
class UpdateBanner;
class UpdateChecker;

// The whole content of the main window: the update banner across the top, then the sidebar and
// the detail area side by side, the detail area under the keyring notice while the device token
// cannot be read. The detail area follows the selection: a channel's feed, the
// screen plugged in for D-Days, to-dos or an operated channel, or, with nothing selected, the
// notice placeholder. Screens not plugged in yet show the "항목을 선택하십시오" placeholder.
//
// It reports its own lifecycle for the application model: appeared() on every showing (after the
// theme is applied), windowActiveChanged() when its window gains or loses the focus (false when
// it closes), and it runs the controller's selection reaction on every change of selection.
class InboxWindowContent : public QWidget {
    Q_OBJECT
public:
    struct Services {
        InboxFeedController* controller = nullptr;
        InboxOverview* overview = nullptr;
        UpdateChecker* updates = nullptr; // none: no banner
        AvatarImages* avatars = nullptr;
        KeyValueStore* defaults = nullptr; // "themeMode"; none: the look is left alone
        // The message cards' replies, images and actions; none: cards that neither reply nor
        // load images (the content makes its own context).
        CardContext* cards = nullptr;
        // Whether the device token can be read; none: no keyring notice.
        KeyringAccess* keyring = nullptr;
    };

    // The smallest the content is made, on a screen that has the room (minimumSizeHint).
    static constexpr int minimumWidth = 820;
    static constexpr int minimumHeight = 560;

    // Everything that shows the inbox builds it through here: the application, its tests, the
    // screenshots and the benchmark all see the same feed of message cards.
    explicit InboxWindowContent(Services services, QWidget* parent = nullptr);

    // minimumWidth × minimumHeight, cut to the available geometry of a smaller screen.
    QSize minimumSizeHint() const override;

    using ScreenFactory = std::function<QWidget*(QWidget* parent)>;

    // Puts a screen in place of the placeholder for D-Days, to-dos or operated channels; the
    // content takes ownership.
    void setScreen(SidebarItem::Kind kind, QWidget* screen);
    // The same, with the screen made by `factory` the first time its kind is selected: what is not
    // on screen costs the start nothing. A factory that makes none leaves the placeholder.
    void setScreenFactory(SidebarItem::Kind kind, ScreenFactory factory);

    // A file handed to the application: a ".pelimo" backup (any letter case) marks the launch as
    // opening a file and asks for its import; anything else is ignored. Returns whether it was taken.
    bool handleOpenUrl(const QUrl& url);

    SidebarView* sidebar() const { return sidebar_; }
    MessageFeedView* feed() const { return feed_; }
    DetailNoticeView* notice() const { return notice_; }
    UpdateBanner* banner() const { return banner_; }
    KeyringNotice* keyringNotice() const { return keyringNotice_; }
    QWidget* currentDetail() const;

Q_SIGNALS:
    void appeared();
    void windowActiveChanged(bool active);
    void backupImportRequested(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void route();
    void install(SidebarItem::Kind kind, QWidget* screen);
    QWidget* screenFor(SidebarItem::Kind kind);
    // The window's title is that of the detail screen on show ("Pelimo" when it has none).
    void showTitle();
    void followTitle(QWidget* screen);
    void applyTheme();
    void reportActive();

    Services services_;
    UpdateBanner* banner_;
    QSplitter* splitter_;
    SidebarView* sidebar_;
    QStackedWidget* detail_;
    KeyringNotice* keyringNotice_;
    DetailNoticeView* notice_;
    MessageFeedView* feed_;
    std::map<SidebarItem::Kind, QWidget*> screens_;
    std::map<SidebarItem::Kind, ScreenFactory> factories_;
    QWidget* watchedWindow_ = nullptr;
    int lastActive_ = -1;
};

} // namespace pelimo
