#pragma once

// What the console screens ask of the channel's store, as callbacks. The pane fills them from the
// console store; tests fill them with fakes. An operation that can fail answers its failure text,
// or none on success.

#include "core/console/ConsoleScreen.h"
#include "core/model/ConsoleAccount.h"

#include <QCoroTask>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelimo {

using ActionResult = std::optional<std::string>; // a failure text, none on success

struct ConsoleActions {
    // Screen switches.
    std::function<void(ConsoleScreen)> setScreen;
    std::function<void()> markDashboardSeen;
    // Opens a sent message's responses: the screen, its load, and the refresh restarted.
    std::function<void(std::string messageId)> openResponse;
    std::function<void(std::string messageId)> openRemind;
    // The composer with these recipients (none: everyone) and no attachment.
    std::function<void(std::optional<std::vector<ConsoleSubscriber>>)> compose;

    std::function<void(int step)> stepMineThread;

    // Members.
    std::function<void(bool)> setSelecting;
    std::function<void(std::set<std::string>)> setSelected;
    std::function<QCoro::Task<ActionResult>(ConsoleSubscriber, std::string name, std::string note)> updateMember;
    std::function<QCoro::Task<ActionResult>(ConsoleSubscriber)> removeMember;
    std::function<QCoro::Task<ActionResult>(ReleaseRequest)> approveRelease;
    std::function<QCoro::Task<ActionResult>(ReleaseRequest)> dismissRelease;

    // History.
    std::function<QCoro::Task<ActionResult>()> loadScheduled;
    std::function<QCoro::Task<>(bool dashboardPager, int direction)> loadHistoryPage; // -1 back, 0 first, 1 next
    std::function<QCoro::Task<ActionResult>(std::string id)> cancelScheduled;
    std::function<void(std::string text)> showToast;

    // Settings.
    std::function<QCoro::Task<ActionResult>(std::vector<std::pair<std::string, std::string>>)> saveSettings;
};

} // namespace pelimo
