#include "app/console/ConsolePaging.h"

#include "core/api/APIClient.h"

#include <algorithm>

namespace pelimo::ConsolePaging {

bool CursorWalk::advance(std::size_t count, std::optional<std::string> next)
{
    gathered_ += count;
    if (!next)
        return false;
    if (gathered_ >= ceiling_ || count == 0 || !seen_.insert(*next).second) {
        truncated_ = true;
        return false;
    }
    cursor_ = std::move(next);
    return true;
}

namespace {

// Follows `fetch(cursor)` -> (items, next cursor) to the end, the ceiling or a cycle.
template <class T, class Fetch>
PagedList<T> follow(std::size_t ceiling, Fetch fetch)
{
    PagedList<T> list;
    CursorWalk walk(ceiling);
    while (true) {
        auto [items, next] = fetch(walk.cursor());
        const std::size_t count = items.size();
        list.items.insert(list.items.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
        if (!walk.advance(count, std::move(next)))
            break;
    }
    list.truncated = walk.truncated();
    return list;
}

} // namespace

PagedList<ConsoleSubscriber> allMembers(APIClient& api, const std::string& session, const std::string& channelId,
                                        std::size_t ceiling)
{
    return follow<ConsoleSubscriber>(ceiling, [&](const std::optional<std::string>& cursor) {
        ConsoleSubscriberPage page = api.listSubscribers(session, channelId, cursor);
        return std::pair{std::move(page.subscribers), std::move(page.nextCursor)};
    });
}

std::pair<std::vector<ConsoleRecipient>, std::optional<std::string>>
recipientPage(APIClient& api, const std::string& session, const std::string& messageId,
              const std::optional<std::string>& filter, const std::optional<std::string>& cursor)
{
    const ApiPath path = ApiPath("/v1/console/messages").segment(messageId).then("/recipients");
    RequestOptions options;
    options.auth = false;
    options.retryOn401 = false;
    options.sessionCookie = session;
    options.query.push_back({"limit", "200"});
    if (filter)
        options.query.push_back({"response", *filter});
    if (cursor)
        options.query.push_back({"cursor", *cursor});
    ConsoleRecipientPage page = api.request<ConsoleRecipientPage>(path, "GET", options);
    return {std::move(page.recipients), std::move(page.nextCursor)};
}

PagedList<ConsoleRecipient> allRecipients(APIClient& api, const std::string& session, const std::string& messageId,
                                          const std::optional<std::string>& filter, std::size_t ceiling)
{
    return follow<ConsoleRecipient>(ceiling, [&](const std::optional<std::string>& cursor) {
        return recipientPage(api, session, messageId, filter, cursor);
    });
}

} // namespace pelimo::ConsolePaging
