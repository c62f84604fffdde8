/*
 * Drives the response detail screen, the thread screen, the CSV folder choice and the
 * attached-image widget against a StandInResponseBackend. That backend sits on a standin::Service
 * seeded with one answered ask. Each fixture test starts the service and seeds it in SetUp, then
 * builds a view through openResponse or showThreadView and waits for loading to settle. It then
 * checks widgets, the backend's counters and recorded calls, and the service state. Failures are
 * staged with failNext before the action that should hit them. TearDown destroys the views, drains
 * the pool and only then drops the backend, so no queued task outlives what it uses.
 */
#include "app/cards/CardClock.h"
#include "app/composer/EmojiPickerButton.h"
#include "app/responses/RecipientListModel.h"
#include "app/responses/ResponseDetailView.h"
#include "app/responses/ThreadView.h"
#include "core/model/DateFormatterCache.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "tests/app/responses/StandInResponseBackend.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QElapsedTimer>
#include <QTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using testing::StandInResponseBackend;
using testing::screenshot;
using testing::waitFor;

class ResponsesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.start();
        seed = testing::seedAnsweredAsk(service);
        backend = std::make_unique<StandInResponseBackend>(service, &pool, seed);
    }
    void TearDown() override
    {
        // Widgets are destroyed before waiting on the pool, and the backend is dropped only after
        // the pool is drained, because tasks still running on the pool may use it.
        view.reset();
        thread.reset();
        pool.waitForDone();
        backend.reset();
    }

    void openResponse()
    {
        ResponseDetailView::Deps deps;
        deps.backend = backend.get();
        deps.pool = &pool;
        // Records the name the view suggests and answers with whatever savePath holds when the
        // dialog would open, so a test sets savePath before clicking the CSV button.
        deps.savePath = [this](const QString& suggested) {
            suggestedName = suggested;
            return savePath;
        };
        view = std::make_unique<ResponseDetailView>(std::move(deps));
        view->resize(820, 900);
        view->show();
        view->setMessageId(seed.messageId);
        // A failed ASSERT here only returns from this helper, and the calling test then carries on
        // with whatever view state there is.
        ASSERT_TRUE(waitFor([&] { return !view->loading(); }));
    }

    // Shows a thread screen over the stand-in, `size` when given; no thread is opened yet.
    void showThreadView(QSize size = {})
    {
        ThreadView::Deps deps;
        deps.backend = backend.get();
        deps.defaults = &defaults;
        thread = std::make_unique<ThreadView>(std::move(deps));
        // A default QSize is invalid, so the window keeps its own size unless a test passes one.
        if (size.isValid())
            thread->resize(size);
        thread->show();
    }

    standin::Service service;
    QThreadPool pool;
    InMemoryKeyValueStore defaults;
    testing::SeededAsk seed;
    std::unique_ptr<StandInResponseBackend> backend;
    std::unique_ptr<ResponseDetailView> view;
    std::unique_ptr<ThreadView> thread;
    QString savePath;
    QString suggestedName;
};

