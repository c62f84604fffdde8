// The application as the process starts it: the shell with the model attached, against the
// stand-in service, with the shell's own runtime and config folders (the offscreen platform has
// no tray, so a quiet start keeps the window minimised).

#include "tests/app/model/ModelFixture.h"

#include "app/cards/CardContext.h"
#include "app/cards/FeedCardHost.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/InboxWindowContent.h"
#include "app/inbox/MessageFeedView.h"
#include "app/model/AppAssembly.h"
#include "app/shell/MainWindow.h"
#include "app/sync/InboxPoller.h"

#include <QApplication>
#include <QCoroTask>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <fstream>

namespace pelimo {
namespace {

using testing::RecordingCenter;
using testing::ServiceWithChannel;
using testing::setupFor;
using testing::waitUntil;

class AppAssemblyTest : public ::testing::Test {
protected:
    AppAssemblyTest()
    {
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    }

    QTemporaryDir runtime;
    QTemporaryDir config;
    QTemporaryDir data;
    ServiceWithChannel stand;
    RecordingCenter center;
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();
    InMemoryKeyValueStore defaults;
    int argc = 1;
    char name[7] = "pelimo";
    char* argv[2] = {name, nullptr};
    QApplication app{argc, argv};
};

TEST_F(AppAssemblyTest, AQuietStartSyncsAndAnnouncesFromTheTrayAlone)
{
    ApplicationShell shell({QStringLiteral("pelimo"), QStringLiteral("--quiet-start")});
    shell.setAttach(AppAssembly::attachWith(setupFor(stand.service, data, center, tokens, defaults)));
    ASSERT_EQ(shell.start(), ApplicationShell::StartResult::running);
    AppModel* model = AppAssembly::modelOf(shell);
    ASSERT_NE(model, nullptr);

    // No window comes up, yet the device registers, syncs and the poller runs.
    ASSERT_TRUE(waitUntil([&] { return model->poller()->primed(); }));
    EXPECT_TRUE(tokens->token().has_value());
    EXPECT_TRUE(shell.mainWindow()->isMinimized() || !shell.mainWindow()->isVisible());
    // Nothing was looked at, so nothing was marked read.
    EXPECT_TRUE(waitUntil([&] { return model->overview()->unreadTotal() == 1; }));
    EXPECT_NE(model->feed()->selection(), SidebarItem::app(stand.channel.id));

    const auto posted = stand.post("조용히 시작한 뒤");
    QCoro::waitFor(model->poller()->pollNow());
    ASSERT_EQ(center.added.size(), 1u);
    EXPECT_EQ(center.added[0].identifier, posted.id);

    // Clicking it brings the window forward on that message.
    center.click(center.added[0].content.userInfo);
    EXPECT_TRUE(shell.mainWindow()->isVisible());
    EXPECT_FALSE(shell.mainWindow()->isMinimized());
    EXPECT_TRUE(waitUntil([&] { return model->feed()->selection() == SidebarItem::app(stand.channel.id); }));
    EXPECT_EQ(model->feed()->highlightId(), posted.id);
}

TEST_F(AppAssemblyTest, AnInboxKeptInMemoryIsAnnouncedInTheWindowUntilClosed)
{
    std::ofstream(std::filesystem::path(data.path().toStdString()) / "Pelimo") << "a file where the folder goes";
    ApplicationShell shell({QStringLiteral("pelimo")});
    shell.setAttach(AppAssembly::attachWith(setupFor(stand.service, data, center, tokens, defaults)));
    ASSERT_EQ(shell.start(), ApplicationShell::StartResult::running);
    AppModel* model = AppAssembly::modelOf(shell);
    ASSERT_NE(model, nullptr);

    EXPECT_EQ(shell.mainWindow()->notice(), AppModel::inMemoryStoreNotice());
    // The window's appearance bootstraps and selects the channel.
    EXPECT_TRUE(waitUntil([&] { return model->feed()->selection() == SidebarItem::app(stand.channel.id); }));

    model->dismissStorageNotice();
    EXPECT_TRUE(shell.mainWindow()->notice().isEmpty());
}

TEST_F(AppAssemblyTest, TheFeedShowsASyncedChannelAsMessageCards)
{
    ApplicationShell shell({QStringLiteral("pelimo")});
    shell.setAttach(AppAssembly::attachWith(setupFor(stand.service, data, center, tokens, defaults)));
    ASSERT_EQ(shell.start(), ApplicationShell::StartResult::running);
    AppModel* model = AppAssembly::modelOf(shell);
    ASSERT_NE(model, nullptr);
    auto* content = shell.mainWindow()->findChild<InboxWindowContent*>();
    ASSERT_NE(content, nullptr);
    FeedCardHost* cards = content->feed()->cardHost();
    ASSERT_NE(cards, nullptr);

    ASSERT_TRUE(waitUntil([&] { return model->feed()->selection() == SidebarItem::app(stand.channel.id); }));
    EXPECT_TRUE(waitUntil([&] { return cards->cardWidgetCount() == 1; }));

    // A card's "D-Day" leaves its draft with the model and opens that screen.
    const auto feedCards = cards->feedCards();
    ASSERT_EQ(feedCards.size(), 1u);
    auto* context = model->findChild<CardContext*>();
    ASSERT_NE(context, nullptr);
    context->requestDDayDraft(feedCards[0].root);
    ASSERT_TRUE(model->pendingDDayDraft().has_value());
    EXPECT_EQ(model->pendingDDayDraft()->appId, stand.channel.id);
    EXPECT_EQ(model->feed()->selection(), SidebarItem::dday());
}

} // namespace
} // namespace pelimo
