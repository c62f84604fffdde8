/*
 * Tests MessageCardWidget with its reply areas, thread bubbles, menu, link button and image view,
 * plus ChoicePill drawing. CardFixture wires a ReplyController to three callbacks: a send that
 * records each request, may block on a semaphore and rethrows a set failure; an apply that changes
 * the fixture's items by outcome; and a reload that regroups the items into a card and shows it,
 * as the feed does. Send runs on the fixture's pool, so items, sent and failure are shared with
 * the test thread under a mutex. Per-message state such as typed text and notes lives in the
 * CardContext's states.
 */
#include "app/cards/MessageCardWidget.h"

#include "tests/support/ImageData.h"
#include "tests/support/WaitFor.h"
#include "app/cards/CardContext.h"
#include "app/cards/ChoicePill.h"
#include "app/cards/ImageLoader.h"
#include "app/cards/MessageImageView.h"
#include "app/cards/ReplyAreaWidget.h"
#include "app/cards/ReplyController.h"
#include "app/cards/ReplyTextEdit.h"
#include "app/cards/ThreadBubblesView.h"
#include "app/cards/WrappedText.h"
#include "core/api/APIError.h"
#include "core/threads/ThreadGrouping.h"
#include "tests/support/FormProbes.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <mutex>

namespace pelimo {
namespace {

using testing::waitFor;

// A fixed base time plus `minutes`, so a larger value is a later message.
Timestamp at(int minutes)
{
    return Timestamp{} + std::chrono::seconds(1'800'000'000) + std::chrono::minutes(minutes);
}

// The body is "본문 " followed by the id, which tests search for among the shown texts.
InboxItem message(std::string id, std::string thread, int minute, MessageKind kind = MessageKind::notify)
{
    InboxItem it;
    it.messageId = std::move(id);
    it.threadId = std::move(thread);
    it.kind = kind;
    it.createdAt = at(minute);
    it.body = "본문 " + it.messageId;
    it.replyState = ReplyState::none;
    it.application = {"ch1", "수학반", std::nullopt};
    return it;
}

// With choices the card shows pills; with nullopt it shows a free-text field.
InboxItem askWith(std::string id, std::string thread, int minute, std::optional<std::vector<std::string>> choices)
{
    InboxItem it = message(std::move(id), std::move(thread), minute, MessageKind::ask);
    it.choices = std::move(choices);
    return it;
}

// A feed of one card: the service answers as the test says, the "store" applies the outcome to the
// items, and the reload hands the card its conversation again, as the real feed does.
class CardFixture : public ::testing::Test {
protected:
    CardFixture()
    {
        // Two threads let a blocked send coexist with other pool work.
        pool.setMaxThreadCount(2);
        replies = std::make_unique<ReplyController>(ReplyController::Setup{
            [this](const ReplyRequest& request) {
                {
                    std::lock_guard lock(mutex);
                    sent.push_back(request);
                }
                // The wait happens after the lock is released, so the test can still read `sent`
                // while a send is held.
                if (gated)
                    gate.acquire();
                std::lock_guard lock(mutex);
                if (failure)
                    std::rethrow_exception(failure);
            },
            [this](const ReplyRequest& request, AskReplyOutcome outcome) {
                std::lock_guard lock(mutex);
                for (InboxItem& item : items) {
                    if (item.messageId != request.messageId)
                        continue;
                    // Answered records the answer; already answered marks the state only, so no
                    // answer is known; expired sets the expired state; any other outcome leaves
                    // the item unchanged.
                    if (outcome == AskReplyOutcome::answered) {
                        item.replyState = ReplyState::answered;
                        item.myReply = request.answer;
                    } else if (outcome == AskReplyOutcome::alreadyAnswered) {
                        item.replyState = ReplyState::answered;
                    } else if (outcome == AskReplyOutcome::expired) {
                        item.replyState = ReplyState::expired;
                    }
                }
            },
            [this]() -> QCoro::Task<> {
                show();
                co_return;
            },
            &pool});
        // No image loader is given here.
        context = std::make_unique<CardContext>(replies.get(), nullptr);
        // Records every address the card asks to open and reports success.
        context->setOpenUrl([this](const QUrl& url) {
            opened.push_back(url);
            return true;
        });
        card = std::make_unique<MessageCardWidget>(context.get());
        card->resize(420, 300);
    }

    ~CardFixture() override
    {
        // Lets any held send return so the pool can be drained before the fixture is destroyed.
        gate.release(100);
        pool.waitForDone();
    }

    // Copies the items under the lock, groups them and shows the first card; at(0) throws if the
    // items make no card.
    void show()
    {
        std::vector<InboxItem> copy;
        {
            std::lock_guard lock(mutex);
            copy = items;
        }
        card->setCard(ThreadGrouping::groupIntoCards(copy).at(0));
        card->show();
    }

    // Read under the lock because sends append from the pool.
    std::size_t sentCount()
    {
        std::lock_guard lock(mutex);
        return sent.size();
    }

    QThreadPool pool;
    std::mutex mutex;
    std::vector<InboxItem> items;
    std::vector<ReplyRequest> sent;
    std::exception_ptr failure;
    bool gated = false;
    QSemaphore gate;
    std::vector<QUrl> opened;
    std::unique_ptr<ReplyController> replies;
    std::unique_ptr<CardContext> context;
    std::unique_ptr<MessageCardWidget> card;
};

TEST_F(CardFixture, AnsweringAChoice)
{
    items = {askWith("m1", "m1", 0, std::vector<std::string>{"네", "아니요", "모름"})};
    show();
    ChoiceRowWidget* row = card->rootReplyArea()->choiceRow();
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->pills().size(), 3);
    EXPECT_TRUE(row->pills()[1]->isEnabled());

    // Clicks the second pill, "아니요".
    QTest::mouseClick(row->pills()[1], Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return card->rootReplyArea()->plan().kind == ReplyAreaPlan::Kind::answered; }));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (ReplyRequest{"m1", ReplyRequest::Kind::choice, "아니요"}));

    // The chosen pill is selected, the others dimmed, none clickable; no note after success.
    row = card->rootReplyArea()->choiceRow();
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->pills()[1]->isSelected());
    // Each pill not chosen is drawn at opacity 0.4.
    EXPECT_DOUBLE_EQ(row->pills()[0]->dimmedOpacity(), 0.4);
    for (ChoicePill* pill : row->pills())
        EXPECT_FALSE(pill->isEnabled());
    EXPECT_TRUE(card->rootReplyArea()->noteLabel()->isHidden());
    EXPECT_FALSE(card->isBusy());
}

