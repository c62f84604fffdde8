// The operator's console screens as the operator meets them, signed in to the stand-in's console
// seed on the classroom channel: each screen and sheet written to a PNG file in the light and the
// dark palette, in the detail area's narrowest width (the main window at its minimum width with the
// sidebar at its widest) and in a wide one, and checked for laid-out faults as it is drawn.

#include "app/avatars/AvatarPickerSection.h"
#include "app/composer/ComposerParts.h"
#include "app/composer/EmojiPickerButton.h"
#include "app/composer/ImageIntake.h"
#include "app/console/AccountSheets.h"
#include "app/consolescreens/ConsoleParts.h"
#include "app/consolescreens/HistoryView.h"
#include "app/consolescreens/InvitationCard.h"
#include "app/consolescreens/MembersModel.h"
#include "app/consolescreens/MembersView.h"
#include "app/consolescreens/SettingsView.h"
#include "app/responses/ThreadView.h"
#include "app/inbox/InboxWindowContent.h"
#include "app/style/Theme.h"
#include "tests/app/consolescreens/OperatorConsoleFixture.h"
#include "tests/support/Screenshot.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include <gtest/gtest.h>


#include <map>
#include <set>

namespace pelimo {
namespace {

using testing::type;
using testing::waitFor;

// The main window's detail area at its narrowest: the window at its minimum width, the sidebar at
// its widest (320) and the splitter's handle (1).
constexpr int narrowWidth = InboxWindowContent::minimumWidth - 320 - 1;
constexpr int narrowHeight = InboxWindowContent::minimumHeight - 24;
constexpr int wideWidth = 1000;
constexpr int wideHeight = 760;

QString outputDir()
{
    const QByteArray dir = qgetenv("PELIMO_SCREENSHOT_DIR");
    const QString path = dir.isEmpty() ? QCoreApplication::applicationDirPath() : QString::fromLocal8Bit(dir);
    QDir().mkpath(path);
    return path;
}

void settle(int ms = 120)
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QTest::qWait(ms);
}

// Widgets whose children are their own parts (an editor's viewport, a spin box's line edit): the
// walk checks them as one piece.
bool isLeaf(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget)
        || qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractButton*>(widget)
        || qobject_cast<const QScrollBar*>(widget)
        || (qobject_cast<const QAbstractScrollArea*>(widget) && !qobject_cast<const QScrollArea*>(widget));
}

bool isTextControl(const QWidget* widget)
{
    return qobject_cast<const QLabel*>(widget) || qobject_cast<const QAbstractButton*>(widget);
}

