#include "core/codes/AddCodeFlow.h"
#include "core/device/DeviceStore.h"
#include "core/identity/InMemoryTokenStore.h"
#include "tests/core/api/StandInFixture.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

// A token store that cannot be read, as a locked keyring.
class LockedTokenStore final : public TokenStore {
public:
    // Loading always reports unavailable, saving always fails, and clearing does nothing.
    TokenLoad load() const override { return TokenLoad::unavailable(); }
    bool save(const std::string&) override { return false; }
    void clear() override {}
};

class AddCodeFlowTest : public test::StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        // A non-owning shared_ptr: client stays owned by the base fixture.
        api = std::shared_ptr<APIClient>(client.get(), [](APIClient*) {});
        // The store starts from the token the base fixture's device already has, so the flow's
        // requests act as that device.
        device = std::make_unique<DeviceStore>(api, std::make_shared<InMemoryTokenStore>(StandInFixture::device.token),
                                               "macos", std::nullopt, [](std::string_view) {});
        // holder is the second device that claims ids before this one does.
        holder = service.addDevice("ios");
    }

    standin::Channel channel(const std::string& code, const std::string& mode,
                             std::optional<std::string> prompt = std::nullopt, std::optional<std::string> taken = std::nullopt)
    {
        standin::Channel made = service.addChannel(
            {.name = code, .subscribeCode = code, .externalIdMode = mode, .externalIdPrompt = std::move(prompt)});
        // With taken given, holder subscribes with that id first, so binding the same id later is
        // a duplicate.
        if (taken)
            service.subscribe(holder.id, made.id, taken);
        return made;
    }

    // This device's subscription to the channel, if any.
    std::optional<standin::Subscription> mine(const standin::Channel& of)
    {
        std::optional<standin::Subscription> found;
        // withState hands over the service state; if several subscriptions match, the last one
        // found is kept.
        service.withState([&](standin::State& state) {
            for (const auto& [id, s] : state.subscriptions)
                if (s.channelId == of.id && s.deviceId == StandInFixture::device.id)
                    found = s;
        });
        return found;
    }

    AddCodeFlow::Answer add(std::string_view code, std::optional<std::string> saved = std::nullopt)
    {
        return AddCodeFlow::run(code, *device, *api, saved);
    }

    std::shared_ptr<APIClient> api;
    std::unique_ptr<DeviceStore> device;
    standin::Device holder;
};

TEST_F(AddCodeFlowTest, ByChannelMode)
{
    struct Case {
        const char* name;
        std::string mode;
        std::optional<std::string> saved;
        std::optional<std::string> taken;
        AddCodeFlow::Answer expected; // subscription id filled in below where it is the new one
        std::optional<std::string> boundId;
        bool subscribed;
    };
    // Gives each case a distinct code so its channel does not collide with earlier ones.
    int n = 0;
    // With off, the flow subscribes and ignores the saved id. Optional with no saved id asks with
    // the prompt, not required. Optional binds a free saved id, and a taken one asks for duplicate
    // confirmation. Required asks before subscribing, so there is no subscription, no subscription
    // id and no refresh.
    const Case cases[] = {
        {"off", "off", "me@x.kr", std::nullopt, {AddCodeResult::done(), true}, std::nullopt, true},
        {"optional_without_default", "optional", std::nullopt, std::nullopt,
         {AddCodeResult::needsExternalID("", "질문", false, "new"), true}, std::nullopt, true},
        {"optional_binds_the_default", "optional", "me@x.kr", std::nullopt, {AddCodeResult::done(), true}, "me@x.kr", true},
        {"optional_default_taken", "optional", "me@x.kr", "me@x.kr",
         {AddCodeResult::duplicateConfirm("new", "me@x.kr"), true}, std::nullopt, true},
        {"required", "required", "me@x.kr", std::nullopt,
         {AddCodeResult::needsExternalID("", "질문", true, std::nullopt), false}, std::nullopt, false},
    };
    for (const Case& c : cases) {
        const std::string code = "CHAN-" + std::to_string(++n) + "x";
        const auto made = channel(code, c.mode, "질문", c.taken);
        // Surrounding spaces and a newline check that the code is trimmed before use.
        const AddCodeFlow::Answer answer = add("  " + code + "\n", c.saved);
        const auto subscription = mine(made);
        ASSERT_EQ(subscription.has_value(), c.subscribed) << c.name;
        AddCodeResult expected = c.expected.result;
        // The code differs per case, so it is filled into needsExternalID here. The marker "new"
        // becomes the id of the subscription the flow made, which exists in every case that uses
        // the marker.
        if (expected.kind == AddCodeResult::Kind::needsExternalID)
            expected.code = code;
        if (expected.subscriptionID == "new")
            expected.subscriptionID = subscription->id;
        EXPECT_EQ(answer.result, expected) << c.name;
        EXPECT_EQ(answer.refresh, c.expected.refresh) << c.name;
        if (subscription) {
            EXPECT_EQ(subscription->externalId, c.boundId) << c.name;
        }
    }
}

