#include "core/inbox/RemovedChannels.h"

namespace pelimo::RemovedChannels {

Tracked track(const std::map<std::string, std::string>& known,
              const std::vector<std::pair<std::string, std::string>>& current,
              std::map<std::string, std::string> pending)
{
    Tracked tracked;
    // A channel listed twice keeps the name it was listed with last.
    for (const auto& [id, name] : current)
        tracked.known.insert_or_assign(id, name);
    for (const auto& [id, name] : known)
        if (!tracked.known.count(id))
            pending[id] = name;
    for (const auto& [id, name] : current)
        pending.erase(id);
    tracked.pending = std::move(pending);
    return tracked;
}

} // namespace pelimo::RemovedChannels
