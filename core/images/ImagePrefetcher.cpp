/*
 * Downloads message images under a time-out, turns them into JPEG thumbnails and writes them to
 * the cache. Each public call holds m_mutex for its whole run, so prefetch and fetchWithTimeout
 * both go through fetchLocked, one download at a time. fetchLocked runs each download on its own
 * thread and waits on a shared Download record. A thread still running at the time-out becomes a
 * straggler. Later calls join stragglers once they are done, and the destructor joins the rest.
 */
#include "core/images/ImagePrefetcher.h"

#include "core/api/Url.h"
#include "core/images/ImageAddress.h"
#include "core/images/ImageDownload.h"
#include "core/text/AsciiCase.h"

#include <condition_variable>

namespace pelimo {

// Shared by the waiting caller and the worker thread. The worker's shared_ptr keeps it alive after
// a timed-out caller has moved on, and done and result are touched only under mutex.
struct ImagePrefetcher::Download
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::optional<std::string> result;
};

ImagePrefetcher::ImagePrefetcher(ImageCache cache, std::shared_ptr<const ImageCodec> codec, int maxPixel,
                                 std::chrono::milliseconds timeout, Fetch fetch)
    : m_cache(std::move(cache))
    , m_codec(std::move(codec))
    , m_maxPixel(maxPixel)
    , m_timeout(timeout)
    , m_fetch(std::move(fetch))
{
}

ImagePrefetcher::~ImagePrefetcher()
{
    // Waits for every timed-out download to return, because a joinable std::thread destroyed
    // without join ends the program.
    for (Straggler &straggler : m_stragglers)
        straggler.thread.join();
}

void ImagePrefetcher::prefetch(const std::vector<InboxItem> &items)
{
    std::lock_guard lock(m_mutex);
    // Made fresh on each call, so a host that timed out in one call is tried again in the next.
    std::set<std::string> slowHosts;
    for (const InboxItem &item : items)
        prefetchItem(item, slowHosts);
}

std::optional<std::string> ImagePrefetcher::fetchWithTimeout(const std::string &address)
{
    std::lock_guard lock(m_mutex);
    return fetchLocked(address);
}

namespace {

// The host an image address downloads from; none for an inline image (nothing to wait for).
std::optional<std::string> downloadHost(const std::string &address)
{
    if (isDataAddress(address))
        return std::nullopt;
    const auto url = BaseUrl::parse(address);
    if (!url)
        return std::nullopt;
    return asciiLowercased(url->host());
}

} // namespace

void ImagePrefetcher::prefetchItem(const InboxItem &item, std::set<std::string> &slowHosts)
{
    if (!item.image || item.image->empty())
        return;
    try {
        if (m_cache.containsFile(item.messageId))
            return;
        if (!isAllowedImageAddress(*item.image))
            return;
        const std::optional<std::string> host = downloadHost(*item.image);
        if (host && slowHosts.contains(*host))
            return; // the card loads it when it is shown
        Outcome outcome = Outcome::failed;
        const auto data = fetchLocked(*item.image, &outcome);
        // Only a time-out marks the host slow; a plain failure still lets that host's other images
        // be tried.
        if (outcome == Outcome::timedOut && host)
            slowHosts.insert(*host);
        if (!data)
            return;
        const auto jpeg = m_codec->makeJPEGThumbnail(*data, m_maxPixel, ImageCodec::prefetchQuality);
        if (!jpeg)
            return;
        m_cache.writeFile(*jpeg, item.messageId);
    } catch (const std::exception &) {
        // A failed write (full disk, missing directory) skips this item like any other failure.
    }
}

std::optional<std::string> ImagePrefetcher::fetchLocked(const std::string &address, Outcome *outcome)
{
    const auto report = [outcome](Outcome what) {
        if (outcome)
            *outcome = what;
    };
    joinFinishedStragglers();

    auto download = std::make_shared<Download>();
    std::thread worker;
    try {
        // The worker captures the Download, a copy of the Fetch and the address by value, so a
        // worker left running past the time-out uses none of the caller's stack.
        worker = std::thread([download, fetch = m_fetch, address] {
            std::optional<std::string> result;
            try {
                result = fetch(address);
            } catch (...) {
                // A throwing download is a failed one.
            }
            {
                std::lock_guard lock(download->mutex);
                download->result = std::move(result);
                download->done = true;
            }
            download->finished.notify_all();
        });
    } catch (const std::system_error &) {
        return std::nullopt; // no thread to run it on
    }

    std::unique_lock lock(download->mutex);
    // The predicate covers spurious wake-ups and a worker that finished before the wait began.
    if (download->finished.wait_for(lock, m_timeout, [&] { return download->done; })) {
        std::optional<std::string> result = std::move(download->result);
        lock.unlock();
        worker.join();
        report(result ? Outcome::fetched : Outcome::failed);
        return result;
    }
    lock.unlock();
    // Not joined here: the thread runs on and is joined later by joinFinishedStragglers or the
    // destructor.
    m_stragglers.push_back({std::move(worker), std::move(download)});
    report(Outcome::timedOut);
    return std::nullopt;
}

void ImagePrefetcher::joinFinishedStragglers()
{
    // Reads done under the download's mutex and joins outside it, so only workers that have
    // already published their result are joined.
    std::erase_if(m_stragglers, [](Straggler &straggler) {
        {
            std::lock_guard lock(straggler.download->mutex);
            if (!straggler.download->done)
                return false;
        }
        straggler.thread.join();
        return true;
    });
}

ImagePrefetcher::Fetch ImagePrefetcher::defaultFetch(std::shared_ptr<HttpTransport> transport,
                                                     std::chrono::seconds idleTimeout)
{
    return [transport = std::move(transport), idleTimeout](const std::string &address) {
        return fetchImageData(*transport, address, idleTimeout);
    };
}

} // namespace pelimo
