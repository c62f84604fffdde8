#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace pelimo {

// Row breaking of a flow of chips: items left to right, a new row when the next item would not
// fit the width. The layout measures each item afresh in every pass (no cache), so these take a
// measuring function instead of sizes.
namespace FlowRows {

struct Size {
    double width = 0;
    double height = 0;

    friend bool operator==(const Size&, const Size&) = default;
};

struct Row {
    std::size_t first = 0;    // item positions [first, end)
    std::size_t end = 0;
    std::vector<Size> sizes;  // each item's measured size, in item order
    double width = 0;         // the items' widths plus one gap between each two
    double height = 0;        // the tallest item

    friend bool operator==(const Row&, const Row&) = default;
};

struct Placement {
    std::size_t index = 0;
    double x = 0;
    double y = 0;
    Size size;

    friend bool operator==(const Placement&, const Placement&) = default;
};

// Measures item `index`: with no width its natural size, else its size within that width.
using Measure = std::function<Size(std::size_t index, std::optional<double> proposedWidth)>;

// Each item is measured without a width; one wider than maxWidth is measured again within
// maxWidth. An item joins the row unless gap + row width + its width exceeds maxWidth (an exact
// fit stays). No item is left out: one still too wide after the second measurement gets a row of
// its own, which may then be wider than maxWidth.
std::vector<Row> rows(std::size_t count, const Measure& measure, double maxWidth, double hSpacing);

// The size the flow wants for a proposed width (none: unbounded): exactly a finite proposed
// width, however narrow the rows, else the widest row; the rows' heights plus vSpacing between
// each two. 0 by 0 rows give a height of 0.
Size sizeThatFits(std::size_t count, const Measure& measure, std::optional<double> proposedWidth, double hSpacing,
                  double vSpacing);

// Where each item goes inside a rectangle of this width at (left, top): rows top-aligned and
// left-aligned, each item at its measured size.
std::vector<Placement> place(std::size_t count, const Measure& measure, double left, double top, double width,
                             double hSpacing, double vSpacing);

} // namespace FlowRows

} // namespace pelimo
