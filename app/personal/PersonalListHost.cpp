/*
 * Ties one personal list store to the application's lifecycle: logind's sleep signal, two
 * repeating timers and the quit signal each call into the store, and construction logs once when
 * the stored list was unreadable. Static helpers choose the list's storage, give the inactive
 * cloud layer, read the demo switch and compose the screen's notice from the store's save and read
 * state. The host keeps references to the store and the services, so both must outlive it.
 */
#include "app/personal/PersonalListHost.h"

#include "app/services/AppServices.h"
#include "core/notify/NotificationCenter.h"
#include "core/personal/PersonalListStore.h"
#include "platform/settings/ListFileKeyValueStore.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QStringList>
#include <QTimer>

namespace pelimo {
namespace {

Q_LOGGING_CATEGORY(lcPersonal, "com.pelimo.mac.personal")

// A non-owning handle on the application's settings, for lists kept in them as they are.
std::shared_ptr<KeyValueStore> borrowed(KeyValueStore& store)
{
    // The no-op deleter leaves the settings to their owner, so the returned pointer must not be
    // used after AppServices' defaults are gone.
    return std::shared_ptr<KeyValueStore>(&store, [](KeyValueStore*) {});
}

} // namespace

PersonalListHost::PersonalListHost(PersonalListBase& store, AppServices& services, QString listName,
                                   QObject* parent)
    : QObject(parent)
    , store_(store)
    , services_(services)
    , listName_(std::move(listName))
{
    // The slot is named by its SLOT() signature string, so prepareForSleep must stay a Qt slot
    // taking one bool for the signal to reach it.
    QDBusConnection::systemBus().connect(QStringLiteral("org.freedesktop.login1"),
                                         QStringLiteral("/org/freedesktop/login1"),
                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                         QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));

    // Both timers are children of the host and stop with it; the first running note comes one full
    // interval (five minutes) after construction, not at once.
    runningTimer_ = new QTimer(this);
    runningTimer_->setInterval(runningNoteIntervalMs);
    connect(runningTimer_, &QTimer::timeout, this, [this] { store_.noteRunning(); });
    runningTimer_->start();
    // A save that failed is tried once more on the way out: room made since the last retry keeps
    // the changes. Does nothing while the last save worked.
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, [this] {
            store_.noteRunning();
            store_.retrySave();
        });

    saveRetryTimer_ = new QTimer(this);
    saveRetryTimer_->setInterval(saveRetryIntervalMs);
    connect(saveRetryTimer_, &QTimer::timeout, this, [this] { store_.retrySave(); });
    saveRetryTimer_->start();

    if (store_.unreadable()) {
        qCWarning(lcPersonal).noquote() << "the stored" << listName_ << "could not be read ("
                                        << QString::fromStdString(*store_.unreadable()) << "); kept as"
                                        << QString::fromStdString(store_.setAsideKey().value_or("(not kept)"));
    }
}

std::shared_ptr<KeyValueStore> PersonalListHost::storage(AppServices& services, std::vector<std::string> keys)
{
    if (!services.dataFolder)
        return borrowed(*services.defaults);
    return std::make_shared<ListFileKeyValueStore>(*services.defaults, *services.dataFolder, std::move(keys));
}

CloudKeyValueStore& PersonalListHost::cloud()
{
    // One function-local instance shared by every list, built on the first call and living until
    // the program exits.
    static NullCloudKeyValueStore none;
    return none;
}

bool PersonalListHost::cloudSyncWanted(const std::map<std::string, std::string>& environment)
{
    const auto found = environment.find("PELIMO_DEMO");
    // An absent variable or any value other than "1" (such as "0" or "true") keeps sync on.
    return found == environment.end() || found->second != "1";
}

