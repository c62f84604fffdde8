#pragma once

#include "app/common/Observed.h"

#include <QObject>

#include <optional>
#include <string>
#include <utility>

namespace pelimo {

class AccountStore;
class MyChannelStore;
class OperatorPoller;

// The console's one set of stores, handed to every console screen and sheet: the account, the
// store of the operated channel on screen, the operator poller, and the request to open the
// responses of one sent message that a click on an operator alert leaves behind.
class ConsoleHub : public QObject {
    Q_OBJECT
public:
    // (channel id, message id)
    using ResponseRequest = std::pair<std::string, std::string>;

    ConsoleHub(AccountStore* account, MyChannelStore* channel, OperatorPoller* poller, QObject* parent = nullptr)
        : QObject(parent)
        , account_(account)
        , channel_(channel)
        , poller_(poller)
    {
    }

    AccountStore* account() const { return account_; }
    MyChannelStore* channel() const { return channel_; }
    OperatorPoller* poller() const { return poller_; }

    // Set when the operator clicked an alert (or a sidebar or tray entry) for this message's
    // responses; the channel pane opens the response screen once the store holds that channel,
    // then sets it back to none.
    const std::optional<ResponseRequest>& pendingOperatorResponse() const { return pendingOperatorResponse_.get(); }
    void setPendingOperatorResponse(std::optional<ResponseRequest> request)
    {
        pendingOperatorResponse_.set(std::move(request));
    }

Q_SIGNALS:
    void pendingOperatorResponseChanged();

private:
    AccountStore* account_;
    MyChannelStore* channel_;
    OperatorPoller* poller_;
    Observed<std::optional<ResponseRequest>> pendingOperatorResponse_{this, &ConsoleHub::pendingOperatorResponseChanged};
};

} // namespace pelimo
