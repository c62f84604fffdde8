#include "core/cards/FlowRows.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using FlowRows::Size;

// Items of fixed natural sizes; an item measured within a width narrower than itself takes that
// width and grows taller (wrapped text), as a chip with a long label does.
struct Chips {
    std::vector<Size> natural;
    mutable std::vector<std::optional<double>> proposals;

    FlowRows::Measure measure() const
    {
        return [this](std::size_t i, std::optional<double> width) {
            proposals.push_back(width);
            Size size = natural[i];
            if (width && *width < size.width) {
                size.height *= 2;
                size.width = *width;
            }
            return size;
        };
    }
};

std::vector<std::pair<std::size_t, std::size_t>> ranges(const std::vector<FlowRows::Row>& rows)
{
    std::vector<std::pair<std::size_t, std::size_t>> result;
    for (const auto& row : rows)
        result.emplace_back(row.first, row.end);
    return result;
}

using Ranges = std::vector<std::pair<std::size_t, std::size_t>>;

TEST(FlowRows, RowBreaking)
{
    struct Case {
        const char* name;
        std::vector<Size> items;
        double maxWidth;
        Ranges expected;
    };
    const Case cases[] = {
        {"no items", {}, 100, {}},
        {"all fit", {{20, 10}, {30, 10}, {20, 10}}, 100, {{0, 3}}},
        // 20 + 8 + 30 + 8 + 34 = 100: an exact fit stays on the row
        {"exact fit stays", {{20, 10}, {30, 10}, {34, 10}}, 100, {{0, 3}}},
        {"one point more wraps", {{20, 10}, {30, 10}, {35, 10}}, 100, {{0, 2}, {2, 3}}},
        {"too wide item alone", {{20, 10}, {150, 10}, {20, 10}}, 100, {{0, 1}, {1, 2}, {2, 3}}},
        {"width 0: one row each", {{20, 10}, {30, 10}}, 0, {{0, 1}, {1, 2}}},
        {"unbounded: one row", {{500, 10}, {900, 10}}, std::numeric_limits<double>::infinity(), {{0, 2}}},
    };
    for (const Case& c : cases) {
        Chips chips{c.items, {}};
        EXPECT_EQ(ranges(FlowRows::rows(c.items.size(), chips.measure(), c.maxWidth, 8)), c.expected) << c.name;
    }
}

TEST(FlowRows, TooWideItemIsMeasuredAgainWithinTheWidth)
{
    Chips chips{{{20, 10}, {150, 10}}, {}};
    const auto rows = FlowRows::rows(2, chips.measure(), 100, 8);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].sizes[0], (Size{100, 20}));
    EXPECT_EQ(chips.proposals, (std::vector<std::optional<double>>{std::nullopt, std::nullopt, 100.0}));

    Chips zero{{{20, 10}}, {}};
    const auto narrow = FlowRows::rows(1, zero.measure(), 0, 8);
    EXPECT_EQ(narrow[0].sizes[0], (Size{0, 20}));
}

TEST(FlowRows, SizeThatFits)
{
    Chips none{{}, {}};
    EXPECT_EQ(FlowRows::sizeThatFits(0, none.measure(), 120, 8, 4), (Size{120, 0}));
    EXPECT_EQ(FlowRows::sizeThatFits(0, none.measure(), std::nullopt, 8, 4), (Size{0, 0}));

    Chips three{{{20, 10}, {30, 12}, {20, 10}}, {}};
    // unbounded: one row of 20 + 8 + 30 + 8 + 20
    EXPECT_EQ(FlowRows::sizeThatFits(3, three.measure(), std::nullopt, 8, 4), (Size{86, 12}));
    EXPECT_EQ(FlowRows::sizeThatFits(3, three.measure(), std::numeric_limits<double>::infinity(), 8, 4),
              (Size{86, 12}));
    // a finite width is the answer however narrow the rows are
    EXPECT_EQ(FlowRows::sizeThatFits(3, three.measure(), 500, 8, 4), (Size{500, 12}));

    // heights 20, 30, 20 in the first row and 10 in the second, vSpacing 4: 30 + 4 + 10
    Chips rows{{{20, 20}, {20, 30}, {20, 20}, {80, 10}}, {}};
    EXPECT_EQ(FlowRows::sizeThatFits(4, rows.measure(), 100, 8, 4), (Size{100, 44}));
}

TEST(FlowRows, PlacementIsTopAndLeftAligned)
{
    Chips chips{{{20, 20}, {20, 30}, {20, 20}, {80, 10}}, {}};
    const auto placed = FlowRows::place(4, chips.measure(), 5, 7, 100, 8, 4);
    const std::vector<FlowRows::Placement> expected = {
        {0, 5, 7, {20, 20}},
        {1, 33, 7, {20, 30}},
        {2, 61, 7, {20, 20}},
        {3, 5, 41, {80, 10}}, // the second row starts 34 below the top
    };
    EXPECT_EQ(placed, expected);
}

} // namespace
} // namespace pelimo
