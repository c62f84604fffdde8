/*
 * Helpers for the console screen tests. shoot() shows a widget and saves a PNG of it. at() and
 * now() make millisecond Timestamps. member() and channel() build sample records. FakeStore fills
 * every ConsoleActions callback so that calls are recorded as strings. Its awaitable operations go
 * through one coroutine that answers with the current `failure` after `delay`. Tests change those
 * two fields between clicks to drive success, failure and in-flight states.
 */
#pragma once

#include "app/consolescreens/ConsoleActions.h"
#include "app/consolescreens/ConsoleViewState.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QWidget>
#include "tests/support/WaitFor.h"
#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <vector>

namespace pelimo::testing {

// An invalid (default) size keeps the widget's own size.
inline void shoot(QWidget* widget, const QString& name, QSize size = {})
{
    if (size.isValid())
        widget->resize(size);
    widget->show();
    // Five passes give queued layout and paint events a few rounds to run before the grab. The
    // file lands in the current working directory as name + ".png".
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    widget->grab().save(QDir::current().filePath(name + QStringLiteral(".png")));
}

// Midnight of the given day on the system clock plus `hour`, cut to milliseconds, so at(y, m, d)
// is 09:00 of that day. The day is not range-checked.
inline Timestamp at(int year, int month, int day, int hour = 9)
{
    return std::chrono::time_point_cast<std::chrono::milliseconds>(
        std::chrono::sys_days{std::chrono::year{year} / month / day} + std::chrono::hours(hour));
}

inline Timestamp now()
{
    // Cut to milliseconds so it compares cleanly with Timestamps made by at().
    return std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

// Platform and creation time are fixed so that members differ only in the fields the tests pass.
// An empty name and std::nullopt are separate cases here.
inline ConsoleSubscriber member(std::string id, std::optional<std::string> name, std::optional<std::string> externalId,
                                bool push = true, std::optional<std::string> note = std::nullopt)
{
    ConsoleSubscriber m;
    m.subscriptionId = std::move(id);
    m.platform = "ios";
    m.ownerDisplayName = std::move(name);
    m.externalId = std::move(externalId);
    m.pushEnabled = push;
    m.ownerNote = std::move(note);
    m.createdAt = at(2026, 3, 4);
    return m;
}

inline ConsoleAppDetail channel()
{
    ConsoleAppDetail c;
    c.id = "app-1";
    // The markup in the name lets tests check that it is shown as literal text.
    c.name = "햇살 유치원 <b>7반</b>";
    c.subscribeCode = "SUN7-2026";
    c.description = "7반 알림";
    // "optional" is the mode for which SettingsViewTest expects the prompt field to be visible.
    c.externalIdMode = "optional";
    c.externalIdPrompt = "자녀 이름을 입력해 주세요";
    return c;
}

// Records what the screens ask of the store; each operation answers `failure` after `delay`.
struct FakeStore {
    ConsoleActions actions;
    // Every recorded call in arrival order, as "kind:id" style strings. count() matches them by
    // prefix.
    std::vector<std::string> calls;
    // Assigning text makes each later awaited operation fail with it. reset() makes them succeed.
    // It is read when the answer is given, not when the call starts.
    ActionResult failure;
    // A positive value keeps each awaited operation in flight that long, so tests can see disabled
    // buttons and double clicks.
    std::chrono::milliseconds delay{0};
    std::vector<std::pair<std::string, std::string>> savedFields;
    // Kept next to composeCalled because std::nullopt ("everyone") alone cannot tell a call from
    // no call.
    std::optional<std::vector<ConsoleSubscriber>> composed;
    bool composeCalled = false;
    std::set<std::string> selected;
    bool selecting = false;
    std::vector<ConsoleScreen> screens;
    std::vector<std::string> toasts;

    FakeStore()
    {
        // Logs the call before any sleep, so count() sees it at once. The string is taken by value
        // so it stays valid across the suspension.
        auto answer = [this](std::string call) -> QCoro::Task<ActionResult> {
            calls.push_back(call);
            if (delay.count() > 0)
                co_await QCoro::sleepFor(delay);
            co_return failure;
        };
        actions.setScreen = [this](ConsoleScreen s) {
            calls.push_back("screen");
            screens.push_back(s);
        };
        actions.markDashboardSeen = [this] { calls.push_back("seen"); };
        actions.openResponse = [this](std::string id) { calls.push_back("response:" + id); };
        actions.openRemind = [this](std::string id) { calls.push_back("remind:" + id); };
        actions.compose = [this](std::optional<std::vector<ConsoleSubscriber>> to) {
            composeCalled = true;
            composed = std::move(to);
        };
        actions.setSelecting = [this](bool on) { selecting = on; };
        actions.setSelected = [this](std::set<std::string> ids) { selected = std::move(ids); };
        // Encodes id, name and note joined by ':', so a test can check all three in one string.
        actions.updateMember = [answer](ConsoleSubscriber m, std::string name, std::string note) {
            return answer("update:" + m.subscriptionId + ":" + name + ":" + note);
        };
        actions.removeMember = [answer](ConsoleSubscriber m) { return answer("remove:" + m.subscriptionId); };
        actions.approveRelease = [answer](ReleaseRequest r) { return answer("approve:" + r.id); };
        actions.dismissRelease = [answer](ReleaseRequest r) { return answer("dismiss:" + r.id); };
        actions.loadScheduled = [answer] { return answer("scheduled"); };
        // Bypasses `answer`: it logs "dashboardPage:" or "historyPage:" plus the direction, then
        // completes at once, ignoring both failure and delay.
        actions.loadHistoryPage = [this](bool dashboard, int direction) -> QCoro::Task<> {
            calls.push_back(std::string(dashboard ? "dashboardPage:" : "historyPage:") + std::to_string(direction));
            co_return;
        };
        actions.cancelScheduled = [answer](std::string id) { return answer("cancel:" + id); };
        actions.showToast = [this](std::string text) { toasts.push_back(text); };
        // Keeps the last field list before answering, so the diff can be checked even when the
        // save fails.
        actions.saveSettings = [this, answer](std::vector<std::pair<std::string, std::string>> fields) {
            savedFields = fields;
            return answer("save");
        };
    }

    // rfind(prefix, 0) == 0 is a starts-with test. "cancel:" counts both "cancel:sch-1" and
    // "cancel:sch-2", and an empty prefix counts every call.
    std::size_t count(const std::string& prefix) const
    {
        return std::size_t(std::count_if(calls.begin(), calls.end(),
                                         [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
};

} // namespace pelimo::testing
