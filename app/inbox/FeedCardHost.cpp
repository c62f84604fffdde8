/*
 * A virtualised list of feed rows drawn in a single scroll area. Day headers, the load-more button
 * and the empty text are painted by paintEvent, while each card row is a real MessageCardWidget
 * child placed over the viewport. heights_ holds one height per model row, and offsets_ holds
 * their running sums, which map scroll positions to rows. layoutVisible binds cards to the rows on
 * and near the screen, measures them, keeps the first visible row still while heights change, and
 * returns the other cards to a small pool. Model signals keep heights_, measured_ and each bound
 * card's row in step with the model.
 */
#include "app/inbox/FeedCardHost.h"

#include "app/cards/CardContext.h"
#include "app/cards/ImageViewerWindow.h"
#include "app/cards/MessageCardWidget.h"
#include "app/inbox/FeedModel.h"
#include "app/inbox/InboxPainting.h"
#include "core/calendar/Localized.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QApplication>
#include <QScrollBar>

#include <algorithm>
#include <unordered_set>

namespace pelimo {

namespace {

// Cards kept for reuse beyond those on screen.
constexpr std::size_t poolLimit = 12;
// Cards made ahead of the scroll per pass while the list is idle, and the pause between passes.
constexpr int prefetchPerPass = 1;
constexpr std::chrono::milliseconds prefetchDelay{10};

} // namespace

FeedCardHost::FeedCardHost(FeedModel* model, CardContext* context, QWidget* parent)
    : QAbstractScrollArea(parent)
    , model_(model)
    , context_(context)
{
    setObjectName(QStringLiteral("feedList"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(24);
    // An opaque viewport lets a scroll move what is drawn and draw only the uncovered strip.
    viewport()->setAutoFillBackground(true);
    viewport()->setBackgroundRole(QPalette::AlternateBase);
    viewport()->setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);

    connect(model_, &QAbstractItemModel::modelReset, this, &FeedCardHost::rowsReset);
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsInserted(first, last); });
    connect(model_, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { rowsRemoved(first, last); });
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { rowsChanged(from.row(), to.row()); });
    connect(context_, &CardContext::imageOpenRequested, this, &FeedCardHost::openImage);
    // Single-shot: a layout pass that leaves rows pending starts it again, so making cards ahead
    // stops by itself once nothing is pending.
    prefetch_.setSingleShot(true);
    prefetch_.setInterval(prefetchDelay);
    connect(&prefetch_, &QTimer::timeout, this, [this] { layoutVisible(false, prefetchPerPass); });
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
        // A card taken off screen (scrolled away, back to the pool) hands its focus on by itself:
        // that is no move of the user's, and the list must not jump back to follow it.
        const bool leftWithItsCard = old && viewport()->isAncestorOf(old) && !old->isVisibleTo(viewport());
        if (!leftWithItsCard)
            revealFocus(now);
    });
    // Builds heights_ and offsets_ for the rows the model already has.
    rowsReset();
}

void FeedCardHost::revealFocus(QWidget* focused)
{
    // Tab walks on to the cards made ahead above and below the screen: the list follows it, so
    // that what has the focus is always seen.
    if (!focused || !viewport()->isAncestorOf(focused))
        return;
    const QRect target(focused->mapTo(viewport(), QPoint(0, 0)), focused->size());
    const int height = viewport()->height();
    // With a viewport 600 high, a card spanning 580 to 679 scrolls by 80 + entrySpacing, so it
    // ends just inside the bottom edge. A card spanning 100 to 799 scrolls by only 100 −
    // entrySpacing, so its top sits entrySpacing below the top edge.
    int shift = 0;
    if (target.top() < 0)
        shift = target.top() - entrySpacing;
    else if (target.bottom() >= height)
        // A card taller than the screen shows its top.
        shift = std::min(target.bottom() + 1 - height + entrySpacing, target.top() - entrySpacing);
    if (shift != 0)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + shift);
}

FeedCardHost::~FeedCardHost() = default;

