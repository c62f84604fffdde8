#pragma once

#include "core/inbox/SidebarItem.h"

#include <QObject>

#include <functional>
#include <map>

class QWidget;

namespace pelimo {

class AppModel;

// Carries the requests that controls and the Parts' model fields make to the screen that handles
// them. A feature module registers a handler for each request its screens take, and a factory
// for each detail screen it shows in the main window; a control is shown only when its request
// has a handler, so nothing on screen is wired to nothing.
//
// The model fields keep their meaning (addOpen, backupRoute, pendingDDayDraft, ...): when one of
// them is set, the navigator calls the handler of its route, which reads and clears the field.
class Navigator : public QObject {
    Q_OBJECT
public:
    enum class Route {
        addCode,          // AppModel::addOpen: the add-a-code sheet
        backup,           // AppModel::backupRoute: the export or import sheet
        ddayDraft,        // AppModel::pendingDDayDraft: a D-Day made from a message
        todoDraft,        // AppModel::pendingTodoDraft: a to-do made from a message
        deviceManage,     // AppModel::deviceManageOpen: device management in the settings
        settings,         // the settings window
        login,            // the console's sign-in sheet
        logout,           // signing out of the console
        createChannel,    // the console's new-channel sheet
    };

    using Handler = std::function<void()>;
    using ScreenFactory = std::function<QWidget*(QWidget* parent)>;

    explicit Navigator(AppModel& model, QObject* parent = nullptr);

    // The one handler of `route`; a later registration replaces an earlier one.
    void setHandler(Route route, Handler handler);
    bool handles(Route route) const;
    // Runs the handler of `route`; without one, nothing happens (its control is not shown).
    void request(Route route);

    // The detail screen shown while a row of `kind` (D-Days, to-dos, an operated channel) is
    // selected. Made once, when its kind is first selected.
    void setScreen(SidebarItem::Kind kind, ScreenFactory factory);
    const std::map<SidebarItem::Kind, ScreenFactory>& screens() const { return screens_; }

private:
    AppModel& model_;
    std::map<Route, Handler> handlers_;
    std::map<SidebarItem::Kind, ScreenFactory> screens_;
};

} // namespace pelimo
