// The assembled application as a screen reader and a keyboard-only user meet it: every screen and
// sheet of the member side and, signed in to the stand-in's console seed, of the operator's
// console is read through the accessible tree; Tab goes through the inbox and the console, each
// focused control is in sight, and the sidebar's header controls are reached and pressed by Return.

#include "tests/app/model/ModelFixture.h"

#include "app/assembly/AppAssembly.h"
#include "app/console/AccountSheets.h"
#include "app/console/AccountStore.h"
#include "app/console/OperatorPoller.h"
#include "app/consolescreens/ConsolePane.h"
#include "app/consolescreens/DashboardView.h"
#include "app/consolescreens/MembersView.h"
#include "app/dday/DDayView.h"
#include "app/feature/Navigator.h"
#include "app/inbox/FeedCardHost.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/InboxWindowContent.h"
#include "app/inbox/MessageFeedView.h"
#include "app/inbox/SidebarView.h"
#include "app/shell/Application.h"
#include "app/shell/MainWindow.h"
#include "app/subscriptions/AddCodeDialog.h"
#include "app/todo/TodoView.h"
#include "tests/support/PelimoApplication.h"
#include "tests/support/UnnamedControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace pelimo {
namespace {

using testing::RecordingCenter;
using testing::setupFor;
using testing::waitFor;

constexpr const char* operatorEmail = "demo@pelimo.app";
constexpr const char* operatorPassword = "demo1234";

// Where `widget` is cut off by the areas it is shown in: empty when all of it is in sight, or as
// much of it as those areas can show at once (a card taller than the list shows its top).
QString outOfSight(QWidget* widget)
{
    if (!widget->isVisible())
        return QStringLiteral("hidden");
    QWidget* window = widget->window();
    const QRect rect(widget->mapTo(window, QPoint(0, 0)), widget->size());
    QRect area = window->rect();
    for (QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget())
        area &= QRect(up->mapTo(window, QPoint(0, 0)), up->size());
    const QRect shown = rect & area;
    if (shown.width() >= std::min(rect.width(), area.width()) && shown.height() >= std::min(rect.height(), area.height())
        && !shown.isEmpty())
        return {};
    return QStringLiteral("%1,%2 %3x%4 shown in %5,%6 %7x%8")
        .arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height())
        .arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
}

QString describe(const QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    QString text = QStringLiteral("%1 '%2'").arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName());
    if (widget->objectName().isEmpty() && widget->parentWidget())
        text += QStringLiteral(" in ") + describe(widget->parentWidget());
    return text;
}

template<class Sheet>
Sheet* visibleSheet()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* sheet = qobject_cast<Sheet*>(widget); sheet && sheet->isVisible())
            return sheet;
    return nullptr;
}

class AccessibilityTest : public ::testing::Test {
protected:
    AccessibilityTest()
    {
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        service.seedConsole(operatorPassword);
    }