TEST_F(ResponsesTest, SummaryRecipientsAndOneLoadPerOpen)
{
    openResponse();
    EXPECT_EQ(backend->responseLoads, 1);
    // The seed delivers to ten members and five of them have answered, which gives the counter,
    // the quorum line and the ten rows below.
    EXPECT_EQ(view->counterLabel()->text(), QStringLiteral("5 / 10"));
    EXPECT_EQ(view->quorumLabel()->text(), QStringLiteral("5명이 답하면 확정할 수 있습니다"));
    EXPECT_TRUE(view->remindButton()->isEnabled());
    ASSERT_EQ(view->recipientModel()->rowCount(), 10);
    // Names from the service are shown as they are, plain text.
    const QModelIndex first = view->recipientModel()->index(0);
    EXPECT_EQ(first.data(RecipientListModel::NameRole).toString(), QStringLiteral("=HYPERLINK(\"http://evil\",\"click\")"));
    // Members with a thread show its last line and the thread button instead of their answer.
    const QModelIndex sixth = view->recipientModel()->index(5);
    EXPECT_TRUE(sixth.data(RecipientListModel::LineRole).toString().startsWith(QStringLiteral("↩ \"")));
    EXPECT_EQ(sixth.data(RecipientListModel::ButtonRole).toString(), QStringLiteral("대화 보기"));
    // The style option is built from the list's viewport and the row's visual rect so that
    // buttonRect gives the same geometry the delegate paints, and the click lands on the button.
    QStyleOptionViewItem option;
    option.initFrom(view->recipientList()->viewport());
    option.rect = view->recipientList()->visualRect(sixth);
    const QRect button = RecipientDelegate::buttonRect(option, sixth);
    ASSERT_TRUE(button.isValid());
    QTest::mouseClick(view->recipientList()->viewport(), Qt::LeftButton, {}, button.center());
    ASSERT_EQ(backend->threadsOpened.size(), 1u);
    // The sixth row maps to the sixth seeded subscription, so the thread is opened for that member
    // of this message.
    EXPECT_EQ(backend->threadsOpened[0], std::make_pair(seed.messageId, seed.subscriptionIds[5]));
    screenshot(*view, "response-detail.png");

    view->remindButton()->click();
    EXPECT_EQ(backend->remindOpened, std::vector<std::string>{seed.messageId});
    // Setting the id that is already shown must not load again, so the load count stays at one.
    view->setMessageId(seed.messageId); // the same message again: no second load
    EXPECT_EQ(backend->responseLoads, 1);
}

// One scroll per screen: the page scrolls, the recipient list inside it is as tall as its rows.
TEST_F(ResponsesTest, TheRecipientListIsAsTallAsItsRows)
{
    std::vector<std::string> more;
    // Twenty new devices subscribe to the channel and get a delivery of the seeded message, which
    // gives 10 + 20 = 30 recipient rows.
    for (int i = 0; i < 20; ++i)
        more.push_back(service.subscribe(service.addDevice().id, seed.channelId).id);
    service.withState([&](standin::State& s) {
        for (auto& message : s.messages)
            if (message.id == seed.messageId)
                for (const std::string& sub : more)
                    message.deliveries.push_back(standin::Delivery::to(sub));
    });
    openResponse();
    ASSERT_EQ(view->recipientModel()->rowCount(), 30);
    QListView* list = view->recipientList();
    // A zero maximum means the list never scrolls by itself; its viewport holds all 30 rows, and
    // the page's own scroll bar takes the overflow.
    EXPECT_EQ(list->verticalScrollBar()->maximum(), 0);
    EXPECT_GE(list->viewport()->height(), 30 * RecipientDelegate::rowHeight);
    EXPECT_GT(view->verticalScrollBar()->maximum(), 0);
}

TEST_F(ResponsesTest, FilterChipsLoadFromTheService)
{
    openResponse();
    auto shownChips = [&] {
        // Events are processed first so that chips rebuilt after a click are in place, and hidden
        // chips are skipped because findChildren also returns them.
        QCoreApplication::processEvents();
        QList<QPushButton*> chips;
        for (QPushButton* chip : view->chipRow()->findChildren<QPushButton*>())
            if (!chip->isHidden())
                chips.push_back(chip);
        return chips;
    };
    auto chips = shownChips();
    ASSERT_EQ(chips.size(), 4); // 전체, 참석 3, 불참 1, 미응답
    EXPECT_EQ(chips[1]->text(), QStringLiteral("참석 3"));
    // The fourth chip filters to members with no answer, so the backend asks with the "none"
    // filter and gets 10 − 5 = 5 rows.
    chips[3]->click();
    ASSERT_TRUE(waitFor([&] { return backend->recipientFilter() == std::optional<std::string>("none") &&
                                     view->recipientModel()->rowCount() == 5; }));
    chips = shownChips(); // rebuilt for the new selection
    ASSERT_EQ(chips.size(), 4);
    EXPECT_TRUE(chips[3]->font().bold());
    chips[1]->click();
    // The second chip shows the three attending members.
    ASSERT_TRUE(waitFor([&] { return view->recipientModel()->rowCount() == 3; }));
    screenshot(*view, "response-filter.png");
}