TEST_F(CardFixture, AlreadyAnsweredElsewhereShowsItsNote)
{
    // A 409 with this code makes the apply step mark the item answered without an answer.
    failure = std::make_exception_ptr(APIError(409, "already_answered", "이미 응답했습니다."));
    items = {askWith("m1", "m1", 0, std::vector<std::string>{"네", "아니요"})};
    show();
    QTest::mouseClick(card->rootReplyArea()->choiceRow()->pills()[0], Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !card->rootReplyArea()->noteLabel()->isHidden(); }));
    EXPECT_EQ(card->rootReplyArea()->plan().kind, ReplyAreaPlan::Kind::answered);
    EXPECT_EQ(card->rootReplyArea()->noteLabel()->text(), QStringLiteral("다른 기기에서 이미 응답했습니다"));
    // No answer is known for this device, so no pill is selected.
    for (ChoicePill* pill : card->rootReplyArea()->choiceRow()->pills())
        EXPECT_FALSE(pill->isSelected());
}

TEST_F(CardFixture, AServerErrorIsShownAsAFailure)
{
    // A 503 leaves the item unchanged, so the choices stay open.
    failure = std::make_exception_ptr(APIError(503, "unavailable", "x"));
    items = {askWith("m1", "m1", 0, std::vector<std::string>{"네", "아니요"})};
    show();
    QTest::mouseClick(card->rootReplyArea()->choiceRow()->pills()[0], Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !card->rootReplyArea()->noteLabel()->isHidden(); }));
    EXPECT_EQ(card->rootReplyArea()->plan().kind, ReplyAreaPlan::Kind::choices); // still open for a retry
    EXPECT_EQ(card->rootReplyArea()->noteLabel()->text(),
              QStringLiteral("전송하지 못했습니다 — 잠시 후 다시 시도해 주세요"));
    EXPECT_TRUE(card->rootReplyArea()->choiceRow()->pills()[0]->isEnabled());
}