    void SetUp() override
    {
        // As the program sets itself up: the naming rule and the focus ring of flat buttons.
        configureApplication(app);
        service.start();
        shell.setAttach(AppAssembly::attachWith(setupFor(service, data, center, tokens, defaults)));
        ASSERT_EQ(shell.start(), ApplicationShell::StartResult::running);
        model = AppAssembly::modelOf(shell);
        ASSERT_NE(model, nullptr);
        window = shell.mainWindow();
        window->resize(1100, 760);
        content = window->findChild<InboxWindowContent*>();
        ASSERT_NE(content, nullptr);
        sidebar = content->sidebar();
        account = model->findChild<AccountStore*>();
        ASSERT_NE(account, nullptr);
        ASSERT_TRUE(waitFor([&] { return content->feed()->cardHost()->cardWidgetCount() > 0; }));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    // Everything the open windows show that a screen reader would read as nothing, under `where`.
    void readAll(const QString& where)
    {
        QTest::qWait(50);
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!top->isVisible() || qobject_cast<QMenu*>(top))
                continue;
            for (const QString& element : testing::unreadableElements(*top))
                unreadable << where + QStringLiteral(": ") + element;
        }
    }

    // Closes every sheet and window but the main window.
    void closeTheOthers()
    {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top == window || !top->isVisible())
                continue;
            if (auto* dialog = qobject_cast<QDialog*>(top))
                dialog->reject();
            else
                top->hide();
        }
        QCoreApplication::processEvents();
    }

    void signIn()
    {
        ASSERT_TRUE(waitFor([&] { return visibleSheet<LoginSheet>() != nullptr; }));
        // The sheet deletes itself once it closed.
        QPointer<LoginSheet> login = visibleSheet<LoginSheet>();
        login->emailField()->setText(QString::fromUtf8(operatorEmail));
        login->passwordField()->setText(QString::fromUtf8(operatorPassword));
        login->submit();
        ASSERT_TRUE(waitFor([&] { return account->loggedIn() && !account->channels().empty(); }));
        ASSERT_TRUE(waitFor([&] { return !login || !login->isVisible(); }));
    }

    std::string classroomId() const
    {
        for (const auto& channel : account->channels())
            if (channel.name == "3학년 2반 알림장")
                return channel.id;
        return {};
    }

    ConsolePane* openConsole()
    {
        const std::string id = classroomId();
        EXPECT_FALSE(id.empty());
        model->feed()->setSelection(SidebarItem::myChannel(id));
        ConsolePane* pane = nullptr;
        EXPECT_TRUE(waitFor([&] {
            pane = qobject_cast<ConsolePane*>(content->currentDetail());
            return pane && pane->dashboard() && pane->dashboard()->findChild<QPushButton*>(QStringLiteral("heroDetails"));
        }));
        return pane;
    }

    // The control and what is around it, as the window shows them.
    static QImage looks(QWidget* widget)
    {
        QWidget* window = widget->window();
        return window->grab(QRect(widget->mapTo(window, QPoint(0, 0)), widget->size()).adjusted(-3, -3, 3, 3)).toImage();
    }

    // Presses Tab until the focus is back where it started, checking that every control it stops
    // on is in sight and looks different while it has the focus; `stop` is called on each and may
    // end the walk early by returning true.
    void tabThrough(const QString& where, const std::function<bool(QWidget*)>& stop = {})
    {
        QWidget* first = nullptr;
        for (int presses = 0; presses < 300; ++presses) {
            QPointer<QWidget> before = QApplication::focusWidget();
            const QImage focusedLook = before ? looks(before) : QImage();
            QTest::keyClick(before ? before.data() : window, Qt::Key_Tab);
            QCoreApplication::processEvents();
            QWidget* focused = QApplication::focusWidget();
            // The focus the walk starts from may have come with the window or a click, which shows
            // no ring; every later one came by Tab.
            if (presses > 0 && before && before != focused && before->isVisible() && checkFocusLooks
                && looks(before) == focusedLook)
                ADD_FAILURE() << where.toStdString() << ": " << describe(before).toStdString()
                              << " looks the same with and without the focus";
            if (!focused || focused == before) {
                ADD_FAILURE() << where.toStdString() << ": Tab stays on " << describe(before).toStdString();
                return;
            }
            reached.insert(focused);
            if (const QString cut = outOfSight(focused); !cut.isEmpty())
                ADD_FAILURE() << where.toStdString() << ": the focused " << describe(focused).toStdString()
                              << " is out of sight: " << cut.toStdString();
            if (stop && stop(focused))
                return;
            if (focused == first)
                return;
            if (!first)
                first = focused;
        }
        ADD_FAILURE() << where.toStdString() << ": Tab never came back to where it started";
    }

    // Tabs to `target`: whether it was reached.
    bool tabTo(QWidget* target, const QString& where)
    {
        bool found = false;
        tabThrough(where, [&](QWidget* focused) { return found = focused == target; });
        return found;
    }

    QTemporaryDir runtime;
    QTemporaryDir config;
    QTemporaryDir data;
    standin::Service service;
    RecordingCenter center;
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();
    InMemoryKeyValueStore defaults;
    testing::PelimoApplication app;
    ApplicationShell shell{{QStringLiteral("pelimo")}};
    AppModel* model = nullptr;
    MainWindow* window = nullptr;
    InboxWindowContent* content = nullptr;
    SidebarView* sidebar = nullptr;
    AccountStore* account = nullptr;
    QStringList unreadable;
    bool checkFocusLooks = true;
    std::set<QWidget*> reached;
};

