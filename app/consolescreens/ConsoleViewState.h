#pragma once

// What the console screens show of the channel's store, copied out of it in one value so that the
// screens draw from one consistent state (and tests can hand them any state directly).

#include "core/console/ConsoleScreen.h"
#include "core/model/ConsoleAccount.h"
#include "core/model/ConsoleMessage.h"
#include "core/model/ConsoleThread.h"
#include "core/model/Timestamp.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelimo {

struct PagerState {
    std::vector<ConsoleHistoryItem> items;
    std::optional<std::int64_t> total;
    std::int64_t pageIndex = 1;
    std::optional<std::int64_t> pageCount;
    bool canGoBack = false;
    bool canGoForward = false;
    bool loading = false;
};

struct ConsoleViewState {
    ConsoleScreen screen;
    std::optional<std::string> appId;
    std::optional<ConsoleAppDetail> channel;
    bool loading = false;
    std::optional<std::string> errorMessage;

    std::vector<ConsoleSubscriber> subscribers;
    std::uint64_t membersRevision = 0; // moves on whenever `subscribers` changes
    bool membersTruncated = false; // the service had more members than the store keeps
    std::vector<ReleaseRequest> releaseRequests;
    bool selecting = false;
    std::set<std::string> selectedSubs;

    std::int64_t weeklySent = 0;
    std::optional<std::int64_t> avgReadRate;
    std::optional<std::string> activeAskId;
    std::map<std::string, ConsoleMessageDetail> askDetails;
    std::map<std::string, ResponseStats> askStats;
    std::int64_t newMemberCount = 0;

    PagerState dashboardPager;
    PagerState historyPager;
    std::vector<ScheduledMessage> scheduled;

    // The response and thread screens (their toolbar).
    std::optional<ConsoleMessageDetail> responseDetail;
    std::optional<std::int64_t> threadTurns; // of the open thread's summary, else the turns loaded
    std::vector<std::string> mineThreadIds;

    std::map<std::string, std::int64_t> unseenByMessage;
    std::optional<std::string> toast;
};

} // namespace pelimo
