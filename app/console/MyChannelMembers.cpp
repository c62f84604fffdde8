// The members screen's data: the member list (read whole on a load, caught up from its start by a
// refresh), the operator's edits of members and the release requests badged on them.

#include "app/console/MyChannelStore.h"

#include "app/console/ConsolePaging.h"
#include "core/api/APIClient.h"
#include "core/console/ListCatchUp.h"
#include "core/console/MyChannelLogic.h"

#include <QPointer>

namespace pelimo {

// Reads the member list page by page, each request carrying the walk's cursor. In progressive mode
// each page shows as it arrives: the first replaces the list and later pages append to it.
// Otherwise the pages are gathered and replace the list once, at the end. Returns a default
// MembersWalk, and leaves the list alone, when the walk is cut off.
QCoro::Task<MyChannelStore::MembersWalk> MyChannelStore::streamMembers(std::string session, std::string appId,
                                                                       std::uint64_t generation, bool progressive,
                                                                       std::shared_ptr<bool> abandoned)
{
    QPointer<MyChannelStore> self(this);
    ConsolePaging::CursorWalk walk(ConsolePaging::memberCeiling);
    std::vector<ConsoleSubscriber> gathered;
    bool first = true;
    while (true) {
        auto fetching = call([api = api_, session, appId, cursor = walk.cursor()] {
            return api->listSubscribers(session, appId, cursor);
        });
        auto page = co_await fetching;
        // Checked after every await: a destroyed store, a newer load, or a load that ended on 401
        // or 404 and set abandoned, stops the walk before it writes anything.
        if (!self || generation != loadGeneration_ || *abandoned)
            co_return MembersWalk{};
        if (!page.ok()) {
            // Only a progressive walk past its first page has already put rows on screen. A
            // non-progressive walk, or a failure on the first page, leaves the previous list and
            // its truncation flag as they were.
            if (progressive && !first)
                subscribersTruncated_.set(true); // what is shown is not the whole list
            co_return MembersWalk{false, page.error, page.unreadable};
        }
        std::vector<ConsoleSubscriber>& members = page.value->subscribers;
        const std::size_t count = members.size();
        if (!progressive) {
            gathered.insert(gathered.end(), std::make_move_iterator(members.begin()), std::make_move_iterator(members.end()));
        } else if (first) {
            // Until the walk ends, the list on show is not one a catch-up may keep the rest of.
            membersWhole_ = false;
            // The first page replaces whatever was shown. Every later page is appended in arrival
            // order, so the list grows in server order.
            subscribers_.set(std::move(members));
        } else {
            subscribers_.edit([&](std::vector<ConsoleSubscriber>& list) {
                list.insert(list.end(), std::make_move_iterator(members.begin()), std::make_move_iterator(members.end()));
            });
        }
        first = false;
        // The page's row count and next cursor go to the walk. A false answer, at the last page or
        // at the member ceiling, ends the loop, and truncated() then tells which of the two it
        // was.
        if (!walk.advance(count, std::move(page.value->nextCursor)))
            break;
    }
    if (!progressive)
        subscribers_.set(std::move(gathered));
    subscribersTruncated_.set(walk.truncated());
    // Set only after a complete walk. A later catch-up, from a reload or a refresh, may then keep
    // the rows beyond the pages it reads; until then it reads the list whole again.
    membersWhole_ = true;
    co_return MembersWalk{true, std::nullopt};
}

// Catches the shown list up from its start. ListCatchUp is seeded with the current rows and fed
// one page at a time until it stops asking for more or the ceiling ends the walk. The list is
// replaced only when the result differs.
QCoro::Task<MyChannelStore::MembersWalk> MyChannelStore::catchUpMembers(std::string session, std::string appId,
                                                                        std::function<bool()> current)
{
    QPointer<MyChannelStore> self(this);
    // The catch-up compares against the list as it stands now; an edit of it meanwhile (a member
    // removed, another reading) ends this one, and the next one starts from the new list.
    const std::uint64_t version = membersVersion_;
    ListCatchUp<ConsoleSubscriber> catchUp(subscribers());
    ConsolePaging::CursorWalk walk(ConsolePaging::memberCeiling);
    auto step = ListCatchUp<ConsoleSubscriber>::Step::more;
    while (step == ListCatchUp<ConsoleSubscriber>::Step::more) {
        auto fetching = call([api = api_, session, appId, cursor = walk.cursor()] {
            return api->listSubscribers(session, appId, cursor);
        });
        auto page = co_await fetching;
        // current is the caller's test: for a load, the same generation and not abandoned; for a
        // members refresh, the members screen and the same channel.
        if (!self || !current())
            co_return MembersWalk{};
        // The list changed under it (an operation's own edit, another reading): that one stands.
        if (version != membersVersion_)
            co_return MembersWalk{true, std::nullopt};
        if (!page.ok())
            co_return MembersWalk{false, page.error, page.unreadable};
        const std::size_t count = page.value->subscribers.size();
        const bool hasNext = page.value->nextCursor.has_value();
        step = catchUp.take(std::move(page.value->subscribers), hasNext);
        // The walk advances only while more pages are wanted. When it refuses, at the ceiling or
        // with no next cursor, the loop ends with step still more, so met stays false.
        if (step == ListCatchUp<ConsoleSubscriber>::Step::more && !walk.advance(count, std::move(page.value->nextCursor)))
            break;
    }
    const bool met = step == ListCatchUp<ConsoleSubscriber>::Step::met;
    // Past the meeting page the held list stands, and with it whether it stopped at the ceiling.
    const bool truncated = walk.truncated() || (met && subscribersTruncated());
    // When nothing changed, the list and the new-member count are not set again. The truncation
    // flag is always rewritten.
    if (!catchUp.unchanged()) {
        subscribers_.set(std::move(catchUp).list());
        newMemberCount_.set(MyChannelLogic::newMemberCount(subscribers(), lastSeenDate()));
    }
    subscribersTruncated_.set(truncated);
    co_return MembersWalk{true, std::nullopt};
}

QCoro::Task<> MyChannelStore::refreshMembers(std::string s)
{
    QPointer<MyChannelStore> self(this);
    const auto id = appId();
    if (!id || screen().kind != ConsoleScreen::Kind::members)
        co_return;
    // Copies self and id, since this test is stored in a std::function and called after each
    // await. It holds only while the store lives, the members screen is shown and the channel is
    // the same.
    const auto current = [self, id] {
        return self && self->screen().kind == ConsoleScreen::Kind::members && self->appId() == id;
    };
    // A list that was read whole is caught up from its start; one that a failure cut short, or
    // none, is read whole again.
    auto reading = membersWhole_ ? catchUpMembers(s, *id, current) : readMembersWhole(s, *id, current);
    const MembersWalk walked = co_await reading;
    if (!current())
        co_return;
    // Only a status that AutoRefresh counts as channel gone resets the channel. Other failures
    // keep the list on show, and the next tick tries again.
    if (!walked.ok && walked.error && AutoRefresh::isChannelGone(walked.error->status()))
        channelGoneReset(*id);
}

// One call fetches every page through ConsolePaging::allMembers. The list and the new-member count
// change only when the rows differ, while the truncation flag and membersWhole_ are always taken
// from the answer.
QCoro::Task<MyChannelStore::MembersWalk> MyChannelStore::readMembersWhole(std::string session, std::string appId,
                                                                          std::function<bool()> current)
{
    QPointer<MyChannelStore> self(this);
    auto listing = call([api = api_, session, appId] { return ConsolePaging::allMembers(*api, session, appId); });
    auto members = co_await listing;
    if (!self || !current())
        co_return MembersWalk{};
    if (!members.ok())
        co_return MembersWalk{false, members.error, members.unreadable};
    if (AutoRefresh::hasChanged(std::optional(subscribers()), std::optional(members.value->items))) {
        subscribers_.set(std::move(members.value->items));
        newMemberCount_.set(MyChannelLogic::newMemberCount(subscribers(), lastSeenDate()));
    }
    subscribersTruncated_.set(members.value->truncated);
    membersWhole_ = true;
    co_return MembersWalk{true, std::nullopt};
}

// Runs one API operation with the current session and returns whether it went through. With
// sameChannel, an answer arriving after a channel switch (channelGeneration_ moved) counts as
// false, so the caller's local edit is skipped. A refusal is shown as the store's error message.
QCoro::Task<bool> MyChannelStore::operate(std::function<void(APIClient&, const std::string& session)> operation,
                                          bool sameChannel)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    if (!s)
        co_return false;
    const std::uint64_t channel = channelGeneration_;
    auto sending = attempt([api = api_, s = *s, operation = std::move(operation)] { operation(*api, s); });
    auto answer = co_await sending;
    if (!self || (sameChannel && channel != channelGeneration_))
        co_return false;
    // Reached only while the store lives, and, for sameChannel, only on the same channel.
    if (!answer)
        errorMessage_.set(answer.refusal);
    co_return bool(answer);
}

