/*
 * Builds the console's detail area and redraws it from each ConsoleViewState the binding hands it.
 * setState keeps the previous state to decide what changed: the toolbar is rebuilt only when
 * something it shows differs, the members list is refilled only on a new membersRevision, and the
 * history load and settings refill run only when the screen kind changes. showScreen then makes or
 * drops the response and thread views through the factories given to setScreenFactories and picks
 * the stacked page. Every click leaves through a ConsoleActions callback, and each call checks
 * that the callback is set, so an unfilled action does nothing.
 */
#include "app/consolescreens/ConsolePane.h"

#include "app/common/LayoutItems.h"
#include "app/common/QtText.h"
#include "app/consolescreens/ConsoleParts.h"
#include "app/consolescreens/DashboardView.h"
#include "app/consolescreens/HistoryRow.h"
#include "app/consolescreens/HistoryView.h"
#include "app/consolescreens/MembersView.h"
#include "app/consolescreens/SettingsView.h"
#include "app/inbox/InboxPainting.h"
#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"
#include "core/consolescreens/ConsoleScreenRules.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pelimo {

namespace {

// Milliseconds since the epoch on the system clock; setState reads it once and passes the same
// instant to both the dashboard and the history view.
Timestamp currentTime()
{
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

} // namespace

// Without caller actions the pane points at its own ConsoleActions member; the views below are
// given this same pointer, so whatever the owner fills in later through actions() reaches them as
// well.
ConsolePane::ConsolePane(ConsoleActions* actions, AvatarImages* avatars, ImageLoader* images, QWidget* parent)
    : QWidget(parent)
    , actions_(actions ? actions : &ownActions_)
{
    setObjectName(QStringLiteral("consolePane"));
    // One thumbnail cache, parented to the pane, is shared by the dashboard and the history view.
    thumbnails_ = new ThumbnailCache(images, this);

    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("consoleToolbar"));
    toolbarLayout_ = new QHBoxLayout(toolbar_);
    toolbarLayout_->setContentsMargins(12, 8, 12, 8);
    toolbarLayout_->setSpacing(6);
    title_ = ConsoleParts::plainLabel(QStringLiteral("내 채널"), 14, QFont::Bold, this);
    title_->setObjectName(QStringLiteral("consoleTitle"));
    // The window title follows the title label here and again on every setState.
    setWindowTitle(title_->text());
    auto* divider = new QFrame(this);
    divider->setFixedHeight(1);
    InboxPainting::makeSeparator(divider);

    stack_ = new QStackedWidget(this);
    dashboard_ = new DashboardView(actions_, thumbnails_, stack_);
    members_ = new MembersView(actions_, avatars, stack_);
    history_ = new HistoryView(actions_, thumbnails_, stack_);
    settings_ = new SettingsView(actions_, stack_);
    // Blank placeholders: showScreen swaps them for factory-made views when their screen is
    // entered, and replaceScreen keeps each at its index.
    response_ = new QWidget(stack_);
    thread_ = new QWidget(stack_);
    // The stack's page order is fixed here; replaceScreen reinserts at the old index, so the
    // response and thread pages stay fifth and sixth.
    for (QWidget* screen : {static_cast<QWidget*>(dashboard_), static_cast<QWidget*>(members_),
                            static_cast<QWidget*>(history_), static_cast<QWidget*>(settings_), response_, thread_})
        stack_->addWidget(screen);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar_);
    layout->addWidget(divider);
    layout->addWidget(stack_, 1);

    // The toast is a child outside the layout, so it floats over the stack; showText raises it
    // above the later-shown pages.
    toast_ = new ToastLabel(this);
    // Built once from the default state so the toolbar has its buttons before the first setState.
    rebuildToolbar();
}

ConsolePane::~ConsolePane() = default;

// Clearing both made-markers makes showScreen see a difference on a response or thread screen, so
// the view on show is remade with the new factory; on other screens the markers stay empty and
// nothing is replaced.
void ConsolePane::setScreenFactories(ScreenFactory response, ScreenFactory thread)
{
    responseFactory_ = std::move(response);
    threadFactory_ = std::move(thread);
    responseMade_.reset();
    threadMade_.reset();
    showScreen();
}

// The old view is taken out at its index, hidden and handed to deleteLater, which defers
// destruction to the event loop so code still running inside it can return; a null screen is
// replaced by a fresh blank widget so the slot is never null.
void ConsolePane::replaceScreen(QWidget*& slot, QWidget* screen)
{
    const int index = stack_->indexOf(slot);
    stack_->removeWidget(slot);
    slot->hide();
    slot->deleteLater();
    slot = screen ? screen : new QWidget(stack_);
    stack_->insertWidget(index, slot);
}

