/*
 * Wraps the core to-do list store for the GUI thread. The constructor builds the storage for the
 * list's key, creates the list store with the host's cloud, the app notifier and the clock, then
 * starts it and attaches a PersonalListHost. mirror() copies the store's items, tombstones, day
 * tick and notice into Observed fields tied to the change signals. Every mutating call forwards
 * straight to the list store, which reports back through the change handler.
 */
#include "app/todo/TodoStore.h"

#include "app/personal/PersonalListHost.h"
#include "app/services/AppServices.h"
#include "core/notify/UNNotifier.h"
#include "core/todo/TodoListStore.h"

namespace pelimo {

TodoStore::TodoStore(AppServices& services, QObject* parent, Clock clock)
    : QObject(parent)
    , services_(services)
{
    const PersonalListKeys keys = TodoListStore::defaultKeys();
    storage_ = PersonalListHost::storage(services, {keys.key});
    list_ = std::make_unique<TodoListStore>(
        PersonalListServices{*storage_, PersonalListHost::cloud(), *services.notifier, std::move(clock), {}}, keys);
    // Installed before start(), so whatever the start loads or merges is mirrored too.
    list_->setChangeHandler([this] { mirror(); });
    list_->start(PersonalListHost::cloudSyncWanted(services.environment));
    host_ = new PersonalListHost(*list_, services, QStringLiteral("to-do list"), this);
    // Mirrors once more after the host is attached, so the fields and the notice hold the started
    // list even when no change was reported.
    mirror();
}

TodoStore::~TodoStore()
{
    // The core store may call back while it goes; nothing is mirrored from here on.
    list_->setChangeHandler({});
}

void TodoStore::mirror()
{
    items_.set(list_->items());
    tombstones_.set(list_->tombstones());
    dayTick_.set(list_->dayTick());
    notice_.set(PersonalListHost::notice(*list_, QStringLiteral("할 일")));
}

void TodoStore::upsert(const Todo& todo) { list_->upsert(todo); }

void TodoStore::remove(const Todo& todo) { list_->remove(todo); }

void TodoStore::replaceAll(const TodoEnvelope& envelope) { list_->replaceAll(envelope); }

void TodoStore::restorePrevious() { list_->restorePrevious(); }

void TodoStore::refresh() { list_->refresh(); }

void TodoStore::dayChanged() { list_->dayChanged(); }

QCoro::Task<> TodoStore::requestAuthorization()
{
    // The desktop centre answers at once; nothing waits here.
    services_.notifier->requestAuthorization();
    co_return;
}

void TodoStore::setBadgeBaseProvider(std::function<std::int64_t()> provider)
{
    list_->setBadgeBaseProvider(std::move(provider));
}

} // namespace pelimo