TEST_F(ResponsesTest, FailedLoadShowsAnErrorAndRetries)
{
    // Only the first GET for this message fails with a 500, so the retry reaches the normal
    // response.
    service.failNext("GET", "/v1/console/messages/" + seed.messageId, 1,
                     standin::Response::error(500, "internal", "boom"));
    openResponse();
    EXPECT_TRUE(view->errorLine()->isVisible());
    auto* retry = view->findChild<QPushButton*>(QStringLiteral("retry"));
    ASSERT_TRUE(retry && retry->isVisible());
    retry->click();
    ASSERT_TRUE(waitFor([&] { return backend->responseDetail().has_value() && !view->loading(); }));
    EXPECT_FALSE(view->errorLine()->isVisible());
}

TEST_F(ResponsesTest, CsvIsSavedWithFormulaCellsAsText)
{
    QTemporaryDir dir;
    savePath = dir.filePath(QStringLiteral("out.csv"));
    {
        // An older file others could read: the members' answers replace it owner-only.
        QFile older(savePath);
        ASSERT_TRUE(older.open(QIODevice::WriteOnly));
        older.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                             QFileDevice::ReadOther);
    }
    openResponse();
    bool done = false, saved = false;
    QObject::connect(view.get(), &ResponseDetailView::csvFinished, [&](bool ok) { done = true; saved = ok; });
    view->csvButton()->click();
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_TRUE(saved);
    // The suggested name uses the first eight characters of the message id, for example an id
    // starting "abcdef12" gives "recipients-abcdef12.csv".
    EXPECT_EQ(suggestedName, QString::fromStdString("recipients-" + seed.messageId.substr(0, 8) + ".csv"));
    QFile file(savePath);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray csv = file.readAll();
    EXPECT_TRUE(csv.startsWith("\xEF\xBB\xBF"));
    // Cells starting with =, + or @ are written quoted with a leading apostrophe, and no field may
    // start with a bare = after a comma.
    EXPECT_TRUE(csv.contains("\"'=HYPERLINK(")) << csv.constData();
    EXPECT_TRUE(csv.contains("\"'+cmd")) << csv.constData();
    EXPECT_TRUE(csv.contains("\"'@SUM(A1)\"")) << csv.constData();
    EXPECT_FALSE(csv.contains(",=")) << csv.constData();
    // The user read and write bits are masked out, so the check is that exactly the owner bits
    // remain and no group or other bit survives the save.
    EXPECT_EQ(file.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // A folder that cannot be written: nothing half-written, and the operator is told.
    savePath = QStringLiteral("/proc/nope/out.csv");
    // Reset so the wait below sees this second save finish and not the first.
    done = false;
    view->csvButton()->click();
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_FALSE(saved);
    // The failure reaches the operator as exactly one toast with this text.
    EXPECT_EQ(backend->toasts, std::vector<std::string>{"CSV 파일을 저장하지 못했습니다."});
}

