/*
 * Tests FlowLayout, which places widgets left to right at their size hints and starts a new row
 * when the width runs out. As the traces show, its first two constructor arguments act as the gap
 * between widgets in a row (8) and between rows (4). Rows are as tall as their tallest widget,
 * widgets are placed at their top, and hidden widgets take neither space nor a gap.
 */
#include "app/cards/FlowLayout.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

// A chip of a fixed natural size.
class Chip : public QWidget {
public:
    // sizeHint returns this fixed size, so the layout's sums can be worked out by hand.
    explicit Chip(QSize size) : size_(size) {}
    QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

TEST(FlowLayout, WrapsChipsIntoRowsAndGrowsWithThem)
{
    QWidget host;
    // The layout is installed on and owned by `host`.
    auto* layout = new FlowLayout(8, 4, &host);
    const QList<QSize> sizes = {{20, 20}, {20, 30}, {20, 20}, {80, 10}};
    QList<Chip*> chips;
    for (QSize size : sizes) {
        chips.append(new Chip(size));
        layout->addWidget(chips.back());
    }

    // Unbounded: one row of 20 + 8 + 20 + 8 + 20 + 8 + 80.
    EXPECT_EQ(layout->sizeHint(), QSize(164, 30));
    // At 100 wide the fourth chip wraps: 30 + 4 + 10.
    EXPECT_TRUE(layout->hasHeightForWidth());
    // 20 + 8 + 20 + 8 + 20 = 76 fits in 100, but adding 8 + 80 makes 164, so the fourth chip moves
    // to a second row.
    EXPECT_EQ(layout->heightForWidth(100), 44);
    EXPECT_EQ(layout->heightForWidth(400), 30);

    layout->setGeometry(QRect(0, 0, 100, 44));
    // The chips sit at x = 0, 28 and 56 and keep their own heights, top-aligned in a row 30 high;
    // the second row starts at 30 + 4 = 34.
    EXPECT_EQ(chips[0]->geometry(), QRect(0, 0, 20, 20));
    EXPECT_EQ(chips[1]->geometry(), QRect(28, 0, 20, 30));
    EXPECT_EQ(chips[2]->geometry(), QRect(56, 0, 20, 20));
    EXPECT_EQ(chips[3]->geometry(), QRect(0, 34, 80, 10));
}

TEST(FlowLayout, HiddenChipsTakeNoPlace)
{
    QWidget host;
    auto* layout = new FlowLayout(8, 4, &host);
    auto* first = new Chip({20, 20});
    auto* hidden = new Chip({50, 20});
    auto* last = new Chip({20, 20});
    for (QWidget* chip : {first, hidden, last})
        layout->addWidget(chip);
    hidden->hide();
    // 20 + 8 + 20 = 48: the hidden chip adds neither its width nor a gap.
    EXPECT_EQ(layout->sizeHint(), QSize(48, 20));
}

} // namespace
} // namespace pelimo
