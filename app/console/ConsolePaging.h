#pragma once

// Lists the console pages to the end: every member of a channel, every recipient of a sent
// message. Blocking (run on the pool); throws what the API client throws, and a failing page
// fails the whole list. A ceiling bounds the work against a service that never stops; a cursor
// seen before, or an empty page that still names a next one, ends the list as well.

#include "core/model/ConsoleAccount.h"
#include "core/model/ConsoleMessage.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace pelimo {

class APIClient;

template <class T>
struct PagedList {
    std::vector<T> items;
    bool truncated = false; // the ceiling or a repeated cursor ended it before the last page
};

namespace ConsolePaging {

inline constexpr std::size_t memberCeiling = 50'000;
inline constexpr std::size_t recipientCeiling = 50'000;

PagedList<ConsoleSubscriber> allMembers(APIClient& api, const std::string& session, const std::string& channelId,
                                        std::size_t ceiling = memberCeiling);
PagedList<ConsoleRecipient> allRecipients(APIClient& api, const std::string& session, const std::string& messageId,
                                          const std::optional<std::string>& filter,
                                          std::size_t ceiling = recipientCeiling);

} // namespace ConsolePaging

} // namespace pelimo