TEST_F(CardFixture, AnsweringAFreeText)
{
    items = {askWith("m1", "m1", 0, std::nullopt)};
    show();
    ReplyTextEdit* field = card->rootReplyArea()->textEdit();
    ASSERT_NE(field, nullptr);
    // The send button is disabled while the field is empty.
    EXPECT_FALSE(card->rootReplyArea()->sendButton()->isEnabled()); // nothing typed

    // Only white space: Return does nothing and the text stays.
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("   "));
    QTest::keyClick(field, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(sentCount(), 0u);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("   "));

    // Shift+Return breaks the line; Return sends the trimmed text.
    field->setPlainText(QStringLiteral("  참석"));
    field->moveCursor(QTextCursor::End);
    QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
    field->insertPlainText(QStringLiteral("합니다  "));
    // Shift+Return inserts a line break instead of sending.
    EXPECT_EQ(field->toPlainText(), QStringLiteral("  참석\n합니다  "));
    EXPECT_TRUE(card->rootReplyArea()->sendButton()->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);

    ASSERT_TRUE(waitFor([&] { return card->rootReplyArea()->plan().kind == ReplyAreaPlan::Kind::answered; }));
    ASSERT_EQ(sentCount(), 1u);
    // Leading and trailing spaces are trimmed; the inner line break is kept.
    EXPECT_EQ(sent[0], (ReplyRequest{"m1", ReplyRequest::Kind::text, "참석\n합니다"}));
    EXPECT_EQ(card->rootReplyArea()->plan().answerBox, "참석\n합니다"); // "내 응답" box
    // The typed text kept for this message is cleared after a successful send.
    EXPECT_TRUE(context->states().stateFor("m1")->replyText.isEmpty());
}

TEST_F(CardFixture, AFailedFreeTextKeepsTheTypedText)
{
    failure = std::make_exception_ptr(APIError(500, "server", "x"));
    items = {askWith("m1", "m1", 0, std::nullopt)};
    show();
    ReplyTextEdit* field = card->rootReplyArea()->textEdit();
    field->setPlainText(QStringLiteral(" 늦습니다 "));
    QTest::mouseClick(card->rootReplyArea()->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !card->rootReplyArea()->noteLabel()->isHidden(); }));
    // After a failure the text is kept exactly as typed, not trimmed.
    EXPECT_EQ(card->rootReplyArea()->textEdit()->toPlainText(), QStringLiteral(" 늦습니다 "));
    EXPECT_EQ(card->rootReplyArea()->plan().kind, ReplyAreaPlan::Kind::freeText);
}

TEST_F(CardFixture, AnExpiredMessage)
{
    failure = std::make_exception_ptr(APIError(410, "expired", "x"));
    InboxItem item = askWith("m1", "m1", 0, std::nullopt);
    // The deadline is an hour before the message's own time.
    item.expiresAt = at(-60);
    items = {item};
    show();
    // While the reply state is open, a passed deadline is still only a hint.
    ASSERT_EQ(card->rootReplyArea()->plan().kind, ReplyAreaPlan::Kind::freeText);
    card->rootReplyArea()->textEdit()->setPlainText(QStringLiteral("네"));
    QTest::mouseClick(card->rootReplyArea()->sendButton(), Qt::LeftButton);
    // A 410 makes the apply step mark the item expired, which removes the text field.
    ASSERT_TRUE(waitFor([&] { return card->rootReplyArea()->plan().kind == ReplyAreaPlan::Kind::expired; }));
    EXPECT_EQ(card->rootReplyArea()->textEdit(), nullptr);
    const QList<QLabel*> labels = card->rootReplyArea()->findChildren<QLabel*>();
    EXPECT_TRUE(std::any_of(labels.begin(), labels.end(),
                            [](QLabel* l) { return l->text() == QStringLiteral("응답 기간이 만료되었습니다."); }));
    EXPECT_FALSE(context->states().stateFor("m1")->replyNote.has_value()); // expired sets no note
}