QString describe(const QWidget* widget)
{
    QString text = QString::fromUtf8(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QLatin1Char('#') + widget->objectName();
    if (auto* label = qobject_cast<const QLabel*>(widget))
        text += QStringLiteral(" \"%1\"").arg(label->text().left(40));
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        text += QStringLiteral(" \"%1\"").arg(button->text().left(40));
    const QRect r = widget->geometry();
    return text + QStringLiteral(" %1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The text a button draws, with its icon, fits the button.
bool buttonTextFits(const QAbstractButton* button)
{
    if (button->text().isEmpty())
        return true;
    const QFontMetrics metrics(button->font());
    int needed = metrics.horizontalAdvance(button->text().remove(QLatin1Char('&')));
    if (!button->icon().isNull())
        needed += button->iconSize().width() + 4;
    if (qobject_cast<const QCheckBox*>(button))
        needed += 16;
    return button->width() >= needed + 4;
}

// Every visible part inside its parent, side by side texts and buttons not over each other, no
// text cut: a label as wide (one line) or as tall (wrapped) as its text needs, a button as wide
// as its text and icon; and a scroll area whose content needs no sideways scrolling.
void expectLaidOut(QWidget* root, const std::string& shot)
{
    std::vector<QWidget*> parents{root};
    while (!parents.empty()) {
        QWidget* parent = parents.back();
        parents.pop_back();
        std::vector<QWidget*> shown;
        for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->isVisible() && !child->isWindow())
                shown.push_back(child);
        const bool scrolled = parent->objectName() == QLatin1String("qt_scrollarea_viewport");
        for (QWidget* child : shown) {
            if (!scrolled && !child->testAttribute(Qt::WA_TransparentForMouseEvents)) {
                EXPECT_TRUE(parent->rect().contains(child->geometry()))
                    << shot << ": " << describe(child).toStdString() << " outside " << describe(parent).toStdString();
            }
            if (auto* label = qobject_cast<QLabel*>(child); label && !label->text().isEmpty()) {
                if (label->wordWrap())
                    EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                        << shot << ": wrapped text cut " << describe(label).toStdString();
                else
                    EXPECT_GE(label->width(), label->sizeHint().width())
                        << shot << ": text cut " << describe(label).toStdString();
            }
            if (auto* area = qobject_cast<QAbstractScrollArea*>(child)) {
                EXPECT_FALSE(area->horizontalScrollBar()->isVisible())
                    << shot << ": sideways scrolling in " << describe(area).toStdString();
            }
            if (auto* button = qobject_cast<QAbstractButton*>(child)) {
                EXPECT_TRUE(buttonTextFits(button)) << shot << ": button text cut " << describe(button).toStdString();
                // A button that cannot be pressed does not look like one that can.
                const QPalette& colours = button->palette();
                const auto differs = [&](QPalette::ColorRole role, int by) {
                    return std::abs(colours.color(QPalette::Disabled, role).lightness()
                                    - colours.color(QPalette::Active, role).lightness())
                        >= by;
                };
                if (!button->isEnabled() && button->styleSheet().isEmpty()) {
                    EXPECT_TRUE(differs(QPalette::ButtonText, 40) || differs(QPalette::Button, 20))
                        << shot << ": disabled button drawn as enabled " << describe(button).toStdString();
                }
            }
            if (!isLeaf(child))
                parents.push_back(child);
        }
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j)
                if (isTextControl(shown[i]) && isTextControl(shown[j])) {
                    EXPECT_FALSE(shown[i]->geometry().intersects(shown[j]->geometry()))
                        << shot << ": " << describe(shown[i]).toStdString() << " over " << describe(shown[j]).toStdString();
                }
    }
}

// Every text drawn stands out from what it is drawn on: in the picture, the label's rect holds
// pixels well apart in lightness from its most common (background) colour.
void expectReadable(QWidget* root, const QImage& picture, const std::string& shot)
{
    const qreal ratio = picture.devicePixelRatio();
    for (QLabel* label : root->findChildren<QLabel*>()) {
        // Texts scrolled out of sight are not in the picture; a text stepped back on purpose (an
        // opacity effect) is meant to be faint.
        if (!label->isVisible() || label->isWindow() || label->text().trimmed().isEmpty() || label->window() != root->window()
            || label->visibleRegion().boundingRect() != label->rect())
            continue;
        bool stepsBack = false;
        for (QWidget* w = label; w && w != root; w = w->parentWidget())
            stepsBack = stepsBack || w->graphicsEffect();
        if (stepsBack)
            continue;
        const QRect rect(QPoint(label->mapTo(root, QPoint(0, 0)) * ratio), label->size() * ratio);
        const QRect clipped = rect.intersected(picture.rect());
        if (clipped.width() < 4 || clipped.height() < 4)
            continue;
        std::map<QRgb, int> counts;
        for (int y = clipped.top(); y <= clipped.bottom(); ++y)
            for (int x = clipped.left(); x <= clipped.right(); ++x)
                ++counts[picture.pixel(x, y)];
        const QRgb background = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                                    return a.second < b.second;
                                })->first;
        int spread = 0;
        for (const auto& [colour, count] : counts)
            spread = std::max(spread, std::abs(qGray(colour) - qGray(background)));
        EXPECT_GE(spread, 70) << shot << ": faint text " << describe(label).toStdString() << " on "
                              << QColor(background).name().toStdString();
    }
}

// Something was drawn: the picture is not one flat colour.
bool varied(const QImage& image)
{
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return true;
    return false;
}

