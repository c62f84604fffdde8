/*
 * Checks the rule that chooses the app's activation policy from its open windows, along with the
 * user-window test and the one-line window diagnostics. The policy is regular only when some
 * window is visible, titled and not a panel, and accessory otherwise, including with no windows at
 * all.
 */
#include "core/launch/DockPolicy.h"

#include <gtest/gtest.h>

namespace {

using pelimo::DockPolicy::ActivationPolicy;
using pelimo::DockPolicy::WindowDescriptor;
using Windows = std::vector<WindowDescriptor>;

// The flag order follows these constants' names: visible, titled, panel.
constexpr WindowDescriptor visibleTitled{true, true, false};
constexpr WindowDescriptor hiddenTitled{false, true, false};
constexpr WindowDescriptor visiblePanel{true, true, true};
constexpr WindowDescriptor visibleUntitled{true, false, false};

struct PolicyCase {
    const char* name;
    Windows windows;
    ActivationPolicy policy;
};

class DockRule : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(DockRule, RegularOnlyWithAVisibleTitledNonPanel)
{
    EXPECT_EQ(pelimo::DockPolicy::wantedPolicy(GetParam().windows), GetParam().policy);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, DockRule,
    ::testing::Values(PolicyCase{"none", {}, ActivationPolicy::accessory},
                      PolicyCase{"onlyPanels", {visiblePanel, visiblePanel}, ActivationPolicy::accessory},
                      PolicyCase{"onlyUntitled", {visibleUntitled}, ActivationPolicy::accessory},
                      PolicyCase{"onlyHidden", {hiddenTitled, hiddenTitled}, ActivationPolicy::accessory},
                      PolicyCase{"oneVisible", {visiblePanel, hiddenTitled, visibleTitled}, ActivationPolicy::regular}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DockPolicy, UserWindowIgnoresVisibility)
{
    // A titled non-panel counts as a user window even when hidden; a panel or an untitled window
    // never does.
    EXPECT_TRUE(hiddenTitled.isUserWindow());
    EXPECT_FALSE(visiblePanel.isUserWindow());
    EXPECT_FALSE(visibleUntitled.isUserWindow());
}

TEST(DockPolicy, DiagnosticsLine)
{
    const std::vector<pelimo::DockPolicy::WindowSummary> windows{
        {"inbox", true, false, true, false},
        {"설정", false, true, true, false},
    };
    // The line puts the tag in parentheses, then the window count, the hidden and active flags and
    // the policy as a number (accessory prints as 1), then one bracket per window with its name
    // and four flags.
    EXPECT_EQ(pelimo::DockPolicy::windowDiagnosticsLine("t0", windows, false, true, ActivationPolicy::accessory),
              "windows(t0): count=2 hidden=false active=true policy=1 "
              "[inbox|vis=true|min=false|titled=true|panel=false] [설정|vis=false|min=true|titled=true|panel=false]");
}

} // namespace