int FeedCardHost::cardWidth() const
{
    // Never below 1, so measuring works with a positive width even before the viewport has a size.
    return std::max(1, viewport()->width() - 2 * horizontalMargin);
}

int FeedCardHost::defaultHeight(int row) const
{
    // A card row that has not been measured takes the last height measured for its key, so a card
    // that returns after a reset or an insertion keeps its height. Otherwise it takes the
    // estimate. Row heights include entrySpacing.
    const FeedRow& feedRow = model_->row(row);
    switch (feedRow.kind) {
    case FeedRow::Kind::dayHeader:
        return headerHeight;
    case FeedRow::Kind::loadMore:
        return loadMoreHeight;
    case FeedRow::Kind::emptyText:
        return emptyHeight;
    case FeedRow::Kind::card: {
        const auto known = knownHeights_.find(feedRow.key);
        return known != knownHeights_.end() ? known->second : estimatedHeight + entrySpacing;
    }
    }
    return estimatedHeight;
}

void FeedCardHost::recomputeOffsets()
{
    // offsets_ has one more entry than heights_. offsets_[i] is the top of row i, and the last
    // entry is the total height: heights 40, 100 and 60 give offsets 0, 40, 140 and 200. After
    // this call offsets_ is never empty.
    offsets_.resize(heights_.size() + 1);
    int total = 0;
    for (std::size_t i = 0; i < heights_.size(); ++i) {
        offsets_[i] = total;
        total += heights_[i];
    }
    offsets_[heights_.size()] = total;
}

void FeedCardHost::updateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    const int total = offsets_.empty() ? 0 : offsets_.back();
    // A page step of one viewport makes page up and page down move by a full screen.
    bar->setPageStep(viewport()->height());
    // Setting the range can move the value, which lays out again through scrollContentsBy.
    bar->setRange(0, std::max(0, total - viewport()->height()));
}

void FeedCardHost::rowsReset()
{
    // Row indices mean nothing after a reset, so every bound card goes back to the pool hidden.
    // The pool is not capped here; only layoutVisible enforces the limit when it returns cards.
    for (auto& [key, shown] : cards_) {
        shown.card->hide();
        pool_.push_back(shown.card);
    }
    cards_.clear();
    const int rows = model_->rowCount();
    heights_.assign(std::size_t(rows), 0);
    measured_.assign(std::size_t(rows), false);
    for (int row = 0; row < rows; ++row)
        heights_[std::size_t(row)] = defaultHeight(row);
    recomputeOffsets();
    layoutVisible(true);
    viewport()->update();
}

void FeedCardHost::rowsInserted(int first, int last)
{
    const int count = last - first + 1;
    // Rows inserted above the screen keep what is on screen in place.
    const int value = verticalScrollBar()->value();
    // Computed from the old offsets, before the insertion. When the new rows go in above the
    // current scroll value, their height is added to it: with value 500 and 120 pixels inserted at
    // offset 200, the value becomes 620 and the same content stays on screen. Rows appended at the
    // end are never above.
    const bool above = first < int(heights_.size()) && offsets_[std::size_t(first)] < value && value > 0;
    heights_.insert(heights_.begin() + first, std::size_t(count), 0);
    measured_.insert(measured_.begin() + first, std::size_t(count), false);
    int added = 0;
    for (int row = first; row <= last; ++row) {
        heights_[std::size_t(row)] = defaultHeight(row);
        added += heights_[std::size_t(row)];
    }
    for (auto& [key, shown] : cards_)
        if (shown.row >= first)
            shown.row += count;
    recomputeOffsets();
    if (above) {
        // The range is widened first so that setValue is not clamped to the old, smaller maximum.
        updateScrollRange();
        verticalScrollBar()->setValue(value + added);
    }
    layoutVisible(false);
    viewport()->update();
}