QPushButton* ConsolePane::toolbarButton(const QString& objectName) const
{
    // Searches the toolbar's children by object name; discardItems unparents the buttons of
    // earlier builds, so only the current build's button is found, or null when this screen's
    // toolbar has no such button.
    return toolbar_->findChild<QPushButton*>(objectName);
}

void ConsolePane::resizeEvent(QResizeEvent* event)
{
    // The toast is repositioned against the new size, and the labels are refitted because the room
    // for words changed.
    QWidget::resizeEvent(event);
    if (toast_->isVisible())
        toast_->place();
    fitToolbarLabels();
}

void ConsolePane::fitToolbarLabels()
{
    // Where the toolbar is narrower than its words need (a narrow window, a large scale), the
    // buttons show their symbol only, instead of being cut mid-letter; the tooltip and the
    // accessible name still say what each does.
    for (const LabelledButton& labelled : labelledButtons_)
        if (labelled.button)
            labelled.button->setText(labelled.label);
    // All words are restored before measuring, so widening the window brings them back; invalidate
    // makes minimumSize recount with the restored texts. Example: a 400-wide toolbar whose layout
    // needs 460 with words leaves every recorded button with its icon only.
    toolbarLayout_->invalidate();
    const bool roomForWords = toolbarLayout_->minimumSize().width() <= toolbar_->width();
    if (roomForWords)
        return;
    // The QPointer check skips a button already deleted since the last rebuild.
    for (const LabelledButton& labelled : labelledButtons_)
        if (labelled.button)
            labelled.button->setText(QString());
}

void ConsolePane::setState(const ConsoleViewState& state)
{
    // The old state is moved out before the new one is copied in, so each field below can be
    // compared against what was last shown.
    const ConsoleViewState previous = std::move(state_);
    state_ = state;
    const Timestamp now = currentTime();

    // The toolbar shows the screen (its back target and thread title), the mine-thread position,
    // member names in the thread title, the turn count and the response's title and body in the
    // subtitle; only these are compared, so other detail changes leave the toolbar and its focus
    // untouched. The channel name is set on the title label directly and needs no rebuild.
    const bool toolbarChanged = firstState_ || previous.screen != state_.screen
                                || previous.mineThreadIds != state_.mineThreadIds
                                || previous.membersRevision != state_.membersRevision
                                || previous.threadTurns != state_.threadTurns
                                || previous.responseDetail.has_value() != state_.responseDetail.has_value()
                                || (state_.responseDetail && previous.responseDetail
                                    && (previous.responseDetail->title != state_.responseDetail->title
                                        || previous.responseDetail->body != state_.responseDetail->body));
    title_->setText(state_.channel ? shownText(state_.channel->name) : QStringLiteral("내 채널"));
    // The main window's title while the console is on show.
    setWindowTitle(title_->text());
    if (toolbarChanged)
        rebuildToolbar();

    // The dashboard and history get the whole state on every call, with the same now.
    dashboard_->setState(state_, now);
    history_->setState(state_, now);
    // The binding increments membersRevision on each subscribersChanged, so the list is refilled
    // only then; release requests, selection and channel are pushed on every call.
    if (firstState_ || previous.membersRevision != state_.membersRevision)
        members_->setMembers(state_.subscribers, state_.membersTruncated);
    members_->setReleaseRequests(state_.releaseRequests);
    members_->setSelection(state_.selecting, state_.selectedSubs);
    members_->setChannel(state_.channel);
    settings_->setChannel(state_.channel);
    // The error text is pushed only when it differs, so unrelated redraws do not reset what the
    // settings and members views show for it.
    if (firstState_ || previous.errorMessage != state_.errorMessage) {
        settings_->setErrorMessage(state_.errorMessage);
        members_->setErrorText(state_.errorMessage ? qString(*state_.errorMessage) : QString());
    }
    // Sent on every call: a state without a toast hides it.
    toast_->showText(state_.toast ? qString(*state_.toast) : QString());

    // Only the kind is compared, so moving from one message's responses to another's is not a
    // screen change here, while showScreen still remakes the view because it compares whole
    // screens.
    const bool screenChanged = firstState_ || previous.screen.kind != state_.screen.kind;
    firstState_ = false;
    showScreen();
    // The history load and the settings refill run on entering the screen only, not on each redraw
    // while it is shown.
    if (screenChanged && state_.screen.kind == ConsoleScreen::Kind::history)
        history_->loadOnShow();
    if (screenChanged && state_.screen.kind == ConsoleScreen::Kind::settings)
        settings_->refill();
}

