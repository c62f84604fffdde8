#pragma once

// The response screen's and thread view's backend over the stand-in service, as the console store
// does it, and a channel seeded with an answered question whose names and answers begin like
// spreadsheet formulas.

#include "app/responses/ResponseBackend.h"
#include "tests/app/composer/StandInComposerBackend.h"

#include <set>

namespace pelimo::testing {

// What seedAnsweredAsk leaves behind for the backend: the channel, the ask message, the ten
// subscription ids in the order of the names, and the owner's session used for every API call.
struct SeededAsk
{
    std::string channelId;
    std::string messageId;
    std::vector<std::string> subscriptionIds;
    std::string session;
};

// 10 members: 3 chose 참석, 1 불참, one answered "@SUM(A1)" in free text; names include
// "=HYPERLINK(...)" and "+cmd|' /C calc'!A0"; one has a thread with a follow-up.
inline SeededAsk seedAnsweredAsk(standin::Service& service)
{
    SeededAsk seed;
    // Its session is the only credential the backend sends; the client built in the constructor
    // supplies no token of its own.
    const auto account = service.addAccount("resp@pelimo.test", "password1");
    seed.session = service.openSession(account.id);
    standin::Channel channel;
    channel.name = "학부모 모임";
    channel.ownerAccountId = account.id;
    seed.channelId = service.addChannel(channel).id;
    // One device and subscription per name; the display name is written straight into the service
    // state rather than through a request, so the formula-like strings are stored exactly as
    // given.
    const char* names[] = {"=HYPERLINK(\"http://evil\",\"click\")", "+cmd|' /C calc'!A0", "김민지", "이서준", "박지우",
                           "최하은", "정도윤", "강서연", "조예준", "윤지아"};
    for (const char* name : names) {
        const auto device = service.addDevice();
        auto sub = service.subscribe(device.id, seed.channelId);
        service.withState([&](standin::State& s) { s.subscriptions[sub.id].ownerDisplayName = name; });
        seed.subscriptionIds.push_back(sub.id);
    }
    standin::Message ask;
    ask.channelId = seed.channelId;
    ask.kind = "ask";
    ask.title = "체육대회 참석 여부";
    ask.body = "다음 주 토요일 체육대회에 참석하시나요?";
    ask.choices = std::vector<std::string>{"참석", "불참"};
    ask.expiresAt = standin::now() + std::chrono::hours(48);
    // The index decides each delivery: 0–7 are read and 8–9 unread; 0–2 answer 참석, 3 answers 불참, 4
    // answers in free text, 5–9 have no reply, and 9 is also marked failed. So both formula-like
    // names (0 and 1) are among the 참석 voters.
    for (std::size_t i = 0; i < seed.subscriptionIds.size(); ++i) {
        auto d = standin::Delivery::to(seed.subscriptionIds[i]);
        if (i < 8)
            d.readAt = standin::now();
        if (i < 3)
            d.reply = standin::Reply{std::string("참석"), std::nullopt, standin::now(), std::nullopt, std::nullopt};
        else if (i == 3)
            d.reply = standin::Reply{std::string("불참"), std::nullopt, standin::now(), std::nullopt, std::nullopt};
        else if (i == 4)
            d.reply = standin::Reply{std::nullopt, std::string("@SUM(A1)"), standin::now(), std::nullopt, std::nullopt};
        if (i == 9)
            d.status = "failed";
        ask.deliveries.push_back(d);
    }
    // This id is the one the backend later uses in place of the ids it is given for threads and
    // recipient listings.
    seed.messageId = service.addMessage(ask).id;
    return seed;
}

class StandInResponseBackend final : public ResponseBackend
{
public:
    // The seed is moved in; pool_ is not owned and must outlive the backend, since every load
    // hands it work.
    StandInResponseBackend(standin::Service& service, QThreadPool* pool, SeededAsk seed)
        : pool_(pool)
        , seed_(std::move(seed))
    {
        api_ = std::make_shared<APIClient>(*BaseUrl::parse(service.baseUrl()), std::make_shared<CurlTransport>(),
                                           [] { return std::optional<std::string>(); });
    }