void FeedCardHost::rowsRemoved(int first, int last)
{
    const int count = last - first + 1;
    // Cards of the removed rows return to the pool, and cards below them move up by count rows.
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (it->second.row >= first && it->second.row <= last) {
            it->second.card->hide();
            pool_.push_back(it->second.card);
            it = cards_.erase(it);
            continue;
        }
        if (it->second.row > last)
            it->second.row -= count;
        ++it;
    }
    const int value = verticalScrollBar()->value();
    // Read from the old offsets before the erase; `removed` is the total height of the rows taken
    // out.
    const int removedTop = offsets_[std::size_t(first)];
    const int removed = offsets_[std::size_t(last) + 1] - removedTop;
    heights_.erase(heights_.begin() + first, heights_.begin() + last + 1);
    measured_.erase(measured_.begin() + first, measured_.begin() + last + 1);
    recomputeOffsets();
    // The value shrinks only when the removed rows lie wholly above it. With value 800 and rows
    // spanning 300 to 500 removed, it becomes 600. Rows that cross the top edge leave the value
    // alone, and the range clamps it later.
    if (removedTop + removed <= value && value > 0) {
        updateScrollRange();
        verticalScrollBar()->setValue(value - removed);
    }
    layoutVisible(false);
    viewport()->update();
}

void FeedCardHost::rowsChanged(int first, int last)
{
    for (int row = std::max(0, first); row <= last && row < int(heights_.size()); ++row)
        measured_[std::size_t(row)] = false;
    layoutVisible(true);
    viewport()->update();
}

void FeedCardHost::refreshDay()
{
    for (auto& [key, shown] : cards_)
        shown.card->refreshDay();
    layoutVisible(false);
    viewport()->update();
}

void FeedCardHost::refreshNow()
{
    // Lays out again without forcing content or clearing any measurement.
    layoutVisible(false);
}

bool FeedCardHost::holdsHighlight(const ThreadCard& card) const
{
    if (!highlighted_)
        return false;
    // A card holds the highlight when any of its turns carries the highlighted message id.
    return std::any_of(card.turns.begin(), card.turns.end(),
                       [&](const InboxItem& turn) { return turn.messageId == *highlighted_; });
}

MessageCardWidget* FeedCardHost::takeCard()
{
    // The pool is used last in, first out. New cards are children of the viewport, so
    // viewport()->scroll moves them with the painted rows; they stay hidden until placeCard shows
    // them.
    if (!pool_.empty()) {
        MessageCardWidget* card = pool_.back();
        pool_.pop_back();
        return card;
    }
    auto* card = new MessageCardWidget(context_, viewport());
    card->hide();
    // The lambda captures the widget itself, and cardLayoutChanged checks that this widget is
    // still the one bound to its key.
    connect(card, &MessageCardWidget::layoutChanged, this, [this, card] { cardLayoutChanged(card); });
    return card;
}

void FeedCardHost::cardLayoutChanged(MessageCardWidget* card)
{
    // Ignores layout changes that layoutVisible causes itself, and changes from hidden, pooled
    // cards.
    if (laying_ || !card->isVisible())
        return;
    // Finds the bound entry only when the row's key is "card:" followed by the card id. If the key
    // is missing, or another widget is now bound to it, nothing happens.
    const std::string key = "card:" + card->card().id();
    const auto found = cards_.find(key);
    if (found == cards_.end() || found->second.card != card)
        return;
    const int row = found->second.row;
    const int height = card->heightForWidth(cardWidth()) + entrySpacing;
    // Nothing to do when the new height equals the row's and the widget already has that height.
    // Otherwise the row is marked unmeasured and laid out again.
    if (height == heights_[std::size_t(row)] && card->height() == height - entrySpacing)
        return;
    measured_[std::size_t(row)] = false;
    layoutVisible(false);
}

void FeedCardHost::placeCard(int row, MessageCardWidget* card)
{
    // Viewport coordinates: the row's top minus the scroll value. The widget is one row tall less
    // entrySpacing, which leaves the spacing as a gap below each card.
    const int top = offsets_[std::size_t(row)] - verticalScrollBar()->value();
    const QRect geometry(horizontalMargin, top, cardWidth(), heights_[std::size_t(row)] - entrySpacing);
    if (card->geometry() != geometry)
        card->setGeometry(geometry);
    if (!card->isVisible())
        card->show();
}

