/*
 * Draws the console dashboard from a copy of ConsoleViewState: setState stores the state and the
 * current time, then rebuild empties the centred column and recreates all of it, namely an error
 * line, then either the empty state with the subscribe code or the figure strip, hero, to-do and
 * recent cards. Every button forwards to a ConsoleActions callback, checking that the callback is
 * set first. Release approvals and dismissals run as coroutines, and releasesInFlight_ keeps that
 * request's buttons disabled until the call returns or the request leaves the state. ResponseBar
 * paints the segments ConsoleScreenRules::responseBar computes as shares of its width.
 */
#include "app/consolescreens/DashboardView.h"

#include "app/common/QtText.h"
#include "app/consolescreens/ConsoleParts.h"
#include "app/consolescreens/HistoryPagerBar.h"
#include "app/common/LayoutItems.h"
#include "app/consolescreens/HistoryRow.h"
#include "app/inbox/InboxPainting.h"
#include "app/style/Palette.h"
#include "app/style/SymbolIcons.h"
#include "core/calendar/DateFormatting.h"
#include "core/cards/CardText.h"
#include "core/consolescreens/ConsoleScreenRules.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace pelimo {

namespace {

// Only the WindowText role of the label's own palette changes, so the text takes the colour while
// font, size and weight stay as plainLabel set them.
QLabel* colouredLabel(const QString& text, qreal size, QFont::Weight weight, const QColor& colour, QWidget* parent)
{
    auto* label = ConsoleParts::plainLabel(text, size, weight, parent);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

// The pixmap is rendered at the label's device pixel ratio so the symbol stays sharp on
// high-density screens; it is a fixed image, recreated on each rebuild rather than updated.
QLabel* symbolLabel(const char* symbol, int size, const QColor& colour, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(SymbolIcons::pixmap(symbol, size, colour, label->devicePixelRatioF()));
    return label;
}

// Bold at the given size from InboxPainting, with a monospace family list and style hint as
// fallback; used for the figures and the subscribe code so the characters line up.
QFont monoFont(qreal size)
{
    QFont font = InboxPainting::font(size, QFont::Bold);
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("monospace")});
    font.setStyleHint(QFont::Monospace);
    return font;
}

// A line holding service text (an id, a choice): it wraps, inside an unbroken run too, so a long
// name makes the line taller instead of the column wider than the window.
QLabel* wrappingLabel(const std::string& text, qreal size, QFont::Weight weight, QWidget* parent)
{
    auto* label = ConsoleParts::plainLabel(qString(CardText::wrappableText(text)), size, weight, parent);
    label->setWordWrap(true);
    return label;
}

} // namespace

// A frameless scroll area holds a canvas that centres one column capped at 760 pixels; that
// column's layout is what rebuild empties and refills. The busy bar is a child of the view itself,
// not of the column, so discarding column items never removes it.
DashboardView::DashboardView(ConsoleActions* actions, ThumbnailCache* thumbnails, QWidget* parent)
    : QWidget(parent)
    , actions_(actions)
    , thumbnails_(thumbnails)
{
    setObjectName(QStringLiteral("dashboardView"));
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    // Not a Tab stop of its own: Tab goes through the controls and the page scrolls to each.
    scroll_->setFocusPolicy(Qt::NoFocus);
    auto* canvas = new QWidget(scroll_);
    auto* canvasLayout = new QHBoxLayout(canvas);
    canvasLayout->setContentsMargins(0, 0, 0, 0);
    column_ = new QWidget(canvas);
    column_->setObjectName(QStringLiteral("dashboardColumn"));
    column_->setMaximumWidth(760);
    columnLayout_ = new QVBoxLayout(column_);
    columnLayout_->setContentsMargins(20, 20, 20, 20);
    columnLayout_->setSpacing(14);
    // Zero stretches on both sides with the column at stretch 1: the column takes width up to its
    // maximum, and the leftover splits evenly so it stays centred.
    canvasLayout->addStretch(0);
    canvasLayout->addWidget(column_, 1);
    canvasLayout->addStretch(0);
    scroll_->setWidget(canvas);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("dashboardProgress"));
    // A 0..0 range makes the bar indeterminate, an endless busy animation with no percentage.
    progress_->setRange(0, 0);
    progress_->setTextVisible(false);
    progress_->setFixedSize(120, 6);
    progress_->hide();
    // Draws the default state once so the view has content before the first setState.
    rebuild();
}

void DashboardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The bar is in no layout, so it is re-centred by hand on every resize; a 600x400 view puts
    // the 120x6 bar at (240, 197).
    progress_->move((width() - progress_->width()) / 2, (height() - progress_->height()) / 2);
}

void DashboardView::setState(const ConsoleViewState& state, Timestamp now)
{
    // The state is copied in whole, so the view keeps drawing from it until the next setState; now
    // is handed to each HistoryRow of the recent card.
    state_ = state;
    now_ = now;
    // A request no longer listed is no longer running either.
    std::erase_if(releasesInFlight_, [&](const std::string& id) {
        return std::none_of(state_.releaseRequests.begin(), state_.releaseRequests.end(),
                            [&](const ReleaseRequest& r) { return r.id == id; });
    });
    rebuild();
}

void DashboardView::rebuild()
{
    // Constructed before the old items are discarded and destroyed only at the end of rebuild,
    // after the new widgets are shown, so its lifetime spans the whole rebuild.
    const ConsoleParts::KeptFocus keptFocus(this);
    ConsoleParts::discardItems(columnLayout_);
    // Shown only while loading with no channel detail yet; a reload that already holds a channel
    // keeps the last content on screen instead.
    progress_->setVisible(state_.loading && !state_.channel);
    // Kept above the scroll area, its sibling, so the column's widgets never cover it.
    progress_->raise();
    // The error line comes first and stays above whichever content follows, the empty state
    // included.
    if (state_.errorMessage) {
        auto* error = colouredLabel(qString(*state_.errorMessage), 12, QFont::Normal, ConsoleParts::red(), column_);
        error->setObjectName(QStringLiteral("dashboardError"));
        error->setWordWrap(true);
        columnLayout_->addWidget(error);
    }
    // ConsoleScreenRules decides between the two layouts from the channel, member and loading
    // flags; in the other branch each card after the figure strip is added only when it has
    // something to show.
    if (ConsoleScreenRules::dashboardShowsEmptyState(state_.channel.has_value(), state_.subscribers.empty(),
                                                     state_.loading)) {
        columnLayout_->addWidget(emptyState());
    } else {
        columnLayout_->addWidget(figureStrip());
        // heroCard returns null when the active ask's detail is not in askDetails, and then no
        // hero is added.
        if (state_.activeAskId)
            if (QWidget* hero = heroCard(*state_.activeAskId))
                columnLayout_->addWidget(hero);
        if (state_.newMemberCount > 0 || !state_.releaseRequests.empty())
            columnLayout_->addWidget(todoCard());
        if (!state_.dashboardPager.items.empty())
            columnLayout_->addWidget(recentCard());
    }
    // The final stretch keeps the cards at the top when they are shorter than the viewport.
    columnLayout_->addStretch(1);
    // Widgets added to an already visible parent start hidden in Qt, so the new children need an
    // explicit show.
    showAddedChildren(*column_);
}

QWidget* DashboardView::figureStrip()
{
    auto* strip = new QWidget(column_);
    strip->setObjectName(QStringLiteral("dashboardFigures"));
    auto* layout = new QHBoxLayout(strip);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(22);
    // The member count gets a "+" when the store kept fewer members than the service has, e.g. 500
    // kept shows "500+"; a negative weekly count is shown as 0.
    const std::pair<QString, QString> figures[] = {
        {QString::number(state_.subscribers.size()) + (state_.membersTruncated ? QStringLiteral("+") : QString()),
         QStringLiteral("구성원")},
        {QString::number(std::max<std::int64_t>(0, state_.weeklySent)), QStringLiteral("이번 주 발송")},
        {qString(ConsoleScreenRules::readRateText(state_.avgReadRate)), QStringLiteral("평균 읽음률")},
    };
    for (const auto& [value, label] : figures) {
        auto* figure = new QHBoxLayout;
        figure->setSpacing(5);
        auto* valueLabel = ConsoleParts::plainLabel(value, 17, QFont::Bold, strip);
        valueLabel->setFont(monoFont(17));
        auto* nameLabel = ConsoleParts::plainLabel(label, 11.5, QFont::Normal, strip);
        InboxPainting::makeSecondary(nameLabel);
        // Baseline alignment lines the 17-point value up with its 11.5-point name on one text
        // line.
        figure->addWidget(valueLabel, 0, Qt::AlignBaseline);
        figure->addWidget(nameLabel, 0, Qt::AlignBaseline);
        layout->addLayout(figure);
    }
    layout->addStretch(1);
    return strip;
}

