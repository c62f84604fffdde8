#include "app/sync/InboxPoller.h"

#include "core/api/APIClient.h"
#include "core/device/DeviceStore.h"
#include "core/images/ImagePrefetcher.h"
#include "core/notify/Notifier.h"
#include "core/sync/InboxTick.h"
#include "core/sync/ServiceInboxSource.h"

#include <QCoroFuture>
#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

namespace pelimo {

InboxPoller::InboxPoller(std::shared_ptr<APIClient> api, std::shared_ptr<DeviceStore> device, Notifier* notifier,
                         QThreadPool* pool, QObject* parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_device(std::move(device))
    , m_notifier(notifier)
    , m_pool(pool ? pool : QThreadPool::globalInstance())
{
    m_pause.setSingleShot(true);
    m_pause.setInterval(defaultInterval);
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
    QPointer<InboxPoller> self(this);
    // Named task: GCC 12 destroys temporaries of a co_await expression twice.
    auto tick = pollNow();
    co_await tick;
    if (self && m_running && m_loop == loop)
        m_pause.start();
}

QCoro::Task<> InboxPoller::pollNow()
{
    QPointer<InboxPoller> self(this);

    auto fetching = fetchNewItems();
    const std::optional<std::vector<InboxItem>> fetched = co_await fetching;
    if (!self || !fetched)
        co_return;
    const std::vector<InboxItem>& fresh = *fetched;

    // Announcements and the channel on screen, decided and done in one go on the GUI thread.
    const TickPlan plan = planTick(fresh, TickContext{m_primed, m_apnsActive, m_windowVisible, m_viewingApp});
    if (m_notifier) {
        for (const InboxItem& item : plan.toNotify)
            m_notifier->notify(item);
    }
    m_primed = true;
    if (plan.markRead) {
        auto marking = markRead(*plan.markRead);
        co_await marking;
        if (!self)
            co_return;
    }

    if (m_imagePrefetcher && !fresh.empty()) {
        QFuture<void> prefetched = QtConcurrent::run(m_pool, [prefetcher = m_imagePrefetcher, fresh] {
            prefetcher->prefetch(fresh);
        });
        co_await prefetched;
        if (!self)
            co_return;
    }

    auto reading = readUnread();
    const std::optional<UnreadSnapshot> unread = co_await reading;
    if (!self || !unread)
        co_return;
    if (m_onUnread)
        m_onUnread(*unread);
}

QCoro::Task<std::optional<std::vector<InboxItem>>> InboxPoller::fetchNewItems()
{
    if (m_syncProvider) {
        QFuture<std::vector<InboxItem>> synced = QtConcurrent::run(m_pool, [provider = m_syncProvider] {
            return provider();
        });
        co_return co_await synced;
    }

    if (!m_serviceSource) {
        if (!m_api || !m_device)
            co_return std::nullopt;
        m_serviceSource = std::make_shared<ServiceInboxSource>(m_api, m_device);
    }
    QPointer<InboxPoller> self(this);
    QFuture<std::optional<ServiceInboxSource::Fetched>> read = QtConcurrent::run(m_pool, [source = m_serviceSource] {
        return source->fetchNew();
    });
    std::optional<ServiceInboxSource::Fetched> fetched = co_await read;
    if (!self || !fetched)
        co_return std::nullopt;
    if (m_onInbox)
        m_onInbox(fetched->page);
    co_return std::move(fetched->fresh);
}

QCoro::Task<> InboxPoller::markRead(std::string appId)
{
    if (m_markViewedRead) {
        m_markViewedRead(appId);
        co_return;
    }
    if (!m_api)
        co_return;
    QFuture<void> told = QtConcurrent::run(m_pool, [api = m_api, appId] {
        try {
            api->markAppRead(appId);
        } catch (const std::exception&) {
            // The next selection or sync marks it again.
        }
    });
    co_await told;
}

QCoro::Task<std::optional<UnreadSnapshot>> InboxPoller::readUnread()
{
    if (m_unreadProvider) {
        QFuture<UnreadSnapshot> counted = QtConcurrent::run(m_pool, [provider = m_unreadProvider] { return provider(); });
        co_return co_await counted;
    }
    if (!m_api)
        co_return std::nullopt;
    if (!m_serviceSource) {
        if (!m_device)
            co_return std::nullopt;
        m_serviceSource = std::make_shared<ServiceInboxSource>(m_api, m_device);
    }
    QFuture<std::optional<UnreadSnapshot>> counted = QtConcurrent::run(m_pool, [source = m_serviceSource] {
        return source->fetchUnread();
    });
    co_return co_await counted;
}

} // namespace pelimo