TEST_F(CardFixture, ADoubleClickWhileBusySendsOnce)
{
    // The first send blocks until the gate is released.
    gated = true;
    items = {askWith("m1", "m1", 0, std::vector<std::string>{"네", "아니요"})};
    show();
    ChoicePill* yes = card->rootReplyArea()->choiceRow()->pills()[0];
    QTest::mouseClick(yes, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return card->isBusy(); }));
    // Busy: every pill disabled; a click that still arrives (checked again) sends nothing.
    for (ChoicePill* pill : card->rootReplyArea()->choiceRow()->pills())
        EXPECT_FALSE(pill->isEnabled());
    // Both a direct send and a synthetic click arrive while busy; neither sends.
    card->sendChoice(QStringLiteral("m1"), QStringLiteral("아니요"));
    Q_EMIT yes->clicked();
    QCoreApplication::processEvents();

    gate.release();
    ASSERT_TRUE(waitFor([&] { return !card->isBusy(); }));
    EXPECT_EQ(sentCount(), 1u);
}

TEST_F(CardFixture, AThreadFoldsAtFourTurns)
{
    // A root and four follow-ups make five turns.
    items = {message("r", "r", 0)};
    for (int i = 1; i <= 4; ++i)
        items.push_back(message("f" + std::to_string(i), "r", i));
    show();
    ThreadBubblesView* bubbles = card->bubbles();
    ASSERT_TRUE(bubbles->isVisibleTo(card.get()));
    ASSERT_NE(bubbles->foldButton(), nullptr);
    // Four follow-ups show three rows and offer one earlier turn.
    EXPECT_EQ(bubbles->foldButton()->text(), QStringLiteral("이전 대화 1개 보기"));
    EXPECT_EQ(bubbles->plan().rows.size(), 3u);
    EXPECT_EQ(card->conversationCountLabel()->text(), QStringLiteral("대화 5"));

    QTest::mouseClick(bubbles->foldButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return bubbles->plan().rows.size() == 4u; }));
    EXPECT_EQ(bubbles->foldButton()->text(), QStringLiteral("이전 대화 접기"));
    // The unfolded state belongs to the thread and survives a reload.
    show();
    EXPECT_EQ(bubbles->plan().rows.size(), 4u);

    // With three follow-ups there is no fold control.
    items.pop_back();
    // States are cleared and a new card is made so no unfolded state carries over.
    context->states().clear();
    card = std::make_unique<MessageCardWidget>(context.get());
    show();
    EXPECT_EQ(card->bubbles()->foldButton(), nullptr);
}

TEST_F(CardFixture, FollowUpsAddedToACardOnScreenAreShown)
{
    // The card is on screen first, as in the feed, and then receives a thread.
    items = {message("r", "r", 0)};
    // The card is shown and exposed before follow-ups arrive.
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(card.get()));
    items.push_back(message("f1", "r", 1));
    InboxItem answered = askWith("f2", "r", 2, std::vector<std::string>{"네", "아니요"});
    answered.replyState = ReplyState::answered;
    answered.myReply = "네";
    items.push_back(answered);
    show();
    ThreadBubblesView* bubbles = card->bubbles();
    ASSERT_TRUE(bubbles->isVisible());
    // The texts shown in the bubbles: the messages' and answers' wrapped texts, and the labels.
    const auto shownTexts = [&] {
        QStringList texts;
        for (QLabel* label : bubbles->findChildren<QLabel*>())
            if (label->isVisible())
                texts << label->text();
        for (WrappedText* text : bubbles->findChildren<WrappedText*>())
            if (text->isVisible())
                texts << text->text();
        return texts;
    };
    const QStringList shown = shownTexts();
    EXPECT_TRUE(shown.contains(QStringLiteral("본문 f1"))) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("본문 f2"))) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("네"))) << shown.join(u'|').toStdString(); // the receiver's answer
    // Another follow-up makes the rows again: each shows once, none is left behind on screen.
    items.push_back(message("f3", "r", 3));
    show();
    const QStringList again = shownTexts();
    EXPECT_EQ(again.count(QStringLiteral("본문 f1")), 1) << again.join(u'|').toStdString();
    EXPECT_EQ(again.count(QStringLiteral("본문 f3")), 1) << again.join(u'|').toStdString();
    // Every child inside the card, even after unfolding and folding again.
    for (QWidget* child : card->findChildren<QWidget*>()) {
        if (child->isVisible()) {
            EXPECT_TRUE(card->rect().contains(QRect(child->mapTo(card.get(), QPoint(0, 0)), child->size())))
                << child->metaObject()->className();
        }
    }
}

