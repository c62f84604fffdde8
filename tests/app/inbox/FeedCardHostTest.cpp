#include "app/inbox/FeedCardHost.h"

#include "app/cards/CardContext.h"
#include "app/cards/MessageCardWidget.h"
#include "app/cards/ReplyAreaWidget.h"
#include "app/cards/ReplyTextEdit.h"
#include "app/cards/ThreadBubblesView.h"
#include "app/cards/WrappedText.h"
#include "app/inbox/FeedModel.h"
#include "tests/support/WaitFor.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

Timestamp minutesAgo(int minutes)
{
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now())
        - std::chrono::minutes(minutes);
}

InboxItem item(const std::string& id, const std::string& thread, int minutesBack, std::string body)
{
    InboxItem it;
    it.messageId = id;
    it.threadId = thread;
    it.createdAt = minutesAgo(minutesBack);
    it.body = std::move(body);
    it.replyState = ReplyState::none;
    it.application = {"ch1", "수학반", std::nullopt};
    return it;
}

std::vector<InboxItem> manyThreads(int count)
{
    std::vector<InboxItem> items;
    for (int i = 0; i < count; ++i)
        items.push_back(item("m" + std::to_string(i), "m" + std::to_string(i), i, "본문 " + std::to_string(i)));
    return items;
}

// What a painted frame shows: every card as tall as it measures at its width, inside the list's
// width, and below the one before it with the spacing between them.
void expectCardsLaidOut(const FeedCardHost& host)
{
    const std::vector<MessageCardWidget*> cards = host.shownCards();
    ASSERT_FALSE(cards.empty());
    int previousBottom = std::numeric_limits<int>::min();
    for (MessageCardWidget* card : cards) {
        const QRect geometry = card->geometry();
        EXPECT_EQ(geometry.height(), card->heightForWidth(geometry.width())) << card->card().id();
        EXPECT_LE(geometry.right(), host.viewport()->width() - FeedCardHost::horizontalMargin) << card->card().id();
        EXPECT_GE(geometry.top(), previousBottom + FeedCardHost::entrySpacing) << card->card().id();
        previousBottom = geometry.bottom() + 1;
    }
}

void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
    }
}

// Lets the posted layout requests run, as they do before the next paint, but no timer.
void nextFrame()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents();
}

class CardHostFixture : public ::testing::Test {
protected:
    CardHostFixture()
        : context(nullptr, nullptr)
        , host(&model, &context)
    {
        host.resize(560, 600);
    }

    FeedModel model;
    CardContext context;
    FeedCardHost host;
};

TEST_F(CardHostFixture, OnlyRowsNearTheScreenGetCardWidgetsAndScrollingReusesThem)
{
    model.update(manyThreads(2000), false, false);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    const std::size_t nearTop = host.cardWidgetCount();
    EXPECT_GT(nearTop, 0u);
    EXPECT_LT(nearTop, 40u); // a few screens' worth, not two thousand
    ASSERT_NE(host.cardFor("card:m0"), nullptr);
    EXPECT_EQ(host.cardFor("card:m0")->card().root.messageId, "m0"); // rows are keyed "card:" + thread id
    expectCardsLaidOut(host);

    // Scrolling through the whole feed makes no more card widgets than a screen and the pool.
    QScrollBar* bar = host.verticalScrollBar();
    for (int value = 0; value < bar->maximum(); value += 300) {
        bar->setValue(value);
        ASSERT_NO_FATAL_FAILURE(expectCardsLaidOut(host));
    }
    bar->setValue(bar->maximum());
    EXPECT_NE(host.cardFor("card:m1999"), nullptr);
    EXPECT_EQ(host.cardFor("card:m0"), nullptr); // far above: its widget went back to the pool
    EXPECT_LT(host.viewport()->findChildren<MessageCardWidget*>(Qt::FindDirectChildrenOnly).size(), 60);
    EXPECT_EQ(host.feedCards().size(), 2000u);
    // The end of the list shows the last card, not an estimate's gap below it.
    const QRect last = host.cardFor("card:m1999")->geometry();
    EXPECT_EQ(last.bottom() + 1 + FeedCardHost::entrySpacing, host.viewport()->height());
}

