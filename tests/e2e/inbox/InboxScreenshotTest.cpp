// Renders the inbox window and the menu-bar window with sample data into PNG files.

#include "app/cards/CardContext.h"
#include "app/cards/ImageLoader.h"
#include "app/cards/ImageViewerWindow.h"
#include "app/cards/MessageCardWidget.h"
#include "app/cards/WrappedText.h"
#include "app/inbox/FeedCardHost.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/DetailNoticeView.h"
#include "app/inbox/InboxWindowContent.h"
#include "app/inbox/MessageFeedView.h"
#include "app/style/Theme.h"
#include "app/menubar/MenubarBell.h"
#include "app/menubar/MenubarWindow.h"
#include "app/shell/UpdateChecker.h"
#include "app/inbox/AvatarImages.h"
#include "core/inbox/InboxAccess.h"
#include "core/store/LocalStore.h"
#include "tests/support/ImageData.h"
#include "tests/support/Screenshot.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QLinearGradient>
#include <QLabel>
#include <QScrollBar>
#include <QMainWindow>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>


namespace pelimo {
namespace {

// Returns the current time truncated to milliseconds, minus the given minutes. A negative argument
// gives a future time: minutes(-60 * 30) is 30 hours ahead.
Timestamp ago(std::chrono::minutes minutes)
{
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now()) - minutes;
}

// A small picture as a channel icon text, the way the avatar picker stores one.
std::string dataIcon()
{
    // The picture is a 64×64 gradient with a white circle. It becomes the science channel's icon.
    QImage image(64, 64, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 64, 64);
    gradient.setColorAt(0, QColor(0x4f, 0x8c, 0xff));
    gradient.setColorAt(1, QColor(0x2a, 0xc3, 0x9a));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(Qt::white);
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(18, 18, 28, 28));
    painter.end();
    return testing::pngDataAddress(image);
}

// threadId starts equal to messageId, so each item is its own thread until the test reassigns
// threadId.
InboxItem message(const std::string& channel, const std::string& name, const std::string& id, Timestamp at,
                  std::optional<std::string> title, std::string body)
{
    InboxItem item;
    item.messageId = id;
    item.threadId = id;
    item.title = std::move(title);
    item.body = std::move(body);
    item.createdAt = at;
    item.application = {channel, name, std::nullopt};
    return item;
}

// A picture as inline image data, as a message can carry one.
std::string dataImage(int width, int height)
{
    // The circle sits at (width/3, height/4) with diameter height/2. For example, 640×360 puts it
    // at (213, 90) with size 180, and 64×40 puts it at (21, 10) with size 20.
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    gradient.setColorAt(0, QColor(0xff, 0xb3, 0x47));
    gradient.setColorAt(1, QColor(0x8e, 0x5c, 0xff));
    painter.fillRect(image.rect(), gradient);
    painter.setBrush(QColor(255, 255, 255, 200));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QRect(width / 3, height / 4, height / 2, height / 2));
    painter.end();
    return testing::pngDataAddress(image);
}

// Every card on screen is laid out whole: its visible parts inside it, side by side parts not on
// top of each other, one-line texts not cut, wrapped texts as tall as their lines.
void expectCardsWhole(FeedCardHost* host, const char* shot)
{
    const std::vector<MessageCardWidget*> cards = host->shownCards();
    // ASSERT inside this void helper returns only from the helper, not from the calling test.
    ASSERT_FALSE(cards.empty()) << shot;
    for (MessageCardWidget* card : cards) {
        const std::string id = card->card().id();
        // A card whose height equals heightForWidth of its own width has a settled layout.
        EXPECT_EQ(card->height(), card->heightForWidth(card->width())) << shot << " " << id;
        EXPECT_LE(card->geometry().right(), host->viewport()->width()) << shot << " " << id;
        for (QWidget* child : card->findChildren<QWidget*>()) {
            // Hidden children and children transparent to mouse events are skipped by every check
            // below.
            if (!child->isVisible() || child->testAttribute(Qt::WA_TransparentForMouseEvents))
                continue;
            // geometry() is relative to the direct parent, which may be nested. mapTo therefore
            // converts the child's origin into the card's coordinates before the containment test.
            const QRect inCard(child->mapTo(card, QPoint(0, 0)), child->size());
            EXPECT_TRUE(card->rect().contains(inCard))
                << shot << " " << id << " " << child->metaObject()->className() << " " << inCard.x() << "," << inCard.y()
                << " " << inCard.width() << "x" << inCard.height();
            // Word-wrapped labels must be at least as tall as their wrapped text needs. One-line
            // labels must be at least as wide as their size hint, so no text is cut.
            if (auto* label = qobject_cast<QLabel*>(child); label && !label->text().isEmpty()) {
                if (label->wordWrap())
                    EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                        << shot << " " << id << " " << label->text().toStdString();
                else
                    EXPECT_GE(label->width(), label->sizeHint().width()) << shot << " " << id << " " << label->text().toStdString();
            }
            if (auto* text = qobject_cast<WrappedText*>(child); text && !text->text().isEmpty()) {
                EXPECT_GE(text->height(), text->heightForWidth(text->width())) << shot << " " << id << " " << text->text().toStdString();
            }
            // Siblings do not overlap.
            for (QWidget* sibling : child->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (sibling == child || !sibling->isVisible() || sibling->testAttribute(Qt::WA_TransparentForMouseEvents))
                    continue;
                EXPECT_FALSE(child->geometry().intersects(sibling->geometry()))
                    << shot << " " << id << " " << child->metaObject()->className() << " over "
                    << sibling->metaObject()->className() << " in " << child->parentWidget()->metaObject()->className()
                    << " " << child->geometry().y() << "+" << child->geometry().height() << " / "
                    << sibling->geometry().y() << "+" << sibling->geometry().height();
            }
        }
    }
}