void ConsolePane::showScreen()
{
    // A response or thread view lives while its screen is shown; a new entry makes a new one.
    const ConsoleScreen& screen = state_.screen;
    // Wanted only on a response screen with a factory. Comparing with responseMade_ makes a view
    // on entry, makes a new one for another message, and drops it on leaving: response(A), then a
    // thread, then response(A) makes two views.
    const std::optional<ConsoleScreen> responseWanted =
        screen.kind == ConsoleScreen::Kind::response && responseFactory_ ? std::optional(screen) : std::nullopt;
    if (responseMade_ != responseWanted) {
        replaceScreen(response_, responseWanted ? responseFactory_(screen, stack_) : nullptr);
        responseMade_ = responseWanted;
    }
    const std::optional<ConsoleScreen> threadWanted =
        screen.kind == ConsoleScreen::Kind::thread && threadFactory_ ? std::optional(screen) : std::nullopt;
    if (threadMade_ != threadWanted) {
        replaceScreen(thread_, threadWanted ? threadFactory_(screen, stack_) : nullptr);
        threadMade_ = threadWanted;
    }
    // Chosen after the replacements, so setCurrentWidget gets the newly made view rather than the
    // deleted one.
    switch (state_.screen.kind) {
    case ConsoleScreen::Kind::dashboard: stack_->setCurrentWidget(dashboard_); break;
    case ConsoleScreen::Kind::members: stack_->setCurrentWidget(members_); break;
    case ConsoleScreen::Kind::history: stack_->setCurrentWidget(history_); break;
    case ConsoleScreen::Kind::settings: stack_->setCurrentWidget(settings_); break;
    case ConsoleScreen::Kind::response: stack_->setCurrentWidget(response_); break;
    case ConsoleScreen::Kind::thread: stack_->setCurrentWidget(thread_); break;
    }
}

