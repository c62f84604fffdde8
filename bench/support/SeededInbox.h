/*
 * Writes a database file as a start-up would find it. seedInbox opens the store with a dispatcher
 * that runs each job directly on the calling thread, then replaces the subscriptions with one per
 * channel id. It then upserts `count` messages in pages of 1,000 and finally writes the sync
 * metadata carrying the token. Messages go round-robin over the channels, ten seconds apart,
 * starting twenty days before now.
 */
#pragma once

// A cached inbox as a start-up finds it: the subscriptions and `count` messages spread over the
// channels, bound to a device token.

#include "core/model/InboxItem.h"
#include "core/model/SubscriptionSummary.h"
#include "core/model/Timestamp.h"
#include "core/store/LocalStore.h"
#include "core/store/PelDate.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace pelimo::bench {

// channelIds must not be empty when count is above zero, because the loop takes the index modulo
// its size. For example, with four ids, m-5 goes to channelIds[1].
inline void seedInbox(const std::filesystem::path& file, std::int64_t count, const std::string& token,
                      const std::vector<std::string>& channelIds)
{
    const Timestamp now = std::chrono::time_point_cast<std::chrono::milliseconds>(std::chrono::system_clock::now());
    auto store = LocalStore::openFile(file, [](std::function<void()> f) { f(); });
    std::vector<SubscriptionSummary> subscriptions;
    for (std::size_t c = 0; c < channelIds.size(); ++c) {
        SubscriptionSummary subscription;
        subscription.subscriptionId = "sub-" + std::to_string(c);
        subscription.applicationId = channelIds[c];
        subscription.applicationName = "채널 " + std::to_string(c);
        subscription.subscribeCode = "CODE" + std::to_string(c);
        subscription.createdAt = now - std::chrono::hours(24 * 30);
        subscriptions.push_back(subscription);
    }
    store->replaceSubscriptions(subscriptions);
    const Timestamp start = now - std::chrono::hours(24 * 20);
    std::vector<InboxItem> page;
    for (std::int64_t i = 0; i < count; ++i) {
        InboxItem item;
        item.messageId = "m-" + std::to_string(i);
        item.application.id = channelIds[static_cast<std::size_t>(i) % channelIds.size()];
        item.application.name = "채널";
        item.title = "알림 " + std::to_string(i);
        item.body = "학부모님 안녕하세요. 내일은 현장 체험학습이 있습니다. 도시락과 물을 챙겨 주세요.";
        item.createdAt = start + std::chrono::seconds(i * 10);
        item.threadId = item.messageId;
        page.push_back(std::move(item));
        // Writes a page each time 1,000 items have gathered. With count 2,500 the writes are
        // 1,000, 1,000, and then 500 after the loop.
        if (page.size() == 1000) {
            store->upsertItems(page);
            page.clear();
        }
    }
    // Writes whatever remains after the last full page. When count is a multiple of 1,000, this
    // page is empty.
    store->upsertItems(page);
    store->writeSyncMeta(SyncMeta::make(SyncMeta::kRowId, token, std::nullopt, std::nullopt));
}

} // namespace pelimo::bench