QWidget* DashboardView::emptyState()
{
    auto* box = new QWidget(column_);
    box->setObjectName(QStringLiteral("dashboardEmpty"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 60, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(symbolLabel("person.2.wave.2", 34, Palette::accent(), box), 0, Qt::AlignHCenter);
    layout->addWidget(ConsoleParts::plainLabel(QStringLiteral("아직 구성원이 없습니다"), 15, QFont::Bold, box), 0,
                      Qt::AlignHCenter);
    auto* hint = ConsoleParts::plainLabel(
        QStringLiteral("받는 분이 Pelimo 앱의 ＋ 버튼에서 아래 코드를 입력하면 이 채널에 들어옵니다."), 12,
        QFont::Normal, box);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter);
    InboxPainting::makeSecondary(hint);
    layout->addWidget(hint);
    // The code box needs the channel detail; without it only the icon, heading and hint show.
    if (state_.channel) {
        auto* code = new QFrame(box);
        code->setObjectName(QStringLiteral("dashboardCodeBox"));
        QColor fill = InboxPainting::quaternary(palette());
        // Half the quaternary colour's alpha, written as #AARRGGBB because the style sheet needs
        // the alpha as well.
        fill.setAlphaF(fill.alphaF() * 0.5);
        code->setStyleSheet(QStringLiteral("#dashboardCodeBox { background: %1; border-radius: 10px; }")
                                .arg(fill.name(QColor::HexArgb)));
        auto* row = new QHBoxLayout(code);
        row->setContentsMargins(16, 10, 16, 10);
        row->setSpacing(8);
        auto* text = ConsoleParts::plainLabel(qString(state_.channel->subscribeCode), 19, QFont::Bold, code);
        text->setObjectName(QStringLiteral("dashboardCode"));
        text->setFont(monoFont(19));
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(text);
        auto* copy = new QToolButton(code);
        copy->setObjectName(QStringLiteral("dashboardCopyCode"));
        copy->setAutoRaise(true);
        copy->setToolTip(QStringLiteral("코드 복사"));
        copy->setIcon(SymbolIcons::icon("doc.on.doc", Palette::accent()));
        // Copied into the lambda by value, since state_ is replaced by the next setState while the
        // button can still be clicked.
        const std::string subscribeCode = state_.channel->subscribeCode;
        connect(copy, &QToolButton::clicked, copy,
                [subscribeCode] { QApplication::clipboard()->setText(QString::fromStdString(subscribeCode)); });
        row->addWidget(copy);
        layout->addWidget(code, 0, Qt::AlignHCenter);
    }
    return box;
}

QWidget* DashboardView::todoCard()
{
    auto* card = new ChannelCard(column_);
    card->setObjectName(QStringLiteral("dashboardTodo"));
    auto* content = card->content();
    content->addWidget(ConsoleParts::plainLabel(QStringLiteral("처리할 일"), 12.5, QFont::Bold, card));
    // Returns the row's layout so a caller can append its buttons after the stretching label.
    auto addRow = [&](const char* symbol, const std::string& text) {
        auto* row = new QHBoxLayout;
        row->setSpacing(6);
        row->addWidget(symbolLabel(symbol, 14, palette().color(QPalette::WindowText), card));
        auto* label = wrappingLabel(text, 12.5, QFont::Normal, card);
        row->addWidget(label, 1);
        content->addLayout(row);
        return row;
    };
    if (state_.newMemberCount >= 1) {
        auto* row = addRow("person.badge.plus", ConsoleScreenRules::newMembersText(state_.newMemberCount));
        auto* show = new QPushButton(QStringLiteral("명단 보기"), card);
        show->setObjectName(QStringLiteral("dashboardShowMembers"));
        show->setFont(InboxPainting::font(11.5));
        // Opens the members screen and marks the dashboard seen; each callback is checked on its
        // own, as either may be unset.
        connect(show, &QPushButton::clicked, this, [this] {
            if (actions_ && actions_->setScreen)
                actions_->setScreen(ConsoleScreen::members());
            if (actions_ && actions_->markDashboardSeen)
                actions_->markDashboardSeen();
        });
        row->addWidget(show);
    }
    for (const auto& request : state_.releaseRequests) {
        auto* row = addRow("scissors", ConsoleScreenRules::releaseRequestText(request.externalId));
        // One running flag per request id disables both its approve and dismiss buttons.
        const bool running = releasesInFlight_.contains(request.id);
        for (bool approve : {true, false}) {
            auto* button = new QPushButton(approve ? QStringLiteral("승인") : QStringLiteral("기각"), card);
            button->setObjectName(approve ? QStringLiteral("releaseApprove") : QStringLiteral("releaseDismiss"));
            // A key per button and request, e.g. "releaseApprove:" followed by the request id.
            ConsoleParts::setRowKey(button, button->objectName() + QLatin1Char(':') + qString(request.id));
            button->setFont(InboxPainting::font(11.5));
            button->setEnabled(!running);
            connect(button, &QPushButton::clicked, this, [this, request, approve] { runRelease(request, approve); });
            row->addWidget(button);
        }
    }
    return card;
}

// Nothing happens without actions, while the same request already runs, or when the chosen
// callback is unset.
void DashboardView::runRelease(const ReleaseRequest& request, bool approve)
{
    if (!actions_ || releasesInFlight_.contains(request.id))
        return;
    auto action = approve ? actions_->approveRelease : actions_->dismissRelease;
    if (!action)
        return;
    // Disabled while its request runs: a second click would fail after the first succeeded.
    releasesInFlight_.insert(request.id);
    // Rebuilt at once so both buttons show as disabled before the call is awaited.
    rebuild();
    // An immediately invoked coroutine lambda with no captures: its parameters are copied into the
    // coroutine frame and outlive runRelease's return, and the QPointer turns null if the view is
    // destroyed before the task ends.
    [](QPointer<DashboardView> view, std::function<QCoro::Task<ActionResult>(ReleaseRequest)> run,
       ReleaseRequest request) -> QCoro::Task<> {
        auto running = run(request);
        // Awaited only to learn that the call ended; whatever it returns, the request's buttons
        // are enabled again below.
        const ActionResult failure = co_await running;
        // The view was destroyed while the call ran, so nothing of it may be touched.
        if (!view)
            co_return;
        view->releasesInFlight_.erase(request.id);
        view->rebuild();
    }(this, std::move(action), request);
}

QWidget* DashboardView::heroCard(const std::string& messageId)
{
    const auto detail = state_.askDetails.find(messageId);
    if (detail == state_.askDetails.end())
        return nullptr;
    const auto statsIt = state_.askStats.find(messageId);
    // Stats stay empty when the store has none for this message yet; askFigures and the summary
    // below both take that case.
    const std::optional<ResponseStats> stats =
        statsIt != state_.askStats.end() ? std::optional<ResponseStats>(statsIt->second) : std::nullopt;
    const auto figures = ConsoleScreenRules::askFigures(stats);

    auto* card = new ChannelCard(column_, true);
    card->setObjectName(QStringLiteral("dashboardHero"));
    auto* content = card->content();
    auto* top = new QHBoxLayout;
    auto* title = ConsoleParts::plainLabel(qString(ConsoleScreenRules::askTitleLine(detail->second)), 13, QFont::Bold, card);
    title->setObjectName(QStringLiteral("heroTitle"));
    // An ignored horizontal size hint lets a long title shrink with the card instead of widening
    // it past the column.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(title, 1);
    if (detail->second.expiresAt) {
        // Formatted with the system calendar and the current locale, followed by the deadline
        // word.
        const std::string when = formatDate(*detail->second.expiresAt, "MMMdhmm", Calendar::system(), currentLocaleId());
        auto* deadline = ConsoleParts::plainLabel(qString(when) + QStringLiteral(" 마감"), 11, QFont::Normal, card);
        InboxPainting::makeSecondary(deadline);
        top->addWidget(deadline);
    }
    content->addLayout(top);
    if (stats) {
        auto* summary = new QHBoxLayout;
        summary->setSpacing(4);
        auto* choices = wrappingLabel(ConsoleScreenRules::choicesSummary(*stats), 11.5, QFont::Normal, card);
        choices->setObjectName(QStringLiteral("heroChoices"));
        InboxPainting::makeSecondary(choices);
        summary->addWidget(choices);
        // The waiting count shows only while someone has not answered, the same condition that
        // enables the remind button.
        if (figures.notAnswered > 0) {
            auto* waiting = colouredLabel(qString(ConsoleScreenRules::notAnsweredLine(figures.notAnswered)), 11.5,
                                          QFont::Bold, ConsoleParts::orange(), card);
            waiting->setObjectName(QStringLiteral("heroWaiting"));
            summary->addWidget(waiting);
        }
        summary->addStretch(1);
        content->addLayout(summary);
        content->addWidget(new ResponseBar(*stats, figures.total, card));
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* remind = new QPushButton(QStringLiteral("미응답자에게 다시 알리기"), card);
    remind->setObjectName(QStringLiteral("heroRemind"));
    remind->setIcon(SymbolIcons::icon("bell", palette().color(QPalette::ButtonText)));
    remind->setEnabled(figures.notAnswered > 0);
    auto* more = new QPushButton(QStringLiteral("자세히"), card);
    more->setObjectName(QStringLiteral("heroDetails"));
    for (auto* button : {remind, more})
        button->setFont(InboxPainting::font(11.5));
    connect(remind, &QPushButton::clicked, this, [this, messageId] {
        if (actions_ && actions_->openRemind)
            actions_->openRemind(messageId);
    });
    connect(more, &QPushButton::clicked, this, [this, messageId] {
        if (actions_ && actions_->openResponse)
            actions_->openResponse(messageId);
    });
    // Stretches on both sides centre the two buttons in the card.
    buttons->addStretch(1);
    buttons->addWidget(remind);
    buttons->addWidget(more);
    buttons->addStretch(1);
    content->addLayout(buttons);
    return card;
}

QWidget* DashboardView::recentCard()
{
    auto* card = new ChannelCard(column_);
    card->setObjectName(QStringLiteral("dashboardRecent"));
    auto* content = card->content();
    content->addWidget(
        ConsoleParts::plainLabel(qString(ConsoleScreenRules::recentHeading(state_.dashboardPager.total)), 12.5, QFont::Bold, card));
    const auto& items = state_.dashboardPager.items;
    // Items without an entry in unseenByMessage get an unseen count of 0.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto unseen = state_.unseenByMessage.find(items[i].messageId);
        auto* row = new HistoryRow(items[i], unseen != state_.unseenByMessage.end() ? unseen->second : 0, now_,
                                   thumbnails_, card);
        const std::string messageId = items[i].messageId;
        connect(row, &HistoryRow::clicked, this, [this, messageId] {
            if (actions_ && actions_->openResponse)
                actions_->openResponse(messageId);
        });
        content->addWidget(row);
        // Dividers go only between rows, never after the last: 3 items get 2 dividers.
        if (i + 1 < items.size()) {
            auto* divider = new QFrame(card);
            divider->setFixedHeight(1);
            InboxPainting::makeSeparator(divider);
            content->addWidget(divider);
        }
    }
    auto* pager = new HistoryPagerBar(card);
    pager->setState(state_.dashboardPager.pageIndex, state_.dashboardPager.pageCount, state_.dashboardPager.canGoBack,
                    state_.dashboardPager.canGoForward);
    // Pages back by one step; the next handler calls the same callback with a step of 1.
    connect(pager, &HistoryPagerBar::previousRequested, this, [this] {
        if (actions_ && actions_->loadHistoryPage)
            actions_->loadHistoryPage(true, -1);
    });
    connect(pager, &HistoryPagerBar::nextRequested, this, [this] {
        if (actions_ && actions_->loadHistoryPage)
            actions_->loadHistoryPage(true, 1);
    });
    content->addWidget(pager);
    return card;
}

// Eight pixels high and expanding horizontally, so the segments' shares scale with whatever width
// the card gives it.
ResponseBar::ResponseBar(ResponseStats stats, std::int64_t total, QWidget* parent)
    : QWidget(parent)
    , stats_(std::move(stats))
    , total_(total)
{
    setObjectName(QStringLiteral("responseBar"));
    setFixedHeight(8);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ResponseBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Clipping to a rounded rectangle of radius 4 gives the background and the first and last
    // segments rounded ends.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    painter.setClipPath(clip);
    QColor back = InboxPainting::quaternary(palette());
    back.setAlphaF(back.alphaF() * 0.5);
    painter.fillRect(rect(), back);
    qreal x = 0;
    QColor other = InboxPainting::secondary(palette());
    other.setAlphaF(0.45);
    // Segments are laid left to right, each taking its share of the width: at 200 pixels, shares
    // of 0.5 and 0.25 fill 0 to 100 and 100 to 150, and the rest shows the background.
    for (const auto& segment : ConsoleScreenRules::responseBar(stats_, total_)) {
        const qreal w = width() * segment.share;
        painter.fillRect(QRectF(x, 0, w, height()), segment.accent ? Palette::accent() : other);
        x += w;
    }
}

} // namespace pelimo