void ConsolePane::rebuildToolbar()
{
    // Made before the old buttons go; its destructor, at either return below, gives focus to the
    // rebuilt button in the same place.
    const ConsoleParts::KeptFocus keptFocus(toolbar_);
    // Taken out first because discardItems deletes every widget left in the layout, and the title
    // label lives across rebuilds.
    toolbarLayout_->removeWidget(title_); // kept across rebuilds
    ConsoleParts::discardItems(toolbarLayout_);
    // Cleared because the recorded buttons are about to be deleted; the new build records its own.
    labelledButtons_.clear();
    back_ = nullptr;
    // Icons are drawn in the palette's button-text colour at build time.
    const QColor text = palette().color(QPalette::ButtonText);
    // Only buttons with both words and a symbol are recorded for fitToolbarLabels: an icon-only
    // button has no words to drop, and a text-only one would go blank.
    auto makeButton = [&](const QString& name, const QString& label, const char* symbol, const QString& tip) {
        auto* button = new QPushButton(label, toolbar_);
        button->setObjectName(name);
        button->setFlat(true);
        button->setFont(InboxPainting::font(12));
        button->setToolTip(tip);
        if (symbol)
            button->setIcon(SymbolIcons::icon(symbol, text));
        if (!label.isEmpty() && symbol) {
            button->setAccessibleName(label);
            labelledButtons_.push_back({button, label});
        }
        return button;
    };
    // Copied so the back button's lambda can capture this build's message id by value.
    const ConsoleScreen screen = state_.screen;

    if (screen.kind == ConsoleScreen::Kind::thread) {
        back_ = makeButton(QStringLiteral("toolbarBackToResponse"), QStringLiteral("응답 현황"), "chevron.backward",
                           QStringLiteral("응답 현황으로 돌아가기"));
        // Goes back to the responses of the message this thread belongs to, as it stood when the
        // toolbar was built.
        connect(back_, &QPushButton::clicked, this, [this, messageId = screen.messageId] {
            if (actions_ && actions_->setScreen)
                actions_->setScreen(ConsoleScreen::response(messageId));
        });
        toolbarLayout_->addWidget(back_);
        toolbarLayout_->addStretch(1);
        // Centre: whose thread, and of which message.
        title_->hide();
        auto* threadTitle = ConsoleParts::plainLabel(qString(ConsoleScreenRules::threadTitle(screen, state_.subscribers)),
                                                     12.5, QFont::Bold, toolbar_);
        threadTitle->setObjectName(QStringLiteral("threadTitle"));
        toolbarLayout_->addWidget(threadTitle);
        // The subtitle appears only when threadSubtitle gives one; an unknown turn count is passed
        // as 0.
        if (const auto subtitle = ConsoleScreenRules::threadSubtitle(state_.responseDetail, state_.threadTurns.value_or(0))) {
            auto* sub = ConsoleParts::plainLabel(qString(*subtitle), 11, QFont::Normal, toolbar_);
            sub->setObjectName(QStringLiteral("threadSubtitle"));
            InboxPainting::makeSecondary(sub);
            toolbarLayout_->addWidget(sub);
        }
        toolbarLayout_->addStretch(1);
        // Trailing: step between the threads waiting for the operator.
        auto* nav = new QWidget(toolbar_);
        nav->setObjectName(QStringLiteral("threadMineNav"));
        nav->setToolTip(QStringLiteral("내 차례인 다음 수신자로 이동"));
        auto* navLayout = new QHBoxLayout(nav);
        navLayout->setContentsMargins(0, 0, 0, 0);
        navLayout->setSpacing(6);
        // With fewer than two threads waiting there is nothing to step to, so both arrows are
        // disabled.
        const bool canStep = state_.mineThreadIds.size() >= 2;
        auto* previous = makeButton(QStringLiteral("mineBack"), QString(), "chevron.left",
                                    QStringLiteral("내 차례인 다음 수신자로 이동"));
        auto* next = makeButton(QStringLiteral("mineNext"), QString(), "chevron.right",
                                QStringLiteral("내 차례인 다음 수신자로 이동"));
        previous->setEnabled(canStep);
        next->setEnabled(canStep);
        auto* position = ConsoleParts::plainLabel(qString(ConsoleScreenRules::mineNavText(screen, state_.mineThreadIds)), 11,
                                                  QFont::Normal, nav);
        position->setObjectName(QStringLiteral("minePosition"));
        InboxPainting::makeSecondary(position);
        // The store does the stepping; -1 and 1 are the only steps sent.
        connect(previous, &QPushButton::clicked, this, [this] {
            if (actions_ && actions_->stepMineThread)
                actions_->stepMineThread(-1);
        });
        connect(next, &QPushButton::clicked, this, [this] {
            if (actions_ && actions_->stepMineThread)
                actions_->stepMineThread(1);
        });
        navLayout->addWidget(previous);
        navLayout->addWidget(position);
        navLayout->addWidget(next);
        toolbarLayout_->addWidget(nav);
        // The new buttons and labels may be made while the toolbar is already on screen, and such
        // children stay hidden until shown.
        showAddedChildren(*toolbar_);
        fitToolbarLabels();
        return;
    }

    // Shown again after a thread screen hid it.
    title_->show();
    // The dashboard is the home screen, so only the other screens get a way back to it.
    if (screen.kind != ConsoleScreen::Kind::dashboard) {
        back_ = makeButton(QStringLiteral("toolbarDashboard"), QStringLiteral("대시보드"), "chevron.backward",
                           QStringLiteral("대시보드로 돌아가기"));
        connect(back_, &QPushButton::clicked, this, [this] {
            if (actions_ && actions_->setScreen)
                actions_->setScreen(ConsoleScreen::dashboard());
        });
        toolbarLayout_->addWidget(back_);
    }
    // The title's stretch of 1 pushes the screen buttons to the trailing edge.
    toolbarLayout_->addWidget(title_, 1);
    auto* members = makeButton(QStringLiteral("toolbarMembers"), QStringLiteral("구성원"), "person.2",
                               QStringLiteral("구성원 명단 — 이름·메모, 선택해서 보내기"));
    connect(members, &QPushButton::clicked, this, [this] {
        if (actions_ && actions_->setScreen)
            actions_->setScreen(ConsoleScreen::members());
        // On every press, also when the list is already shown.
        if (actions_ && actions_->markDashboardSeen)
            actions_->markDashboardSeen();
    });
    auto* history = makeButton(QStringLiteral("toolbarHistory"), QStringLiteral("보낸 메시지"), "tray.full",
                               QStringLiteral("보낸 메시지 — 응답 현황 확인"));
    connect(history, &QPushButton::clicked, this, [this] {
        if (actions_ && actions_->setScreen)
            actions_->setScreen(ConsoleScreen::history());
    });
    auto* settings = makeButton(QStringLiteral("toolbarSettings"), QStringLiteral("채널 설정"), "gearshape",
                                QStringLiteral("채널 설정 — 이름·환영 메시지·구독 코드"));
    connect(settings, &QPushButton::clicked, this, [this] {
        if (actions_ && actions_->setScreen)
            actions_->setScreen(ConsoleScreen::settings());
    });
    auto* compose = ConsoleParts::accentButton(QStringLiteral("새 메시지"), "paperplane.fill", toolbar_);
    compose->setObjectName(QStringLiteral("toolbarCompose"));
    compose->setToolTip(QStringLiteral("새 메시지 보내기"));
    compose->setFont(InboxPainting::font(12));
    compose->setAccessibleName(compose->text());
    // Made outside makeButton, so it is recorded by hand to lose its words when narrow too.
    labelledButtons_.push_back({compose, compose->text()});
    connect(compose, &QPushButton::clicked, this, [this] {
        if (actions_ && actions_->compose)
            actions_->compose(std::nullopt);
    });
    // The order here is the toolbar's order, left to right after the title.
    for (QPushButton* button : {members, history, settings, compose})
        toolbarLayout_->addWidget(button);
    showAddedChildren(*toolbar_);
    fitToolbarLabels();
}

} // namespace pelimo
