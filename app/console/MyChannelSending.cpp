// Sending from the console: the composer's image, sending now or later, and re-notifying the
// members who have not answered a question.

#include "app/console/MyChannelStore.h"

#include "app/console/ConsolePaging.h"
#include "core/api/APIClient.h"
#include "core/calendar/Calendar.h"
#include "core/calendar/DateFormatting.h"
#include "core/console/ComposerValidation.h"
#include "core/console/MyChannelLogic.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace pelimo {

// Runs one image intake in two stages: it prepares the image on the pool, then uploads it. The
// attachment moves from preparing to uploading, then to ready or failed. When signed out it
// returns before touching the attachment or the intake counter.
QCoro::Task<> MyChannelStore::uploadImage(std::string data, std::string displayName)
{
    // The store may be destroyed while a stage is awaited. Every write after an await is guarded
    // by this pointer.
    QPointer<MyChannelStore> self(this);
    const auto on = signedIn();
    if (!on)
        co_return;
    // This intake's token: a later intake, a cleared attachment or another channel makes its
    // answer stale.
    const std::uint64_t intake = ++uploadGeneration_;
    attachment_.set(AttachmentState::preparing());
    // preparer_ is copied into the job, so a setImagePreparer made meanwhile does not affect a job
    // that is already running. With no preparer set, the job yields none and the intake ends as
    // failed.
    auto preparing = QtConcurrent::run(pool_, [preparer = preparer_, data = std::move(data), displayName] {
        return preparer ? preparer(data, displayName) : std::optional<Prepared>();
    });
    std::optional<Prepared> prepared = co_await preparing;
    if (!self || intake != uploadGeneration_)
        co_return;
    if (!prepared) {
        attachment_.set(AttachmentState::failed("이미지를 읽을 수 없습니다."));
        co_return;
    }
    attachment_.set(AttachmentState::uploading(*prepared));
    // The session and channel are the ones captured when the intake began. Whether the answer is
    // still wanted is decided only by the generation check that follows.
    auto uploading = uploadTo(on->session, on->appId, prepared->jpeg);
    const Uploaded uploaded = co_await uploading;
    if (!self || intake != uploadGeneration_)
        co_return;
    if (uploaded.url)
        attachment_.set(AttachmentState::ready(*prepared, *uploaded.url));
    else
        attachment_.set(AttachmentState::failed(uploaded.error.value_or(std::string())));
}

// This is for callers that keep the attachment themselves. When signed out it returns the log-in
// text without calling the service.
QCoro::Task<MyChannelStore::Uploaded> MyChannelStore::upload(std::string jpeg)
{
    const auto on = signedIn();
    if (!on)
        co_return Uploaded{std::nullopt, std::string(ConsoleTexts::loginRequired)};
    auto uploading = uploadTo(on->session, on->appId, std::move(jpeg));
    co_return co_await uploading;
}

// call runs the request on the pool and signs out on a 401. A service error or an unreadable
// answer is worded by ConsoleTexts. Any other failure gets the fixed fallback text.
QCoro::Task<MyChannelStore::Uploaded> MyChannelStore::uploadTo(std::string session, std::string appId, std::string jpeg)
{
    auto uploading = call([api = api_, session = std::move(session), appId = std::move(appId), jpeg = std::move(jpeg)] {
        return api->uploadImage(session, appId, jpeg);
    });
    auto answer = co_await uploading;
    if (answer.ok())
        co_return Uploaded{answer.value->url, std::nullopt};
    co_return Uploaded{std::nullopt, answer.error || answer.unreadable
                                         ? ConsoleTexts::errorText(answer.error, answer.unreadable)
                                         : std::string("이미지를 올리지 못했습니다.")};
}

// The recipients, and the image URL, are read from the store at the moment of composing, not when
// the service answers.
ConsoleSendBody MyChannelStore::composedBody(std::string kind, std::optional<std::string> title, std::string body,
                                             std::optional<std::vector<std::string>> choices,
                                             std::optional<Timestamp> deadline) const
{
    ConsoleSendBody message;
    // An empty prefill is the members screen's empty choice, never "everyone".
    message.to = composerPrefill() ? SendTarget::subs(subscriptionIds(*composerPrefill())) : SendTarget::broadcast();
    message.kind = std::move(kind);
    message.title = std::move(title);
    message.body = std::move(body);
    message.choices = std::move(choices);
    message.expiresAt = deadline;
    message.image = attachment().url();
    return message;
}

