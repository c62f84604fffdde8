#pragma once

// Lists the console pages to the end: every member of a channel, every recipient of a sent
// message. Blocking (run on the pool); throws what the API client throws, and a failing page
// fails the whole list. A ceiling bounds the work against a service that never stops; a cursor
// seen before, or an empty page that still names a next one, ends the list as well.

#include "core/model/ConsoleAccount.h"
#include "core/model/ConsoleMessage.h"

#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pelimo {

class APIClient;

template <class T>
struct PagedList {
    std::vector<T> items;
    bool truncated = false; // the ceiling or a repeated cursor ended it before the last page
};

namespace ConsolePaging {

// The bookkeeping of one walk over cursor pages: the cursor to ask with next, and when to stop
// (a page without a next cursor, the ceiling, a cursor seen before, or an empty page that still
// names a next one; all but the first leave the list truncated).
class CursorWalk {
public:
    explicit CursorWalk(std::size_t ceiling) : ceiling_(ceiling) {}

    const std::optional<std::string>& cursor() const { return cursor_; }
    bool truncated() const { return truncated_; }
    // After a page of `count` items naming `next`: true when the following page is to be fetched.
    bool advance(std::size_t count, std::optional<std::string> next);

private:
    std::size_t ceiling_;
    std::size_t gathered_ = 0;
    std::optional<std::string> cursor_;
    std::set<std::string> seen_;
    bool truncated_ = false;
};

inline constexpr std::size_t memberCeiling = 50'000;
inline constexpr std::size_t recipientCeiling = 50'000;

PagedList<ConsoleSubscriber> allMembers(APIClient& api, const std::string& session, const std::string& channelId,
                                        std::size_t ceiling = memberCeiling);
// One page of a sent message's recipients and the cursor of the next.
std::pair<std::vector<ConsoleRecipient>, std::optional<std::string>>
recipientPage(APIClient& api, const std::string& session, const std::string& messageId,
              const std::optional<std::string>& filter, const std::optional<std::string>& cursor);
PagedList<ConsoleRecipient> allRecipients(APIClient& api, const std::string& session, const std::string& messageId,
                                          const std::optional<std::string>& filter,
                                          std::size_t ceiling = recipientCeiling);

} // namespace ConsolePaging

} // namespace pelimo
