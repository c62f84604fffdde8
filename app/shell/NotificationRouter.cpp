#include "app/shell/NotificationRouter.h"

#include "app/common/QtText.h"
#include "core/launch/NotificationRoute.h"

namespace pelimo {

namespace {

} // namespace

NotificationRouter::NotificationRouter(QObject* parent)
    : QObject(parent)
{
}

void NotificationRouter::didReceive(const UserInfo& userInfo, std::function<void()> completion)
{
    route(userInfo, std::move(completion)); // runs to its first suspension now, finishes on its own
}

QCoro::Task<> NotificationRouter::route(UserInfo userInfo, std::function<void()> completion)
{
    // The desktop's user info holds only texts; a missing key is the one way a value "is not text".
    const auto target = NotificationRoute::route([&userInfo](std::string_view key) -> std::optional<std::string> {
        const auto it = userInfo.find(std::string(key));
        if (it == userInfo.end())
            return std::nullopt;
        return it->second;
    });

    // Read once, right before the call: a model that is gone opens nothing.
    QPointer<NotificationTargets> model = model_;
    if (model) {
        if (const auto* t = std::get_if<NotificationRoute::OpenDDay>(&target)) {
            model->openDDay(qString(t->ddayId));
        } else if (const auto* t = std::get_if<NotificationRoute::OpenTodo>(&target)) {
            model->openTodo(qString(t->todoId));
        } else if (const auto* t = std::get_if<NotificationRoute::OpenOperatorResponse>(&target)) {
            // Named values, not temporaries of the co_await expression (GCC 12 destroys those twice).
            const QString channel = qString(t->channelId);
            const QString message = qString(t->messageId);
            auto opening = model->openOperatorResponse(channel, message);
            co_await opening;
        } else if (const auto* t = std::get_if<NotificationRoute::OpenMessage>(&target)) {
            model->openMessage(qString(t->channelId), qString(t->messageId));
        } else if (const auto* t = std::get_if<NotificationRoute::OpenChannel>(&target)) {
            model->openChannel(qString(t->channelId));
        }
    }
    if (completion)
        completion();
}

} // namespace pelimo
