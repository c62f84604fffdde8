#pragma once

#include "core/images/ViewerImageList.h"
#include "core/threads/ThreadCard.h"

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pelimo {

class CardContext;
class FeedModel;
class ImageViewerWindow;
class MessageCardWidget;

// The scrolling list of the feed: the day headers, "더 보기" and the empty text are painted, each
// thread is a message card widget. Only the rows on screen (and half a screen above, one and a
// half below) have a card; the rows on screen get theirs before the frame is painted, the others
// one at a time while the list is idle. A card scrolled away goes back to a small pool and is
// handed the next thread that comes on screen, so scrolling creates no widgets once the pool is warm. A thread's view state (typed
// text, notes, folding) lives in the context, not in the widget.
//
// Each card row is as tall as its card at the list's width plus the spacing below it. A row not
// measured yet counts with its last measured height or an estimate; rows are measured as they come
// on screen, and a card whose content changes (a reply, typing, folding, an image) is measured
// again before the next frame is painted. Rows above the screen growing or shrinking do not move
// what is on screen.
//
// It also opens the image viewer for a card's image (an identical request brings the open viewer
// forward), and outlines the card of the highlighted message.
class FeedCardHost : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int horizontalMargin = 16;
    static constexpr int entrySpacing = 12;
    static constexpr int estimatedHeight = 140;
    static constexpr int headerHeight = 30;
    static constexpr int loadMoreHeight = 44;
    static constexpr int emptyHeight = 80;

    FeedCardHost(FeedModel* model, CardContext* context, QWidget* parent = nullptr);
    ~FeedCardHost() override;

    FeedModel* model() const { return model_; }
    CardContext* context() const { return context_; }

    // A row's rectangle in the viewport's coordinates.
    QRect rowRect(int row) const;
    // The row at a point of the viewport, or -1.
    int rowAt(const QPoint& point) const;
    // Scrolls so that a row is in the middle of the screen.
    void centerOnRow(int row);
    // The scroll position that centres a row.
    int centeredValue(int row) const;
    static QRect loadMoreButtonRect(const QRect& rowRect);

    void setHighlightedMessage(std::optional<std::string> messageId);

    // The card widget shown for a row key ("card:" + thread id), if its row is on screen.
    MessageCardWidget* cardFor(const std::string& key) const;
    std::size_t cardWidgetCount() const;
    // The card widgets on screen, top to bottom.
    std::vector<MessageCardWidget*> shownCards() const;
    // The feed's cards in display order (what the viewer steps through).
    std::vector<ThreadCard> feedCards() const;

    // The calendar day changed: day labels inside the cards are made again.
    void refreshDay();

    // Measures and places the widgets for the rows now on screen (also run on every scroll,
    // resize and change, before the frame is painted).
    void refreshNow();

Q_SIGNALS:
    void loadMoreClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void rowsReset();
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void rowsChanged(int first, int last);
    int defaultHeight(int row) const;
    void recomputeOffsets();
    void updateScrollRange();
    // Makes, measures and places the cards of the rows on screen; `prefetchBudget` more cards
    // of the rows near the screen are made (the rest on the next idle pass).
    void layoutVisible(bool forceContent, int prefetchBudget = 0);
    int rowAtOffset(int y) const;
    void placeCard(int row, MessageCardWidget* card);
    MessageCardWidget* takeCard();
    void releaseCard(const std::string& key);
    void cardLayoutChanged(MessageCardWidget* card);
    bool holdsHighlight(const ThreadCard& card) const;
    void openImage(const MessageImageRequest& request);
    int cardWidth() const;
    void revealFocus(QWidget* focused);

    FeedModel* model_;
    CardContext* context_;
    std::optional<std::string> highlighted_;

    std::vector<int> heights_; // per row, spacing included
    std::vector<int> offsets_; // per row, plus the total at the end
    std::vector<bool> measured_;
    int measuredWidth_ = -1;
    // The last measured height of a thread's row, kept while it is off screen.
    std::unordered_map<std::string, int> knownHeights_;

    struct Shown {
        MessageCardWidget* card = nullptr;
        int row = -1;
    };
    std::unordered_map<std::string, Shown> cards_;
    std::vector<MessageCardWidget*> pool_;
    QTimer prefetch_;
    bool laying_ = false;
    int hoveredRow_ = -1;
    std::vector<QPointer<ImageViewerWindow>> viewers_;
};

} // namespace pelimo
