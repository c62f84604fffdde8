/*
 * Tests ReplyController in two ways: how each service answer or failure maps to an outcome, a
 * stored reply state and one reload, and how concurrent replies on a thread pool keep busy state
 * per message. Each controller is built from a send function, a recorder, a reload coroutine and a
 * thread pool pointer, in that order. GatedService blocks every send on a semaphore, so the second
 * test can release answers one at a time and check busy state between them.
 */
#include "app/cards/ReplyController.h"

#include "tests/support/WaitFor.h"
#include "core/api/APIError.h"
#include "core/api/HttpTransport.h"
#include "core/store/LocalStore.h"

#include <QSemaphore>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace pelimo {
namespace {

using testing::waitFor;

// A service stand-in whose answers the test releases one at a time.
struct GatedService {
    // Each send blocks here until the test calls release; one release lets exactly one waiting
    // send continue.
    QSemaphore gate;
    std::mutex mutex;
    std::vector<ReplyRequest> received;
    // When set before a release, the gated sends throw it; the shown test leaves it empty, so each
    // send succeeds.
    std::exception_ptr failure;

    // The lambda captures this, so the GatedService must outlive any send still running on a pool
    // thread.
    ReplyController::Send send()
    {
        return [this](const ReplyRequest& request) {
            {
                std::lock_guard lock(mutex);
                // The request is recorded before blocking, so count() shows it reached the service
                // while it is still held at the gate.
                received.push_back(request);
            }
            gate.acquire();
            if (failure)
                std::rethrow_exception(failure);
        };
    }
    std::size_t count()
    {
        std::lock_guard lock(mutex);
        return received.size();
    }
};

InboxItem openAsk(std::string id)
{
    InboxItem item;
    item.messageId = id;
    item.threadId = id;
    item.kind = MessageKind::ask;
    item.replyState = ReplyState::none;
    item.choices = std::vector<std::string>{"네", "아니요"};
    item.application = {"ch1", "채널", std::nullopt};
    return item;
}

TEST(ReplyController, RecordsEachOutcomeAndReloads)
{
    struct Case {
        const char* name;
        std::exception_ptr failure;
        AskReplyOutcome outcome;
        std::optional<ReplyState> state;
        std::optional<std::string> myReply;
    };
    const Case cases[] = {
        {"accepted", nullptr, AskReplyOutcome::answered, ReplyState::answered, "네"},
        // Any conflict: the service holds an answer already, and the message is stored as answered.
        {"409 already_answered", std::make_exception_ptr(APIError(409, "already_answered", "x")),
         AskReplyOutcome::alreadyAnswered, ReplyState::answered, std::nullopt},
        {"409 of another code", std::make_exception_ptr(APIError(409, "conflict", "x")),
         AskReplyOutcome::alreadyAnswered, ReplyState::answered, std::nullopt},
        {"500", std::make_exception_ptr(APIError(500, "internal", "x")), AskReplyOutcome::failed, ReplyState::none,
         std::nullopt},
        {"410", std::make_exception_ptr(APIError(410, "expired", "x")), AskReplyOutcome::expired, ReplyState::expired,
         std::nullopt},
        {"no connection", std::make_exception_ptr(TransportError(TransportError::Kind::cannotConnect, "x")),
         AskReplyOutcome::failed, ReplyState::none, std::nullopt},
    };
    for (const Case& c : cases) {
        // A fresh in-memory store per case keeps one case's stored reply state from leaking into
        // the next.
        std::shared_ptr<LocalStore> store = LocalStore::openInMemory(inlineDispatcher());
        store->upsertItems({openAsk("m1")});
        int reloads = 0;
        ReplyController controller({[&](const ReplyRequest&) {
                                        if (c.failure)
                                            std::rethrow_exception(c.failure);
                                    },
                                    ReplyController::recordIn(store),
                                    [&]() -> QCoro::Task<> {
                                        ++reloads;
                                        co_return;
                                    },
                                    nullptr});
        // The outer optional marks that the coroutine finished; an inner nullopt would mean the
        // reply was refused.
        std::optional<std::optional<AskReplyOutcome>> result;
        auto run = [&]() -> QCoro::Task<> {
            auto replying = controller.reply({"m1", ReplyRequest::Kind::choice, "네"});
            result = co_await replying;
        };
        // run() starts the coroutine, but result is set only after the reply completes, so the
        // test polls the event loop with waitFor.
        run();
        ASSERT_TRUE(waitFor([&] { return result.has_value(); })) << c.name;
        EXPECT_EQ(*result, c.outcome) << c.name;
        EXPECT_EQ(reloads, 1) << c.name;
        EXPECT_FALSE(controller.isBusy("m1")) << c.name;
        // Index 0 is m1, the only item upserted into this store.
        const auto items = store->items(std::nullopt, std::nullopt);
        EXPECT_EQ(items.at(0).replyState, c.state) << c.name;
        EXPECT_EQ(items.at(0).myReply, c.myReply) << c.name;
    }
}

TEST(ReplyController, EachReplyClearsOnlyItsOwnBusyStateAndRefusesASecondSend)
{
    GatedService service;
    QThreadPool pool;
    pool.setMaxThreadCount(4);
    // No recorder or reload here; the pool allows up to four threads, so both sends can block on
    // the gate at once.
    ReplyController controller({service.send(), nullptr, nullptr, &pool});

    std::vector<AskReplyOutcome> finished;
    QObject::connect(&controller, &ReplyController::replyFinished, [&](const QString&, AskReplyOutcome outcome) {
        finished.push_back(outcome);
    });
    controller.reply({"a", ReplyRequest::Kind::choice, "네"});
    controller.reply({"b", ReplyRequest::Kind::text, "참석"});
    // Waiting for both requests ensures both sends are parked at the gate before busy state is
    // checked.
    ASSERT_TRUE(waitFor([&] { return service.count() == 2; }));
    EXPECT_TRUE(controller.isBusy("a"));
    EXPECT_TRUE(controller.isBusy("b"));

    // A second answer to a message in flight is refused without reaching the service.
    std::optional<std::optional<AskReplyOutcome>> refused;
    auto again = [&]() -> QCoro::Task<> {
        auto replying = controller.reply({"a", ReplyRequest::Kind::choice, "아니요"});
        refused = co_await replying;
    };
    again();
    ASSERT_TRUE(waitFor([&] { return refused.has_value(); }));
    EXPECT_EQ(*refused, std::nullopt);

    // Which of a and b returns first is not fixed, so the next check counts busy ids instead of
    // naming one.
    service.gate.release(); // one of the two answers returns
    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
    EXPECT_EQ(controller.busyIds().size(), 1u); // the other is still busy

    service.gate.release();
    ASSERT_TRUE(waitFor([&] { return finished.size() == 2; }));
    EXPECT_TRUE(controller.busyIds().empty());
    // Still two, because the refused third reply never reached the service.
    EXPECT_EQ(service.count(), 2u);
    // Lets pool threads finish before service, which their lambdas reference, is destroyed.
    pool.waitForDone();
}

} // namespace
} // namespace pelimo