    const std::optional<ConsoleMessageDetail>& responseDetail() const override { return detail_; }
    const std::optional<ResponseStats>& responseStats() const override { return stats_; }
    bool responseLoadFailed() const override { return failed_; }
    const std::vector<ConsoleRecipient>& recipients() const override { return recipients_; }
    bool recipientsLoadFailed() const override { return recipientsFailed_; }
    const std::optional<std::string>& recipientFilter() const override { return filter_; }
    const std::set<std::string>& unseenRecipients() const override { return unseen_; }
    // Linear scan of the last loadThreadSummaries result; returns the first summary for the
    // subscription, or nullopt before any load and after a failed one.
    std::optional<ConsoleThreadSummary> findThreadSummary(const std::string& sub) const override
    {
        for (const auto& s : summaries_)
            if (s.subscriptionId == sub)
                return s;
        return std::nullopt;
    }
    // Both are fixed strings rather than service data; the name equals the seeded channel's, and
    // 60% matches the seed's 3 참석 replies out of 5.
    std::string channelName() const override { return "학부모 모임"; }
    std::string responseSummary() const override { return "지금까지의 결론: 참석이(가) 다수 (60%)"; }
    std::optional<std::string> responseReadSummary() const override
    {
        // Empty until a loadResponse has stored both detail and stats; otherwise the message
        // title, or its body when it has no title, with a fixed suffix.
        if (!detail_ || !stats_)
            return std::nullopt;
        return detail_->title.value_or(detail_->body) + " — 요약";
    }

    QCoro::Task<> loadResponse(std::string messageId) override
    {
        ++responseLoads;
        // Detail and stats are cleared and announced first so the view can show a loading state;
        // recipients_ keeps its old rows until a load succeeds.
        detail_.reset();
        stats_.reset();
        failed_ = false;
        recipientsFailed_ = false;
        Q_EMIT responseChanged();
        auto api = api_;
        ConsoleMessageDetail d;
        ResponseStats s;
        std::vector<ConsoleRecipient> r;
        // The three fetches run in one pool task, so an error from any of them leaves all three
        // unstored and sets failed_. d, s and r live in the coroutine frame, which stays alive
        // across the co_await; the filter is copied as of the call.
        auto future = callService(pool_, [api, session = seed_.session, messageId, filter = filter_, &d, &s, &r] {
            d = api->fetchMessageDetail(session, messageId);
            s = api->fetchResponseStats(session, messageId);
            r = api->listRecipients(session, messageId, filter);
        });
        const Outcome outcome = co_await future;
        if (outcome.error) {
            failed_ = true;
        } else {
            detail_ = d;
            stats_ = s;
            recipients_ = r;
        }
        Q_EMIT responseChanged();
    }

    QCoro::Task<> loadThreadSummaries(std::string messageId) override
    {
        auto api = api_;
        std::vector<ConsoleThreadSummary> list;
        auto future = callService(pool_, [api, session = seed_.session, messageId, &list] {
            list = api->listThreads(session, messageId);
        });
        const Outcome outcome = co_await future;
        // An error replaces the list with none, so findThreadSummary never returns rows from an
        // earlier load after a failure.
        summaries_ = outcome.error ? std::vector<ConsoleThreadSummary>{} : list;
        Q_EMIT responseChanged();
    }

    QCoro::Task<> loadRecipients(std::optional<std::string> filter) override
    {
        // The filter is stored and announced before the fetch, so recipientFilter shows the choice
        // at once; the listing uses the seeded message id.
        filter_ = filter;
        Q_EMIT responseChanged();
        auto api = api_;
        std::vector<ConsoleRecipient> r;
        auto future = callService(pool_, [api, session = seed_.session, id = seed_.messageId, filter, &r] {
            r = api->listRecipients(session, id, filter);
        });
        const Outcome outcome = co_await future;
        // Example: loadRecipients(A) and then loadRecipients(B) before A answers leaves filter_ at
        // B, so A's result is dropped here and only B's lands. Two loads with the same filter both
        // apply.
        if (filter != filter_)
            co_return; // a stale answer
        // As the console store does it: a failed load leaves no rows of another filter.
        recipientsFailed_ = outcome.error.has_value();
        recipients_ = outcome.error ? std::vector<ConsoleRecipient>{} : r;
        Q_EMIT responseChanged();
    }

    // Navigation requests are only recorded, in call order, for tests to inspect.
    void openRemind(const std::string& id) override { remindOpened.push_back(id); }
    void openThread(const std::string& id, const std::string& sub) override { threadsOpened.emplace_back(id, sub); }

    // Returns the CSV text, or nullopt on any error; no state changes and nothing is emitted.
    QCoro::Task<std::optional<std::string>> fetchRecipientsCSV(std::string messageId) override
    {
        auto api = api_;
        std::string csv;
        auto future = callService(pool_, [api, session = seed_.session, messageId, &csv] {
            csv = api->downloadRecipientsCSV(session, messageId);
        });
        const Outcome outcome = co_await future;
        if (outcome.error)
            co_return std::nullopt;
        co_return csv;
    }
    void showToast(const std::string& text) override { toasts.push_back(text); }

