/*
 * Starts the service for each test and seeds it with one operator account that owns two channels,
 * one member device subscribed to both, and an APIClient aimed at that service. makeAccount builds
 * AccountStore instances that share the fixture's client, in-memory token store and thread pool.
 * askAndAnswer and answer edit the service's state directly, so replies appear without any client
 * request. TearDown waits on the pool so queued store work ends while the fixture's members still
 * exist.
 */
#pragma once

// The console's stores on the stand-in service: an operator account with two channels, a member
// who answers, a client on the service and a token store in memory.

#include "app/console/AccountStore.h"
#include "core/api/APIClient.h"
#include "core/api/CurlTransport.h"
#include "core/identity/InMemoryTokenStore.h"
#include "tests/app/model/ModelFixture.h"
#include "tests/support/StandInService.h"
#include "tests/support/WaitFor.h"

#include <QCoroTask>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace pelimo::testing {

class ConsoleFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.start();
        account = service.addAccount("op@example.com", "password1");
        classroom = service.addChannel({.name = "3학년 2반", .ownerAccountId = account.id});
        club = service.addChannel({.name = "축구회", .ownerAccountId = account.id});
        member = service.addDevice("ios", "멤버 폰");
        // Only the classroom subscription passes a display name as the third argument; the club
        // subscription has none.
        classroomMember = service.subscribe(member.id, classroom.id, "민수");
        clubMember = service.subscribe(member.id, club.id);
        // The dereference assumes BaseUrl::parse accepts the service's own base URL.
        api = std::make_shared<APIClient>(*BaseUrl::parse(service.baseUrl()), std::make_shared<CurlTransport>(),
                                          [] { return std::optional<std::string>(); });
    }

    // The pool is declared last and destroyed first, so waiting here lets pooled tasks finish
    // while the service and client are alive.
    void TearDown() override { pool.waitForDone(); }

    std::unique_ptr<AccountStore> makeAccount()
    {
        return std::make_unique<AccountStore>(api, tokens, &pool);
    }

    // A question in `channel` that the member answers (unseen by the operator).
    standin::Message askAndAnswer(const standin::Channel& channel)
    {
        standin::Message ask;
        ask.channelId = channel.id;
        ask.kind = "ask";
        ask.body = "참석하시나요?";
        ask.choices = std::vector<std::string>{"예", "아니오"};
        ask = service.addMessage(ask);
        answer(ask.id);
        return ask;
    }

    void answer(const std::string& messageId)
    {
        // Every delivery of the message gets the same reply, so each subscriber of its channel
        // counts as having answered.
        service.withState([&](standin::State& state) {
            for (standin::Delivery& delivery : state.message(messageId)->deliveries)
                delivery.reply = standin::Reply{std::string("예"), std::nullopt, standin::now(), {}, {}};
        });
    }

    // QCoro::waitFor blocks the test until the task ends; the void overload exists because Task<>
    // has no value to return.
    template <class T>
    static T wait(QCoro::Task<T> task)
    {
        return QCoro::waitFor(std::move(task));
    }
    static void wait(QCoro::Task<> task) { QCoro::waitFor(std::move(task)); }

    standin::Service service;
    standin::ConsoleAccount account;
    standin::Channel classroom;
    standin::Channel club;
    standin::Device member;
    standin::Subscription classroomMember;
    standin::Subscription clubMember;
    std::shared_ptr<APIClient> api;
    std::shared_ptr<InMemoryTokenStore> tokens = std::make_shared<InMemoryTokenStore>();
    QThreadPool pool;
};

} // namespace pelimo::testing
