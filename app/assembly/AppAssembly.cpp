#include "app/assembly/AppAssembly.h"

#include "app/cards/CardContext.h"
#include "app/feature/FeatureModule.h"
#include "app/feature/Navigator.h"
#include "app/inbox/AvatarImages.h"
#include "app/inbox/FeedCardHost.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/InboxWindowContent.h"
#include "app/inbox/MessageFeedView.h"
#include "app/inbox/SidebarView.h"
#include "app/model/AboutWindow.h"
#include "app/menubar/MenubarBell.h"
#include "app/menubar/MenubarWindow.h"
#include "app/model/AppModel.h"
#include "app/shell/Application.h"
#include "app/shell/DockBadge.h"
#include "app/shell/FirstFrameMark.h"
#include "app/shell/MainWindow.h"
#include "app/shell/TrayIcon.h"
#include "core/images/ImageDownload.h"
#include "core/inbox/MenubarRules.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QUrl>

#include <set>

namespace pelimo::AppAssembly {

namespace {

constexpr const char* modelProperty = "pelimoAppModel";
constexpr const char* navigatorProperty = "pelimoNavigator";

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

// The menus every build has; the modules add their commands to them.
FeatureWindow addMenus(ApplicationShell& shell, InboxWindowContent* content)
{
    MainWindow* window = shell.mainWindow();
    QMenu* fileMenu = window->menuBar()->addMenu(QStringLiteral("파일"));
    // One About window, made when first asked for and kept hidden between showings.
    QMenu* helpMenu = window->menuBar()->addMenu(QStringLiteral("도움말"));
    helpMenu->addAction(QStringLiteral("Pelimo에 관하여"), window, [window, about = QPointer<AboutWindow>()]() mutable {
        if (!about)
            about = new AboutWindow(window);
        about->show();
        about->raise();
        about->activateWindow();
    });
    return FeatureWindow{shell, window, content, fileMenu, helpMenu};
}

// File ▸ 내보내기…/가져오기…: the backup sheets open in the main window, so it comes forward first.
void addBackupCommands(ApplicationShell& shell, AppModel* model, QMenu* fileMenu)
{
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
}

// The sidebar's header controls, each shown only when its request has a handler.
void wireSidebar(SidebarView* sidebar, AppModel* model, Navigator* navigator)
{
    std::set<SidebarHeaderAction> offered;
    if (navigator->handles(Navigator::Route::addCode))
        offered.insert(SidebarHeaderAction::addCode);
    if (navigator->handles(Navigator::Route::login))
        offered.insert(SidebarHeaderAction::login);
    if (navigator->handles(Navigator::Route::logout))
        offered.insert(SidebarHeaderAction::logout);
    if (navigator->handles(Navigator::Route::createChannel))
        offered.insert(SidebarHeaderAction::createChannel);
    sidebar->setOfferedActions(std::move(offered));
    QObject::connect(sidebar, &SidebarView::addCodeRequested, model, [model] { model->setAddOpen(true); });
    QObject::connect(sidebar, &SidebarView::loginRequested, navigator,
                     [navigator] { navigator->request(Navigator::Route::login); });
    QObject::connect(sidebar, &SidebarView::logoutRequested, navigator,
                     [navigator] { navigator->request(Navigator::Route::logout); });
    QObject::connect(sidebar, &SidebarView::createChannelRequested, navigator,
                     [navigator] { navigator->request(Navigator::Route::createChannel); });
    QObject::connect(sidebar, &SidebarView::operatorResponseRequested, model,
                     [model](const QString& channelId, const QString& messageId) {
                         model->openOperatorResponse(channelId, messageId);
                     });
}

// The small window under the tray bell, shown and hidden by a click on the bell. It is its own
// top-level window (the main window may be hidden), gone with the model it shows.
void attachTrayWindow(ApplicationShell& shell, AppModel* model, Navigator* navigator, AvatarImages* avatars)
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

