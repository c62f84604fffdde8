#pragma once

#include "core/model/ConsoleMessage.h"

#include <QObject>

#include <QCoroTask>

#include <optional>
#include <string>

namespace pelimo {

// What the re-notify sheet reads of the channel's console store and the two things it does.
class RemindBackend : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool remindLoading() const = 0;
    virtual bool remindLoadFailed() const = 0;
    // Everyone still silent, device-only recipients included, over all pages of the list.
    virtual std::int64_t remindTargetCount() const = 0;
    virtual const std::optional<ConsoleMessageDetail>& remindDetail() const = 0;
    virtual const std::optional<std::string>& remindMessageId() const = 0;

    virtual void openRemind(const std::string& messageId) = 0;
    // Sends the reminder; nothing on success (the store closes the sheet and shows the toast), or
    // the text to show.
    virtual QCoro::Task<std::optional<std::string>> sendReminder(std::string title, std::string body) = 0;
    virtual void showToast(const std::string& text) = 0;

Q_SIGNALS:
    // Any of the re-notify fields changed.
    void remindChanged();
};

} // namespace pelimo
