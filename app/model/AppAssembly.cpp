#include "app/model/AppAssembly.h"

#include "app/cards/CardContext.h"
#include "app/inbox/AvatarImages.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxWindowContent.h"
#include "app/inbox/MessageFeedView.h"
#include "app/model/AboutWindow.h"
#include "app/menubar/MenubarWindow.h"
#include "app/model/AppModel.h"
#include "app/shell/Application.h"
#include "app/shell/DockBadge.h"
#include "app/shell/MainWindow.h"
#include "app/shell/TrayIcon.h"
#include "core/images/ImageDownload.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

namespace pelimo::AppAssembly {

namespace {

constexpr const char* modelProperty = "pelimoAppModel";

// Tells when the main window comes on screen: shown and not minimised. A quiet start without a
// tray keeps the window minimised, which is not the user looking at it.
class OnScreenWatcher : public QObject {
public:
    OnScreenWatcher(QWidget* window, std::function<void()> cameOnScreen)
        : QObject(window)
        , window_(window)
        , cameOnScreen_(std::move(cameOnScreen))
    {
        window->installEventFilter(this);
    }

    bool onScreen() const { return window_->isVisible() && !window_->isMinimized(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && (event->type() == QEvent::Show || event->type() == QEvent::Hide ||
                                   event->type() == QEvent::WindowStateChange)) {
            const bool now = onScreen();
            if (now && !wasOnScreen_)
                cameOnScreen_();
            wasOnScreen_ = now;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget* window_;
    std::function<void()> cameOnScreen_;
    bool wasOnScreen_ = false;
};

void addMenuCommands(ApplicationShell& shell, AppModel* model)
{
    MainWindow* window = shell.mainWindow();
    // One About window, kept hidden between showings.
    auto* about = new AboutWindow(window);
    QMenu* fileMenu = window->menuBar()->addMenu(QStringLiteral("파일"));
    // The backup sheets open in the main window, so it comes forward first.
    QAction* exportAction = fileMenu->addAction(QStringLiteral("내보내기…"), model, [&shell, model] {
        shell.showMainWindow();
        model->setBackupRoute(BackupRoute::exportBackup());
    });
    exportAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E));
    QAction* importAction = fileMenu->addAction(QStringLiteral("가져오기…"), model, [&shell, model] {
        shell.showMainWindow();
        model->setBackupRoute(BackupRoute::importFile());
    });
    importAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I));

    QMenu* helpMenu = window->menuBar()->addMenu(QStringLiteral("도움말"));
    helpMenu->addAction(QStringLiteral("Pelimo에 관하여"), about, [about] {
        about->show();
        about->raise();
        about->activateWindow();
    });
}

// The small window under the tray bell, shown and hidden by a click on the bell. It is its own
// top-level window (the main window may be hidden), gone with the model it shows.
void attachTrayWindow(ApplicationShell& shell, AppModel* model, AvatarImages* avatars)
{
    TrayIcon* tray = shell.tray();
    if (!tray)
        return;
    auto* popup = new MenubarWindow(model->overview(), model->feed(), avatars);
    popup->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    tray->setPopup(popup);
    QObject::connect(model, &QObject::destroyed, popup, [popup] { delete popup; });
    QObject::connect(popup, &MenubarWindow::openInboxRequested, &shell, [&shell, popup] {
        popup->hide();
        shell.showMainWindow();
    });
    QObject::connect(popup, &MenubarWindow::operatorResponseRequested, model,
                     [model, popup](const QString& channelId, const QString& messageId) {
                         popup->hide();
                         model->openOperatorResponse(channelId, messageId);
                     });
    QObject::connect(popup, &MenubarWindow::quitRequested, qApp, &QApplication::quit);
}

} // namespace

void attachModel(ApplicationShell& shell, const AppModel::Setup& setup);

void attach(ApplicationShell& shell)
{
    attachWith(AppModel::Setup())(shell);
}

ApplicationShell::Attach attachWith(AppModel::Setup setup)
{
    return [setup](ApplicationShell& shell) { attachModel(shell, setup); };
}

void attachModel(ApplicationShell& shell, const AppModel::Setup& setup)
{
    auto* model = new AppModel(setup, &shell);
    shell.setProperty(modelProperty, QVariant::fromValue(static_cast<QObject*>(model)));

    // Channel icons come over the same transport, with the image rules (https or loopback only,
    // no credentials, capped size).
    auto* avatars = new AvatarImages(
        [transport = model->transport()](const std::string& url) {
            return fetchImageData(*transport, url, std::chrono::seconds(10));
        },
        model->pool(), model);

    MainWindow* window = shell.mainWindow();
    auto* content = new InboxWindowContent(
        {model->feed(), model->overview(), model->updates(), avatars, &model->defaults()});
    window->setContent(content);

    // Message cards in the feed. A card's "D-Day" and "할 일" leave their draft with the model and
    // open that screen; the card host opens images in the viewer itself.
    auto* cards = CardContext::create(model->replies(), {model->transport(), model->imageCache(), model->pool()}, model);
    content->feed()->setCardContext(cards);
    QObject::connect(cards, &CardContext::ddayDraftRequested, model, [model](const MessageDraft& draft) {
        model->setPendingDDayDraft(draft);
        model->feed()->setSelection(SidebarItem::dday());
    });
    QObject::connect(cards, &CardContext::todoDraftRequested, model, [model](const MessageDraft& draft) {
        model->setPendingTodoDraft(draft);
        model->feed()->setSelection(SidebarItem::todo());
    });

    auto* watcher = new OnScreenWatcher(window, [model] { model->windowAppeared(); });
    QObject::connect(content, &InboxWindowContent::windowActiveChanged, model,
                     [model, watcher](bool active) { model->setWindowActive(active && watcher->onScreen()); });
    QObject::connect(content, &InboxWindowContent::backupImportRequested, model, [model](const QString& path) {
        model->setBackupRoute(BackupRoute::importFile(QUrl::fromLocalFile(path)));
    });
    QObject::connect(model, &AppModel::openInboxRequested, &shell, &ApplicationShell::showMainWindow);
    QObject::connect(&shell, &ApplicationShell::fileOpenRequested, content,
                     [content](const QString& path) { content->handleOpenUrl(QUrl::fromLocalFile(path)); });
    // A quiet start shows no window, so nothing else would start the sync and the pollers.
    QObject::connect(&shell, &ApplicationShell::launchFinished, model, [model](bool quiet) {
        if (quiet)
            model->bootstrap();
    });

    attachTrayWindow(shell, model, avatars);

    DockBadge* badge = shell.badge();
    QObject::connect(model, &AppModel::badgeCountChanged, badge, [badge, model] { badge->setCount(model->badgeCount()); });

    // The inbox could not be kept on disk: say so once, at the top of the window.
    const auto showStorageNotice = [window, model] { window->showNotice(model->storageNotice().value_or(QString())); };
    QObject::connect(model, &AppModel::storageNoticeChanged, window, showStorageNotice);
    QObject::connect(window, &MainWindow::noticeDismissed, model, &AppModel::dismissStorageNotice);
    showStorageNotice();

    addMenuCommands(shell, model);
}

AppModel* modelOf(const ApplicationShell& shell)
{
    return qobject_cast<AppModel*>(shell.property(modelProperty).value<QObject*>());
}

} // namespace pelimo::AppAssembly
