/*
 * Puts live card widgets into a lazy list view. Scroll, range and model signals all restart a
 * zero-interval single-shot timer, so one pass through the event loop runs refreshNow once.
 * refreshNow creates or updates a CardRow-wrapped MessageCardWidget for each card row within a
 * band of one viewport height above and below the visible area. It drops widgets outside that
 * band, records each row's measured height by key and emits sizeHintChanged when a height changes.
 * rowHeight answers from those records. Open image viewers are kept in a list and get the current
 * feed cards on every refresh.
 */
#include "app/cards/FeedCardHost.h"

#include "app/cards/CardContext.h"
#include "app/cards/ImageViewerWindow.h"
#include "app/cards/MessageCardWidget.h"
#include "app/inbox/FeedModel.h"

#include <QAbstractItemDelegate>
#include <QHBoxLayout>
#include <QListView>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <unordered_set>

namespace pelimo {

namespace {

// The row's widget: the card inset like the feed's other rows, with the entry spacing below.
class CardRow : public QWidget {
public:
    // The left and right margins inset the card; the bottom margin is the spacing under it. The
    // background stays translucent so the list shows through around the card.
    CardRow(MessageCardWidget* card, QWidget* parent)
        : QWidget(parent)
        , card_(card)
    {
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(FeedCardHost::horizontalMargin, 0, FeedCardHost::horizontalMargin,
                                   FeedCardHost::entrySpacing);
        layout->addWidget(card);
        setAttribute(Qt::WA_TranslucentBackground);
    }

