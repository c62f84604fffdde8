#pragma once

// What the response screen and the operator's thread view need of the channel's console store.

#include "core/model/ConsoleMessage.h"
#include "core/model/ConsoleThread.h"

#include <QObject>

#include <QCoroTask>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelimo {

class ResponseBackend : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    virtual const std::optional<ConsoleMessageDetail>& responseDetail() const = 0;
    virtual const std::optional<ResponseStats>& responseStats() const = 0;
    // Set when the last load of the screen failed; the screen offers a retry.
    virtual bool responseLoadFailed() const = 0;
    virtual const std::vector<ConsoleRecipient>& recipients() const = 0;
    // Set when the last load of the recipients (a filter chip, a retry) failed; the list is then
    // empty and the screen offers a retry.
    virtual bool recipientsLoadFailed() const = 0;
    virtual const std::optional<std::string>& recipientFilter() const = 0;
    virtual const std::set<std::string>& unseenRecipients() const = 0;
    virtual std::optional<ConsoleThreadSummary> findThreadSummary(const std::string& subscriptionId) const = 0;
    virtual std::string channelName() const = 0;
    // The verdict line and the one-line summary to copy (none while detail or stats are missing).
    virtual std::string responseSummary() const = 0;
    virtual std::optional<std::string> responseReadSummary() const = 0;

    virtual QCoro::Task<> loadResponse(std::string messageId) = 0;
    virtual QCoro::Task<> loadThreadSummaries(std::string messageId) = 0;
    // Sets the filter at once; an answer for a filter that is no longer current is dropped, and a
    // failed load empties the list (no rows of another filter stay under the new chip).
    virtual QCoro::Task<> loadRecipients(std::optional<std::string> filter) = 0;
    virtual void openRemind(const std::string& messageId) = 0;
    virtual void openThread(const std::string& messageId, const std::string& subscriptionId) = 0;
    // The recipients CSV as the service made it (at most 64 MiB), or nothing.
    virtual QCoro::Task<std::optional<std::string>> fetchRecipientsCSV(std::string messageId) = 0;
    virtual void showToast(const std::string& text) = 0;

    // The operator's thread with one member.
    virtual const std::vector<ConsoleThreadTurn>& threadTurns() const = 0;
    virtual bool threadLoading() const = 0;
    virtual bool threadLoadFailed() const = 0;
    virtual QCoro::Task<> loadThread(std::string messageId, std::string subscriptionId) = 0;
    // Nothing on success (the store reloads the thread), or the text to show.
    virtual QCoro::Task<std::optional<std::string>> sendFollowUp(std::string kind, std::string body,
                                                                 std::optional<std::vector<std::string>> choices) = 0;

Q_SIGNALS:
    void responseChanged();
    void threadChanged();
};

} // namespace pelimo
