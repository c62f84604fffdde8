/*
 * Runs the poller's loop as a chain of coroutines. start runs a step at once or after the pause;
 * each step awaits one tick and then arms the single-shot pause, whose timeout starts the next
 * step. The loop number, bumped by both start and stop, lets a step that outlived its loop end
 * without rearming the pause. A tick fetches on the pool, decides and sends announcements on the
 * GUI thread, then prefetches images on the pool.
 */
#include "app/sync/InboxPoller.h"

#include "core/images/ImagePrefetcher.h"
#include "core/notify/Notifier.h"
#include "core/sync/InboxTick.h"

#include <QCoroFuture>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace pelimo {

InboxPoller::InboxPoller(Notifier* notifier, QThreadPool* pool, QObject* parent)
    : QObject(parent)
    , m_notifier(notifier)
    , m_pool(pool ? pool : QThreadPool::globalInstance())
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(defaultInterval);
    // The timeout reads m_loop when it fires, so the step it starts always belongs to the current
    // loop.
    connect(&m_pause, &QTimer::timeout, this, [this] { runLoopStep(m_loop); });
}

InboxPoller::~InboxPoller() = default;

void InboxPoller::setInterval(std::chrono::milliseconds interval)
{
    m_pause.setInterval(interval);
}

void InboxPoller::start(FirstTick first)
{
    if (m_running)
        return;
    m_running = true;
    // Bumped before anything runs, so steps of an earlier loop that are still awaiting see a
    // different number.
    const quint64 loop = ++m_loop;
    if (m_notifier)
        m_notifier->requestAuthorization();
    if (first == FirstTick::afterPause)
        m_pause.start();
    else
        runLoopStep(loop);
}

void InboxPoller::stop()
{
    m_running = false;
    ++m_loop;
    m_pause.stop();
}

QCoro::Task<> InboxPoller::runLoopStep(quint64 loop)
{
    // The poller can be deleted while the tick is awaited; members are touched after resuming only
    // while this pointer is still set.
    QPointer<InboxPoller> self(this);
    // Named task: GCC 12 destroys temporaries of a co_await expression twice.
    auto tick = pollNow();
    co_await tick;
    // Rearms only for the same live, running loop: a stop() or a stop-then-start during the tick
    // ends this chain, and the new loop keeps its own.
    if (self && m_running && m_loop == loop)
        m_pause.start();
}

QCoro::Task<> InboxPoller::pollNow()
{
    QPointer<InboxPoller> self(this);

    auto fetching = fetchNewItems();
    FetchedItems fresh = co_await fetching;
    // A null result, as when no sync provider is set, ends the tick before priming, so the next
    // tick still only primes.
    if (!self || !fresh)
        co_return;

    // Announcements and the channel on screen, decided and done in one go on the GUI thread.
    const TickPlan plan = planTick(*fresh, TickContext{m_primed, m_windowVisible, m_viewingApp});
    if (m_notifier) {
        for (const InboxItem& item : plan.toNotify)
            m_notifier->notify(item);
        for (const ChannelSummary& summary : plan.summaries)
            m_notifier->notifyChannelSummary(summary.channel, summary.count);
    }
    // Set after the plan, so the first tick that obtains items is planned with primed false.
    m_primed = true;
    if (plan.markRead && m_markViewedRead)
        m_markViewedRead(*plan.markRead);

    if (m_imagePrefetcher && !fresh->empty()) {
        // The items move into the task, so a burst is also freed on the pool, not here.
        QFuture<void> prefetched = QtConcurrent::run(m_pool, [prefetcher = m_imagePrefetcher, items = std::move(fresh)] {
            prefetcher->prefetch(*items);
        });
        co_await prefetched;
    }
}

QCoro::Task<InboxPoller::FetchedItems> InboxPoller::fetchNewItems()
{
    if (!m_syncProvider)
        co_return FetchedItems{};
    QFuture<FetchedItems> synced = QtConcurrent::run(m_pool, [provider = m_syncProvider] {
        return std::make_shared<const std::vector<InboxItem>>(provider());
    });
    co_return co_await synced;
}

} // namespace pelimo
