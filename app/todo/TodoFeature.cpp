#include "app/feature/FeatureModule.h"
#include "app/feature/FeatureRegistry.h"
#include "app/feature/Navigator.h"
#include "app/inbox/InboxFeedController.h"
#include "app/inbox/InboxOverview.h"
#include "app/model/AppModel.h"
#include "app/todo/TodoStore.h"
#include "app/todo/TodoView.h"
#include "core/todo/TodoListStore.h"

namespace pelimo {
namespace {

// To-dos: the store (its list kept in the data folder, its reminders), the to-do screen, the
// card menu's "할 일로 저장" and the sidebar's and tray's to-do summary.
class TodoFeature final : public FeatureModule {
public:
    void attach(FeatureContext& context) override
    {
        model_ = &context.model;
        store_ = new TodoStore(context.services, &context.model);
        store_->setBadgeBaseProvider([model = model_] { return model->badgeBase(); });
        context.registry.provide(store_);
        // The backup reads and restores the list through the list store itself.
        context.registry.provide<PersonalListStore<Todo>>(&store_->list());

        InboxOverview* overview = model_->overview();
        overview->setTodos(store_->items());
        QObject::connect(store_, &TodoStore::itemsChanged, overview,
                         [overview, store = store_] { overview->setTodos(store->items()); });
        QObject::connect(store_, &TodoStore::dayTickChanged, overview, [overview] { overview->advanceDay(); });

        context.navigator.setScreen(SidebarItem::Kind::todo, [model = model_, store = store_](QWidget* parent) {
            return new TodoView(*model, *store, parent);
        });
        // The screen picks the draft up itself; the route brings the screen forward.
        context.navigator.setHandler(Navigator::Route::todoDraft, [model = model_] {
            model->feed()->setSelection(SidebarItem::todo());
        });
    }

    void windowActiveChanged(bool active) override
    {
        if (active && store_)
            store_->refresh();
    }

    void dayChanged() override
    {
        if (store_)
            store_->dayChanged();
    }

private:
    AppModel* model_ = nullptr;
    TodoStore* store_ = nullptr;
};

} // namespace

std::unique_ptr<FeatureModule> makeTodoFeature()
{
    return std::make_unique<TodoFeature>();
}

} // namespace pelimo