TEST_F(AddCodeFlowTest, SubscriptionCodeGoesAsTypedAndTrimmed)
{
    channel("abc-defg1", "off");
    service.clearRequests();
    EXPECT_EQ(add("\tabc-defg1 \r\n").result, AddCodeResult::done());
    const auto sent = service.requestsTo("POST", "/v1/subscriptions");
    ASSERT_EQ(sent.size(), 1u);
    // The body holds the code trimmed but in its typed letter case.
    EXPECT_EQ(sent[0].json(), (nlohmann::json{{"subscribe_code", "abc-defg1"}}));
}

TEST_F(AddCodeFlowTest, SixCharactersRedeemAPairingCodeUpperCased)
{
    // Another device of the stand-in shows a code for its subscription.
    const auto made = channel("SHARED-1", "off");
    const standin::Device other = service.addDevice("ios");
    service.subscribe(other.id, made.id);
    HttpRequest issue;
    issue.method = "POST";
    issue.url = service.baseUrl() + "/v1/pairing-codes";
    issue.headers.emplace_back("Authorization", "Bearer " + other.token);
    // The pairing code is issued by posting directly as the other device with its bearer token;
    // this device then redeems it.
    const std::string shown = nlohmann::json::parse(transport->send(issue).body).at("code");

    std::string lower;
    for (char c : shown)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    service.clearRequests();
    const auto answer = add(" " + lower + " ");
    EXPECT_EQ(answer.result, AddCodeResult::done());
    EXPECT_TRUE(answer.refresh);
    ASSERT_EQ(service.requestsTo("POST", "/v1/pairing-codes/" + shown + "/redeem").size(), 1u);
    EXPECT_TRUE(mine(made).has_value());
    // Redeemed once: a second try is refused and thrown as the service's answer.
    try {
        // A second redeem of the same code gets a 409, which run throws as APIError.
        add(shown);
        FAIL() << "redeemed twice";
    } catch (const APIError& e) {
        EXPECT_EQ(e.status(), 409);
    }
}

TEST_F(AddCodeFlowTest, RefusalsAndLocalFailures)
{
    // A code the service does not know.
    try {
        add("NO-SUCH-CODE");
        FAIL();
    } catch (const APIError& e) {
        EXPECT_EQ(e.status(), 404);
    }
    // An empty code is refused here, and nothing is sent.
    service.clearRequests();
    // A blank code throws EmptyCodeError before any request is made.
    EXPECT_THROW(add(" \n\t"), EmptyCodeError);
    EXPECT_TRUE(service.requests().empty());
    // A locked keyring: no token, nothing subscribed or registered.
    DeviceStore locked(api, std::make_shared<LockedTokenStore>(), "macos", std::nullopt, [](std::string_view) {});
    channel("LOCKED-1", "off");
    EXPECT_THROW(AddCodeFlow::run("LOCKED-1", locked, *api, std::nullopt), DeviceStoreError);
    EXPECT_TRUE(service.requests().empty());
}

TEST_F(AddCodeFlowTest, BindingTheDefaultFailsOtherwise)
{
    const auto made = channel("OPT-FAIL", "optional");
    // The bind is refused for another reason: thrown; the subscription stays.
    service.addRoute("PUT", "/v1/subscriptions/*", [](const standin::RecordedRequest&) {
        return standin::Response::error(500, "server_error", "잠시 후 다시 시도하세요");
    });
    // That refusal is thrown to the caller, yet the subscription made just before it remains.
    EXPECT_THROW(add("OPT-FAIL", "me@x.kr"), APIError);
    EXPECT_TRUE(mine(made).has_value());
}

} // namespace
} // namespace pelimo
