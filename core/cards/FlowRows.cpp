/*
 * Breaks a flow of measured items into rows and derives from them the flow's wanted size and each
 * item's position. rows is the one pass that measures; sizeThatFits and place each call it again,
 * so the measuring function runs once or twice per item in every call.
 */
#include "core/cards/FlowRows.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pelimo::FlowRows {

std::vector<Row> rows(std::size_t count, const Measure& measure, double maxWidth, double hSpacing)
{
    std::vector<Row> result;
    Row current;
    bool open = false;
    for (std::size_t i = 0; i < count; ++i) {
        Size size = measure(i, std::nullopt);
        if (size.width > maxWidth)
            size = measure(i, maxWidth);
        // The first item of a row is never tested against maxWidth, so an item still too wide
        // after remeasuring stands alone on its row.
        if (!open) {
            current = Row{i, i, {}, size.width, 0};
            open = true;
        } else if (hSpacing + current.width + size.width > maxWidth) {
            current.end = i;
            result.push_back(std::move(current));
            current = Row{i, i, {}, size.width, 0};
        } else {
            current.width += hSpacing + size.width;
        }
        current.sizes.push_back(size);
        current.height = std::max(current.height, size.height);
    }
    if (open) {
        current.end = count;
        result.push_back(std::move(current));
    }
    return result;
}

Size sizeThatFits(std::size_t count, const Measure& measure, std::optional<double> proposedWidth, double hSpacing,
                  double vSpacing)
{
    // No proposed width means infinity, so no item is remeasured and all items join one row.
    const double maxWidth = proposedWidth.value_or(std::numeric_limits<double>::infinity());
    const std::vector<Row> broken = rows(count, measure, maxWidth, hSpacing);

    Size size;
    if (proposedWidth && std::isfinite(*proposedWidth)) {
        size.width = *proposedWidth;
    } else {
        for (const Row& row : broken)
            size.width = std::max(size.width, row.width);
    }
    for (const Row& row : broken)
        size.height += row.height;
    if (!broken.empty())
        size.height += vSpacing * static_cast<double>(broken.size() - 1);
    return size;
}

std::vector<Placement> place(std::size_t count, const Measure& measure, double left, double top, double width,
                             double hSpacing, double vSpacing)
{
    std::vector<Placement> placements;
    placements.reserve(count);
    double y = top;
    for (const Row& row : rows(count, measure, width, hSpacing)) {
        double x = left;
        for (std::size_t i = row.first; i < row.end; ++i) {
            const Size& size = row.sizes[i - row.first];
            placements.push_back({i, x, y, size});
            x += hSpacing + size.width;
        }
        y += vSpacing + row.height;
    }
    return placements;
}

} // namespace pelimo::FlowRows