TEST_F(CardHostFixture, RowsOnScreenGetTheirCardsAtOnceAndRowsBelowWhileIdle)
{
    model.update(manyThreads(200), false, false);
    host.show();
    nextFrame();
    const auto cardRowsBetween = [&](int top, int bottom) {
        std::vector<int> rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QRect rect = host.rowRect(row);
            if (model.row(row).kind == FeedRow::Kind::card && rect.bottom() >= top && rect.top() < bottom)
                rows.push_back(row);
        }
        return rows;
    };
    const int height = host.viewport()->height();
    const std::vector<int> onScreen = cardRowsBetween(0, height);
    ASSERT_FALSE(onScreen.empty());
    for (int row : onScreen)
        EXPECT_NE(host.cardFor(model.row(row).key), nullptr) << row;
    expectCardsLaidOut(host);
    // The next part of the feed is made ahead while nothing else happens.
    const std::vector<int> below = cardRowsBetween(height, height + height / 4);
    ASSERT_FALSE(below.empty());
    EXPECT_TRUE(testing::waitFor([&] {
        return std::all_of(below.begin(), below.end(), [&](int row) { return host.cardFor(model.row(row).key) != nullptr; });
    }));
    expectCardsLaidOut(host);
}

TEST_F(CardHostFixture, ARowFollowsItsCardsContentBeforeTheNextFrame)
{
    InboxItem ask = item("ask", "ask", 1, "이름을 적어 주세요");
    ask.kind = MessageKind::ask;
    std::vector<InboxItem> items = {ask};
    // A thread of four follow-ups (folded) under the question.
    items.push_back(item("t0", "t0", 50, "체험 학습 장소가 바뀌었습니다"));
    for (int i = 1; i <= 4; ++i)
        items.push_back(item("t" + std::to_string(i), "t0", 50 - i, "추가 안내 " + std::to_string(i)));
    for (int i = 0; i < 4; ++i)
        items.push_back(item("n" + std::to_string(i), "n" + std::to_string(i), 100 + i, "공지 " + std::to_string(i)));
    model.update(items, false, false);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    expectCardsLaidOut(host);

    // Typing a second and a third line grows the field and the card.
    MessageCardWidget* askCard = host.cardFor("card:ask");
    ASSERT_NE(askCard, nullptr);
    ReplyTextEdit* field = askCard->rootReplyArea()->textEdit();
    ASSERT_NE(field, nullptr);
    const int before = askCard->height();
    field->setFocus();
    typeText(field, QStringLiteral("첫 줄"));
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    typeText(field, QStringLiteral("둘째 줄"));
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    typeText(field, QStringLiteral("셋째 줄"));
    nextFrame();
    EXPECT_GT(askCard->height(), before);
    expectCardsLaidOut(host);

    // Unfolding the thread shows every bubble; the rows below move down at once.
    MessageCardWidget* threadCard = host.cardFor("card:t0");
    ASSERT_NE(threadCard, nullptr);
    ASSERT_NE(threadCard->bubbles()->foldButton(), nullptr);
    const int folded = threadCard->height();
    threadCard->bubbles()->foldButton()->click();
    nextFrame();
    EXPECT_GT(threadCard->height(), folded);
    expectCardsLaidOut(host);

    // The narrowest window re-measures every card.
    host.resize(420, 600);
    nextFrame();
    expectCardsLaidOut(host);
}

