/*
 * Tests that FeedCardHost, attached to a QListView over a FeedModel drawn by FeedDelegate, creates
 * card widgets only for rows near the visible area. The delegate asks the host for each card row's
 * height, so rows take the height of their card widget plus spacing. Scrolling to the far end
 * drops widgets for rows left far behind, while the host still lists a card for every row.
 */
#include "app/cards/FeedCardHost.h"

#include "WaitFor.h"
#include "app/cards/CardContext.h"
#include "app/cards/MessageCardWidget.h"
#include "app/inbox/FeedDelegate.h"
#include "app/inbox/FeedModel.h"

#include <QListView>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using testing::waitFor;

// Each item is its own thread (thread id equals message id), one minute older than the one before,
// all in the same channel.
std::vector<InboxItem> manyThreads(int count)
{
    std::vector<InboxItem> items;
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    for (int i = 0; i < count; ++i) {
        InboxItem it;
        it.messageId = "m" + std::to_string(i);
        it.threadId = it.messageId;
        it.createdAt = now - std::chrono::minutes(i);
        it.body = "본문 " + std::to_string(i);
        it.application = {"ch1", "수학반", std::nullopt};
        items.push_back(it);
    }
    return items;
}

TEST(FeedCardHost, OnlyRowsNearTheScreenGetCardWidgets)
{
    FeedDelegate::ViewState state;
    FeedModel model;
    QListView list;
    list.setModel(&model);
    // The delegate is parented to the list, which deletes it.
    auto* delegate = new FeedDelegate(&state, &list);
    list.setItemDelegate(delegate);
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list.resize(420, 600);
    CardContext context(nullptr, nullptr);
    FeedCardHost host(&list, &model, &context);
    // The row height comes from the host, which joins the host into the list's layout.
    delegate->setCardRowHeight([&host](const QModelIndex& index, int width) { return host.rowHeight(index, width); });

    model.update(manyThreads(2000), false, false);
    list.show();
    // Card widgets are made only after the list is shown.
    ASSERT_TRUE(waitFor([&] { return host.cardWidgetCount() > 0; }));
    // Forces a refresh now, so the count reflects the settled view.
    host.refreshNow();
    const std::size_t nearTop = host.cardWidgetCount();
    EXPECT_LT(nearTop, 40u); // a few screens' worth, not two thousand
    ASSERT_NE(host.cardFor("card:m0"), nullptr);
    EXPECT_EQ(host.cardFor("card:m0")->card().root.messageId, "m0"); // rows are keyed "card:" + thread id

    // A shown card's row is as tall as the card (plus the spacing below it).
    MessageCardWidget* first = host.cardFor("card:m0");
    const QModelIndex firstIndex = model.index(model.rowOfMessage("m0"));
    // Each card's width is the viewport width less the horizontal margin on both sides.
    ASSERT_TRUE(waitFor([&] {
        return list.visualRect(firstIndex).height()
            == first->heightForWidth(list.viewport()->width() - 2 * FeedCardHost::horizontalMargin)
            + FeedCardHost::entrySpacing;
    }));

    // Scrolls to the bottom, where the oldest item, m1999, sits.
    list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
    ASSERT_TRUE(waitFor([&] { return host.cardFor("card:m1999") != nullptr; }));
    EXPECT_EQ(host.cardFor("card:m0"), nullptr); // far above: its widget is gone
    EXPECT_LT(host.cardWidgetCount(), 40u);
    // Dropping widgets does not drop cards: all 2000 remain.
    EXPECT_EQ(host.feedCards().size(), 2000u);
}

} // namespace
} // namespace pelimo