std::optional<ListNotice> PersonalListHost::notice(const PersonalListBase& store, const QString& listTitle)
{
    // Lines accumulate in a fixed order: save failure, unreadable list, previous version, restored
    // items; any combination can appear together.
    QStringList lines;
    if (const auto& failure = store.saveFailure()) {
        lines << QStringLiteral("저장하지 못했습니다 — %1").arg(QString::fromStdString(*failure))
              << QStringLiteral("변경한 내용은 앱을 닫기 전까지 그대로 있고, 저장할 수 있게 되는 대로 저장합니다.");
    }
    if (const auto& unreadable = store.unreadable()) {
        const QString side = QString::fromStdString(store.setAsideKey().value_or(std::string()));
        // Three cases: the stored value itself was unreadable (the line says whether the file was
        // moved aside yet), its content was kept under a set-aside key, or it could not be kept
        // anywhere yet.
        if (store.unreadableValue()) {
            const QString kept = store.movedAside()
                ? QStringLiteral("원래 파일은 데이터 폴더의 \u201C%1\u201D로 옮겨 두었습니다.").arg(side)
                : QStringLiteral("원래 파일은 그대로 두었고, 저장할 때 옆으로 옮겨 둡니다.");
            lines << QStringLiteral("저장된 %1 목록 파일을 읽을 수 없어 빈 목록으로 시작했습니다 — %2 %3")
                         .arg(listTitle, QString::fromStdString(*unreadable), kept);
        } else if (store.setAsideKey()) {
            lines << QStringLiteral("저장된 %1 목록을 읽을 수 없어 빈 목록으로 시작했습니다. 원래 내용은 데이터 폴더의 "
                                    "\u201C%2\u201D에 그대로 보관했습니다.")
                         .arg(listTitle, side);
        } else {
            // Not kept yet (the disk is full, the folder read-only): saving waits until it is.
            lines << QStringLiteral("저장된 %1 목록을 읽을 수 없어 빈 목록으로 시작했습니다. 원래 파일은 그대로 두었고, "
                                    "따로 보관할 수 있게 되면 보관한 다음에 저장합니다.")
                         .arg(listTitle);
        }
    }
    // Restore is offered only for a count above zero; no count or zero offers nothing. For example
    // 3 items with a kept key give one line naming both the count and the key.
    const bool offersRestore = store.restorableItems().value_or(0) > 0;
    const QString previousKept = QString::fromStdString(store.previousKeptKey().value_or(std::string()));
    if (offersRestore) {
        QString line = QStringLiteral("이전 버전에 항목 %1개가 남아 있습니다.").arg(*store.restorableItems());
        if (!previousKept.isEmpty())
            line += QStringLiteral(" 데이터 폴더의 \u201C%1\u201D에도 따로 보관했습니다.").arg(previousKept);
        lines << line;
    } else if (store.previousUnreadable() && !previousKept.isEmpty()) {
        lines << QStringLiteral("이전 버전도 읽을 수 없어 데이터 폴더의 \u201C%1\u201D에 그대로 보관했습니다.").arg(previousKept);
    }
    if (const auto restored = store.restoredItems())
        lines << QStringLiteral("이전 버전의 항목 %1개를 되살렸습니다.").arg(*restored);
    // No line at all means no notice, which hides the list's notice bar.
    if (lines.isEmpty())
        return std::nullopt;
    return ListNotice{lines.join(QLatin1Char('\n')), offersRestore};
}

void PersonalListHost::prepareForSleep(bool sleeping)
{
    if (sleeping)
        store_.noteRunning();
    else
        resumed();
}

void PersonalListHost::resumed()
{
    // Reminders that fell due during the sleep show first; the plan made afresh then holds only
    // what lies ahead.
    auto* center = dynamic_cast<QObject*>(services_.center);
    // The center is reached by name, so a center that is not a QObject or lacks checkReminders()
    // is skipped and only the store resumes; DirectConnection runs it now, before
    // store_.resumed().
    if (center && center->metaObject()->indexOfMethod("checkReminders()") >= 0)
        QMetaObject::invokeMethod(center, "checkReminders", Qt::DirectConnection);
    store_.resumed();
}

} // namespace pelimo
