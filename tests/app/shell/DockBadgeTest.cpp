/*
 * Checks that DockBadge hands its count to every added display only when the count changes, and
 * that a newly added display gets the current count at once.
 */
#include "app/shell/DockBadge.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(DockBadge, EveryDisplayFollowsTheCountOnlyOnChange)
{
    pelimo::DockBadge badge;
    std::vector<qint64> tray;
    std::vector<qint64> launcher;
    badge.setCount(3);
    badge.addDisplay([&](qint64 n) { tray.push_back(n); }); // brought up to date at once
    badge.addDisplay([&](qint64 n) { launcher.push_back(n); });

    badge.setCount(3);
    badge.setCount(7);
    badge.setCount(-2); // never below 0
    badge.setCount(0);

    // 3 comes on adding. The repeated 3 is skipped, 7 follows, -2 is clamped to 0, and the final 0
    // is no change.
    EXPECT_EQ(tray, (std::vector<qint64>{3, 7, 0}));
    EXPECT_EQ(launcher, tray);
    EXPECT_EQ(badge.count(), 0);
}

} // namespace
