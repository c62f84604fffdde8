/*
 * Declarations of three final QObject adapters over MyChannelStore, one for each backend
 * interface: composer, re-notify, and the response screen together with its thread view. Each
 * adapter keeps no data of its own beyond a guarded store pointer, so the answer to every read
 * comes from the store at the moment of the call.
 */
#pragma once

// The channel console store as the composer, the re-notify sheet, the response screen and the
// thread view see it. Each adapter only forwards: the store runs every operation and holds every
// field; the adapter turns the store's field signals into the one change signal its views watch.

#include "app/composer/ComposerBackend.h"
#include "app/composer/RemindBackend.h"
#include "app/responses/ResponseBackend.h"

#include <QPointer>

namespace pelimo {

// Only a forward declaration: the adapters hold the store by pointer.
class MyChannelStore;

// The composer side covers attachment state, upload, send and schedule, and the recipient label
// and channel name and icon. Its channelChanged fires for channel, subscriber and prefill changes.
class StoreComposerBackend final : public ComposerBackend {
    Q_OBJECT
public:
    explicit StoreComposerBackend(MyChannelStore* store, QObject* parent = nullptr);

    const AttachmentState& attachment() const override;
    void setAttachment(AttachmentState state) override;
    QCoro::Task<UploadOutcome> upload(std::string jpeg) override;
    QCoro::Task<std::optional<std::string>> send(ComposedMessage message) override;
    QCoro::Task<std::optional<std::string>> schedule(ComposedMessage message, Timestamp at) override;
    std::string recipientsLabel() const override;
    std::string channelName() const override;
    std::optional<std::string> channelIcon() const override;
    void clearPrefill() override;
    void showToast(const std::string& text) override;

private:
    // The QPointer becomes null when the store is destroyed. Each member checks it and falls back
    // to an empty value or a finished task.
    QPointer<MyChannelStore> store_;
};

// The re-notify side covers loading state, target count, message detail and sending the reminder.
class StoreRemindBackend final : public RemindBackend {
    Q_OBJECT
public:
    explicit StoreRemindBackend(MyChannelStore* store, QObject* parent = nullptr);

    bool remindLoading() const override;
    bool remindLoadFailed() const override;
    std::int64_t remindTargetCount() const override;
    const std::optional<ConsoleMessageDetail>& remindDetail() const override;
    const std::optional<std::string>& remindMessageId() const override;
    void openRemind(const std::string& messageId) override;
    QCoro::Task<std::optional<std::string>> sendReminder(std::string title, std::string body) override;
    void showToast(const std::string& text) override;

private:
    QPointer<MyChannelStore> store_;
};

// A single adapter backs both the response screen and the thread view, with two change signals,
// responseChanged and threadChanged, so each view rebuilds only for its own fields.
class StoreResponseBackend final : public ResponseBackend {
    Q_OBJECT
public:
    explicit StoreResponseBackend(MyChannelStore* store, QObject* parent = nullptr);

    const std::optional<ConsoleMessageDetail>& responseDetail() const override;
    const std::optional<ResponseStats>& responseStats() const override;
    bool responseLoadFailed() const override;
    const std::vector<ConsoleRecipient>& recipients() const override;
    bool recipientsLoadFailed() const override;
    const std::optional<std::string>& recipientFilter() const override;
    const std::set<std::string>& unseenRecipients() const override;
    std::optional<ConsoleThreadSummary> findThreadSummary(const std::string& subscriptionId) const override;
    std::string channelName() const override;
    std::string responseSummary() const override;
    std::optional<std::string> responseReadSummary() const override;

    QCoro::Task<> loadResponse(std::string messageId) override;
    QCoro::Task<> loadThreadSummaries(std::string messageId) override;
    QCoro::Task<> loadRecipients(std::optional<std::string> filter) override;
    void openRemind(const std::string& messageId) override;
    void openThread(const std::string& messageId, const std::string& subscriptionId) override;
    QCoro::Task<std::optional<std::string>> fetchRecipientsCSV(std::string messageId) override;
    void showToast(const std::string& text) override;

    const std::vector<ConsoleThreadTurn>& threadTurns() const override;
    bool threadLoading() const override;
    bool threadLoadFailed() const override;
    QCoro::Task<> loadThread(std::string messageId, std::string subscriptionId) override;
    QCoro::Task<std::optional<std::string>> sendFollowUp(std::string kind, std::string body,
                                                         std::optional<std::vector<std::string>> choices) override;

private:
    QPointer<MyChannelStore> store_;
};

} // namespace pelimo