int FeedCardHost::rowAtOffset(int y) const
{
    // upper_bound over every offset but the total finds the first row top above y, and the row
    // before it holds y. With offsets 0, 40, 140 and 200, y = 100 gives row 1. The clamp maps y
    // above the list to row 0 and y past its end to the last row.
    const auto it = std::upper_bound(offsets_.begin(), offsets_.end() - 1, y);
    return std::clamp(int(it - offsets_.begin()) - 1, 0, std::max(0, int(heights_.size()) - 1));
}

void FeedCardHost::layoutVisible(bool forceContent, int prefetchBudget)
{
    // Guards against re-entry: setting the scroll range or value, setCard and showing cards can
    // all call back into this method through scrollContentsBy or cardLayoutChanged.
    if (laying_)
        return;
    laying_ = true;
    const int width = cardWidth();
    // A new width invalidates every measurement.
    if (width != measuredWidth_) {
        measuredWidth_ = width;
        std::fill(measured_.begin(), measured_.end(), false);
    }
    const int rows = int(heights_.size());
    std::unordered_set<std::string> wanted;
    bool moved = false;
    bool pending = false;

    // Measuring rows can change the heights of rows above the screen; what is on screen stays put:
    // the first row on screen keeps its distance from the top.
    for (int pass = 0; pass < 3 && rows > 0; ++pass) {
        // Up to three passes are made, since correcting the scroll value can bring new rows on
        // screen that need measuring. A pass that changes no height ends the loop.
        updateScrollRange();
        const int value = verticalScrollBar()->value();
        const int viewHeight = viewport()->height();
        const int anchor = rowAtOffset(value);
        // The offset of the scroll value within the anchor row. With value 520 and the anchor's
        // top at 500 it is 20; if a row above grows by 30, the anchor's top moves to 530 and the
        // value is set to 550.
        const int anchorDelta = value - offsets_[std::size_t(anchor)];

        wanted.clear();
        pending = false;
        int budget = prefetchBudget;
        bool changed = false;
        // A row on screen is made and measured now; one near it (half a screen above, a screen
        // and a half below) keeps its card, and gets one made when the list is idle.
        const auto visit = [&](int row, bool onScreen) {
            const FeedRow& feedRow = model_->row(row);
            if (feedRow.kind != FeedRow::Kind::card || !feedRow.card)
                return;
            const auto found = cards_.find(feedRow.key);
            MessageCardWidget* bound = found != cards_.end() ? found->second.card : nullptr;
            // fresh: no widget is bound to this key, or the bound widget is empty or shows another
            // card. Such a row needs content and a measurement. A widget is always bound when
            // fresh is false, so `bound` is safe to use below.
            const bool fresh = !bound || bound->card().turns.empty() || bound->card().id() != feedRow.card->id();
            const bool stale = !measured_[std::size_t(row)] || forceContent;
            const bool needsContent = fresh || (stale && bound->card() != *feedRow.card);
            // Only off-screen rows that need new content spend the budget. With no budget left
            // they are skipped, marked pending, and their key stays out of `wanted`.
            if (!onScreen && needsContent) {
                if (budget <= 0) {
                    pending = true;
                    return; // a card it has goes back to the pool below
                }
                --budget;
            }
            wanted.insert(feedRow.key);
            // operator[] adds an empty entry for a key seen for the first time; takeCard then
            // fills it.
            Shown& shown = cards_[feedRow.key];
            if (!shown.card)
                shown.card = takeCard();
            shown.row = row;
            MessageCardWidget* card = shown.card;
            if (needsContent || stale) {
                if (card->card() != *feedRow.card)
                    card->setCard(*feedRow.card);
                card->setHighlighted(holdsHighlight(*feedRow.card), !fresh);
            }
            // A row is measured once per width. A fresh binding is always measured, because its
            // old height belonged to other content.
            if (!measured_[std::size_t(row)] || fresh) {
                const int height = card->heightForWidth(width) + entrySpacing;
                measured_[std::size_t(row)] = true;
                // Kept by key beyond the life of the binding, for defaultHeight to use after
                // resets and insertions.
                knownHeights_[feedRow.key] = height;
                if (heights_[std::size_t(row)] != height) {
                    heights_[std::size_t(row)] = height;
                    changed = true;
                    // Rows above the screen keep what is on screen in place; below it, nothing
                    // on screen moves.
                    moved = moved || onScreen;
                }
            }
        };
        // For a 600-pixel viewport at value 1000, rows from 1000 to 1599 are on screen, and rows
        // covering 700 to 1900 keep or get cards.
        const int firstShown = rowAtOffset(value);
        const int lastShown = rowAtOffset(value + std::max(1, viewHeight) - 1);
        const int firstKept = rowAtOffset(value - viewHeight / 2);
        const int lastKept = rowAtOffset(value + viewHeight + viewHeight / 2);
        // Screen rows are visited first, then the rows below, then the rows above, so the prefetch
        // budget goes first to what scrolling down will reveal.
        for (int row = firstShown; row <= lastShown; ++row)
            visit(row, true);
        for (int row = lastShown + 1; row <= lastKept; ++row)
            visit(row, false);
        for (int row = firstShown - 1; row >= firstKept; --row)
            visit(row, false);
        if (!changed)
            break;
        recomputeOffsets();
        if (anchor < rows) {
            updateScrollRange();
            QScrollBar* bar = verticalScrollBar();
            // Blocking the bar's signals keeps setValue from calling scrollContentsBy, so the
            // viewport pixels are not shifted; a moved layout is repainted below instead.
            const QSignalBlocker block(bar);
            bar->setValue(offsets_[std::size_t(anchor)] + anchorDelta);
            // Held at an end of the list, what is on screen moved after all.
            moved = moved || bar->value() != offsets_[std::size_t(anchor)] + anchorDelta;
        }
    }

    // Cards far off screen go back to the pool.
    for (auto it = cards_.begin(); it != cards_.end();) {
        if (wanted.count(it->first) != 0) {
            ++it;
            continue;
        }
        it->second.card->hide();
        it->second.card->setHighlighted(false, false);
        if (pool_.size() < poolLimit)
            pool_.push_back(it->second.card);
        else
            it->second.card->deleteLater();
        it = cards_.erase(it);
    }
    // Every bound card is placed only after the heights have settled, with the final offsets.
    for (auto& [key, shown] : cards_)
        placeCard(shown.row, shown.card);
    laying_ = false;

    if (pending && !prefetch_.isActive())
        prefetch_.start();
    // Null entries, left by viewers that have closed and been deleted, are dropped. Each open
    // viewer then gets the current list of cards after every layout.
    if (!viewers_.empty()) {
        viewers_.erase(std::remove(viewers_.begin(), viewers_.end(), nullptr), viewers_.end());
        for (auto& viewer : viewers_)
            viewer->setFeedCards(feedCards());
    }
    // A plain scroll has already moved the pixels. Only a shift that layoutVisible made itself
    // needs a full repaint.
    if (moved)
        viewport()->update();
}

