#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTimer;

namespace pelimo {

// What a list's screen says about where the list is kept: a list that could not be read, a save
// that failed, a previous version that can be restored.
struct ListNotice {
    QString text;
    // The screen offers "이전 버전으로 복원" (PersonalListBase::restorePrevious()).
    bool offersRestore = false;

    friend bool operator==(const ListNotice&, const ListNotice&) = default;
};

struct AppServices;
class CloudKeyValueStore;
class KeyValueStore;
class PersonalListBase;

// What a list the user keeps on this machine (D-Days, to-dos) needs from the application: its
// storage, the cloud layer, and the clock events its store follows. A feature module makes one
// host for its store:
//
//     storage_ = PersonalListHost::storage(services, {"pel.todos.v1"});
//     store_ = std::make_unique<TodoListStore>(PersonalListServices{*storage_, PersonalListHost::cloud(), ...});
//     host_ = new PersonalListHost(*store_, services, "to-dos", parent);
//     store_->start(PersonalListHost::cloudSyncWanted(services.environment));
//
// and forwards FeatureModule::dayChanged() to the store. The host re-plans after a wake from
// sleep (logind's PrepareForSleep), records that the application was running (every few
// minutes and when it quits), saves again a list whose save failed (every few seconds, so that
// it is saved soon after the disk has room again), and logs once when the stored list could not
// be read.
class PersonalListHost : public QObject {
    Q_OBJECT
public:
    // How often the store records that reminders had their chance to show.
    static constexpr int runningNoteIntervalMs = 5 * 60 * 1000;
    // How often a list whose save failed is saved again.
    static constexpr int saveRetryIntervalMs = 15 * 1000;

    PersonalListHost(PersonalListBase& store, AppServices& services, QString listName, QObject* parent = nullptr);

    // The settings with the lists' keys kept in files of their own in the data folder (moved
    // there from the settings file on first start). Without a data folder: the settings as they are.
    static std::shared_ptr<KeyValueStore> storage(AppServices& services, std::vector<std::string> keys);
    // The cloud key-value layer: inactive in this build.
    static CloudKeyValueStore& cloud();
    // False when "PELIMO_DEMO" is exactly "1".
    static bool cloudSyncWanted(const std::map<std::string, std::string>& environment);

    // The Korean notice for the list's screen while the stored list could not be read or the
    // list could not be saved; none otherwise. `listTitle` names the list ("할 일", "디데이").
    static std::optional<ListNotice> notice(const PersonalListBase& store, const QString& listTitle);

public Q_SLOTS:
    // The computer woke from sleep.
    void resumed();

private Q_SLOTS:
    void prepareForSleep(bool sleeping);

private:
    PersonalListBase& store_;
    AppServices& services_;
    QString listName_;
    QTimer* runningTimer_ = nullptr;
    QTimer* saveRetryTimer_ = nullptr;
};

} // namespace pelimo