class ConsoleScreenshots : public testing::OperatorConsoleFixture, public ::testing::WithParamInterface<ThemeMode> {
protected:
    void SetUp() override
    {
        Theme::apply(GetParam());
        OperatorConsoleFixture::SetUp();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void TearDown() override
    {
        OperatorConsoleFixture::TearDown();
        Theme::apply(ThemeMode::light);
    }

    std::string theme() const { return GetParam() == ThemeMode::dark ? "dark" : "light"; }

    void save(QWidget* widget, const std::string& name)
    {
        settle();
        const QString scale = widget->devicePixelRatioF() > 1.5 ? QStringLiteral("@2x") : QString();
        const QImage picture = widget->grab().toImage();
        ASSERT_TRUE(varied(picture)) << name;
        ASSERT_TRUE(picture.save(outputDir() + QStringLiteral("/console-%1%2.png").arg(QString::fromStdString(name), scale)));
        expectLaidOut(widget, name);
        expectReadable(widget, picture, name);
        testing::expectWindowsOnScreen(name);
    }

    // The pane in the detail area's narrowest width and a wide one.
    void shootPane(const std::string& screen, const std::function<void()>& arrange = {})
    {
        for (const bool narrow : {true, false}) {
            window->resize(narrow ? narrowWidth : wideWidth, narrow ? narrowHeight : wideHeight);
            settle();
            if (arrange)
                arrange();
            save(window.get(), screen + "-" + theme() + (narrow ? "-820" : "-wide"));
        }
    }

    // A question before something is removed: on the screen with its buttons inside it, the safe
    // answer the default.
    void expectConfirmationUsable(QMessageBox* box, const std::string& name)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(box)) << name;
        EXPECT_EQ(box->defaultButton(), box->escapeButton()) << name;
        save(box, name);
        testing::expectButtonsInside(box, name);
    }

    // A sheet as it opens, and at the smallest size it lets itself be made.
    void shootSheet(QWidget* sheet, const std::string& name)
    {
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        save(sheet, name + "-" + theme());
        testing::expectButtonsInside(sheet, name + "-" + theme());
        const QSize opened = sheet->size();
        sheet->resize(sheet->minimumSizeHint().expandedTo(sheet->minimumSize()));
        settle();
        save(sheet, name + "-" + theme() + "-min");
        sheet->resize(opened);
    }

    void closeSheet(QDialog* sheet)
    {
        QPointer<QDialog> guard(sheet);
        sheet->reject();
        ASSERT_TRUE(waitFor([&] { return !guard || !guard->isVisible(); }));
        settle(50);
    }

    void show(const char* button, ConsoleScreen screen)
    {
        toolbar(button)->click();
        ASSERT_TRUE(waitFor([&] { return store->screen() == screen; }));
    }

    QString jpeg(const QString& name)
    {
        QImage image(1200, 800, QImage::Format_RGB32);
        QPainter painter(&image);
        QLinearGradient gradient(0, 0, 1200, 800);
        gradient.setColorAt(0, QColor(0x4f, 0x8c, 0xff));
        gradient.setColorAt(1, QColor(0xff, 0xb3, 0x47));
        painter.fillRect(image.rect(), gradient);
        painter.end();
        const QString path = folder.filePath(name);
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    }
};

TEST_P(ConsoleScreenshots, DashboardMembersHistorySettingsAndInvitation)
{
    settle(1500); // the recent messages' thumbnails
    shootPane("dashboard");

    show("toolbarMembers", ConsoleScreen::members());
    MembersView* members = pane->members();
    ASSERT_TRUE(waitFor([&] { return members->model()->rowCount() > 2; }));
    members->toggleSelecting();
    ASSERT_TRUE(waitFor([&] { return store->selecting(); }));
    for (std::size_t i = 0; i < 2; ++i) {
        members->toggle(store->subscribers()[i]);
        ASSERT_TRUE(waitFor([&] { return store->selectedSubs().size() == i + 1; }));
        // The pane draws the store's selection back before the next click.
        ASSERT_TRUE(waitFor([&] { return members->sendButton()->isEnabled(); }));
        settle(20);
    }
    shootPane("members");
    members->toggleSelecting();
    ASSERT_TRUE(waitFor([&] { return !store->selecting(); }));

    // The popover of the member with a note, placed inside the window at either width.
    int noted = -1;
    for (int row = 0; row < members->model()->rowCount(); ++row)
        if (members->model()->memberAt(row).ownerNote)
            noted = row;
    ASSERT_GE(noted, 0);
    for (const bool narrow : {true, false}) {
        window->resize(narrow ? narrowWidth : wideWidth, narrow ? narrowHeight : wideHeight);
        settle();
        members->openPopover(noted);
        ASSERT_TRUE(waitFor([&] { return members->popover() && members->popover()->isVisible(); }));
        MemberPopover* popover = members->popover();
        settle();
        const QRect inWindow(window->mapToGlobal(QPoint(0, 0)), window->size());
        EXPECT_TRUE(inWindow.contains(popover->frameGeometry())) << (narrow ? "820" : "wide") << " popover "
                                                                 << popover->x() << "," << popover->y();
        save(popover, "member-popover-" + theme() + (narrow ? "-820" : "-wide"));
        popover->close();
        settle(50);
    }

    show("toolbarHistory", ConsoleScreen::history());
    ASSERT_TRUE(waitFor([&] {
        return store->scheduled().size() >= 3 && !store->historyPager()->items().empty() && !store->loading();
    }));
    shootPane("history");

    show("toolbarSettings", ConsoleScreen::settings());
    ASSERT_TRUE(waitFor([&] { return !pane->settings()->nameField()->text().isEmpty(); }));
    shootPane("settings");
    // The avatar picker under "채널 아바타" with a symbol chosen on a background.
    AvatarPickerSection* picker = pane->settings()->avatarPicker();
    ASSERT_TRUE(waitFor([&] { return picker->isVisible(); }));
    picker->findChild<QAbstractButton*>(QStringLiteral("swatch-green"))->click();
    picker->findChild<QAbstractButton*>(QStringLiteral("symbol-rocket"))->click();
    ASSERT_TRUE(picker->icon());
    shootPane("settings-avatar");
    // The end of the form: the subscription code and the save row.
    auto* form = pane->settings()->findChild<QScrollArea*>();
    ASSERT_NE(form, nullptr);
    shootPane("settings-end", [form] { form->verticalScrollBar()->setValue(form->verticalScrollBar()->maximum()); });

    show("toolbarMembers", ConsoleScreen::members());
    members->openInvitation();
    ASSERT_TRUE(waitFor([&] { return members->invitation() && members->invitation()->isVisible(); }));
    settle(300);
    shootSheet(members->invitation(), "invitation");
    closeSheet(members->invitation());
}