QRect FeedCardHost::rowRect(int row) const
{
    if (row < 0 || row >= int(heights_.size()))
        return {};
    return QRect(0, offsets_[std::size_t(row)] - verticalScrollBar()->value(), viewport()->width(),
                 heights_[std::size_t(row)]);
}

int FeedCardHost::rowAt(const QPoint& point) const
{
    const int y = point.y() + verticalScrollBar()->value();
    // Unlike rowAtOffset, returns -1 for any point outside all rows rather than clamping.
    if (heights_.empty() || y < 0 || y >= offsets_.back())
        return -1;
    const auto it = std::upper_bound(offsets_.begin(), offsets_.end() - 1, y);
    return int(it - offsets_.begin()) - 1;
}

int FeedCardHost::centeredValue(int row) const
{
    if (row < 0 || row >= int(heights_.size()))
        return verticalScrollBar()->value();
    // A row at 1000 that is 200 high, in a 600-high viewport, centres at value 1100 − 300 = 800,
    // clamped to the scroll range.
    const int center = offsets_[std::size_t(row)] + heights_[std::size_t(row)] / 2;
    return std::clamp(center - viewport()->height() / 2, verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
}

void FeedCardHost::centerOnRow(int row)
{
    verticalScrollBar()->setValue(centeredValue(row));
}

QRect FeedCardHost::loadMoreButtonRect(const QRect& rowRect)
{
    // The same fixed 96 by 28 rectangle is used to paint the button and to hit-test clicks on it.
    return QRect(rowRect.left() + horizontalMargin, rowRect.top() + 8, 96, 28);
}

void FeedCardHost::setHighlightedMessage(std::optional<std::string> messageId)
{
    highlighted_ = std::move(messageId);
    for (auto& [key, shown] : cards_)
        shown.card->setHighlighted(holdsHighlight(shown.card->card()), true);
}

MessageCardWidget* FeedCardHost::cardFor(const std::string& key) const
{
    const auto found = cards_.find(key);
    return found != cards_.end() ? found->second.card : nullptr;
}

std::size_t FeedCardHost::cardWidgetCount() const
{
    return cards_.size();
}

std::vector<MessageCardWidget*> FeedCardHost::shownCards() const
{
    // cards_ is keyed by string, not by position, so the rows are sorted to return the cards top
    // to bottom.
    std::vector<std::pair<int, MessageCardWidget*>> rows;
    for (const auto& [key, shown] : cards_)
        rows.emplace_back(shown.row, shown.card);
    std::sort(rows.begin(), rows.end());
    std::vector<MessageCardWidget*> cards;
    for (const auto& [row, card] : rows)
        cards.push_back(card);
    return cards;
}

std::vector<ThreadCard> FeedCardHost::feedCards() const
{
    std::vector<ThreadCard> cards;
    // Copies every card row's card, in model order.
    for (int row = 0; row < model_->rowCount(); ++row) {
        const FeedRow& feedRow = model_->row(row);
        if (feedRow.kind == FeedRow::Kind::card && feedRow.card)
            cards.push_back(*feedRow.card);
    }
    return cards;
}

void FeedCardHost::openImage(const MessageImageRequest& request)
{
    // The same image asked for again brings its open viewer forward.
    viewers_.erase(std::remove(viewers_.begin(), viewers_.end(), nullptr), viewers_.end());
    for (const auto& viewer : viewers_) {
        // The key is the message id, a newline, and the image address (empty when the request has
        // none).
        if (viewer->property("pelimoImageKey").toString()
            == QString::fromStdString(request.messageId + "\n" + request.url.value_or(std::string()))) {
            viewer->showNormal();
            viewer->raise();
            viewer->activateWindow();
            return;
        }
    }
    // A top-level window with no parent; WA_DeleteOnClose deletes it when it closes, which nulls
    // its viewers_ entry.
    auto* viewer = new ImageViewerWindow(request, context_->images());
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer->setProperty("pelimoImageKey",
                        QString::fromStdString(request.messageId + "\n" + request.url.value_or(std::string())));
    viewer->setFeedCards(feedCards());
    viewer->resize(900, 620);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    viewers_.push_back(viewer);
}

void FeedCardHost::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    layoutVisible(false);
}

