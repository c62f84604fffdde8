#pragma once

#include "core/notify/NotificationRequest.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

namespace pelimo {

// What a click on a notification can open; the application model implements it. It is a QObject so
// that the router can hold it weakly.
class NotificationTargets : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void openDDay(const QString& ddayId) = 0;
    virtual void openTodo(const QString& todoId) = 0;
    virtual QCoro::Task<> openOperatorResponse(const QString& channelId, const QString& messageId) = 0;
    virtual void openMessage(const QString& channelId, const QString& messageId) = 0;
    virtual void openChannel(const QString& channelId) = 0;
};

// Hands each clicked notification to the opener its user info names ("ddayId", "todoId",
// "opChannelId" with "opMessageId", "messageId" with "appId", "appId" alone, tried in that order)
// and decides how a
// notification is presented while the application is in front: always as a banner with sound and
// badge, never suppressed. Lives on the GUI thread.
//
// Wiring: the desktop notification centre's activation handler calls didReceive() with the clicked
// notification's user info.
class NotificationRouter : public QObject {
    Q_OBJECT
public:
    enum PresentationOption { badge = 1, sound = 2, banner = 16 };
    Q_DECLARE_FLAGS(PresentationOptions, PresentationOption)

    explicit NotificationRouter(QObject* parent = nullptr);

    // Held weakly: once the model is gone a click opens nothing.
    void setModel(NotificationTargets* model) { model_ = model; }

    static PresentationOptions presentationOptions() { return PresentationOptions(banner | sound | badge); }

    // Routes the click, then calls completion exactly once (after an awaited opener has returned).
    void didReceive(const UserInfo& userInfo, std::function<void()> completion = {});

private:
    QCoro::Task<> route(UserInfo userInfo, std::function<void()> completion);

    QPointer<NotificationTargets> model_;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(NotificationRouter::PresentationOptions)

} // namespace pelimo