TEST_F(CardFixture, ALongUnbrokenWordWrapsInsideTheCard)
{
    items = {message("m1", "m1", 0)};
    // 160 letters with no space to break at.
    items[0].body = "안내문: https://school.example.kr/" + std::string(160, 'a') + "?page=2";
    show();
    // Sizes the card to the height it asks for at 420 wide.
    card->resize(420, card->heightForWidth(420));
    WrappedText* body = card->bodyText();
    // The wrapped text's bounding box at the body's width must fit inside the body.
    const QRect lines = body->fontMetrics().boundingRect(QRect(0, 0, body->width(), 10000),
                                                          Qt::TextWordWrap, body->text());
    EXPECT_LE(lines.width(), body->width());
    EXPECT_GE(body->height(), lines.height());
    EXPECT_GE(body->height(), body->heightForWidth(body->width()));
    // The long word does not force a minimum width of 420 or more.
    EXPECT_LT(body->minimumSizeHint().width(), 420);
    // The copied text is the message's own.
    card->copyText();
    // The copied text must not contain this escaped byte sequence, which the message body does not
    // hold.
    EXPECT_EQ(QApplication::clipboard()->text().toStdString().find("\xE2\x80\x8B"), std::string::npos);
}

TEST_F(CardFixture, TheSendButtonStaysDrawnWhileTyping)
{
    items = {askWith("m1", "m1", 0, std::nullopt)};
    // Setting readAt marks the card as read.
    items[0].readAt = at(1); // a read card is faded
    show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(card.get()));
    ReplyTextEdit* field = card->rootReplyArea()->textEdit();
    QPushButton* send = card->rootReplyArea()->sendButton();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("ok"));
    QCoreApplication::processEvents();
    EXPECT_TRUE(send->isVisible());
    EXPECT_TRUE(send->isEnabled());
    // No graphics effect anywhere in the card: effects nested in effects lose their drawing.
    EXPECT_EQ(card->graphicsEffect(), nullptr);
    // Every child is checked, not only the card itself.
    for (QWidget* child : card->findChildren<QWidget*>())
        EXPECT_EQ(child->graphicsEffect(), nullptr) << child->metaObject()->className();
    // The button's accent colour is in the picture of the card.
    const QImage shot = card->grab().toImage();
    const QRect area(send->mapTo(card.get(), QPoint(0, 0)), send->size());
    int accentish = 0;
    // Samples every second pixel in the button's area and counts those whose red exceeds blue by
    // more than 60.
    for (int y = area.top(); y <= area.bottom(); y += 2)
        for (int x = area.left(); x <= area.right(); x += 2) {
            const QColor c = shot.pixelColor(x, y);
            accentish += c.red() > c.blue() + 60 ? 1 : 0;
        }
    EXPECT_GT(accentish, 10);
}

TEST_F(CardFixture, ThreadRootPillsAreDisabledAndTheNewestTurnAnswers)
{
    items = {askWith("r", "r", 0, std::vector<std::string>{"가", "나"}),
             askWith("q", "r", 1, std::vector<std::string>{"예", "아니요"})};
    show();
    // The root's pills are disabled; only the newest turn can be answered.
    EXPECT_FALSE(card->rootReplyArea()->choiceRow()->pills()[0]->isEnabled());
    ChoiceRowWidget* newest = card->threadReplyArea()->choiceRow();
    ASSERT_NE(newest, nullptr);
    QTest::mouseClick(newest->pills()[0], Qt::LeftButton);
    // The click puts the thread's reply area into the waiting plan.
    ASSERT_TRUE(waitFor([&] { return card->threadReplyArea()->plan().kind == ReplyAreaPlan::Kind::waiting; }));
    EXPECT_EQ(sent.at(0).messageId, "q");
}