void FeedCardHost::scrollContentsBy(int dx, int dy)
{
    // Reached when layoutVisible itself moves the value. Only a repaint is needed, because the
    // layout is already running.
    if (laying_) {
        viewport()->update();
        return;
    }
    // Moves the drawn rows and the card widgets together; only the uncovered strip is painted.
    viewport()->scroll(dx, dy);
    layoutVisible(false);
}

void FeedCardHost::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    // Cards are deleted and the pool is emptied, and measuredWidth_ = -1 forces every row to be
    // measured again.
    if (event->type() == QEvent::PaletteChange) {
        // Cards take their colours when they are made: a new theme gets new cards.
        for (auto& [key, shown] : cards_)
            shown.card->deleteLater();
        for (MessageCardWidget* card : pool_)
            card->deleteLater();
        for (auto& [key, shown] : cards_)
            shown.card->hide();
        cards_.clear();
        pool_.clear();
        measuredWidth_ = -1;
        // The viewport takes the new palette after this event: make the cards once it has.
        QMetaObject::invokeMethod(
            this,
            [this] {
                layoutVisible(true);
                viewport()->update();
            },
            Qt::QueuedConnection);
    } else if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Text sizes may change, so every row is measured again with the current cards.
        measuredWidth_ = -1;
        layoutVisible(true);
        viewport()->update();
    }
}

