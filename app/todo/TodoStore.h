#pragma once

#include "app/common/Observed.h"
#include "app/personal/PersonalListHost.h"
#include "core/todo/Todo.h"
#include "core/todo/TodoEnvelope.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pelimo {

class KeyValueStore;
class PersonalListHost;
class TodoListStore;
struct AppServices;

// The application's to-do list as the screens observe it: the list store (core/todo, kept in its
// own file in the data folder under "pel.todos.v1") mirrored into observed fields. Every change
// goes through upsert(), remove() or replaceAll(); each stores the list, plans the reminders
// afresh and notifies. Lives on the GUI thread; every call returns when the change is applied.
class TodoStore : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<Timestamp()>;

    // Loads the list and plans its reminders. `clock` is for tests (none: the system clock).
    explicit TodoStore(AppServices& services, QObject* parent = nullptr, Clock clock = {});
    ~TodoStore() override;

    const std::vector<Todo>& items() const { return items_.get(); }
    const Tombstones& tombstones() const { return tombstones_.get(); }
    std::int64_t dayTick() const { return dayTick_.get(); }
    // Said on the screen while the stored list could not be read or not be saved.
    const std::optional<ListNotice>& notice() const { return notice_.get(); }

    void upsert(const Todo& todo);
    void remove(const Todo& todo);
    void replaceAll(const TodoEnvelope& envelope);
    // Brings back the items of the previous version (the notice offers it).
    void restorePrevious();
    // The main window became active: the day counter moves on and the cloud copy is merged.
    void refresh();
    // The calendar day changed: the day counter moves on and reminders are planned afresh.
    void dayChanged();
    // Asks the desktop for permission to show notifications; the answer changes nothing here.
    QCoro::Task<> requestAuthorization();

    void setBadgeBaseProvider(std::function<std::int64_t()> provider);
    TodoListStore& list() const { return *list_; }
    PersonalListHost* host() const { return host_; }

Q_SIGNALS:
    void itemsChanged();
    void tombstonesChanged();
    void dayTickChanged();
    void noticeChanged();

private:
    void mirror();

    AppServices& services_;
    std::shared_ptr<KeyValueStore> storage_;
    std::unique_ptr<TodoListStore> list_;
    PersonalListHost* host_ = nullptr;

    Observed<std::vector<Todo>> items_{this, &TodoStore::itemsChanged};
    Observed<Tombstones> tombstones_{this, &TodoStore::tombstonesChanged};
    Observed<std::int64_t> dayTick_{this, &TodoStore::dayTickChanged};
    Observed<std::optional<ListNotice>> notice_{this, &TodoStore::noticeChanged};
};

} // namespace pelimo
