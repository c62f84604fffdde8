#pragma once

#include <QRect>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <string>

namespace pelimo {

// Draws the feed's rows. Until the message cards arrive, a thread shows as one plain row: the kind
// symbol, its newest message's title (or the start of the body), the time, and one line of the
// body. All text is drawn as plain text. Row heights are fixed per kind, so the view lays out tens
// of thousands of rows without measuring text.
class FeedDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // What the view knows that the rows do not: the row under the mouse, the outlined message and
    // how strongly the outline shows (it fades in and out).
    struct ViewState {
        int hoveredRow = -1;
        std::optional<std::string> highlightId;
        qreal highlightStrength = 0;
    };

    static constexpr int horizontalMargin = 16;
    static constexpr int entrySpacing = 12;
    static constexpr int cardHeight = 72;

    explicit FeedDelegate(const ViewState* state, QObject* parent = nullptr);

    // When thread rows are shown by card widgets of their own (the message cards), this gives a
    // card row's height for the row width, and the delegate leaves those rows unpainted.
    using CardRowHeight = std::function<int(const QModelIndex& index, int width)>;
    void setCardRowHeight(CardRowHeight height) { cardRowHeight_ = std::move(height); }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the clickable parts of a row are, for the row's rectangle.
    static QRect cardRect(const QRect& rowRect);
    static QRect deleteButtonRect(const QRect& rowRect);
    static QRect loadMoreButtonRect(const QRect& rowRect);

private:
    const ViewState* state_;
    CardRowHeight cardRowHeight_;
};

} // namespace pelimo
