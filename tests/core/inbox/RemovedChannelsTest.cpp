/*
 * Checks `RemovedChannels::track`, which compares the last known channel map with the current list
 * and returns the new known map together with the channels pending as removed. A known channel
 * missing from the list becomes pending under its last known name, a channel that reappears leaves
 * the pending set, and with an empty known map nothing is raised.
 */
#include "core/inbox/RemovedChannels.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

TEST(RemovedChannels, TracksWhatDisappearedAndForgetsWhatCameBack)
{
    using Map = std::map<std::string, std::string>;
    using List = std::vector<std::pair<std::string, std::string>>;
    struct Case {
        const char* name;
        Map known;
        List current;
        Map pending;
        RemovedChannels::Tracked expected;
    };
    // Duplicate ids in the current list resolve to the last name listed, and that name becomes the
    // one a later removal reports. A fresh removal replaces the old name of an already pending
    // channel.
    const std::vector<Case> cases = {
        {"first refresh records and raises nothing", {}, {{"a", "A"}}, {}, {{{"a", "A"}}, {}}},
        {"a channel gone keeps its old name", {{"a", "A"}, {"b", "B"}}, {{"b", "B2"}}, {},
         {{{"b", "B2"}}, {{"a", "A"}}}},
        {"a channel back is no longer pending", {{"b", "B"}}, {{"a", "A"}, {"b", "B"}}, {{"a", "A"}},
         {{{"a", "A"}, {"b", "B"}}, {}}},
        {"an empty list makes everything pending", {{"a", "A"}}, {}, {{"c", "C"}}, {{}, {{"a", "A"}, {"c", "C"}}}},
        {"a channel listed twice is known by its last name", {{"a", "A"}}, {{"a", "A1"}, {"a", "A2"}}, {},
         {{{"a", "A2"}}, {}}},
        {"the last name is the one a later removal tells", {{"a", "A"}}, {{"a", "A1"}, {"b", "B"}, {"a", "A2"}}, {},
         {{{"a", "A2"}, {"b", "B"}}, {}}},
        {"a newer name replaces the pending one", {{"b", "B"}}, {}, {{"b", "old"}}, {{}, {{"b", "B"}}}},
    };
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the case name.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RemovedChannels::track(c.known, c.current, c.pending), c.expected);
    }
}

} // namespace
} // namespace pelimo
