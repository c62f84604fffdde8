#pragma once

#include "core/images/ViewerImageList.h"
#include "core/threads/ThreadCard.h"

#include <QObject>
#include <QPersistentModelIndex>
#include <QPointer>

#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QAbstractItemDelegate;
class QListView;
class QTimer;

namespace pelimo {

class CardContext;
class FeedModel;
class ImageViewerWindow;
class MessageCardWidget;

// Shows the feed's thread rows as message cards while keeping the list lazy: a card widget exists
// only for the rows on screen (and a screen's height around them); rows scrolled further away lose
// their widget, and their conversation's view state stays in the context. Each row is as tall as
// its card measured at the list's width; a row not measured yet is given its last measured height
// or an estimate, so laying out thousands of rows measures nothing.
//
// It also opens the image viewer for a card's image, offering the feed's cards as the images to
// step through, and outlines the card of the highlighted message.
class FeedCardHost : public QObject {
    Q_OBJECT
public:
    static constexpr int horizontalMargin = 16;
    static constexpr int entrySpacing = 12;
    static constexpr int estimatedHeight = 140;

    FeedCardHost(QListView* list, FeedModel* model, CardContext* context, QObject* parent = nullptr);

    // The height of a card row at this row width (the card plus the spacing below it).
    int rowHeight(const QModelIndex& index, int width) const;

    void setHighlightedMessage(std::optional<std::string> messageId);

    // The card widget currently shown for a thread, if its row is on screen.
    MessageCardWidget* cardFor(const std::string& threadId) const;
    std::size_t cardWidgetCount() const;
    // The feed's cards in display order (what the viewer steps through).
    std::vector<ThreadCard> feedCards() const;

    // Lays out the widgets for the rows now on screen (also run on every scroll, resize and change).
    void refreshNow();

private:
    void scheduleRefresh();
    void openImage(const MessageImageRequest& request);
    QAbstractItemDelegate* delegate() const;

    struct Measured {
        int width = 0;
        int height = 0;
    };

    QListView* list_;
    FeedModel* model_;
    CardContext* context_;
    QTimer* refreshTimer_;
    std::optional<std::string> highlighted_;
    struct Shown {
        QPointer<MessageCardWidget> card;
        QPersistentModelIndex index;
    };
    std::unordered_map<std::string, Shown> cards_;
    mutable std::unordered_map<std::string, Measured> heights_;
    std::vector<QPointer<ImageViewerWindow>> viewers_;
};

} // namespace pelimo
