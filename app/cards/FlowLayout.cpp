/*
 * Lays out child items in wrapping rows, leaving the row arithmetic to FlowRows. Each query
 * gathers the visible items, then passes FlowRows a callback that gives an item's natural size or
 * its wrapped size within a narrower width. heightForWidth, sizeHint and setGeometry all use that
 * same measure, so the reported height matches the placed items. Items are owned by the layout and
 * deleted with it.
 */
#include "app/cards/FlowLayout.h"

#include "core/cards/FlowRows.h"

#include <QWidget>

#include <cmath>

namespace pelimo {

namespace {

// An item's natural size, or its size within a narrower width.
FlowRows::Measure measureOf(const QList<QLayoutItem*>& items)
{
    // Captures the list by reference; it is valid only while the calling method's local list
    // lives. With no width, or a width at least the natural one, the item is given its natural
    // size. Otherwise the width is floored: a 120×30 item offered 80.6 becomes 80 wide with
    // heightForWidth(80), or 30 high if it has no height-for-width.
    return [&items](std::size_t index, std::optional<double> width) {
        QLayoutItem* item = items[qsizetype(index)];
        // The size hint is raised to the minimum size, so items are never measured smaller than
        // their minimum.
        const QSize hint = item->sizeHint().expandedTo(item->minimumSize());
        if (!width || *width >= hint.width())
            return FlowRows::Size{double(hint.width()), double(hint.height())};
        const int w = std::max(0, int(std::floor(*width)));
        const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : hint.height();
        return FlowRows::Size{double(w), double(h)};
    };
}

} // namespace

FlowLayout::FlowLayout(qreal hSpacing, qreal vSpacing, QWidget* parent)
    : QLayout(parent)
    , hSpacing_(hSpacing)
    , vSpacing_(vSpacing)
{
    // No margins unless set later.
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // Each item is taken from the list and then deleted.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

QList<QLayoutItem*> FlowLayout::visibleItems() const
{
    QList<QLayoutItem*> visible;
    for (QLayoutItem* item : items_) {
        // Empty items, such as hidden widgets, are skipped. Placement indices refer to this
        // filtered list.
        if (!item->isEmpty())
            visible.append(item);
    }
    return visible;
}

int FlowLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const QList<QLayoutItem*> items = visibleItems();
    // The width left after margins is clamped at 0.
    const auto size = FlowRows::sizeThatFits(std::size_t(items.size()), measureOf(items),
                                             double(std::max(0, width - m.left() - m.right())), hSpacing_, vSpacing_);
    return int(std::ceil(size.height)) + m.top() + m.bottom();
}

QSize FlowLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QList<QLayoutItem*> items = visibleItems();
    // No width limit: the natural arrangement's size.
    const auto size = FlowRows::sizeThatFits(std::size_t(items.size()), measureOf(items), std::nullopt, hSpacing_, vSpacing_);
    return QSize(int(std::ceil(size.width)), int(std::ceil(size.height))).grownBy(m);
}

QSize FlowLayout::minimumSize() const
{
    // Any width will do: items wrap, and one wider than the row gets its own.
    const QMargins m = contentsMargins();
    QSize smallest;
    for (QLayoutItem* item : visibleItems())
        smallest = smallest.expandedTo(QSize(0, item->minimumSize().height()));
    // Width is just the margins; height is the tallest item minimum plus margins.
    return smallest.grownBy(m);
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const QList<QLayoutItem*> items = visibleItems();
    const auto placements = FlowRows::place(std::size_t(items.size()), measureOf(items), area.x(), area.y(),
                                            area.width(), hSpacing_, vSpacing_);
    for (const FlowRows::Placement& p : placements) {
        // Positions round to the nearest pixel and sizes round up, so an item is never clipped by
        // a fraction.
        items[qsizetype(p.index)]->setGeometry(
            QRect(int(std::lround(p.x)), int(std::lround(p.y)), int(std::ceil(p.size.width)), int(std::ceil(p.size.height))));
    }
}

} // namespace pelimo