TEST_P(ConsoleScreenshots, ComposerSheets)
{
    ComposerSheet* sheet = openComposer();
    ASSERT_NE(sheet, nullptr);
    type(sheet->titleField(), QStringLiteral("소풍 안내"));
    type(sheet->bodyEditor(), QStringLiteral("내일은 소풍입니다. 도시락과 물, 편한 운동화를 챙겨 주세요."));
    shootSheet(sheet, "composer-notice");
    closeSheet(sheet);

    sheet = openComposer();
    sheet->kindSegment()->setKind("ask");
    type(sheet->bodyEditor(), QStringLiteral("체험 학습 장소를 골라 주세요"));
    ASSERT_GE(sheet->choiceFields().size(), 2u);
    type(sheet->choiceFields()[0], QStringLiteral("과학관"));
    type(sheet->choiceFields()[1], QStringLiteral("미술관"));
    sheet->addChoice();
    type(sheet->choiceFields()[2], QStringLiteral("국립 어린이 박물관"));
    ASSERT_TRUE(sheet->deadlineToggle()->isChecked());
    shootSheet(sheet, "composer-question");
    // Every choice and an error line: the form scrolls, the buttons stay in sight.
    while (sheet->choiceFields().size() < 6)
        sheet->addChoice();
    sheet->send();
    ASSERT_TRUE(sheet->errorLabel()->isVisible());
    shootSheet(sheet, "composer-question-full");
    // The emoji palette beside its button, on the screen; it stays put under the pointer after a pick.
    EmojiPickerButton* emoji = sheet->findChild<EmojiPickerButton*>();
    ASSERT_TRUE(emoji);
    emoji->openPopover();
    ASSERT_TRUE(waitFor([&] { return emoji->popover()->isVisible(); }));
    save(emoji->popover(), "emoji-popover-" + theme());
    emoji->popover()->hide();
    closeSheet(sheet);

    sheet = openComposer();
    type(sheet->titleField(), QStringLiteral("오늘의 활동 사진"));
    type(sheet->bodyEditor(), QStringLiteral("미술 시간에 만든 작품입니다."));
    const QString picture = jpeg(QStringLiteral("작품.jpg"));
    sheet->setFilePicker([picture] { return picture; });
    sheet->pickImage();
    ASSERT_TRUE(waitFor([&] { return sheet->intake()->running() == 0 && sheet->sendButton()->isEnabled(); }));
    settle(300);
    shootSheet(sheet, "composer-image");
    closeSheet(sheet);
}