    // The bell: a dot for unread messages and replies, peach for a D-Day today or an overdue to-do;
    // the tooltip tells the number.
    InboxOverview* overview = model->overview();
    const auto refreshBell = [tray, overview] {
        const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
        tray->setBell(MenubarBell::icon(MenubarBell::labelFor(*overview, now),
                                        QApplication::palette().color(QPalette::WindowText)));
        tray->setBadgeCount(MenubarRules::headerTotal(overview->unreadTotal(), overview->operatorUnseenTotal()));
    };
    for (auto changed : {&InboxOverview::unreadTotalChanged, &InboxOverview::operatorUnseenTotalChanged,
                         &InboxOverview::ddaysChanged, &InboxOverview::todosChanged, &InboxOverview::dayTickChanged})
        QObject::connect(overview, changed, tray, refreshBell);
    QObject::connect(model, &AppModel::dayChanged, tray, refreshBell);
    refreshBell();
    popup->setSettingsOffered(navigator->handles(Navigator::Route::settings));
    QObject::connect(popup, &MenubarWindow::settingsRequested, navigator, [popup, navigator] {
        popup->hide();
        navigator->request(Navigator::Route::settings);
    });
}

} // namespace

// Owns the feature modules; a child of the model, so they go with it.
class FeatureHost : public QObject {
public:
    FeatureHost(FeatureModules modules, QObject* parent)
        : QObject(parent)
        , modules(std::move(modules))
    {
    }
    FeatureRegistry registry;
    FeatureModules modules;
};

void attachModel(ApplicationShell& shell, const AppModel::Setup& setup, const ModuleFactory& makeModules);

void attach(ApplicationShell& shell)
{
    attachWith(AppModel::Setup())(shell);
}

ApplicationShell::Attach attachWith(AppModel::Setup setup, ModuleFactory makeModules)
{
    return [setup, makeModules](ApplicationShell& shell) {
        attachModel(shell, setup, makeModules ? makeModules : ModuleFactory(&makeFeatureModules));
    };
}