bool FeedCardHost::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseMove: {
        // Hover is tracked per row, and the whole viewport is repainted only when the hovered row
        // changes; paintEvent uses it for the load-more button.
        const int row = rowAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (row != hoveredRow_) {
            hoveredRow_ = row;
            viewport()->update();
        }
        break;
    }
    case QEvent::Leave:
        hoveredRow_ = -1;
        viewport()->update();
        break;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const int row = rowAt(mouse->position().toPoint());
        // A click needs only a left-button release inside the button's rectangle on a load-more
        // row.
        if (mouse->button() == Qt::LeftButton && row >= 0 && model_->row(row).kind == FeedRow::Kind::loadMore
            && loadMoreButtonRect(rowRect(row)).contains(mouse->position().toPoint()))
            Q_EMIT loadMoreClicked();
        break;
    }
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void FeedCardHost::paintEvent(QPaintEvent* event)
{
    // With no rows nothing is painted.
    if (heights_.empty())
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    // The list is see-through; the rows take the colours of the screen around it.
    const QPalette palette = parentWidget() ? parentWidget()->palette() : this->palette();
    const QRect exposed = event->rect();
    const int value = verticalScrollBar()->value();
    // Starts at the row holding the top of the exposed area, and the loop stops at the first row
    // whose top lies below the exposed bottom.
    const auto it = std::upper_bound(offsets_.begin(), offsets_.end() - 1, exposed.top() + value);
    for (int row = std::max(0, int(it - offsets_.begin()) - 1); row < int(heights_.size()); ++row) {
        const QRect rect = rowRect(row);
        if (rect.top() > exposed.bottom())
            break;
        const FeedRow& feedRow = model_->row(row);
        switch (feedRow.kind) {
        case FeedRow::Kind::dayHeader: {
            QFont font = InboxPainting::font(11, QFont::DemiBold);
            font.setLetterSpacing(QFont::AbsoluteSpacing, 0.4);
            painter.setFont(font);
            painter.setPen(InboxPainting::secondary(palette));
            // The label sits at the bottom of the header, inset 2 pixels beyond the card margin.
            const QRect text(rect.left() + horizontalMargin + 2, rect.top() + 4, rect.width() - 2 * horizontalMargin - 4,
                             rect.height() - 4 - 6);
            painter.drawText(text, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine,
                             QString::fromStdString(feedRow.label));
            break;
        }
        case FeedRow::Kind::loadMore: {
            const QRect button = loadMoreButtonRect(rect);
            QPainterPath shape;
            shape.addRoundedRect(QRectF(button).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
            const bool hovered = hoveredRow_ == row;
            painter.fillPath(shape, hovered ? palette.color(QPalette::Midlight) : palette.color(QPalette::Button));
            painter.setPen(QPen(InboxPainting::separator(palette), 1));
            painter.drawPath(shape);
            painter.setFont(InboxPainting::font(13));
            painter.setPen(palette.color(QPalette::ButtonText));
            painter.drawText(button, Qt::AlignCenter, QString::fromStdString(localized("더 보기")));
            break;
        }
        case FeedRow::Kind::emptyText:
            painter.setFont(InboxPainting::font(13));
            painter.setPen(InboxPainting::secondary(palette));
            // The empty text is drawn 40 pixels below the row's top, between the card margins.
            painter.drawText(rect.adjusted(horizontalMargin, 40, -horizontalMargin, 0), Qt::AlignHCenter | Qt::AlignTop,
                             QString::fromStdString(localized("받은 알림이 없습니다.")));
            break;
        case FeedRow::Kind::card:
            break; // the card widget draws itself
        }
    }
}

} // namespace pelimo