QCoro::Task<> MyChannelStore::updateMember(ConsoleSubscriber member, std::optional<std::string> displayName,
                                           std::optional<std::string> note)
{
    auto updating = operate(
        [id = member.subscriptionId, displayName, note](APIClient& api, const std::string& s) {
            api.updateSubscriber(s, id, displayName, note);
        },
        false);
    // The operation's result is not tied to the channel here, so after a switch the row edit below
    // finds no matching subscriptionId unless the id also appears in the new list.
    if (!co_await updating)
        co_return;
    // The service took exactly these fields: the row shows them at once, wherever it stands in the
    // list (a catch-up reads only the list's start).
    subscribers_.edit([&](std::vector<ConsoleSubscriber>& list) {
        for (ConsoleSubscriber& row : list) {
            if (row.subscriptionId != member.subscriptionId)
                continue;
            if (displayName)
                row.ownerDisplayName = displayName;
            if (note)
                row.ownerNote = note;
        }
    });
    // A reload with catch-up reading refreshes the rest of the channel. The members are caught up
    // from the list's start only when the list was read whole; otherwise they are streamed again.
    if (const auto id = appId()) {
        auto reloading = loadChannel(*id, MemberReading::catchUp);
        co_await reloading;
    }
}

QCoro::Task<> MyChannelStore::removeMember(ConsoleSubscriber member)
{
    auto removing = operate(
        [id = member.subscriptionId](APIClient& api, const std::string& s) { api.removeSubscriber(s, id); }, true);
    // Checked on the same channel, so a late answer never removes a row from another channel's
    // list. The row goes at once, without a reload.
    if (!co_await removing)
        co_return;
    subscribers_.edit([&](auto& list) {
        std::erase_if(list, [&](const ConsoleSubscriber& m) { return m.subscriptionId == member.subscriptionId; });
    });
}