QCoro::Task<std::optional<std::string>> MyChannelStore::send(std::string kind, std::optional<std::string> title,
                                                             std::string body,
                                                             std::optional<std::vector<std::string>> choices,
                                                             std::optional<Timestamp> deadline)
{
    QPointer<MyChannelStore> self(this);
    const auto on = signedIn();
    if (!on)
        co_return std::string(ConsoleTexts::loginRequired);
    // The body is composed before the await, so edits made to the composer during the send cannot
    // change what goes out.
    ConsoleSendBody message = composedBody(std::move(kind), std::move(title), std::move(body), std::move(choices), deadline);
    // This snapshot lets the code tell after the await whether the operator moved to another
    // channel while the send was in flight.
    const std::uint64_t channel = channelGeneration_;
    auto sending = attempt([api = api_, on = *on, message = std::move(message)] {
        return api->sendMessage(on.session, on.appId, message);
    });
    auto answer = co_await sending;
    // A refusal touches no member of the store, so it is returned even if the store is already
    // gone.
    if (!answer)
        co_return answer.refusal;
    // The service accepted the message, so success is reported even though there is nothing left
    // to reset.
    if (!self)
        co_return std::nullopt;
    // After a channel change, the selection and attachment belong to the new channel and must stay
    // as they are.
    if (channel == channelGeneration_) {
        selecting_.set(false);
        selectedSubs_.set({});
        setAttachment(AttachmentState{});
        // The history, figures and open question follow behind; the composer closes now.
        reloadInBackground(on->appId);
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<std::string>> MyChannelStore::schedule(std::string kind, std::optional<std::string> title,
                                                                 std::string body,
                                                                 std::optional<std::vector<std::string>> choices,
                                                                 std::optional<Timestamp> deadline, Timestamp at)
{
    QPointer<MyChannelStore> self(this);
    const auto on = signedIn();
    if (!on)
        co_return std::string(ConsoleTexts::loginRequired);
    ConsoleSendBody message = composedBody(std::move(kind), std::move(title), std::move(body), std::move(choices), deadline);
    const std::uint64_t channel = channelGeneration_;
    auto scheduling = attempt([api = api_, on = *on, message = std::move(message), at] {
        return api->scheduleMessage(on.session, on.appId, message, at);
    });
    auto answer = co_await scheduling;
    if (!answer)
        co_return answer.refusal;
    // Unlike send, a channel change here also skips the toast and the list reload.
    if (!self || channel != channelGeneration_)
        co_return std::nullopt;
    selecting_.set(false);
    selectedSubs_.set({});
    setAttachment(AttachmentState{});
    // The toast's time is formatted with the system calendar and the current locale.
    showToast(MyChannelLogic::scheduledSendLine(at, Calendar::system(), currentLocaleId()));
    auto listing = loadScheduled();
    // Awaited, so the caller hears back only after the scheduled list has been reloaded. The
    // answer is none whatever that reload did.
    co_await listing;
    co_return std::nullopt;
}

void MyChannelStore::openRemind(std::string messageId)
{
    // Moving the generation on makes any remindLoad that is still running drop its answer.
    const std::uint64_t generation = ++remindGeneration_;
    remindMessageId_.set(messageId);
    std::optional<ConsoleMessageDetail> detail;
    // A detail already cached, either in askDetails or as the same message's response detail,
    // saves remindLoad a fetch.
    if (const auto it = askDetails().find(messageId); it != askDetails().end())
        detail = it->second;
    else if (responseDetail() && responseDetail()->id == messageId)
        detail = responseDetail();
    remindDetail_.set(std::move(detail));
    remindTargets_.set({});
    remindLoading_.set(true);
    remindLoadFailed_.set(false);
    remindOpen_.set(true);
    // The task is started and not awaited: openRemind returns while the sheet is still loading.
    remindLoad(std::move(messageId), generation);
}

QCoro::Task<> MyChannelStore::remindLoad(std::string messageId, std::uint64_t generation)
{
    QPointer<MyChannelStore> self(this);
    const auto s = session();
    // Without a session the sheet stops loading, but no failure is flagged.
    if (!s) {
        remindLoading_.set(false);
        co_return;
    }
    // This is checked after each await. It catches a store that is gone, a newer openRemind, or a
    // changed message id, for example after switchChannel clears it.
    const auto stale = [&] { return !self || generation != remindGeneration_ || remindMessageId() != messageId; };
    if (!remindDetail()) {
        auto fetching = call([api = api_, s = *s, messageId] { return api->fetchMessageDetail(s, messageId); });
        auto detail = co_await fetching;
        if (stale())
            co_return;
        // If the detail cannot be fetched, the recipients are not listed and the targets stay
        // empty.
        if (!detail.ok()) {
            remindLoadFailed_.set(true);
            remindLoading_.set(false);
            co_return;
        }
        remindDetail_.set(std::move(*detail.value));
    }
    auto listing = call([api = api_, s = *s, messageId] {
        // The walk asks for every page of the recipients under the "none" filter.
        return ConsolePaging::allRecipients(*api, s, messageId, std::string("none"));
    });
    auto recipients = co_await listing;
    if (stale())
        co_return;
    if (recipients.ok())
        remindTargets_.set(MyChannelLogic::remindTargetIds(recipients.value->items));
    else
        remindLoadFailed_.set(true);
    remindLoading_.set(false);
}

QCoro::Task<std::optional<std::string>> MyChannelStore::sendReminder(std::string title, std::string body)
{
    QPointer<MyChannelStore> self(this);
    const auto on = signedIn();
    if (!on)
        co_return std::string(ConsoleTexts::loginRequired);
    // The body is checked as a notify with no choices and no deadline, against the store's clock.
    if (auto invalid = ComposerValidation::validateContent("notify", body, std::nullopt, std::nullopt, false, now()))
        co_return invalid;
    // The targets are copied before the await, so the toast counts exactly who was sent to. For
    // example, 3 targets give "미응답 3명에게…".
    const std::vector<std::string> targets = remindTargets();
    // An empty list would be a send to nobody reported as done.
    if (targets.empty())
        co_return std::string("다시 알릴 구성원이 없습니다.");
    ConsoleSendBody message;
    message.to = SendTarget::subs(targets);
    message.kind = "notify";
    // An empty title leaves the message's title unset.
    if (!title.empty())
        message.title = std::move(title);
    message.body = std::move(body);
    auto sending = attempt([api = api_, on = *on, message = std::move(message)] {
        return api->sendMessage(on.session, on.appId, message);
    });
    auto answer = co_await sending;
    if (!answer)
        co_return answer.refusal;
    // The sheet closes only if the store still exists, but success is returned either way.
    if (self) {
        remindOpen_.set(false);
        showToast("미응답 " + std::to_string(targets.size()) + "명에게 다시 알렸습니다");
    }
    co_return std::nullopt;
}

} // namespace pelimo
