#pragma once

#include "core/model/InboxItem.h"
#include "core/store/UnreadSnapshot.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QThreadPool;

namespace pelimo {

class ImagePrefetcher;
class Notifier;

// The receiver's heartbeat: one tick at start, then another `interval` after each tick has ended
// (ticks of the loop never overlap). A tick takes the inbox items that are new since the last one
// (from the sync provider), announces them through the notifier unless their channel is on screen
// in the key main window (a few one by one, a burst beyond them as one summary per channel, so
// the desktop is not flooded and the GUI thread not held), marks that channel read once when new
// items arrived for it, and prefetches the new items' images. The first tick only primes: it
// announces nothing.
//
// Lives on the GUI thread. Blocking work (the sync, image downloads) runs on the thread pool and
// is awaited; the notifier and markViewedRead are called on the GUI thread. A tick never fails: a
// failure ends it silently and the next tick tries again.
//
// Wiring, as the app model does it:
//
//     auto* poller = new InboxPoller(notifier, pool, model);
//     poller->setSyncProvider([engine] { return engine->syncAll(); });
//     poller->setMarkViewedRead([repository](const std::string& appId) {
//         try { repository->markAppRead(appId); } catch (const std::exception&) {}
//     });
//     poller->setImagePrefetcher(prefetcher);
//     poller->start();                       // bootstrap
//     poller->setWindowVisible(isKey);        // window activity
//     poller->setViewingApp(channelId);       // selection
//     poller->pollNow();                      // after subscribing or redeeming a code
class InboxPoller : public QObject {
    Q_OBJECT
public:
    // Blocking; run on the pool. Must not throw (turn failures into an empty result).
    using SyncProvider = std::function<std::vector<InboxItem>()>;
    // Called on the GUI thread. Must not throw.
    using MarkViewedRead = std::function<void(const std::string& appId)>;

    static constexpr std::chrono::milliseconds defaultInterval{30'000};

    // `notifier` is not owned and must outlive the poller. `pool` runs the blocking work (the
    // global pool when null).
    explicit InboxPoller(Notifier* notifier, QThreadPool* pool = nullptr, QObject* parent = nullptr);
    ~InboxPoller() override;

    void setSyncProvider(SyncProvider provider) { m_syncProvider = std::move(provider); }
    void setMarkViewedRead(MarkViewedRead markRead) { m_markViewedRead = std::move(markRead); }
    void setImagePrefetcher(std::shared_ptr<ImagePrefetcher> prefetcher) { m_imagePrefetcher = std::move(prefetcher); }
    void setInterval(std::chrono::milliseconds interval);

    // When the loop's first tick runs: now, or after one `interval` (the caller ran one itself).
    enum class FirstTick { now, afterPause };

    // Asks the notifier for authorization, then runs a tick now (or after one interval) and one
    // `interval` after each tick. Does nothing while the loop runs.
    void start(FirstTick first = FirstTick::now);
    // Ends the loop; a running tick finishes. A later start() begins afresh.
    void stop();
    bool isRunning() const { return m_running; }

    // One tick. May run beside a tick of the loop; the components it calls serialise their own
    // work (one full sync at a time; a message already shown is not shown twice).
    QCoro::Task<> pollNow();

    void setViewingApp(std::optional<std::string> appId) { m_viewingApp = std::move(appId); }
    void setWindowVisible(bool visible) { m_windowVisible = visible; }

    const std::optional<std::string>& viewingApp() const { return m_viewingApp; }
    bool windowVisible() const { return m_windowVisible; }
    // Whether a tick has obtained its items.
    bool primed() const { return m_primed; }

private:
    QCoro::Task<> runLoopStep(quint64 loop);
    // The tick's new items, or nothing when the tick is to end here.
    // Shared, so that handing a large burst on (to the GUI thread, then to the prefetch) copies nothing.
    using FetchedItems = std::shared_ptr<const std::vector<InboxItem>>;
    QCoro::Task<FetchedItems> fetchNewItems();

    Notifier* const m_notifier;
    QThreadPool* const m_pool;

    SyncProvider m_syncProvider;
    MarkViewedRead m_markViewedRead;
    std::shared_ptr<ImagePrefetcher> m_imagePrefetcher;

    std::optional<std::string> m_viewingApp;
    bool m_windowVisible = true;
    bool m_primed = false;

    QTimer m_pause; // the wait between the end of one tick and the start of the next
    bool m_running = false;
    quint64 m_loop = 0; // a stopped loop's pending steps see a newer number and end
};

} // namespace pelimo