TEST(InboxScreenshot, WritesTheWindowWithSampleData)
{
    // Store deliveries are queued onto the application object, so they run in the event loop
    // during the qWait calls below.
    auto store = LocalStore::openInMemory([](std::function<void()> delivery) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(delivery), Qt::QueuedConnection);
    });
    using std::chrono::minutes;
    // This URL has no spaces; appended to the first message body, it gives a long run of text that
    // wrapping cannot break at a space.
    const std::string longUrl = "https://school.example.kr/notice/2026/field-trip/preparation-list-and-permission-form"
                                "-download?student=3-2&lang=ko";
    // The indices below follow this order: 0 s1, 1 s2, 2 s3, 3 s4, 4 s5, 5 c1, 6 f1, 7 to 10 t0 to
    // t3, 11 q1, 12 p1.
    std::vector<InboxItem> items = {
        message("school", "한빛초등학교", "s1", ago(minutes(12)), "내일 현장 체험 학습 안내",
                "준비물: 도시락, 물, 편한 운동화. 8시 40분까지 운동장에 모여 주세요. 안내문: " + longUrl),
        message("school", "한빛초등학교", "s2", ago(minutes(95)), "급식 메뉴 변경", "수요일 급식이 카레라이스에서 비빔밥으로 바뀝니다. 괜찮으신가요?"),
        message("school", "한빛초등학교", "s3", ago(minutes(60 * 26)), "학부모 상담 주간", "다음 주 월요일부터 금요일까지 상담 신청을 받습니다."),
        message("school", "한빛초등학교", "s4", ago(minutes(60 * 27)), std::nullopt, "우천으로 오늘 체육 수업은 강당에서 진행합니다. 😀 👍🏽 🇰🇷 🎂"),
        message("school", "한빛초등학교", "s5", ago(minutes(60 * 24 * 4)), "2학기 방과후 프로그램", "로봇 과학, 플루트, 바둑 반을 새로 엽니다. 신청서를 확인해 주세요."),
        message("science", "과학 동아리", "c1", ago(minutes(30)), "관측회 일정", "금요일 저녁 7시, 옥상 천문대"),
        message("family", "우리 가족", "f1", ago(minutes(3)), "저녁 메뉴 투표", "떡볶이 vs 김밥"),
        // A thread: the question, the operator's follow-ups, one answered by the receiver.
        message("school", "한빛초등학교", "t0", ago(minutes(60 * 5)), "체험 학습 버스 좌석", "멀미하는 학생은 앞자리로 배정합니다. 해당되나요?"),
        message("school", "한빛초등학교", "t1", ago(minutes(60 * 4)), std::nullopt, "좌석표는 내일 아침에 붙여 둡니다."),
        message("school", "한빛초등학교", "t2", ago(minutes(60 * 3)), std::nullopt, "멀미약이 필요한가요?"),
        message("school", "한빛초등학교", "t3", ago(minutes(40)), std::nullopt, "알려 주셔서 감사합니다. 보건실에 전달했습니다."),
        // A free-text question with a deadline and a picture.
        message("school", "한빛초등학교", "q1", ago(minutes(20)), "알레르기 조사", "자녀의 음식 알레르기를 적어 주세요. 없으면 '없음'이라고 적어 주세요."),
        message("school", "한빛초등학교", "p1", ago(minutes(60 * 28)), "운동회 사진", "지난 운동회 사진을 올립니다."),
    };
    items[1].kind = MessageKind::ask;
    items[1].choices = std::vector<std::string>{"네", "아니요"};
    items[1].replyState = ReplyState::answered;
    items[1].myReply = "네";
    items[0].priority = Priority::high;
    // f1 is a question with no choices and no reply yet.
    items[6].kind = MessageKind::ask;
    items[6].replyState = ReplyState::none;
    // Only s3, s4 and s5 are marked read; the other items stay unread.
    items[2].readAt = ago(minutes(60));
    items[3].readAt = ago(minutes(60));
    items[4].readAt = ago(minutes(60));
    // Items 7 to 10 share threadId "t0", which makes t0 to t3 a single thread.
    for (std::size_t i = 7; i <= 10; ++i)
        items[i].threadId = "t0";
    items[7].kind = MessageKind::ask;
    items[7].choices = std::vector<std::string>{"네", "아니요"};
    items[7].replyState = ReplyState::answered;
    items[7].myReply = "네";
    items[9].kind = MessageKind::ask;
    items[9].choices = std::vector<std::string>{"필요해요", "괜찮아요"};
    items[9].replyState = ReplyState::answered;
    items[9].myReply = "필요해요";
    // The answer to t2 was seen at ago(175 minutes), five minutes after t2 itself was sent at
    // ago(180 minutes).
    items[9].replySeenAt = ago(minutes(60 * 3 - 5));
    items[11].kind = MessageKind::ask;
    // q1 expires 30 hours from now.
    items[11].expiresAt = ago(minutes(-60 * 30));
    items[12].image = dataImage(640, 360);
    store->upsertItems(items);

    // The controller and the overview read the same store through one shared access object.
    auto access = std::make_shared<LocalInboxAccess>(store);
    InboxFeedController controller(access);
    InboxOverview overview(access);
    AvatarImages avatars;
    // Only the science subscription has an icon. The piano subscription has no messages among the
    // items.
    std::vector<SubscriptionSummary> subscriptions(4);
    subscriptions[0] = {"school", "sub1", "한빛초등학교", std::nullopt, std::string("3학년 2반 가정통신문"), "", false, {}, {}, {}};
    subscriptions[1] = {"science", "sub2", "과학 동아리", dataIcon(), std::string("별과 행성을 보는 모임"), "", false, {}, {}, {}};
    subscriptions[2] = {"family", "sub3", "우리 가족", std::nullopt, std::nullopt, "", false, {}, {}, {}};
    subscriptions[3] = {"piano", "sub4", "piano lessons", std::nullopt, std::string("Tuesday 5 pm"), "", false, {}, {}, {}};
    overview.setSubscriptions(subscriptions);
    overview.setLoggedIn(false);
    overview.start();

    // The feed address is never fetched here; setAvailable marks a release as available directly.
    UpdateChecker updates(UpdateChecker::Setup{nullptr, nullptr, "https://example.invalid/latest.json", 1, nullptr});
    updates.setAvailable(AppRelease{"1.4.0", 14, std::nullopt, "https://example.invalid/download",
                                    std::string("메시지 검색이 빨라지고 다크 모드가 다듬어졌습니다.\n기타 수정")});

    // The loader gets no network pieces; every picture in this test is inline data.
    ImageLoader images({nullptr, std::nullopt, nullptr});
    CardContext cards(nullptr, &images);
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Pelimo"));
    // setCentralWidget hands ownership of `content` to the window.
    auto* content = new InboxWindowContent({&controller, &overview, &updates, &avatars, nullptr, &cards});
    window.setCentralWidget(content);
    window.resize(1040, 680);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    controller.openMessage("school", "s2");
    // The test waits until the feed holds 11 entries for this data and no scroll is pending after
    // opening s2.
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.feedItems().size() == 11 && !controller.pendingScroll(); }, 5000));
    QTest::qWait(600); // the scroll and the outline's fade-in

    const QString dir = testing::screenshotFolder();
    QDir().mkpath(dir);
    // At scale 2 (QT_SCALE_FACTOR=2) the pictures carry "@2x" in their names.
    const QString scale = window.devicePixelRatioF() > 1.5 ? QStringLiteral("@2x") : QString();
    FeedCardHost* host = content->feed()->cardHost();
    QTest::qWait(300); // the picture decodes on the pool
    const QImage shot = window.grab().toImage();
    ASSERT_TRUE(shot.save(dir + QStringLiteral("/inbox-window%1.png").arg(scale)));
    // As wide as the window's smallest, or the whole screen where that is narrower.
    EXPECT_GE(shot.width() / shot.devicePixelRatio(), std::min(820, window.screen()->availableGeometry().width()));
    expectCardsWhole(host, "light");
    testing::expectWindowsOnScreen("inbox");

    // Further down the feed: the thread, the picture.
    host->verticalScrollBar()->setValue(host->verticalScrollBar()->maximum());
    // A short pause after scrolling to the end, where the thread and the picture are, lets them
    // lay out before the grab.
    QTest::qWait(300);
    ASSERT_TRUE(window.grab().toImage().save(dir + QStringLiteral("/inbox-window-end%1.png").arg(scale)));
    expectCardsWhole(host, "light, end");
    // The view scrolls back to the top so the dark grab shows the same part of the feed as the
    // light one.
    host->verticalScrollBar()->setValue(0);

    // The same window in the dark palette.
    Theme::apply(ThemeMode::dark);
    QTest::qWait(100);
    ASSERT_TRUE(window.grab().toImage().save(dir + QStringLiteral("/inbox-window-dark%1.png").arg(scale)));
    expectCardsWhole(host, "dark");
    // The thread's "대화" divider lines stand out from the card in the dark palette too.
    int dividers = 0;
    for (MessageCardWidget* card : host->shownCards()) {
        // `background` is sampled 4 pixels below the middle of the card's top edge. The divider
        // point is scaled by the picture's pixel ratio because grab() images are in device pixels.
        const QImage picture = card->grab().toImage();
        const QColor background = picture.pixelColor(card->width() / 2, 4);
        for (QWidget* line : card->findChildren<QWidget*>(QStringLiteral("dividerLine"))) {
            if (!line->isVisible())
                continue;
            ++dividers;
            const QPoint middle = line->mapTo(card, QPoint(line->width() / 2, 0)) * picture.devicePixelRatio();
            const QColor drawn = picture.pixelColor(middle);
            // A lightness difference of 30 on the 0–255 scale counts as standing out.
            EXPECT_GE(std::abs(drawn.lightness() - background.lightness()), 30)
                << card->card().id() << " " << drawn.name().toStdString() << " on " << background.name().toStdString();
        }
    }
    // At least one visible divider is required, so the contrast check cannot pass with no dividers
    // on screen.
    EXPECT_GT(dividers, 0);
    Theme::apply(ThemeMode::light);

    // The narrowest window.
    window.resize(InboxWindowContent::minimumWidth, 680);
    QTest::qWait(100);
    // The window is narrowed to its minimum width and the feed is scrolled halfway before the
    // grab.
    host->verticalScrollBar()->setValue(host->verticalScrollBar()->maximum() / 2);
    QTest::qWait(200);
    ASSERT_TRUE(window.grab().toImage().save(dir + QStringLiteral("/inbox-window-820%1.png").arg(scale)));
    expectCardsWhole(host, "820");
    testing::expectWindowsOnScreen("inbox at its narrowest");

    MenubarWindow menubar(&overview, &controller, &avatars);
    // A frameless top-level window lets the menu-bar content be grabbed like any other window.
    menubar.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    overview.setOperatorUnseenTotal(2);
    menubar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menubar));
    QTest::qWait(100);
    ASSERT_TRUE(menubar.grab().toImage().save(dir + QStringLiteral("/menubar-window%1.png").arg(scale)));
    testing::expectWindowsOnScreen("menu-bar window");
    Theme::apply(ThemeMode::dark);
    QTest::qWait(100);
    ASSERT_TRUE(menubar.grab().toImage().save(dir + QStringLiteral("/menubar-window-dark%1.png").arg(scale)));
    Theme::apply(ThemeMode::light);
    menubar.hide();

    // The tray bell at the tray's sizes: unread, and unread with a D-Day today, on a dark panel.
    QImage bells(3 * 40, 2 * 30, QImage::Format_ARGB32);
    // The sheet is 120×60 with a dark fill: rows are bell states and columns are sizes 16, 22 and
    // 24, at a 40×30 pitch. For example, the 24 px icon in row two is drawn at (84, 33) and ends
    // at y = 57.
    bells.fill(QColor(0x30, 0x30, 0x33));
    {
        QPainter painter(&bells);
        int row = 0;
        for (const MenubarBellLabel label : {MenubarBellLabel{true, false}, MenubarBellLabel{true, true}}) {
            const QIcon icon = MenubarBell::icon(label, Qt::white);
            int column = 0;
            for (int size : {16, 22, 24})
                painter.drawPixmap(column++ * 40 + 4, row * 30 + 3, icon.pixmap(size, size));
            ++row;
        }
    }
    ASSERT_TRUE(bells.save(dir + QStringLiteral("/tray-bell%1.png").arg(scale)));

    // `shot` is the first light-theme grab of the inbox window, taken earlier.
    EXPECT_TRUE(testing::showsSomething(shot));

    // A card's menu opened at the screen's bottom-right corner: it opens up and to the left,
    // whole on the screen.
    window.resize(1040, 680);
    QTest::qWait(100);
    // The corner point is kept 2 pixels inside the available area.
    const QPoint corner = window.screen()->availableGeometry().bottomRight() - QPoint(2, 2);
    testing::inBothThemes([&](const QString& suffix) {
        MessageCardWidget* card = host->shownCards().front();
        auto* body = card->findChild<WrappedText*>();
        ASSERT_TRUE(body);
        // The event's local position is the centre of the body text in card coordinates; its
        // global position is the screen corner.
        QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, body->mapTo(card, body->rect().center()), corner);
        QApplication::sendEvent(card, &menuEvent);
        ASSERT_TRUE(QTest::qWaitFor([] { return testing::shownMenu(); }));
        QMenu* menu = testing::shownMenu();
        QTest::qWait(50);
        testing::shoot(menu, QStringLiteral("inbox-card-menu") + suffix);
        // The menu must cover a point 4 pixels further up and to the left of the corner, which
        // holds only if it opened toward the inside of the screen.
        EXPECT_TRUE(menu->geometry().contains(corner - QPoint(4, 4)))
            << testing::describeRect(menu->geometry()) << " opened at " << corner.x() << "," << corner.y();
        menu->close();
        QTest::qWait(50);
    });

    // The notice of a removal from channels with long names, in the window at its narrowest:
    // every line wraps inside the detail area.
    window.resize(InboxWindowContent::minimumWidth, 680);
    // With no selection the detail area shows the notice. qobject_cast yields null when the
    // current detail is anything else, so the ASSERT below catches that case.
    controller.setSelection(std::nullopt);
    controller.setDetailNotice(DetailNoticeKind::removedFromChannel(
        {"한빛초등학교 3학년 2반 학부모 알림장 — 2026학년도 1학기 현장 체험 학습과 방과후 프로그램 안내 채널",
         "과학 동아리 별과 행성을 보는 모임의 금요일 저녁 옥상 천문대 관측회"}));
    QTest::qWait(100);
    auto* notice = qobject_cast<DetailNoticeView*>(content->currentDetail());
    ASSERT_TRUE(notice);
    ASSERT_TRUE(notice->titleText().contains(QStringLiteral("한빛초등학교"))
                || notice->descriptionText().contains(QStringLiteral("한빛초등학교")));
    testing::shootInBothThemes(&window, QStringLiteral("inbox-removal-notice"));
    // Each non-empty label must lie inside the notice and, when word-wrapped, be tall enough for
    // its wrapped text.
    for (QLabel* label : notice->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        const QRect inNotice(label->mapTo(notice, QPoint(0, 0)), label->size());
        EXPECT_TRUE(notice->rect().contains(inNotice)) << label->text().toStdString() << " at " << testing::describeRect(inNotice);
        if (label->wordWrap()) {
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << label->text().toStdString();
        }
    }
    // The notice is cleared so the viewer steps below start without it.
    controller.setDetailNotice(std::nullopt);

    // A picture in the viewer, large and small: the window sizes itself to the picture within the
    // screen.
    const struct {
        // `id` becomes the message id of the request; the viewer is found by that id.
        const char* id;
        QSize size;
        const char* name;
    } pictures[] = {{"big", {4000, 2600}, "image-viewer-large"}, {"small", {64, 40}, "image-viewer-small"}};
    for (const auto& picture : pictures) {
        Q_EMIT cards.imageOpenRequested(MessageImageRequest{picture.id, dataImage(picture.size.width(), picture.size.height()), "우리 가족",
                                            std::string("운동회 단체 사진"), ago(minutes(5))});
        ImageViewerWindow* viewer = nullptr;
        // Among the visible top-level windows, the viewer must have its image and match this
        // picture's id, so a viewer from the previous iteration cannot be taken for this one.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* found = qobject_cast<ImageViewerWindow*>(top); found && found->isVisible() && found->hasImage()
                    && found->navigator().request().messageId == picture.id)
                    viewer = found;
            return viewer != nullptr;
        }, 10000)) << picture.name;
        QTest::qWait(200);
        testing::shootInBothThemes(viewer, QString::fromLatin1(picture.name));
        // The viewer is closed before the next picture, and a short wait lets the close take
        // effect.
        viewer->close();
        QTest::qWait(50);
    }
}

} // namespace
} // namespace pelimo