TEST_P(ConsoleScreenshots, ResponsesRenotifyAndThread)
{
    // The follow-up question's member: their thread has the question and the follow-up.
    std::string parent, member;
    service.withState([&](standin::State& state) {
        for (const auto& message : state.messages)
            if (message.channelId == classroom && message.parentMessageId && !message.deliveries.empty()) {
                parent = *message.parentMessageId;
                member = message.deliveries.front().subscriptionId;
            }
    });
    ASSERT_FALSE(parent.empty());
    // One more recipient who has not answered yet, for the "미응답" rows and the re-notify sheet.
    service.withState([&](standin::State& state) {
        standin::Message* question = state.message(parent);
        ASSERT_NE(question, nullptr);
        for (auto& delivery : question->deliveries)
            if (delivery.subscriptionId != member) {
                delivery.reply.reset();
                break;
            }
    });
    store->setScreen(ConsoleScreen::response(parent));
    ResponseDetailView* view = nullptr;
    ASSERT_TRUE(waitFor([&] {
        return (view = responseView()) && !view->loading() && view->recipientModel()->rowCount() > 0;
    }));
    ASSERT_TRUE(view->chipRow()->isVisible());
    settle(300);
    shootPane("response");

    // The re-notify sheet of the question with a member who has not answered.
    ASSERT_TRUE(view->remindButton()->isEnabled());
    view->remindButton()->click();
    RemindSheet* remind = nullptr;
    ASSERT_TRUE(waitFor([&] { return (remind = remindSheet()) && remind->prefilled() && remind->actionButton()->isVisible(); }))
        << "sheet " << (remind != nullptr) << " open " << store->remindOpen() << " loading " << store->remindLoading()
        << " failed " << store->remindLoadFailed() << " targets " << store->remindTargets().size();
    shootSheet(remind, "remind");
    closeSheet(remind);

    QModelIndex row;
    for (int i = 0; i < view->recipientModel()->rowCount(); ++i) {
        const QModelIndex index = view->recipientModel()->index(i);
        if (index.data(RecipientListModel::SubscriptionRole).toString().toStdString() == member)
            row = index;
    }
    ASSERT_TRUE(row.isValid());
    clickThreadButton(view, row);
    ThreadView* thread = nullptr;
    ASSERT_TRUE(waitFor([&] { return (thread = threadView()) && thread->shownTurns() >= 2 && !store->threadLoading(); }));
    settle(300);
    shootPane("thread");
    // The member's answers carry their time beside them.
    int answerTimes = 0;
    for (QLabel* time : thread->findChildren<QLabel*>(QStringLiteral("threadReplyTime")))
        answerTimes += time->isVisibleTo(thread) && !time->text().isEmpty();
    EXPECT_GE(answerTimes, 1);
    // The follow-up composer's emoji palette, at the foot of the window: on the screen.
    thread->emojiButton()->openPopover();
    ASSERT_TRUE(waitFor([&] { return thread->emojiButton()->popover()->isVisible(); }));
    save(thread->emojiButton()->popover(), "thread-emoji-popover-" + theme());
    thread->emojiButton()->popover()->hide();
}

// The questions before the operator removes something, and the release request's menu opened at
// the screen's bottom-right corner: each on the screen with its buttons inside it, "취소" or
// "닫기" keeping things as they were.
TEST_P(ConsoleScreenshots, ConfirmationsAndMenus)
{
    show("toolbarHistory", ConsoleScreen::history());
    ASSERT_TRUE(waitFor([&] { return store->scheduled().size() >= 3 && !store->loading(); }));
    settle();
    // One row of each kind: a waiting message is cancelled, a failed one deleted. The list is
    // rebuilt after each answer, so each kind's button is looked up afresh.
    std::set<QString> kinds;
    for (QPushButton* action : pane->history()->findChildren<QPushButton*>(QStringLiteral("scheduledCancel")))
        kinds.insert(action->text());
    int asked = 0;
    for (const QString& kind : kinds) {
        QPushButton* action = nullptr;
        for (QPushButton* button : pane->history()->findChildren<QPushButton*>(QStringLiteral("scheduledCancel")))
            if (button->text() == kind)
                action = button;
        ASSERT_TRUE(action);
        const std::size_t before = store->scheduled().size();
        const auto watch = testing::whenMessageBoxShown([&](QMessageBox* box) {
            ++asked;
            expectConfirmationUsable(box, "history-confirmation-" + std::to_string(asked) + "-" + theme());
        });
        action->click();
        settle(50);
        EXPECT_EQ(store->scheduled().size(), before) << kind.toStdString();
    }
    EXPECT_EQ(asked, int(kinds.size()));
    ASSERT_FALSE(kinds.empty());

    show("toolbarMembers", ConsoleScreen::members());
    MembersView* members = pane->members();
    ASSERT_TRUE(waitFor([&] { return members->model()->rowCount() > 2; }));
    members->openPopover(0);
    ASSERT_TRUE(waitFor([&] { return members->popover() && members->popover()->isVisible(); }));
    auto* remove = members->popover()->findChild<QPushButton*>(QStringLiteral("popoverRemove"));
    ASSERT_TRUE(remove);
    bool removalAsked = false;
    const auto removalWatch = testing::whenMessageBoxShown([&](QMessageBox* box) {
        removalAsked = true;
        expectConfirmationUsable(box, "member-removal-confirmation-" + theme());
    });
    const std::size_t memberCount = store->subscribers().size();
    remove->click();
    EXPECT_TRUE(removalAsked);
    settle(50);
    EXPECT_EQ(store->subscribers().size(), memberCount);
    if (members->popover())
        members->popover()->close();
    settle(50);

    int requestRow = -1;
    for (int row = 0; row < members->model()->rowCount() && requestRow < 0; ++row)
        if (members->model()->releaseRequestAt(row))
            requestRow = row;
    ASSERT_GE(requestRow, 0);
    // The request's badge at the foot of the list, clicked: its menu opens over it, on the screen.
    auto* list = members->findChild<QListView*>(QStringLiteral("membersList"));
    ASSERT_TRUE(list);
    const QModelIndex request = members->model()->index(requestRow, 0);
    list->scrollTo(request, QAbstractItemView::PositionAtBottom);
    settle(50);
    const QPoint badge = MemberDelegate::badgeRect(list->visualRect(request)).center().toPoint();
    bool menuSeen = false;
    const auto menuWatch = testing::whenMenuShown([&](QMenu* menu) {
        menuSeen = true;
        save(menu, "release-menu-" + theme());
    });
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, badge);
    EXPECT_TRUE(menuSeen);
}