TEST_F(AccessibilityTest, EveryScreenAndSheetIsReadByWhatItShows)
{
    Navigator* navigator = AppAssembly::navigatorOf(shell);
    ASSERT_NE(navigator, nullptr);

    // The member side.
    readAll(QStringLiteral("inbox"));
    model->feed()->setSelection(SidebarItem::dday());
    ASSERT_TRUE(waitFor([&] { return window->findChild<DDayView*>() != nullptr; }));
    readAll(QStringLiteral("D-Day"));
    window->findChild<DDayView*>()->addButton()->click();
    readAll(QStringLiteral("D-Day sheet"));
    closeTheOthers();
    model->feed()->setSelection(SidebarItem::todo());
    ASSERT_TRUE(waitFor([&] { return window->findChild<TodoView*>() != nullptr; }));
    readAll(QStringLiteral("to-do"));
    window->findChild<TodoView*>()->addButton()->click();
    readAll(QStringLiteral("to-do sheet"));
    closeTheOthers();
    model->setAddOpen(true);
    ASSERT_TRUE(waitFor([&] { return visibleSheet<AddCodeDialog>() != nullptr; }));
    readAll(QStringLiteral("add by code"));
    closeTheOthers();
    for (auto route : {Navigator::Route::settings, Navigator::Route::deviceManage}) {
        navigator->request(route);
        readAll(QStringLiteral("settings %1").arg(int(route)));
        closeTheOthers();
    }
    // (An import without a file starts with the desktop's file panel, which is not ours to read.)
    model->setBackupRoute(BackupRoute::exportBackup());
    readAll(QStringLiteral("backup"));
    closeTheOthers();
    for (QAction* menu : window->menuBar()->actions())
        for (QAction* action : menu->menu() ? menu->menu()->actions() : QList<QAction*>())
            if (action->text() == QStringLiteral("Pelimo에 관하여"))
                action->trigger();
    readAll(QStringLiteral("about"));
    closeTheOthers();

    // The operator's side.
    sidebar->headerButton(SidebarHeaderAction::login)->click();
    readAll(QStringLiteral("login sheet"));
    signIn();
    sidebar->headerButton(SidebarHeaderAction::createChannel)->click();
    ASSERT_TRUE(waitFor([&] { return visibleSheet<ChannelCreateSheet>() != nullptr; }));
    readAll(QStringLiteral("channel creation"));
    closeTheOthers();
    ConsolePane* pane = openConsole();
    ASSERT_NE(pane, nullptr);
    readAll(QStringLiteral("dashboard"));
    for (const char* screen : {"toolbarMembers", "toolbarHistory", "toolbarSettings"}) {
        pane->toolbarButton(QString::fromLatin1(screen))->click();
        QTest::qWait(300);
        readAll(QString::fromLatin1(screen));
    }
    pane->toolbarButton(QStringLiteral("toolbarMembers"))->click();
    pane->members()->inviteButton()->click();
    readAll(QStringLiteral("invitation"));
    closeTheOthers();
    pane->toolbarButton(QStringLiteral("toolbarCompose"))->click();
    readAll(QStringLiteral("composer"));
    closeTheOthers();
    pane->toolbarButton(QStringLiteral("toolbarDashboard"))->click();
    ASSERT_TRUE(waitFor([&] { return pane->dashboard()->findChild<QPushButton*>(QStringLiteral("heroDetails")); }));
    pane->dashboard()->findChild<QPushButton*>(QStringLiteral("heroDetails"))->click();
    ASSERT_TRUE(waitFor([&] { return pane->responseScreen() && pane->responseScreen()->isVisible(); }));
    QTest::qWait(300);
    readAll(QStringLiteral("responses"));

    EXPECT_TRUE(unreadable.isEmpty()) << unreadable.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AccessibilityTest, TabReachesTheSidebarControlsAndReturnPressesThem)
{
    QAbstractButton* addCode = sidebar->headerButton(SidebarHeaderAction::addCode);
    QAbstractButton* login = sidebar->headerButton(SidebarHeaderAction::login);
    ASSERT_NE(addCode, nullptr);
    ASSERT_NE(login, nullptr);

    // Signed out: the whole inbox, then 구독 채널's "+" and 로그인.
    tabThrough(QStringLiteral("inbox"));
    EXPECT_TRUE(reached.contains(addCode));
    EXPECT_TRUE(reached.contains(login));
    ASSERT_TRUE(tabTo(addCode, QStringLiteral("to 코드로 채널 추가")));
    QTest::keyClick(addCode, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return visibleSheet<AddCodeDialog>() != nullptr; }));
    closeTheOthers();
    window->activateWindow();
    ASSERT_TRUE(tabTo(login, QStringLiteral("to 로그인")));
    QTest::keyClick(login, Qt::Key_Return);
    signIn();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    // Signed in, on the console: the whole window, then 내 채널's "+" and 로그아웃.
    ASSERT_NE(openConsole(), nullptr);
    QAbstractButton* create = sidebar->headerButton(SidebarHeaderAction::createChannel);
    QAbstractButton* logout = sidebar->headerButton(SidebarHeaderAction::logout);
    reached.clear();
    tabThrough(QStringLiteral("console"));
    EXPECT_TRUE(reached.contains(create));
    EXPECT_TRUE(reached.contains(logout));
    EXPECT_TRUE(std::any_of(reached.begin(), reached.end(),
                            [](QWidget* widget) { return widget->objectName() == QStringLiteral("historyRow"); }))
        << "the dashboard's recent messages";
    ASSERT_TRUE(tabTo(create, QStringLiteral("to 채널 만들기")));
    QTest::keyClick(create, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return visibleSheet<ChannelCreateSheet>() != nullptr; }));
    closeTheOthers();
    window->activateWindow();
    ASSERT_TRUE(tabTo(logout, QStringLiteral("to 로그아웃")));
    QTest::keyClick(logout, Qt::Key_Return);
    EXPECT_TRUE(waitFor([&] { return !account->loggedIn(); }));
    EXPECT_TRUE(waitFor([&] { return login->isVisible() && !logout->isVisible(); }));
}