TEST_F(CardHostFixture, DayLabelsMoveOnWithTheDay)
{
    // A thread whose follow-up came "today": refreshing the day makes the bubbles again.
    std::vector<InboxItem> items = {item("r", "r", 60, "질문"), item("f", "r", 30, "답변")};
    model.update(items, false, false);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    MessageCardWidget* card = host.cardFor("card:r");
    ASSERT_NE(card, nullptr);
    const ThreadBubblesPlan before = card->bubbles()->plan();
    ASSERT_FALSE(before.rows.empty());
    host.refreshDay();
    // Same day: nothing to change, and the bubbles are still there.
    EXPECT_EQ(card->bubbles()->plan().rows.size(), before.rows.size());
    for (QLabel* label : card->bubbles()->findChildren<QLabel*>())
        EXPECT_TRUE(label->isVisible() || label->text().isEmpty()) << label->text().toStdString();
    const QList<WrappedText*> texts = card->bubbles()->findChildren<WrappedText*>();
    EXPECT_FALSE(texts.isEmpty());
    for (WrappedText* text : texts)
        EXPECT_TRUE(text->isVisible()) << text->text().toStdString();
}

} // namespace
} // namespace pelimo

namespace pelimo {
namespace {

// Tab walks on through the cards made ahead below the screen; the list scrolls along so that the
// focused card is always inside it.
TEST_F(CardHostFixture, TabbingThroughCardsScrollsTheFocusedOneIntoView)
{
    model.update(manyThreads(40), false, false);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    QTest::qWait(200); // the cards below the screen are made while the list is idle
    MessageCardWidget* first = host.cardFor("card:m0");
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::TabFocusReason);
    int cardsFocused = 0;
    for (int step = 0; step < 60 && cardsFocused < 12; ++step) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (host.viewport()->isAncestorOf(focused)) {
            nextFrame();
            const QRect shown(focused->mapTo(host.viewport(), QPoint(0, 0)), focused->size());
            EXPECT_TRUE(host.viewport()->rect().contains(shown))
                << focused->metaObject()->className() << " at " << shown.top() << ".." << shown.bottom();
            if (qobject_cast<MessageCardWidget*>(focused))
                ++cardsFocused;
        }
        QTest::keyClick(focused, Qt::Key_Tab);
        QTest::qWait(20);
    }
    EXPECT_GE(cardsFocused, 12);
    EXPECT_GT(host.verticalScrollBar()->value(), 0);
}

// Scrolling away from the card that has the focus takes the card off screen and the focus with
// it; the list stays where the user scrolled instead of jumping back to the next focused card.
TEST_F(CardHostFixture, ScrollingAwayFromTheFocusedCardKeepsWhereTheUserScrolled)
{
    model.update(manyThreads(200), false, false);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    MessageCardWidget* first = host.cardFor("card:m0");
    ASSERT_NE(first, nullptr);
    first->setFocus(Qt::TabFocusReason);
    QScrollBar* bar = host.verticalScrollBar();
    for (const int value : {bar->maximum() / 3, bar->maximum() / 2}) {
        bar->setValue(value);
        nextFrame();
        EXPECT_EQ(bar->value(), value);
    }
}

// A card is read by its header (channel, title, time) and described by its body, not as an
// empty frame.
TEST_F(CardHostFixture, ACardIsNamedByItsHeaderAndDescribedByItsBody)
{
    std::vector<InboxItem> items = manyThreads(1);
    items[0].title = "기말고사 안내";
    items[0].body = "다음 주 월요일에 시험이 있습니다.";
    model.update(items, false, false);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    MessageCardWidget* card = host.cardFor("card:m0");
    ASSERT_NE(card, nullptr);
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(card);
    ASSERT_NE(face, nullptr);
    const QString name = face->text(QAccessible::Name);
    EXPECT_TRUE(name.startsWith(QStringLiteral("수학반, 기말고사 안내, "))) << name.toStdString();
    EXPECT_GT(name.size(), QStringLiteral("수학반, 기말고사 안내, ").size()) << "the time is read too";
    EXPECT_EQ(face->text(QAccessible::Description), QStringLiteral("다음 주 월요일에 시험이 있습니다."));
}

} // namespace
} // namespace pelimo
