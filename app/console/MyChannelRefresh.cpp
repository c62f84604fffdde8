// The refresh loop: every 15 s while the window is active, and on a return to the window, the
// screen on show catches up (each screen's own refresh sits with its data).

#include "app/console/MyChannelStore.h"

#include <QPointer>

namespace pelimo {

void MyChannelStore::startAutoRefresh()
{
    autoRefreshScreen_ = screen();
    autoRefreshAppId_ = appId();
    autoRefreshStarted_ = true;
    autoRefreshTimer_.start();
}

void MyChannelStore::autoRefreshTick()
{
    if (screen() != autoRefreshScreen_ || appId() != autoRefreshAppId_) {
        autoRefreshTimer_.stop();
        return;
    }
    if (windowActive_ && !refreshing_)
        refresh(AutoRefresh::RefreshScope::periodic);
}

QCoro::Task<> MyChannelStore::refresh(AutoRefresh::RefreshScope scope)
{
    if (!AutoRefresh::shouldRefresh(screen().kind, scope))
        co_return;
    const auto s = session();
    if (!s)
        co_return;
    QPointer<MyChannelStore> self(this);
    refreshing_ = true;
    const ConsoleScreen shown = screen();
    QCoro::Task<> work = [&]() -> QCoro::Task<> { co_return; }();
    switch (shown.kind) {
    case ConsoleScreen::Kind::response:
        work = refreshResponse(*s, shown.messageId);
        break;
    case ConsoleScreen::Kind::thread:
        work = refreshThread(*s, shown.messageId, shown.subscriptionId);
        break;
    case ConsoleScreen::Kind::dashboard:
        work = refreshDashboard(*s);
        break;
    case ConsoleScreen::Kind::members:
        work = refreshMembers(*s);
        break;
    case ConsoleScreen::Kind::history:
        work = refreshHistory(*s);
        break;
    case ConsoleScreen::Kind::settings:
        break;
    }
    co_await work;
    if (self)
        refreshing_ = false;
}

} // namespace pelimo
