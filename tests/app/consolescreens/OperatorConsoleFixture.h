// The operator's side as the app assembles it, for tests that drive it: the console module's
// stores signed in to the stand-in's console seed, and the console pane bound to the channel store
// in a window painted as the main window's detail area, on the seed's classroom channel.

#pragma once

#include "app/cards/ImageLoader.h"
#include "app/composer/ComposerSheet.h"
#include "app/composer/RemindSheet.h"
#include "app/console/AccountStore.h"
#include "app/console/ConsoleHub.h"
#include "app/console/MyChannelStore.h"
#include "app/consolescreens/ConsolePane.h"
#include "app/consolescreens/ConsoleScreens.h"
#include "app/consolescreens/DashboardView.h"
#include "app/inbox/InboxFeedController.h"
#include "app/responses/RecipientListModel.h"
#include "app/responses/ResponseDetailView.h"
#include "app/responses/ThreadView.h"
#include "core/identity/InMemoryTokenStore.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "tests/app/console/AttachedConsole.h"
#include "tests/app/model/ModelFixture.h"
#include "tests/support/StandInService.h"
#include "tests/support/WaitFor.h"

#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace pelimo::testing {

// Korean text as typed (QTest's key clicks take only ASCII).
inline void type(QLineEdit* field, const QString& text)
{
    // insert adds at the cursor, so typing twice into one field appends instead of replacing.
    field->setFocus();
    field->insert(text);
}

inline void type(QPlainTextEdit* editor, const QString& text)
{
    editor->setFocus();
    editor->insertPlainText(text);
}

class OperatorConsoleFixture : public ::testing::Test {
protected:
    // The service's seed and the operator and channel the console opens on.
    struct Seeded {
        std::string email;
        std::string channelName;
    };
    // Derived fixtures override this to seed another data set; SetUp calls it before
    // service.start(), so seeding is done before the service answers requests.
    virtual Seeded seed()
    {
        // This password must match the one SetUp logs in with.
        service.seedConsole("demo1234");
        return {"demo@pelimo.app", "3학년 2반 알림장"};
    }

    void SetUp() override
    {
        const Seeded seeded = seed();
        service.start();
        // The model gets the temporary folder, the recording center, device tokens and defaults;
        // the console then attaches with its own session token store.
        model = std::make_unique<AppModel>(testing::setupFor(service, folder, center, deviceTokens, defaults));
        console = std::make_unique<AttachedConsole>(*model, sessionTokens);
        hub = console->hub;
        ASSERT_NE(hub, nullptr);
        store = hub->channel();
        // Waits for the login to finish; the channel list read next comes from it.
        ASSERT_TRUE(QCoro::waitFor(hub->account()->login(seeded.email, "demo1234")));
        // Finds the channel id by name; if two channels share the name, the last one listed wins.
        for (const auto& channel : hub->account()->channels())
            if (channel.name == seeded.channelName)
                classroom = channel.id;
        ASSERT_FALSE(classroom.empty());

        window = std::make_unique<QWidget>();
        window->resize(1100, 820);
        // As the main window's detail area: its background role is inherited by the screens.
        window->setAutoFillBackground(true);
        window->setBackgroundRole(QPalette::AlternateBase);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Parented to the window, so it is destroyed with it.
        images = new ImageLoader({model->services().transport, std::nullopt, model->pool()}, window.get());
        model->feed()->setSelection(SidebarItem::myChannel(classroom));
        // The readiness wait at the end of SetUp depends on this selection having been handled.
        model->feed()->handleSelectionChange(); // what the window does on a new selection
        // qobject_cast gives null if the returned widget is not a ConsolePane, which the next
        // assertion catches.
        pane = qobject_cast<ConsolePane*>(makeConsoleScreens(model.get(), hub, nullptr, images, window.get()));
        ASSERT_NE(pane, nullptr);
        layout->addWidget(pane);
        window->show();
        // Ready means the channel is loaded, nothing is loading and there is an open question; on
        // timeout the message prints the appId, loading flag and error.
        ASSERT_TRUE(waitFor([&] { return store->channel() && !store->loading() && store->activeAskId(); }))
            << "appId " << store->appId().value_or("-") << " channel " << store->channel().has_value() << " loading "
            << store->loading() << " error " << store->errorMessage().value_or("-");
    }