    const std::vector<ConsoleThreadTurn>& threadTurns() const override { return turns_; }
    bool threadLoading() const override { return threadLoading_; }
    bool threadLoadFailed() const override { return threadFailed_; }
    QCoro::Task<> loadThread(std::string messageId, std::string subscriptionId) override
    {
        ++threadLoads;
        // Remembers the subscription for refreshThread and sendFollowUp. The fetch uses the seeded
        // message id, so the messageId argument has no effect.
        threadSubscription = subscriptionId;
        (void)messageId;
        threadLoading_ = true;
        threadFailed_ = false;
        Q_EMIT threadChanged();
        auto api = api_;
        ConsoleThreadPage page;
        auto future = callService(pool_, [api, session = seed_.session, id = seed_.messageId,
                                          sub = threadSubscription, &page] { page = api->fetchThread(session, id, sub); });
        const Outcome outcome = co_await future;
        threadLoading_ = false;
        threadFailed_ = outcome.error.has_value();
        // On failure turns_ is kept, so the earlier turns stay alongside the failure flag.
        if (!outcome.error)
            turns_ = page.turns;
        Q_EMIT threadChanged();
    }
    // The store's periodic refresh: the turns replaced in place, no loading state.
    QCoro::Task<> refreshThread()
    {
        auto api = api_;
        ConsoleThreadPage page;
        auto future = callService(pool_, [api, session = seed_.session, id = seed_.messageId,
                                          sub = threadSubscription, &page] { page = api->fetchThread(session, id, sub); });
        const Outcome outcome = co_await future;
        // Emits only when the fetched turns differ, so an unchanged refresh causes no redraw; an
        // error leaves turns and flags untouched.
        if (!outcome.error && page.turns != turns_) {
            turns_ = page.turns;
            Q_EMIT threadChanged();
        }
    }
    QCoro::Task<std::optional<std::string>> sendFollowUp(std::string kind, std::string body,
                                                         std::optional<std::vector<std::string>> choices) override
    {
        // Only a non-empty list is checked; nullopt and an empty vector pass. Example: {"예"} or
        // {"예", ""} returns the prompt without sending, while {"예", "아니오"} goes on.
        if (choices && !choices->empty()) {
            if (choices->size() < 2 || std::any_of(choices->begin(), choices->end(), [](auto& c) { return c.empty(); }))
                co_return std::string("선택지를 2개 이상 입력해 주세요.");
        }
        auto api = api_;
        ConsoleSendBody b;
        b.to = SendTarget::subs({threadSubscription});
        b.kind = kind;
        b.body = body;
        b.choices = choices;
        b.parentMessageId = seed_.messageId;
        // Logged before sending, so a follow-up whose send fails is still in sentFollowUps.
        sentFollowUps.push_back(b);
        // b is copied into the task; the message goes to the seeded channel, addressed to the one
        // thread subscription and parented to the seeded ask.
        auto future = callService(pool_, [api, session = seed_.session, id = seed_.channelId, b] {
            api->sendMessage(session, id, b);
        });
        const Outcome outcome = co_await future;
        // The error text is the result. On success the thread is reloaded before returning, which
        // also raises threadLoads.
        if (outcome.error)
            co_return outcome.error;
        auto reloading = loadThread(seed_.messageId, threadSubscription);
        co_await reloading;
        co_return std::nullopt;
    }

    // Public probes for tests: the current thread's subscription, how many response and thread
    // loads started, and the logs the recorder methods fill. Nothing here writes unseen_;
    // unseenRecipients returns it as it stands.
    std::string threadSubscription;
    int responseLoads = 0;
    int threadLoads = 0;
    std::vector<std::string> remindOpened;
    std::vector<std::pair<std::string, std::string>> threadsOpened;
    std::vector<std::string> toasts;
    std::vector<ConsoleSendBody> sentFollowUps;
    std::set<std::string> unseen_;

private:
    QThreadPool* pool_;
    SeededAsk seed_;
    std::shared_ptr<APIClient> api_;
    std::optional<ConsoleMessageDetail> detail_;
    std::optional<ResponseStats> stats_;
    bool failed_ = false;
    bool recipientsFailed_ = false;
    std::vector<ConsoleRecipient> recipients_;
    std::optional<std::string> filter_;
    std::vector<ConsoleThreadSummary> summaries_;
    std::vector<ConsoleThreadTurn> turns_;
    bool threadLoading_ = false;
    bool threadFailed_ = false;
};

} // namespace pelimo::testing