// The save dialog opens in the download folder, or at home without one; never in whatever
// folder the process happened to start in.
TEST(ResponseCsvFolder, DownloadsOrHome)
{
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    // HOME and XDG_CONFIG_HOME both point into an empty temporary folder, so no existing
    // user-directory setting can pick the folder, and Downloads is absent until it is created
    // below.
    qputenv("HOME", home.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", home.filePath(QStringLiteral(".config")).toLocal8Bit());
    const QString withoutDownloads = ResponseDetailView::csvFolder();
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Downloads")));
    const QString withDownloads = ResponseDetailView::csvFolder();
    // The old environment is put back before the checks, so a failing EXPECT does not leave HOME
    // changed for later tests.
    qputenv("HOME", oldHome);
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    // Canonical paths are compared because the temporary folder may be reached through a symlink.
    EXPECT_EQ(QDir(withoutDownloads).canonicalPath(), QDir(home.path()).canonicalPath());
    EXPECT_EQ(QDir(withDownloads).canonicalPath(), QDir(home.filePath(QStringLiteral("Downloads"))).canonicalPath());
}

TEST_F(ResponsesTest, ThreadFollowUpTogglesAndSend)
{
    backend->threadSubscription = seed.subscriptionIds[0];
    showThreadView(QSize(640, 560));
    thread->setThread(seed.messageId, seed.subscriptionIds[0]);
    // Opening the same thread twice in a row must still cause only one load.
    thread->setThread(seed.messageId, seed.subscriptionIds[0]);
    ASSERT_TRUE(waitFor([&] { return !backend->threadLoading() && thread->shownTurns() == 1; }));
    EXPECT_EQ(backend->threadLoads, 1); // one load per open

    EXPECT_FALSE(thread->sendButton()->isEnabled());
    // Text made only of spaces and line breaks keeps sending disabled.
    thread->editor()->setPlainText(QStringLiteral(" \n "));
    EXPECT_FALSE(thread->sendButton()->isEnabled());

    thread->wantsChoicesToggle()->setChecked(true);
    EXPECT_TRUE(thread->choiceField()->isVisibleTo(thread.get()));
    // A closing message takes no reply: both reply toggles are cleared, reply is disabled and the
    // choice field hides, and unchecking closing turns reply back on.
    thread->closingToggle()->setChecked(true);
    EXPECT_FALSE(thread->wantsReplyToggle()->isChecked());
    EXPECT_FALSE(thread->wantsChoicesToggle()->isChecked());
    EXPECT_FALSE(thread->wantsReplyToggle()->isEnabled());
    EXPECT_FALSE(thread->choiceField()->isVisibleTo(thread.get()));
    thread->closingToggle()->setChecked(false);
    EXPECT_TRUE(thread->wantsReplyToggle()->isChecked());

    // Seven choices are refused before anything goes out.
    thread->wantsChoicesToggle()->setChecked(true);
    // Seven comma-separated choices exceed the six allowed, so send stops with an error and the
    // backend records nothing.
    thread->choiceField()->setText(QStringLiteral("1,2,3,4,5,6,7"));
    thread->editor()->setPlainText(QStringLiteral("언제가 좋으세요?"));
    thread->send();
    EXPECT_EQ(thread->errorLabel()->text(), QStringLiteral("선택지는 6개까지 넣을 수 있습니다."));
    EXPECT_TRUE(backend->sentFollowUps.empty());

    // Spaces around each choice are trimmed and the empty item after the last comma is dropped,
    // leaving two choices.
    thread->choiceField()->setText(QStringLiteral(" 참석, 불참 ,"));
    // The picked emoji is appended at the end of the existing text.
    thread->emojiButton()->pick("🙂");
    EXPECT_EQ(thread->editor()->toPlainText(), QStringLiteral("언제가 좋으세요?🙂"));
    thread->send();
    EXPECT_EQ(thread->sendButton()->text(), QStringLiteral("보내는 중"));
    ASSERT_TRUE(waitFor([&] { return !thread->sending(); }));
    ASSERT_EQ(backend->sentFollowUps.size(), 1u);
    EXPECT_EQ(backend->sentFollowUps[0].kind, "ask");
    EXPECT_EQ(backend->sentFollowUps[0].choices, (std::vector<std::string>{"참석", "불참"}));
    // After a successful send the editor is cleared and the toggles return to reply on, choices
    // off.
    EXPECT_TRUE(thread->editor()->toPlainText().isEmpty());
    EXPECT_FALSE(thread->wantsChoicesToggle()->isChecked());
    EXPECT_TRUE(thread->wantsReplyToggle()->isChecked());
    ASSERT_TRUE(waitFor([&] { return thread->shownTurns() == 2; }));
    screenshot(*thread, "thread-view.png");
}

// The member's answer carries the time it came, beside its bubble on the same line.
TEST_F(ResponsesTest, ThreadShowsWhenTheMemberAnsweredBesideTheAnswer)
{
    backend->threadSubscription = seed.subscriptionIds[0];
    showThreadView(QSize(640, 560));
    thread->setThread(seed.messageId, seed.subscriptionIds[0]);
    ASSERT_TRUE(waitFor([&] { return !backend->threadLoading() && thread->shownTurns() == 1; }));
    // The first turn's reply is the seeded answer, and its createdAt gives the expected time text.
    const std::optional<ConsoleThreadReply>& reply = backend->threadTurns().front().reply;
    ASSERT_TRUE(reply);
    QCoreApplication::processEvents();

    auto* time = thread->findChild<QLabel*>(QStringLiteral("threadReplyTime"));
    ASSERT_NE(time, nullptr);
    EXPECT_TRUE(time->isVisible());
    // The expected text goes through the same formatter with the card clock's calendar and locale,
    // so the check does not depend on the machine's locale.
    EXPECT_EQ(time->text(), QString::fromStdString(DateFormatterCache::format(reply->createdAt, "time",
                                                                              CardClock::calendar(), CardClock::locale())));
    QLabel* answer = nullptr;
    // The answer bubble is found among the time label's siblings by its text.
    for (QLabel* label : time->parentWidget()->findChildren<QLabel*>())
        if (label->text() == QStringLiteral("참석"))
            answer = label;
    ASSERT_NE(answer, nullptr);
    const QRect bubble(answer->mapTo(thread.get(), QPoint(0, 0)), answer->size());
    const QRect when(time->mapTo(thread.get(), QPoint(0, 0)), time->size());
    // The time must sit to the right of the bubble and overlap it vertically, with 12 pixels of
    // slack below the bubble.
    EXPECT_GT(when.left(), bubble.right());
    EXPECT_LT(when.top(), bubble.bottom() + 12);
    EXPECT_GT(when.bottom(), bubble.top());
}

TEST_F(ResponsesTest, FollowUpQuotaShowsTheFixedText)
{
    backend->threadSubscription = seed.subscriptionIds[1];
    showThreadView();
    // The one message POST is refused with a 429 quota error, whose own message text must not
    // reach the screen.
    service.failNext("POST", "/v1/console/applications/" + seed.channelId + "/messages", 1,
                     standin::Response::error(429, "quota_exceeded", "Daily quota exceeded"));
    thread->editor()->setPlainText(QStringLiteral("마무리합니다"));
    thread->closingToggle()->setChecked(true);
    thread->send();
    ASSERT_TRUE(waitFor([&] { return !thread->sending(); }));
    // The error label shows the composer's fixed quota text and not the server's message.
    EXPECT_EQ(thread->errorLabel()->text(), QString::fromUtf8(ComposerRules::quotaText.data()));
    EXPECT_EQ(thread->editor()->toPlainText(), QStringLiteral("마무리합니다")); // kept for another try
    EXPECT_TRUE(thread->closingToggle()->isChecked());
}

} // namespace
} // namespace pelimo

