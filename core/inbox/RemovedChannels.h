#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace pelimo {

// Which channels this device lost between two subscription refreshes, so the main window can say
// that an operator removed it. Both maps go from channel id to channel name.
namespace RemovedChannels {

struct Tracked {
    std::map<std::string, std::string> known;   // the current list, kept for the next refresh
    std::map<std::string, std::string> pending; // removals whose notice has not been seen yet
    friend bool operator==(const Tracked&, const Tracked&) = default;
};

// `current`: the refreshed list as (channel id, name) pairs (a repeated id: the last name counts). Channels of `known` missing from it
// become pending under their old names; channels present in it are no longer pending.
Tracked track(const std::map<std::string, std::string>& known,
              const std::vector<std::pair<std::string, std::string>>& current,
              std::map<std::string, std::string> pending);

} // namespace RemovedChannels

} // namespace pelimo