TEST_F(CardFixture, LinksOpenOnlyOnTheWeb)
{
    InboxItem item = message("m1", "m1", 0);
    item.url = "file:///etc/passwd";
    items = {item};
    show();
    // A file address gives no link button.
    EXPECT_TRUE(card->linkButton()->isHidden());

    items[0].url = "https://example.com/notice";
    show();
    ASSERT_FALSE(card->linkButton()->isHidden());
    // The click goes through the openUrl callback set in the fixture.
    QTest::mouseClick(card->linkButton(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl(QStringLiteral("https://example.com/notice")));
    // The context refuses the file address itself and returns false.
    EXPECT_FALSE(context->openUrl(QUrl(QStringLiteral("file:///etc/passwd"))));
}

TEST_F(CardFixture, MenuCopiesAndHandsOnDraftsAndDeletion)
{
    InboxItem root = message("m1", "m1", 0);
    root.title = "시험 안내";
    items = {root, message("m2", "m1", 1)};
    // Both draft kinds are offered, which adds two actions to the menu.
    context->setDraftsOffered(true, true);
    show();

    QSignalSpy dday(context.get(), &CardContext::ddayDraftRequested);
    QSignalSpy todo(context.get(), &CardContext::todoDraftRequested);
    QSignalSpy deletion(context.get(), &CardContext::deleteRequested);
    // The menu is built with no parent, so the unique_ptr deletes it.
    std::unique_ptr<QMenu> menu(card->makeMenu(nullptr));
    QList<QAction*> actions;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator())
            actions.append(action);
    }
    // Four actions, not counting separators.
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("복사"));
    // Without a screen that takes drafts, the card does not offer them.
    context->setDraftsOffered(false, false);
    std::unique_ptr<QMenu> plain(card->makeMenu(nullptr));
    const QList<QAction*> plainActions = plain->actions();
    EXPECT_EQ(std::count_if(plainActions.begin(), plainActions.end(),
                            [](QAction* action) { return !action->isSeparator(); }),
              2);
    actions[0]->trigger();
    // The copy is the title followed by each turn's body, joined by line breaks.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("시험 안내\n본문 m1\n본문 m2"));
    // The next three actions emit the dday draft, the to-do draft and the delete request, in that
    // order.
    actions[1]->trigger();
    actions[2]->trigger();
    actions[3]->trigger();
    ASSERT_EQ(dday.size(), 1);
    EXPECT_EQ(dday[0][0].value<MessageDraft>().title, "시험 안내");
    EXPECT_EQ(todo.size(), 1);
    ASSERT_EQ(deletion.size(), 1);
    // Deletion names the thread's newest message.
    EXPECT_EQ(deletion[0][0].toString(), QStringLiteral("m2")); // the thread's newest message
}

TEST_F(CardFixture, ServiceTextIsShownAsPlainText)
{
    InboxItem item = message("m1", "m1", 0);
    item.title = "<b>굵게</b>";
    item.body = "<img src=x>";
    items = {item};
    show();
    // Every label shows the service's text as plain text, so markup is not rendered.
    for (QLabel* label : card->findChildren<QLabel*>())
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
}

} // namespace
} // namespace pelimo