void attachModel(ApplicationShell& shell, const AppModel::Setup& setup, const ModuleFactory& makeModules)
{
    auto services = AppServices::build(setup);
    auto* model = new AppModel(services, &shell);
    shell.setProperty(modelProperty, QVariant::fromValue(static_cast<QObject*>(model)));
    auto* navigator = new Navigator(*model, model);
    shell.setProperty(navigatorProperty, QVariant::fromValue(static_cast<QObject*>(navigator)));

    // Each capability makes its stores and registers its routes and screens.
    auto* features = new FeatureHost(makeModules(), model);
    FeatureContext context{*model, *services, *navigator, features->registry};
    std::vector<FeatureHooks*> featureList;
    for (const auto& module : features->modules) {
        module->attach(context);
        featureList.push_back(module.get());
    }
    model->setFeatures(featureList);

    // Channel icons come over the same transport, with the image rules (https or loopback only,
    // no credentials, capped size).
    auto* avatars = new AvatarImages(
        [transport = model->transport()](const std::string& url) {
            return fetchImageData(*transport, url, std::chrono::seconds(10));
        },
        model->pool(), model);

    // Message cards in the feed. A card's "D-Day" and "할 일" leave their draft with the model,
    // whose navigator hands it to the screen that makes it; the card host opens images itself.
    auto* cards = CardContext::create(model->replies(), {model->transport(), model->imageCache(), model->pool()}, model);
    cards->setDraftsOffered(navigator->handles(Navigator::Route::ddayDraft),
                            navigator->handles(Navigator::Route::todoDraft));

    MainWindow* window = shell.mainWindow();
    auto* content = new InboxWindowContent(
        {model->feed(), model->overview(), model->updates(), avatars, &model->defaults(), cards, model->keyring()});
    window->setContent(content);
    window->rememberGeometry(&model->defaults());
    // Each screen is made when its row is first selected: the first frame waits for none of them.
    for (const auto& [kind, makeScreen] : navigator->screens())
        content->setScreenFactory(kind, makeScreen);
    wireSidebar(content->sidebar(), model, navigator);
    // The start-up benchmark's mark: the first frame that shows message cards.
    if (model->environment().contains(FirstFrameMark::variable)) {
        FeedCardHost* cardHost = content->feed()->cardHost();
        FirstFrameMark::install([cardHost](QWidget* painted) {
            QWidget* rows = cardHost->viewport();
            return cardHost->cardWidgetCount() > 0 && (painted == rows || rows->isAncestorOf(painted));
        });
    }
    // "오늘" becomes "어제" at midnight.
    QObject::connect(model, &AppModel::dayChanged, content->feed(), &MessageFeedView::dayChanged);

    QObject::connect(cards, &CardContext::ddayDraftRequested, model,
                     [model](const MessageDraft& draft) { model->setPendingDDayDraft(draft); });
    QObject::connect(cards, &CardContext::todoDraftRequested, model,
                     [model](const MessageDraft& draft) { model->setPendingTodoDraft(draft); });

    auto* watcher = new OnScreenWatcher(window, [model] { model->windowAppeared(); });
    QObject::connect(content, &InboxWindowContent::windowActiveChanged, model,
                     [model, watcher](bool active) { model->setWindowActive(active && watcher->onScreen()); });
    // The modules' launch hooks run once the window is on screen and the start-up has finished.
    QObject::connect(model, &AppModel::bootstrapFinished, model, [watcher, features] {
        if (!watcher->onScreen())
            return;
        for (const auto& module : features->modules)
            module->windowReady();
    });
    QObject::connect(model, &AppModel::openInboxRequested, &shell, &ApplicationShell::showMainWindow);
    if (navigator->handles(Navigator::Route::backup)) {
        QObject::connect(content, &InboxWindowContent::backupImportRequested, model, [model](const QString& path) {
            model->setBackupRoute(BackupRoute::importFile(QUrl::fromLocalFile(path)));
        });
        QObject::connect(&shell, &ApplicationShell::fileOpenRequested, content,
                         [content](const QString& path) { content->handleOpenUrl(QUrl::fromLocalFile(path)); });
    }
    // A quiet start shows no window, so nothing else would start the sync and the pollers.
    QObject::connect(&shell, &ApplicationShell::launchFinished, model, [model](bool quiet) {
        if (quiet)
            model->bootstrap();
    });

    attachTrayWindow(shell, model, navigator, avatars);

    DockBadge* badge = shell.badge();
    QObject::connect(model, &AppModel::badgeCountChanged, badge, [badge, model] { badge->setCount(model->badgeCount()); });

    // The inbox could not be kept on disk: say so once, at the top of the window.
    const auto showStorageNotice = [window, model] { window->showNotice(model->storageNotice().value_or(QString())); };
    QObject::connect(model, &AppModel::storageNoticeChanged, window, showStorageNotice);
    QObject::connect(window, &MainWindow::noticeDismissed, model, &AppModel::dismissStorageNotice);
    showStorageNotice();

    FeatureWindow menus = addMenus(shell, content);
    if (navigator->handles(Navigator::Route::backup))
        addBackupCommands(shell, model, menus.fileMenu);
    for (const auto& module : features->modules)
        module->attachWindow(menus);
    // The window's own commands end the menu, as on any desktop.
    if (!menus.fileMenu->isEmpty())
        menus.fileMenu->addSeparator();
    menus.fileMenu->addAction(window->closeAction());
    menus.fileMenu->addAction(window->quitAction());
}

Navigator* navigatorOf(const ApplicationShell& shell)
{
    return qobject_cast<Navigator*>(shell.property(navigatorProperty).value<QObject*>());
}

AppModel* modelOf(const ApplicationShell& shell)
{
    return qobject_cast<AppModel*>(shell.property(modelProperty).value<QObject*>());
}

} // namespace pelimo::AppAssembly
