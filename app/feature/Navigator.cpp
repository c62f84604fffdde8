/*
 * Turns the model's request fields into route handler calls. The constructor subscribes to each
 * field's change signal, and when the field becomes set it calls request for that field's route,
 * which runs the registered handler if there is one. Handlers and screen factories are kept in
 * maps keyed by route and by sidebar kind.
 */
#include "app/feature/Navigator.h"

#include "app/model/AppModel.h"

namespace pelimo {

Navigator::Navigator(AppModel& model, QObject* parent)
    : QObject(parent)
    , model_(model)
{
    // The model's request fields: each one set is handed to its route's handler.
    connect(&model_, &AppModel::addOpenChanged, this, [this] {
        // A change back to unset, such as the handler clearing the field, requests nothing.
        if (model_.addOpen())
            request(Route::addCode);
    });
    connect(&model_, &AppModel::backupRouteChanged, this, [this] {
        if (model_.backupRoute())
            request(Route::backup);
    });
    connect(&model_, &AppModel::pendingDDayDraftChanged, this, [this] {
        if (model_.pendingDDayDraft())
            request(Route::ddayDraft);
    });
    connect(&model_, &AppModel::pendingTodoDraftChanged, this, [this] {
        if (model_.pendingTodoDraft())
            request(Route::todoDraft);
    });
    connect(&model_, &AppModel::deviceManageOpenChanged, this, [this] {
        if (model_.deviceManageOpen())
            request(Route::deviceManage);
    });
}

void Navigator::setHandler(Route route, Handler handler)
{
    handlers_[route] = std::move(handler);
}

bool Navigator::handles(Route route) const
{
    return handlers_.contains(route);
}

void Navigator::request(Route route)
{
    // An empty std::function stored for the route is skipped just like a missing one, so it is
    // never called.
    if (const auto it = handlers_.find(route); it != handlers_.end() && it->second)
        it->second();
}

void Navigator::setScreen(SidebarItem::Kind kind, ScreenFactory factory)
{
    screens_[kind] = std::move(factory);
}

} // namespace pelimo