// Returns the first release request whose externalId equals the member's. A member with no
// externalId never matches.
std::optional<ReleaseRequest> MyChannelStore::findReleaseRequest(const ConsoleSubscriber& member) const
{
    if (!member.externalId)
        return std::nullopt;
    for (const ReleaseRequest& request : releaseRequests()) {
        if (request.externalId == *member.externalId)
            return request;
    }
    return std::nullopt;
}

QCoro::Task<> MyChannelStore::approveReleaseRequest(ReleaseRequest request)
{
    auto approving = operate([id = request.id](APIClient& api, const std::string& s) { api.approveReleaseRequest(s, id); },
                             false);
    if (!co_await approving)
        co_return;
    // Unlike a member edit, an approval reloads the channel with the whole member reading.
    if (const auto id = appId()) {
        auto reloading = load(*id);
        co_await reloading;
    }
}

QCoro::Task<> MyChannelStore::dismissReleaseRequest(ReleaseRequest request)
{
    auto dismissing = operate([id = request.id](APIClient& api, const std::string& s) { api.dismissReleaseRequest(s, id); },
                              true);
    if (!co_await dismissing)
        co_return;
    // Drops only the request with this id from the local list. No reload follows.
    releaseRequests_.edit([&](auto& list) { std::erase_if(list, [&](const ReleaseRequest& r) { return r.id == request.id; }); });
}

} // namespace pelimo