namespace pelimo {
namespace {

// A 40 by 20 image as a data address, which the loader reads without any transport.
std::string pngDataAddress()
{
    QImage image(QSize(40, 20), QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return testing::pngDataAddress(image);
}

TEST(MessageImage, ShowsTheImageAndOpensTheViewerOnClick)
{
    QThreadPool pool;
    // No transport and no cache: only data addresses can load.
    ImageLoader loader({nullptr, std::nullopt, &pool});
    CardContext context(nullptr, &loader);
    MessageCardWidget card(&context);
    InboxItem item = message("m1", "m1", 0);
    item.image = pngDataAddress();
    card.setCard(ThreadGrouping::groupIntoCards({item}).at(0));
    card.resize(400, 400);
    card.show();
    ASSERT_NE(card.imageView(), nullptr);
    ASSERT_TRUE(waitFor([&] { return card.imageView()->hasImage(); }));
    // Allows two pixels over the view's maximum height.
    EXPECT_LE(card.imageView()->heightForWidth(360), MessageImageView::maxHeight + 2);

    QSignalSpy opened(&context, &CardContext::imageOpenRequested);
    QTest::mouseClick(card.imageView(), Qt::LeftButton);
    ASSERT_EQ(opened.size(), 1);
    // The request carries the message id, the channel's name and the image address.
    const auto request = opened[0][0].value<MessageImageRequest>();
    EXPECT_EQ(request.messageId, "m1");
    EXPECT_EQ(request.channel, "수학반");
    EXPECT_EQ(request.url, item.image);
    pool.waitForDone();
}

TEST(MessageImage, AnImageThatCannotLoadTakesNoSpace)
{
    QThreadPool pool;
    // The address cannot load, so the view reports failure and hides.
    ImageLoader loader({nullptr, std::nullopt, &pool}); // no network: the address cannot load
    CardContext context(nullptr, &loader);
    MessageCardWidget card(&context);
    InboxItem item = message("m1", "m1", 0);
    item.image = "https://img.example/a.png";
    card.setCard(ThreadGrouping::groupIntoCards({item}).at(0));
    card.show();
    ASSERT_NE(card.imageView(), nullptr);
    ASSERT_TRUE(waitFor([&] { return card.imageView()->failed(); }));
    EXPECT_TRUE(card.imageView()->isHidden());

    // An address that may not be loaded at all gives no image view.
    item.messageId = "m2";
    item.threadId = "m2";
    // A file address gives no image view at all.
    item.image = "file:///etc/passwd";
    card.setCard(ThreadGrouping::groupIntoCards({item}).at(0));
    EXPECT_EQ(card.imageView(), nullptr);
    pool.waitForDone();
}

} // namespace
} // namespace pelimo

namespace pelimo {
namespace {

// A choice pill with the keyboard focus is drawn apart from its neighbours, an open choice and the
// given answer alike, on a light and on a dark window; losing the focus draws it as before.
TEST(ChoicePillTest, AFocusedPillIsDrawnApart)
{
    // Runs on a light and a dark window, with the pill both open and selected.
    for (const bool dark : {false, true}) {
        for (const bool selected : {false, true}) {
            QWidget window;
            QPalette palette = window.palette();
            palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(250, 250, 250));
            palette.setColor(QPalette::WindowText, dark ? QColor(235, 235, 235) : QColor(20, 20, 20));
            window.setPalette(palette);
            auto* layout = new QHBoxLayout(&window);
            // The second argument marks the pill as selected.
            auto* pill = new ChoicePill(QStringLiteral("네"), selected, false, &window);
            auto* neighbour = new ChoicePill(QStringLiteral("아니요"), false, false, &window);
            layout->addWidget(pill);
            layout->addWidget(neighbour);
            window.show();
            window.activateWindow();
            // Keyboard focus only lands in an active window, so the test waits for activation.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

            // Grabs the pill with focus on its neighbour, then on the pill, then back on the
            // neighbour.
            testing::tabFocus(neighbour);
            const QImage unfocused = pill->grab().toImage();
            testing::tabFocus(pill);
            ASSERT_TRUE(pill->hasFocus());
            const QImage focused = pill->grab().toImage();
            testing::tabFocus(neighbour);
            const QImage leftAgain = pill->grab().toImage();

            EXPECT_NE(focused, unfocused) << "dark " << dark << ", selected " << selected;
            EXPECT_EQ(leftAgain, unfocused) << "dark " << dark << ", selected " << selected;
        }
    }
}

} // namespace
} // namespace pelimo