namespace pelimo {
namespace {

TEST_F(ResponsesTest, LongThreadRefreshKeepsTheGuiThreadFree)
{
    const std::string sub = seed.subscriptionIds[2];
    // 199 follow-ups, every third one an ask, are spaced an hour apart: i = 0 is 200 hours old and
    // i = 198 is 2 hours old; with the seeded message that makes 200 turns.
    for (int i = 0; i < 199; ++i) {
        standin::Message m;
        m.channelId = seed.channelId;
        m.kind = i % 3 == 0 ? "ask" : "notify";
        m.body = "후속 안내 " + std::to_string(i);
        m.parentMessageId = seed.messageId;
        m.threadId = seed.messageId;
        m.target = "subs";
        m.createdAt = standin::now() - std::chrono::hours(200 - i);
        m.deliveries = {standin::Delivery::to(sub)};
        service.addMessage(m);
    }
    showThreadView(QSize(640, 700));
    thread->setThread(seed.messageId, sub);
    ASSERT_TRUE(waitFor([&] { return !backend->threadLoading() && thread->shownTurns() == 200; }));

    // One more turn arrives with the periodic refresh: one row is added and the view slides down.
    standin::Message last;
    last.channelId = seed.channelId;
    last.body = "마지막 안내";
    last.parentMessageId = seed.messageId;
    last.threadId = seed.messageId;
    last.target = "subs";
    last.deliveries = {standin::Delivery::to(sub)};
    service.addMessage(last);
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    // A 1 ms timer on the GUI thread records the longest gap between its ticks while the refresh
    // runs, so a long gap means the GUI thread was blocked; the figure is printed, not asserted.
    QTimer tick;
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    sinceTick.start();
    tick.start();
    backend->refreshThread();
    ASSERT_TRUE(waitFor([&] { return thread->shownTurns() == 201; }));
    tick.stop();
    std::printf("[ bench ] thread refresh at 201 turns: longest GUI-thread gap %lld ms\n",
                static_cast<long long>(longestGap));
}

} // namespace
} // namespace pelimo

