/*
 * Shared builders and a fixture for the inbox tests. Messages and subscriptions are built with
 * fixed channel names. CountingAccess wraps LocalInboxAccess to record the feed window and refresh
 * requests, and to make deletes fail on demand. InboxFixture wires store, access, controller and
 * overview in SetUp, in that order, since each uses the one before. Store results arrive through
 * guiDispatcher as queued events, so tests see them only while the event loop runs, which waitFor
 * does until its deadline.
 */
#pragma once

// A local inbox in memory with two subscribed channels, the controller and overview over it, and
// deliveries posted to the GUI thread as in the application.

#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "core/inbox/InboxAccess.h"
#include "core/store/LocalStore.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace pelimo::test {

inline Dispatcher guiDispatcher()
{
    // A queued invocation on the application object runs each delivery on the GUI thread at the
    // next event processing, never inside the store call that produced it.
    return [](std::function<void()> delivery) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(delivery), Qt::QueuedConnection);
    };
}

inline Timestamp minutesAgo(int minutes)
{
    // Cast to milliseconds to match the precision Timestamp is built from.
    const auto now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    return now - std::chrono::minutes(minutes);
}

inline InboxItem message(const std::string& channel, const std::string& id, Timestamp at, std::string title,
                         std::string body)
{
    InboxItem item;
    item.messageId = id;
    item.title = std::move(title);
    item.body = std::move(body);
    item.createdAt = at;
    // Each message is its own thread, so a feed shows it as a separate card.
    item.threadId = id;
    // Only "school" has its own name; every other channel id, "left" included, is named "과학 동아리".
    item.application = {channel, channel == "school" ? "한빛초등학교" : "과학 동아리", std::nullopt};
    return item;
}

inline SubscriptionSummary subscription(const std::string& channel, const std::string& name,
                                        std::optional<std::string> description = {})
{
    SubscriptionSummary s;
    s.applicationId = channel;
    // The subscription id comes from the channel, e.g. "sub-school".
    s.subscriptionId = "sub-" + channel;
    s.applicationName = name;
    s.applicationDescription = std::move(description);
    return s;
}

// Counts what the access is asked to do, on top of the local store.
class CountingAccess : public InboxAccess {
public:
    explicit CountingAccess(std::shared_ptr<LocalStore> store) : local(std::move(store)) {}

    Observation observeItems(std::optional<std::string> appId, std::optional<std::int64_t> limit,
                             std::function<void(std::vector<InboxItem>)> onItems,
                             std::function<void(const DatabaseError&)> onError) const override
    {
        // The feed's window: the overview's observation of recent messages (no channel) starts on
        // the pool and may come later, so it is not counted.
        if (appId)
            lastLimit = limit.value_or(-1);
        return local.observeItems(std::move(appId), limit, std::move(onItems), std::move(onError));
    }
    Observation observeUnread(std::function<void(UnreadSnapshot)> onSnapshot,
                              std::function<void(const DatabaseError&)> onError) const override
    {
        return local.observeUnread(std::move(onSnapshot), std::move(onError));
    }
    void markAppRead(const std::string& appId) override { local.markAppRead(appId); }
    void deleteMessages(const std::vector<std::string>& ids) override
    {
        // Throws before reaching the store, so a failed delete leaves every row in place.
        if (failDeletes)
            throw DatabaseError("disk full", 13);
        local.deleteMessages(ids);
    }
    // Does no work and only counts, so tests can check a refresh was asked for without any
    // network.
    void refreshLatest(const std::string&, int) override { ++refreshes; }

    LocalInboxAccess local;
    // Mutable because observeItems is const yet has to record the limit.
    mutable std::atomic<std::int64_t> lastLimit{0};
    std::atomic<int> refreshes{0};
    std::atomic<bool> failDeletes{false};
};

class InboxFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        store = LocalStore::openInMemory(guiDispatcher());
        access = std::make_shared<CountingAccess>(store);
        controller = std::make_unique<InboxFeedController>(access);
        overview = std::make_unique<InboxOverview>(access);
        // The main window's part: every new selection runs the reaction.
        QObject::connect(controller.get(), &InboxFeedController::selectionChanged, controller.get(),
                         [c = controller.get()] { c->handleSelectionChange(); });
        overview->setSubscriptions({subscription("school", "한빛초등학교", "가정통신문과 알림"),
                                    subscription("science", "과학 동아리", std::string())});
        overview->start();
    }

    void TearDown() override
    {
        // Controller and overview go first. processEvents then runs deliveries still queued while
        // the store member is alive, since members are destroyed only after TearDown.
        controller.reset();
        overview.reset();
        QCoreApplication::processEvents();
    }

    // Writes through the store; observers see the change only when the posted delivery runs.
    void seed(const std::vector<InboxItem>& items) { store->upsertItems(items); }

    // n messages of the channel, newest first "<prefix>0".
    std::vector<InboxItem> many(const std::string& channel, const std::string& prefix, int n)
    {
        std::vector<InboxItem> items;
        for (int i = 0; i < n; ++i)
            items.push_back(message(channel, prefix + std::to_string(i), minutesAgo(i + 1), "알림 " + std::to_string(i),
                                    "본문 " + std::to_string(i)));
        return items;
    }

    template<typename Predicate>
    static bool waitFor(Predicate predicate, int ms = 3000)
    {
        // Keeps processing events until the predicate holds. Returns false if it still fails after
        // ms, 3000 by default.
        return QTest::qWaitFor(predicate, ms);
    }

    // Types text into a widget one key event at a time, as a keyboard (or input method) would.
    static void typeText(QWidget* widget, const QString& text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(widget, &press);
            // A release follows each press, as a real key stroke would send.
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(widget, &release);
        }
    }

    // Message ids in the order the controller's feed holds them, newest first in these tests.
    std::vector<std::string> feedIds() const
    {
        std::vector<std::string> ids;
        for (const InboxItem& item : controller->feedItems())
            ids.push_back(item.messageId);
        return ids;
    }

    std::shared_ptr<LocalStore> store;
    std::shared_ptr<CountingAccess> access;
    std::unique_ptr<InboxFeedController> controller;
    std::unique_ptr<InboxOverview> overview;
};

} // namespace pelimo::test