    void TearDown() override
    {
        // The window and its screens are destroyed before the model they were built from.
        window.reset();
        model.reset();
    }

    QPushButton* toolbar(const char* name) { return pane->toolbarButton(QString::fromUtf8(name)); }

    ComposerSheet* composer() { return window->findChild<ComposerSheet*>(QStringLiteral("composerSheet")); }
    RemindSheet* remindSheet() { return window->findChild<RemindSheet*>(QStringLiteral("remindSheet")); }
    ResponseDetailView* responseView() { return qobject_cast<ResponseDetailView*>(pane->responseScreen()); }
    ThreadView* threadView() { return qobject_cast<ThreadView*>(pane->threadScreen()); }

    ComposerSheet* openComposer()
    {
        toolbar("toolbarCompose")->click();
        // EXPECT rather than ASSERT because the helper returns a value; on timeout the result may
        // be null, so callers assert on it.
        EXPECT_TRUE(waitFor([&] { return composer() && composer()->isVisible(); }));
        return composer();
    }

    // Opens the open question's responses from the dashboard and waits until they are shown.
    ResponseDetailView* openQuestion()
    {
        // The dashboard's heroDetails button; if it is missing the helper records a failure and
        // returns null.
        auto* details = pane->dashboard()->findChild<QPushButton*>(QStringLiteral("heroDetails"));
        EXPECT_NE(details, nullptr);
        if (!details)
            return nullptr;
        details->click();
        // Waits until the view has finished loading and lists at least one recipient row.
        EXPECT_TRUE(waitFor([&] {
            return responseView() && !responseView()->loading() && responseView()->recipientModel()->rowCount() > 0;
        }));
        return responseView();
    }

    // Returns the (skip + 1)th row whose ButtonRole text is non-empty; with skip = 1 the first
    // such row is passed over and the second returned. Because of the short-circuit in &&, skip is
    // counted down only on rows that have a button. An invalid index means there were too few.
    QModelIndex rowWithThread(ResponseDetailView* view, int skip = 0)
    {
        RecipientListModel* rows = view->recipientModel();
        for (int i = 0; i < rows->rowCount(); ++i) {
            const QModelIndex index = rows->index(i);
            if (!index.data(RecipientListModel::ButtonRole).toString().isEmpty() && skip-- == 0)
                return index;
        }
        return {};
    }

    void clickThreadButton(ResponseDetailView* view, const QModelIndex& index)
    {
        // Scrolls first so visualRect gives the row's on-screen rectangle.
        view->recipientList()->scrollTo(index);
        // Builds the style option the delegate would paint with, so buttonRect yields the same
        // rectangle and the click hits the button rather than the row body.
        QStyleOptionViewItem option;
        option.initFrom(view->recipientList()->viewport());
        option.rect = view->recipientList()->visualRect(index);
        const QRect button = RecipientDelegate::buttonRect(option, index);
        ASSERT_TRUE(button.isValid());
        QTest::mouseClick(view->recipientList()->viewport(), Qt::LeftButton, {}, button.center());
    }

    // Declared first, so it is destroyed after every member below it.
    standin::Service service;
    QTemporaryDir folder;
    RecordingCenter center;
    std::shared_ptr<InMemoryTokenStore> deviceTokens = std::make_shared<InMemoryTokenStore>();
    std::shared_ptr<InMemoryTokenStore> sessionTokens = std::make_shared<InMemoryTokenStore>();
    InMemoryKeyValueStore defaults;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<AttachedConsole> console;
    // Taken from the console in SetUp and not owned here; store comes from the same hub.
    ConsoleHub* hub = nullptr;
    MyChannelStore* store = nullptr;
    std::string classroom;
    std::unique_ptr<QWidget> window;
    ImageLoader* images = nullptr;
    ConsolePane* pane = nullptr;
};

} // namespace pelimo::testing