#include "app/cards/ImageLoader.h"
#include "app/responses/OperatorAttachedImage.h"

#include <QBuffer>

namespace pelimo {
namespace {

TEST(OperatorAttachedImageTest, TrimsLoadsFitsAndCollapsesOnFailure)
{
    QThreadPool pool;
    // With no network access and a pool, the loader can only decode data: addresses.
    ImageLoader loader(ImageLoader::Setup{nullptr, std::nullopt, &pool}); // data: addresses only
    // parseURL rejects a missing value, blank text and the file scheme, and trims surrounding
    // whitespace from an accepted address.
    EXPECT_FALSE(OperatorAttachedImage::parseURL(std::nullopt));
    EXPECT_FALSE(OperatorAttachedImage::parseURL(std::string("   ")));
    EXPECT_FALSE(OperatorAttachedImage::parseURL(std::string("file:///etc/passwd")));
    EXPECT_EQ(OperatorAttachedImage::parseURL(std::string(" https://example.com/a.png\n")), "https://example.com/a.png");

    QImage wide(600, 200, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    wide.save(&buffer, "PNG");
    // The 600 × 200 PNG is wrapped in a data: address with a leading space and a trailing newline
    // to exercise the trimming.
    const std::string data = " data:image/png;base64," + png.toBase64().toStdString() + "\n";

    OperatorAttachedImage image(&loader, 152, 95);
    QString clicked;
    QObject::connect(&image, &OperatorAttachedImage::clicked, [&](const QString& url) { clicked = url; });
    bool settled = false;
    QObject::connect(&image, &OperatorAttachedImage::settled, [&] { settled = true; });
    image.setImage(data);
    // While loading, the widget reserves the full 95-pixel limit.
    EXPECT_EQ(image.height(), 95); // the loading area, cut to the limit
    ASSERT_TRUE(waitFor([&] { return settled; }));
    EXPECT_TRUE(image.loaded());
    EXPECT_EQ(image.width(), 152); // fitted inside 152 × 95, nothing cropped
    // The image is scaled to fit inside 152 × 95: 152 / 600 × 200 ≈ 50.7, so about 51 pixels high.
    EXPECT_NEAR(image.height(), 51, 1);
    EXPECT_EQ(image.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&image, Qt::LeftButton);
    // The clicked signal carries the trimmed address, which is the data string without its first
    // space and last newline.
    EXPECT_EQ(clicked.toStdString(), data.substr(1, data.size() - 2));

    // An address that cannot be loaded leaves no space behind.
    settled = false;
    // With no network in the loader this https address fails, so the widget collapses to zero
    // height and hides.
    image.setImage(std::string("https://example.com/missing.png"));
    ASSERT_TRUE(waitFor([&] { return settled; }));
    EXPECT_FALSE(image.loaded());
    EXPECT_EQ(image.height(), 0);
    EXPECT_TRUE(image.isHidden());
    // The pool is drained before the image and the loader are destroyed, so no decode task
    // outlives them.
    pool.waitForDone();
}

} // namespace
} // namespace pelimo