// The account sheets as the console's routes open them: signing in with the service's refusal,
// signing up with a password that does not match, creating a channel with a long name.
TEST_P(ConsoleScreenshots, AccountSheets)
{
    AccountStore* account = hub->account();
    const auto shown = [](auto* type) {
        using Sheet = std::remove_pointer_t<decltype(type)>;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (auto* sheet = qobject_cast<Sheet*>(top); sheet && sheet->isVisible())
                return sheet;
        return static_cast<Sheet*>(nullptr);
    };

    account->setCreateChannelOpen(true);
    ChannelCreateSheet* create = nullptr;
    ASSERT_TRUE(waitFor([&] { return (create = shown(static_cast<ChannelCreateSheet*>(nullptr))); }));
    type(create->nameField(), QStringLiteral("한빛초등학교 3학년 2반 학부모 알림장 — 2026학년도 1학기 현장 체험 학습 안내"));
    type(create->descriptionField(), QStringLiteral("준비물과 일정, 방과후 프로그램 소식을 전합니다."));
    shootSheet(create, "channel-create");
    account->setCreateChannelOpen(false);
    ASSERT_TRUE(waitFor([&] { return !shown(static_cast<ChannelCreateSheet*>(nullptr)); }));

    account->setLoginOpen(true);
    LoginSheet* login = nullptr;
    ASSERT_TRUE(waitFor([&] { return (login = shown(static_cast<LoginSheet*>(nullptr))); }));
    type(login->emailField(), QStringLiteral("demo@pelimo.app"));
    type(login->passwordField(), QStringLiteral("wrong-password"));
    login->submit();
    ASSERT_TRUE(waitFor([&] { return !account->busy() && login->messageLabel()->isVisible(); }));
    shootSheet(login, "login");

    login->switchToSignup();
    SignupSheet* signup = nullptr;
    ASSERT_TRUE(waitFor([&] { return (signup = shown(static_cast<SignupSheet*>(nullptr))); }));
    type(signup->emailField(), QStringLiteral("new.member@example.com"));
    type(signup->passwordField(), QStringLiteral("password-1"));
    type(signup->confirmField(), QStringLiteral("password-2"));
    ASSERT_TRUE(signup->messageLabel()->isVisible());
    EXPECT_EQ(signup->messageLabel()->text(), QStringLiteral("비밀번호가 일치하지 않습니다."));
    shootSheet(signup, "signup-error");
    account->setSignupOpen(false);
    settle(50);
}

INSTANTIATE_TEST_SUITE_P(Themes, ConsoleScreenshots, ::testing::Values(ThemeMode::light, ThemeMode::dark),
                         [](const auto& info) { return info.param == ThemeMode::dark ? "dark" : "light"; });

} // namespace
} // namespace pelimo
