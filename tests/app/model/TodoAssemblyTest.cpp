// The to-do capability in the assembled application: the card menu's "할 일로 저장" opens the
// sheet on the to-do screen, a reminder's click opens the screen on its to-do, and the sidebar's
// to-do row follows the list.

#include "tests/app/model/AssembledApp.h"

#include "app/assembly/AppAssembly.h"
#include "app/cards/CardContext.h"
#include "app/inbox/FeedCardHost.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/inbox/InboxWindowContent.h"
#include "app/inbox/MessageFeedView.h"
#include "app/shell/MainWindow.h"
#include "app/todo/TodoAddSheet.h"
#include "app/todo/TodoStore.h"
#include "app/todo/TodoView.h"
#include "core/todo/TodoReminders.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using testing::waitFor;

class TodoAssemblyTest : public testing::AssembledApp {};

TEST_F(TodoAssemblyTest, CardDraftAndReminderClickReachTheToDoScreen)
{
    ApplicationShell shell({QStringLiteral("pelimo")});
    ASSERT_EQ(start(shell), ApplicationShell::StartResult::running);
    AppModel* model = AppAssembly::modelOf(shell);
    ASSERT_NE(model, nullptr);
    auto* content = shell.mainWindow()->findChild<InboxWindowContent*>();
    ASSERT_NE(content, nullptr);
    auto* store = model->findChild<TodoStore*>();
    ASSERT_NE(store, nullptr);
    // The to-do screen is made when it is first selected.
    EXPECT_EQ(content->findChild<TodoView*>(), nullptr);

    // The card menu offers "할 일로 저장"; it opens the sheet on the to-do screen with the message.
    auto* context = model->findChild<CardContext*>();
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(context->todoDraftsOffered());
    FeedCardHost* cards = content->feed()->cardHost();
    ASSERT_TRUE(waitFor([&] { return cards->cardWidgetCount() == 1; }));
    context->requestTodoDraft(cards->feedCards()[0].root);
    EXPECT_EQ(model->feed()->selection(), SidebarItem::todo());
    auto* screen = content->findChild<TodoView*>();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitFor([&] { return screen->sheet() != nullptr; }));
    TodoAddSheet* sheet = screen->sheet();
    EXPECT_EQ(sheet->caption()->text(), QStringLiteral("할 일로 저장"));
    EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("첫 알림"));
    sheet->confirmButton()->click();
    ASSERT_TRUE(waitFor([&] { return store->items().size() == 1; }));
    EXPECT_FALSE(model->pendingTodoDraft());
    EXPECT_EQ(store->items()[0].sourceAppName, "테스트 학급");
    EXPECT_EQ(model->overview()->todos().size(), 1u);

    // A reminder's click: the window on the to-do screen, the to-do ringed, the request used up.
    model->feed()->setSelection(SidebarItem::app(stand.channel.id));
    const std::string id = store->items()[0].id.text();
    center.click({{"todoId", id}, {"reminderId", TodoCalc::reminderIdentifier(store->items()[0].id)}});
    EXPECT_TRUE(waitFor([&] { return screen->highlightedId() == std::optional<std::string>(id); }));
    EXPECT_EQ(model->feed()->selection(), SidebarItem::todo());
    EXPECT_FALSE(model->pendingTodoItemId());
}

} // namespace
} // namespace pelimo