// The unseen-reply badge of an operated channel is a button in its row; from the keyboard the menu
// key on the row does what a click on the badge does: it opens the newest unseen answers.
TEST_F(AccessibilityTest, TheMenuKeyOnAnOperatedChannelOpensItsNewestUnseenAnswers)
{
    sidebar->headerButton(SidebarHeaderAction::login)->click();
    signIn();
    const std::string id = classroomId();
    // The unseen answers arrive with the operator poller's next round; ask for it now.
    auto* poller = model->findChild<OperatorPoller*>();
    ASSERT_NE(poller, nullptr);
    QCoro::waitFor(poller->pollOnce());
    SidebarRowsModel* rows = sidebar->channelModel();
    ASSERT_TRUE(waitFor([&] {
        const int row = rows->rowOf(SidebarItem::myChannel(id));
        return row >= 0 && rows->rows()[std::size_t(row)].count > 0;
    })) << "the console seed has unseen answers in the classroom";
    QListView* list = sidebar->channelList();
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(rows->index(rows->rowOf(SidebarItem::myChannel(id))));
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, QPoint(), list->mapToGlobal(QPoint()));
    QApplication::sendEvent(list, &menuKey);
    ConsolePane* pane = nullptr;
    EXPECT_TRUE(waitFor([&] {
        pane = qobject_cast<ConsolePane*>(content->currentDetail());
        return pane && pane->responseScreen() && pane->responseScreen()->isVisible();
    }));
}

// Enough subscriptions for the sidebar's list to scroll in a small window.
class ManyChannelsTest : public AccessibilityTest {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 14; ++i)
            service.addChannel({.name = "채널 " + std::to_string(i)});
        AccessibilityTest::SetUp();
    }
};

// A header control scrolled out of the list comes back into sight when Tab reaches it, and Space
// presses it as Return does.
TEST_F(ManyChannelsTest, AHeaderControlReachedByTabIsScrolledIntoSight)
{
    window->resize(900, 560);
    ASSERT_TRUE(waitFor([&] { return model->overview()->subscriptions().size() > 14; }));
    QListView* list = sidebar->channelList();
    QCoreApplication::processEvents();
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_GT(list->verticalScrollBar()->value(), 0);
    QAbstractButton* login = sidebar->headerButton(SidebarHeaderAction::login);
    ASSERT_FALSE(outOfSight(login).isEmpty()) << "the list is not scrolled past 내 채널";

    ASSERT_TRUE(tabTo(login, QStringLiteral("to 로그인")));
    EXPECT_EQ(outOfSight(login), QString());
    QTest::keyClick(login, Qt::Key_Space);
    EXPECT_TRUE(waitFor([&] { return visibleSheet<LoginSheet>() != nullptr; }));
}

} // namespace
} // namespace pelimo