    // Width 400 measures the card at 368. A card 200 tall gives a row of 212.
    int rowHeightFor(int width) const
    {
        const int cardWidth = std::max(1, width - 2 * FeedCardHost::horizontalMargin);
        const int height = card_->hasHeightForWidth() ? card_->heightForWidth(cardWidth) : card_->sizeHint().height();
        return height + FeedCardHost::entrySpacing;
    }

private:
    MessageCardWidget* card_;
};

} // namespace

FeedCardHost::FeedCardHost(QListView* list, FeedModel* model, CardContext* context, QObject* parent)
    : QObject(parent)
    , list_(list)
    , model_(model)
    , context_(context)
    , refreshTimer_(new QTimer(this))
{
    refreshTimer_->setSingleShot(true);
    refreshTimer_->setInterval(0);
    connect(refreshTimer_, &QTimer::timeout, this, &FeedCardHost::refreshNow);
    connect(list_->verticalScrollBar(), &QScrollBar::valueChanged, this, &FeedCardHost::scheduleRefresh);
    connect(list_->verticalScrollBar(), &QScrollBar::rangeChanged, this, &FeedCardHost::scheduleRefresh);
    connect(model_, &QAbstractItemModel::rowsInserted, this, &FeedCardHost::scheduleRefresh);
    connect(model_, &QAbstractItemModel::rowsRemoved, this, &FeedCardHost::scheduleRefresh);
    connect(model_, &QAbstractItemModel::dataChanged, this, &FeedCardHost::scheduleRefresh);
    connect(model_, &QAbstractItemModel::modelReset, this, &FeedCardHost::scheduleRefresh);
    connect(context_, &CardContext::imageOpenRequested, this, &FeedCardHost::openImage);
    // The first refresh runs once control returns to the event loop.
    scheduleRefresh();
}

QAbstractItemDelegate* FeedCardHost::delegate() const
{
    return list_->itemDelegate();
}

int FeedCardHost::rowHeight(const QModelIndex& index, [[maybe_unused]] int width) const
{
    // A row never measured gets 140+12 = 152.
    const std::string key = index.data(FeedModel::KeyRole).toString().toStdString();
    const auto found = heights_.find(key);
    // A row measured at another width keeps that height until it is measured again on screen.
    return found != heights_.end() ? found->second.height : estimatedHeight + entrySpacing;
}

void FeedCardHost::setHighlightedMessage(std::optional<std::string> messageId)
{
    highlighted_ = std::move(messageId);
    scheduleRefresh();
}

MessageCardWidget* FeedCardHost::cardFor(const std::string& threadId) const
{
    const auto found = cards_.find(threadId);
    return found != cards_.end() ? found->second.card.data() : nullptr;
}

std::size_t FeedCardHost::cardWidgetCount() const
{
    std::size_t count = 0;
    for (const auto& [key, shown] : cards_)
        count += shown.card ? 1 : 0;
    return count;
}

std::vector<ThreadCard> FeedCardHost::feedCards() const
{
    std::vector<ThreadCard> cards;
    // Only card rows that carry a card are included, in model order.
    for (int row = 0; row < model_->rowCount(); ++row) {
        const FeedRow& feedRow = model_->row(row);
        if (feedRow.kind == FeedRow::Kind::card && feedRow.card)
            cards.push_back(*feedRow.card);
    }
    return cards;
}

void FeedCardHost::scheduleRefresh()
{
    refreshTimer_->start();
}

void FeedCardHost::refreshNow()
{
    // The rows within one screen's height above and below the visible part.
    const QRect viewport = list_->viewport()->rect();
    // With a 600-pixel viewport the band spans y = −600 to 1200 in viewport coordinates.
    const QRect band = viewport.adjusted(0, -viewport.height(), 0, viewport.height());
    const int width = viewport.width();

    std::unordered_set<std::string> wanted;
    const int rows = model_->rowCount();
    // From the first row on screen back to the band's top, then forward to its bottom.
    const QModelIndex top = list_->indexAt(QPoint(std::max(0, width / 2), 0));
    int first = top.isValid() ? top.row() : 0;
    // Walks back while the previous row still reaches into the band above the screen.
    while (first > 0 && list_->visualRect(model_->index(first - 1)).intersects(band))
        --first;
    for (int row = first; row < rows; ++row) {
        const QModelIndex index = model_->index(row);
        const QRect rect = list_->visualRect(index);
        // Rows lie in order, so the first valid row starting below the band ends the scan. Rows
        // with an invalid rect are skipped.
        if (rect.isValid() && rect.top() > band.bottom())
            break;
        if (!rect.isValid() || !rect.intersects(band))
            continue;
        const FeedRow& feedRow = model_->row(row);
        if (feedRow.kind != FeedRow::Kind::card || !feedRow.card)
            continue;
        wanted.insert(feedRow.key);

        // Creates the entry on demand for a thread seen for the first time.
        Shown& shown = cards_[feedRow.key];
        // A new widget is made when none is alive or the thread has moved to another row. The old
        // row's widget is cleared first, so it is not left on the wrong row.
        if (!shown.card || shown.index != QPersistentModelIndex(index)) {
            if (shown.card && shown.index.isValid())
                list_->setIndexWidget(shown.index, nullptr);
            auto* card = new MessageCardWidget(context_);
            auto* holder = new CardRow(card, list_->viewport());
            // A card whose layout changed loses its recorded height and causes another refresh,
            // which measures it again.
            connect(card, &MessageCardWidget::layoutChanged, this, [this, key = feedRow.key] {
                heights_.erase(key);
                scheduleRefresh();
            });
            list_->setIndexWidget(index, holder); // replaces (and deletes) an earlier widget
            shown = {card, QPersistentModelIndex(index)};
        }
        MessageCardWidget* card = shown.card;
        // The card is only reset when its content differs, so unchanged cards are not rebuilt on
        // every scroll.
        if (card->card() != *feedRow.card)
            card->setCard(*feedRow.card);
        bool holdsHighlight = false;
        if (highlighted_) {
            // The card is outlined when any of its turns holds the highlighted message id.
            for (const InboxItem& turn : feedRow.card->turns)
                holdsHighlight = holdsHighlight || turn.messageId == *highlighted_;
        }
        card->setHighlighted(holdsHighlight);

        // The card's parent is always the CardRow created with it.
        const int height = static_cast<CardRow*>(card->parentWidget())->rowHeightFor(width);
        Measured& measured = heights_[feedRow.key];
        // Width and height are both recorded, but the view is told only when the height changes. A
        // new width with the same height triggers no relayout.
        if (measured.width != width || measured.height != height) {
            const bool changed = measured.height != height;
            measured = {width, height};
            if (changed)
                Q_EMIT delegate()->sizeHintChanged(index);
        }
    }

    // Rows far off screen give their widget up (the view deletes it).
    for (auto it = cards_.begin(); it != cards_.end();) {
        // Keeps only live widgets in the band. Entries outside it and entries whose widget was
        // deleted are erased.
        if (it->second.card && wanted.count(it->first) != 0) {
            ++it;
            continue;
        }
        if (it->second.card && it->second.index.isValid())
            list_->setIndexWidget(it->second.index, nullptr);
        it = cards_.erase(it);
    }

    // Each open viewer gets the current card list after every refresh.
    for (auto& viewer : viewers_) {
        if (viewer)
            viewer->setFeedCards(feedCards());
    }
}

void FeedCardHost::openImage(const MessageImageRequest& request)
{
    auto* viewer = new ImageViewerWindow(request, context_->images());
    viewer->setFeedCards(feedCards());
    // Initial window size; the viewer is shown in front and activated.
    viewer->resize(900, 620);
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    // Entries for viewers that no longer exist are dropped before the new one is added.
    viewers_.erase(std::remove(viewers_.begin(), viewers_.end(), nullptr), viewers_.end());
    viewers_.push_back(viewer);
}

} // namespace pelimo
