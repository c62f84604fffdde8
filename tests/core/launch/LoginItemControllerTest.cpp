/*
 * Checks `LoginItemController`, which works on two login-item services: the launcher and a legacy
 * main-app registration. `FakeService` records each register or unregister call in one shared log
 * and may throw `LoginItemError`. The tests pin the migration from an enabled main-app
 * registration to the launcher, the order of calls for turning the switch on or off, that service
 * errors reach the caller unchanged, and that the reported state follows the launcher alone.
 */
#include "core/launch/LoginItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pelimo::LoginItemController;
using pelimo::LoginItemError;
using pelimo::LoginItemStatus;

// A login-item service that records the calls made on it.
class FakeService : public pelimo::LoginItemService {
public:
    // The log is held by reference, so both fakes append to the same list and it must outlive
    // them.
    FakeService(std::string name, std::vector<std::string>& log, LoginItemStatus status)
        : name_(std::move(name)), log_(log), status_(status) {}

    LoginItemStatus status() const override { return status_; }
    void registerItem() override
    {
        // The call is logged before the failure check, so a failed attempt still appears in the
        // log; the status changes only on success.
        log_.push_back(name_ + ".register");
        if (failRegister)
            throw LoginItemError("등록 실패");
        status_ = LoginItemStatus::enabled;
    }
    void unregisterItem() override
    {
        log_.push_back(name_ + ".unregister");
        if (failUnregister)
            throw LoginItemError("해제 실패");
        status_ = LoginItemStatus::notRegistered;
    }

    // Set by a test to make the next call throw instead of changing status.
    bool failRegister = false;
    bool failUnregister = false;

private:
    std::string name_;
    std::vector<std::string>& log_;
    LoginItemStatus status_;
};

// `log` is declared before the two fakes, so it is constructed before they bind references to it.
struct Services {
    Services(LoginItemStatus launcherStatus, LoginItemStatus mainAppStatus)
        : launcher("launcher", log, launcherStatus), mainApp("mainApp", log, mainAppStatus) {}
    // A new controller is made on each call; the state lives in the fakes, so separate controllers
    // see the same statuses.
    LoginItemController controller() { return LoginItemController(launcher, mainApp); }

    std::vector<std::string> log;
    FakeService launcher;
    FakeService mainApp;
};

using Log = std::vector<std::string>;

TEST(LoginItemMigration, MovesAnEnabledMainAppRegistration)
{
    Services s(LoginItemStatus::notRegistered, LoginItemStatus::enabled);
    // The launcher is registered before the main app is unregistered, so a start-at-login entry
    // exists at every step.
    EXPECT_TRUE(s.controller().migrate());
    EXPECT_EQ(s.log, (Log{"launcher.register", "mainApp.unregister"}));
    EXPECT_EQ(s.launcher.status(), LoginItemStatus::enabled);
    EXPECT_EQ(s.mainApp.status(), LoginItemStatus::notRegistered);
}

TEST(LoginItemMigration, LeavesEverythingWhenMainAppIsNotEnabled)
{
    // Any main-app status other than enabled means there is nothing to migrate: migrate returns
    // false and no calls are made.
    for (auto status : {LoginItemStatus::notRegistered, LoginItemStatus::requiresApproval, LoginItemStatus::notFound}) {
        Services s(LoginItemStatus::notRegistered, status);
        EXPECT_FALSE(s.controller().migrate());
        EXPECT_TRUE(s.log.empty());
    }
}

TEST(LoginItemMigration, FailuresGiveFalseAndKeepWhatWorked)
{
    Services registerFails(LoginItemStatus::notRegistered, LoginItemStatus::enabled);
    registerFails.launcher.failRegister = true;
    // A failed launcher registration stops migration before the main app is touched, so the old
    // registration stays enabled.
    EXPECT_FALSE(registerFails.controller().migrate());
    EXPECT_EQ(registerFails.log, (Log{"launcher.register"}));
    EXPECT_EQ(registerFails.mainApp.status(), LoginItemStatus::enabled);

    Services unregisterFails(LoginItemStatus::notRegistered, LoginItemStatus::enabled);
    unregisterFails.mainApp.failUnregister = true;
    // If unregistering the main app fails, migrate still reports false but the launcher
    // registration already made is kept.
    EXPECT_FALSE(unregisterFails.controller().migrate());
    EXPECT_EQ(unregisterFails.launcher.status(), LoginItemStatus::enabled);
}

struct SwitchCase {
    const char* name;
    bool on;
    LoginItemStatus launcher;
    LoginItemStatus mainApp;
    Log calls;
};

class LoginItemSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(LoginItemSwitch, CallsTheServicesInOrder)
{
    const auto& c = GetParam();
    Services s(c.launcher, c.mainApp);
    s.controller().setEnabled(c.on);
    EXPECT_EQ(s.log, c.calls);
}

// Turning on registers the launcher, then removes the main app only if it is enabled. Turning off
// unregisters the launcher when it is enabled or awaiting approval, and the main app when it is
// enabled.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoginItemSwitch,
    ::testing::Values(
        SwitchCase{"onRemovesLegacy", true, LoginItemStatus::notRegistered, LoginItemStatus::enabled,
                   {"launcher.register", "mainApp.unregister"}},
        SwitchCase{"onWithoutLegacy", true, LoginItemStatus::notRegistered, LoginItemStatus::notRegistered,
                   {"launcher.register"}},
        SwitchCase{"offWhenEnabled", false, LoginItemStatus::enabled, LoginItemStatus::enabled,
                   {"launcher.unregister", "mainApp.unregister"}},
        SwitchCase{"offWhenAwaitingApproval", false, LoginItemStatus::requiresApproval, LoginItemStatus::notRegistered,
                   {"launcher.unregister"}},
        // Off when already off: nothing at all, the legacy registration stays.
        SwitchCase{"offWhenNotRegistered", false, LoginItemStatus::notRegistered, LoginItemStatus::enabled, {}},
        SwitchCase{"offWhenNotFound", false, LoginItemStatus::notFound, LoginItemStatus::enabled, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoginItemSwitch, ServiceErrorsReachTheCallerUnchanged)
{
    Services s(LoginItemStatus::notRegistered, LoginItemStatus::enabled);
    s.launcher.failRegister = true;
    try {
        // The launcher's error escapes `setEnabled` with its own message, and the main app is
        // never unregistered.
        s.controller().setEnabled(true);
        FAIL() << "expected an error";
    } catch (const LoginItemError& e) {
        EXPECT_STREQ(e.what(), "등록 실패");
    }
    EXPECT_EQ(s.mainApp.status(), LoginItemStatus::enabled);
}

TEST(LoginItemState, FollowsTheLauncherStatus)
{
    const std::pair<LoginItemStatus, LoginItemController::State> table[] = {
        {LoginItemStatus::enabled, LoginItemController::State::on},
        {LoginItemStatus::requiresApproval, LoginItemController::State::needsApproval},
        {LoginItemStatus::notRegistered, LoginItemController::State::off},
        {LoginItemStatus::notFound, LoginItemController::State::off},
    };
    // The main app is enabled in every row, which shows the state depends only on the launcher;
    // both notRegistered and notFound read as off.
    for (const auto& [status, state] : table) {
        Services s(status, LoginItemStatus::enabled);
        EXPECT_EQ(s.controller().state(), state);
    }
}

} // namespace
