#pragma once

#include "core/api/HttpTransport.h"
#include "core/images/ImageCache.h"
#include "core/images/ImageCodec.h"
#include "core/model/InboxItem.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace pelimo {

// Downloads the images of newly received messages, shrinks them to a bounded JPEG and stores
// them in the image cache, so cards and the viewer can show them without the network.
//
// Calls are serialised: one prefetch (or fetchWithTimeout) runs at a time, one item after the
// other, one download at a time. Every failure skips that one item silently; nothing is retried
// unless a later call passes the item again. A host that lets one download run into the time-out
// is passed over for the rest of the call, so one slow host costs a call one time-out, not one per
// image, and the other hosts' images go on. Safe to call from any thread.
class ImagePrefetcher
{
public:
    // The download: the bytes behind an image address, or nothing. Runs on a thread of its own and
    // must be safe to call from any thread.
    using Fetch = std::function<std::optional<std::string>(const std::string &address)>;

    // What the application passes: 1,024 pixels, 10 seconds a download.
    static constexpr int defaultMaxPixel = ImageCodec::prefetchMaxPixel;
    static constexpr std::chrono::seconds defaultTimeout{10};

    ImagePrefetcher(ImageCache cache, std::shared_ptr<const ImageCodec> codec, int maxPixel,
                    std::chrono::milliseconds timeout, Fetch fetch);
    // Waits for downloads that outlived their time-out (see fetchWithTimeout).
    ~ImagePrefetcher();

    ImagePrefetcher(const ImagePrefetcher &) = delete;
    ImagePrefetcher &operator=(const ImagePrefetcher &) = delete;

    // For each item in order: skipped when its image address is absent or empty, when the cache
    // already holds its file (an existing file is never fetched again), when the address may
    // not be loaded (isAllowedImageAddress), or when its host already ran into the time-out in
    // this call; otherwise downloaded within the time-out, made a JPEG thumbnail (maxPixel,
    // quality 0.7) and written to the cache in one piece.
    void prefetch(const std::vector<InboxItem> &items);

    // The bytes behind the address, or nothing when the download fails or takes longer than the
    // time-out. A download still running at the time-out is left to finish on its own thread (the
    // transport's idle time-out and size cap bound it) and its result is dropped.
    std::optional<std::string> fetchWithTimeout(const std::string &address);

    // The download the application uses: fetchImageData over the transport, with the transport's
    // idle time-out set to the prefetcher's time-out.
    static Fetch defaultFetch(std::shared_ptr<HttpTransport> transport,
                              std::chrono::seconds idleTimeout = defaultTimeout);

private:
    struct Download;
    struct Straggler
    {
        std::thread thread;
        std::shared_ptr<Download> download;
    };

    // What became of one download.
    enum class Outcome { fetched, failed, timedOut };

    // Hosts (lower case) that ran into the time-out during the running call.
    void prefetchItem(const InboxItem &item, std::set<std::string> &slowHosts);
    std::optional<std::string> fetchLocked(const std::string &address, Outcome *outcome = nullptr);
    void joinFinishedStragglers();

    const ImageCache m_cache;
    const std::shared_ptr<const ImageCodec> m_codec;
    const int m_maxPixel;
    const std::chrono::milliseconds m_timeout;
    const Fetch m_fetch;

    std::mutex m_mutex; // held for the whole of each call
    std::vector<Straggler> m_stragglers;
};

} // namespace pelimo
