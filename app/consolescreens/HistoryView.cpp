/*
 * Shows a channel's scheduled and sent messages in one scrolling list with a pager underneath, or
 * an empty state when there is nothing to list. setState copies in the view state and current time
 * and rebuilds every row from scratch. loadOnShow and loadScheduled run asynchronous loads through
 * ConsoleActions; a failed scheduled load is kept in scheduledFailure_ and shown as an error row
 * with a retry button. Each action is optional: a missing ConsoleActions or callback makes the
 * request do nothing.
 */
#include "app/consolescreens/HistoryView.h"

#include "app/common/Confirmation.h"
#include "app/common/QtText.h"
#include "app/consolescreens/ConsoleParts.h"
#include "app/consolescreens/HistoryPagerBar.h"
#include "app/common/LayoutItems.h"
#include "app/consolescreens/HistoryRow.h"
#include "app/inbox/InboxPainting.h"
#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"
#include "core/calendar/DateFormatting.h"
#include "core/consolescreens/ConsoleScreenRules.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace pelimo {

HistoryView::HistoryView(ConsoleActions* actions, ThumbnailCache* thumbnails, QWidget* parent)
    : QWidget(parent)
    , actions_(actions)
    , thumbnails_(thumbnails)
{
    setObjectName(QStringLiteral("historyView"));
    // confirm is a replaceable std::function; confirmCancel goes on only when it returns a nonzero
    // dialog result.
    confirm = [](QWidget* parent, const ScheduledMessage& message) {
        const auto texts = ConsoleScreenRules::scheduledTexts(message);
        return confirmation(parent, QMessageBox::Question, qString(texts.confirmTitle), qString(texts.confirmTitle),
                            qString(texts.confirmButton), QStringLiteral("닫기"))
            .exec();
    };

    stack_ = new QStackedWidget(this);
    empty_ = new EmptyState("tray", QStringLiteral("보낸 메시지가 없습니다"),
                            QStringLiteral("＋ 새 메시지로 첫 공지를 보내보세요."), stack_);
    empty_->setObjectName(QStringLiteral("historyEmpty"));
    page_ = new QWidget(stack_);
    scroll_ = new QScrollArea(page_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    // Not a Tab stop of its own: Tab goes through the controls and the page scrolls to each.
    scroll_->setFocusPolicy(Qt::NoFocus);
    list_ = new QWidget(scroll_);
    list_->setObjectName(QStringLiteral("historyList"));
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(20, 12, 20, 12);
    listLayout_->setSpacing(4);
    scroll_->setWidget(list_);
    pager_ = new HistoryPagerBar(page_);
    auto* pageLayout = new QVBoxLayout(page_);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    pageLayout->addWidget(scroll_, 1);
    pageLayout->addWidget(pager_);
    // The stack holds two pages, the empty state and the list page; rebuild picks one.
    stack_->addWidget(empty_);
    stack_->addWidget(page_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);

    // The second argument is the page step: -1 back and 1 forward, while loadOnShow passes 0.
    connect(pager_, &HistoryPagerBar::previousRequested, this, [this] {
        if (actions_ && actions_->loadHistoryPage)
            actions_->loadHistoryPage(false, -1);
    });
    connect(pager_, &HistoryPagerBar::nextRequested, this, [this] {
        if (actions_ && actions_->loadHistoryPage)
            actions_->loadHistoryPage(false, 1);
    });
    // Builds with the default-constructed state so the widgets are laid out before the first
    // setState.
    rebuild();
}

void HistoryView::setState(const ConsoleViewState& state, Timestamp now)
{
    state_ = state;
    now_ = now;
    rebuild();
}

void HistoryView::loadOnShow()
{
    loadScheduled();
    // Scheduled messages reload on every show; the sent list is requested only when nothing has
    // been loaded yet, so coming back to the view keeps the current page.
    if (state_.historyPager.items.empty() && actions_ && actions_->loadHistoryPage)
        actions_->loadHistoryPage(false, 0);
}

void HistoryView::loadScheduled()
{
    if (!actions_ || !actions_->loadScheduled)
        return;
    // The view is passed as a QPointer and the callback by value, so after the await a destroyed
    // view is noticed and nothing is touched.
    [](QPointer<HistoryView> view, std::function<QCoro::Task<ActionResult>()> load) -> QCoro::Task<> {
        auto loading = load();
        const ActionResult failure = co_await loading;
        if (!view)
            co_return;
        // A failed load keeps what was listed and says so, instead of looking like "nothing scheduled".
        view->scheduledFailure_ = failure;
        // A successful load stores an empty result, so this rebuild also clears any earlier error
        // row.
        view->rebuild();
    }(this, actions_->loadScheduled);
}

void HistoryView::confirmCancel(const ScheduledMessage& message)
{
    // The dialog is shown first; a decline, or a missing action, ends here without changes.
    if (!confirm || !confirm(this, message) || !actions_ || !actions_->cancelScheduled)
        return;
    [](QPointer<HistoryView> view, ConsoleActions* actions, std::string id) -> QCoro::Task<> {
        auto cancelling = actions->cancelScheduled(id);
        const ActionResult failure = co_await cancelling;
        // Success does nothing here; only a failure shows a toast and reloads the scheduled list.
        if (!failure)
            co_return;
        if (actions->showToast)
            actions->showToast(*failure);
        // The toast still goes out if the view was destroyed meanwhile, since it goes through
        // actions rather than the view.
        if (view)
            view->loadScheduled();
    }(this, actions_, message.id);
}

void HistoryView::rebuild()
{
    // Lives for the whole rebuild, across the removal and re-creation of every focusable row.
    const ConsoleParts::KeptFocus keptFocus(this);
    // A failed scheduled load keeps the list page, so the error row and its retry button stay
    // reachable even when both lists are empty.
    const bool empty = ConsoleScreenRules::historyShowsEmptyState(state_.historyPager.items.empty(),
                                                                  state_.scheduled.empty(), state_.historyPager.loading)
                       && !scheduledFailure_;
    stack_->setCurrentWidget(empty ? empty_ : page_);
    pager_->setState(state_.historyPager.pageIndex, state_.historyPager.pageCount, state_.historyPager.canGoBack,
                     state_.historyPager.canGoForward);
    // Old rows are discarded first, which also removes the previous error row, so scheduledError_
    // is reset before it may be set again.
    ConsoleParts::discardItems(listLayout_);
    scheduledError_ = nullptr;

    if (scheduledFailure_) {
        auto* row = new QWidget(list_);
        row->setObjectName(QStringLiteral("scheduledError"));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 4, 0, 4);
        auto* text = ConsoleParts::plainLabel(QStringLiteral("예약 목록을 불러오지 못했습니다. ") + qString(*scheduledFailure_),
                                              12, QFont::Normal, row);
        text->setWordWrap(true);
        QPalette p = text->palette();
        p.setColor(QPalette::WindowText, ConsoleParts::red());
        text->setPalette(p);
        auto* retry = new QPushButton(QStringLiteral("다시 시도"), row);
        retry->setObjectName(QStringLiteral("scheduledRetry"));
        retry->setFont(InboxPainting::font(11.5));
        // Retry calls loadScheduled directly; its result rebuilds the list and drops this row on
        // success.
        connect(retry, &QPushButton::clicked, this, &HistoryView::loadScheduled);
        rowLayout->addWidget(text, 1);
        rowLayout->addWidget(retry);
        listLayout_->addWidget(row);
        scheduledError_ = row;
    }

    // List order: error row, scheduled header and rows, a 10 px gap, sent header, sent rows, then
    // a stretch that keeps them all at the top.
    if (!state_.scheduled.empty()) {
        auto* header = ConsoleParts::plainLabel(
            qString(ConsoleScreenRules::scheduledHeader(std::int64_t(state_.scheduled.size()))), 11.5, QFont::Bold, list_);
        header->setObjectName(QStringLiteral("scheduledHeader"));
        listLayout_->addWidget(header);
        for (const auto& message : state_.scheduled) {
            const auto texts = ConsoleScreenRules::scheduledTexts(message);
            auto* row = new QWidget(list_);
            row->setObjectName(QStringLiteral("scheduledRow"));
            ConsoleParts::setRowKey(row, qString(message.id));
            auto* rowLayout = new QHBoxLayout(row);
            rowLayout->setContentsMargins(0, 2, 0, 2);
            rowLayout->setSpacing(10);
            auto* icon = new QLabel(row);
            icon->setFixedWidth(22);
            icon->setPixmap(SymbolIcons::pixmap(texts.symbol, 14, Palette::accent(), icon->devicePixelRatioF()));
            icon->setAlignment(Qt::AlignCenter);
            rowLayout->addWidget(icon);
            auto* textColumn = new QVBoxLayout;
            textColumn->setSpacing(2);
            auto* headline = ConsoleParts::plainLabel(qString(texts.headline).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                                      13, QFont::DemiBold, row);
            // The Ignored horizontal policy lets a long headline be cut off rather than widen the
            // row and the scroll area.
            headline->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            auto* when = ConsoleParts::plainLabel(
                qString(formatDate(message.scheduledAt, "MMMdhmm", Calendar::system(), currentLocaleId())), 11.5,
                QFont::Normal, row);
            InboxPainting::makeSecondary(when);
            textColumn->addWidget(headline);
            textColumn->addWidget(when);
            rowLayout->addLayout(textColumn, 1);
            if (texts.failureBadge) {
                auto* badge = new PillLabel(row);
                badge->setObjectName(QStringLiteral("scheduledFailure"));
                badge->setFont(InboxPainting::font(10.5, QFont::Bold));
                badge->setContentsMargins(7, 3, 7, 3);
                badge->setPill(qString(*texts.failureBadge), ConsoleParts::red());
                rowLayout->addWidget(badge);
            }
            auto* cancel = new QPushButton(qString(texts.actionLabel), row);
            cancel->setObjectName(QStringLiteral("scheduledCancel"));
            cancel->setFlat(true);
            cancel->setFont(InboxPainting::font(11.5));
            // The message is captured by value so the button cancels its own message even after
            // state_ is replaced.
            connect(cancel, &QPushButton::clicked, this, [this, message] { confirmCancel(message); });
            rowLayout->addWidget(cancel);
            listLayout_->addWidget(row);
        }
        listLayout_->addSpacing(10);
    }

    // The sent header is optional: when the rule returns nothing for the total, no label is added.
    if (const auto header = ConsoleScreenRules::sentHeader(state_.historyPager.total)) {
        auto* label = ConsoleParts::plainLabel(qString(*header), 11.5, QFont::Bold, list_);
        label->setObjectName(QStringLiteral("sentHeader"));
        listLayout_->addWidget(label);
    }
    for (const auto& item : state_.historyPager.items) {
        const auto unseen = state_.unseenByMessage.find(item.messageId);
        // Messages with no entry in unseenByMessage get an unseen count of 0 and so no badge.
        auto* row = new HistoryRow(item, unseen != state_.unseenByMessage.end() ? unseen->second : 0, now_, thumbnails_,
                                   list_);
        // The id is copied out so the click handler does not refer into state_.historyPager.items,
        // which the next setState replaces.
        const std::string messageId = item.messageId;
        connect(row, &HistoryRow::clicked, this, [this, messageId] {
            if (actions_ && actions_->openResponse)
                actions_->openResponse(messageId);
        });
        listLayout_->addWidget(row);
    }
    listLayout_->addStretch(1);
    showAddedChildren(*list_);
}

} // namespace pelimo
