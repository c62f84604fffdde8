#include "core/codes/APIExternalIDBinding.h"
#include "core/codes/FailureText.h"
#include "core/device/DeviceStore.h"
#include "tests/core/api/StandInFixture.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

class APIExternalIDBindingTest : public test::StandInFixture {
protected:
    // A channel in `mode` where another member already holds "taken@x.kr", and this device's
    // subscription to it.
    std::string subscriptionIn(const std::string& mode)
    {
        standin::Channel channel;
        channel.name = "채널 " + mode;
        channel.externalIdMode = mode;
        // The service assigns the id and subscribe code, so the returned channel replaces the
        // local one before its code is read.
        channel = service.addChannel(channel);
        const auto other = service.addDevice("ios");
        service.subscribe(other.id, channel.id, "taken@x.kr");
        code = channel.subscribeCode;
        // Subscribes the fixture's device without an id. The channel's code is kept for the
        // release test.
        return service.subscribe(device.id, channel.id).id;
    }

    std::shared_ptr<APIClient> api()
    {
        // The no-op deleter makes a non-owning shared_ptr: client stays owned by the fixture and
        // must outlive the binding.
        return std::shared_ptr<APIClient>(client.get(), [](APIClient*) {});
    }

    std::string code;
};

TEST_F(APIExternalIDBindingTest, DuplicateCarriesWhetherTheChannelRequiresUniqueIds)
{
    APIExternalIDBinding binding(api());
    const std::string optional = subscriptionIn("optional");
    // A duplicate outcome reports whether the channel's mode is required: false for optional, true
    // for required.
    EXPECT_EQ(binding.submitExternalID({optional, std::nullopt}, "taken@x.kr", false), SubmitIDOutcome::duplicate(false));
    const std::string required = subscriptionIn("required");
    EXPECT_EQ(binding.submitExternalID({required, std::nullopt}, "taken@x.kr", false), SubmitIDOutcome::duplicate(true));
    // Confirmed, an optional channel takes it; a required one still refuses.
    EXPECT_EQ(binding.submitExternalID({optional, std::nullopt}, "taken@x.kr", true), SubmitIDOutcome::done());
    EXPECT_EQ(binding.submitExternalID({required, std::nullopt}, "taken@x.kr", true), SubmitIDOutcome::duplicate(true));
}

TEST_F(APIExternalIDBindingTest, RequestCarriesTheConfirmationOnlyWhenGiven)
{
    APIExternalIDBinding binding(api());
    const std::string sub = subscriptionIn("optional");
    service.clearRequests();
    // The second member of the subscription argument does not reach the body, which holds only
    // external_id.
    binding.submitExternalID({sub, "ignored"}, "free@x.kr", false);
    auto request = onlyRequest();
    EXPECT_EQ(request.method, "PUT");
    EXPECT_EQ(request.path, "/v1/subscriptions/" + sub + "/external");
    EXPECT_EQ(request.json(), (nlohmann::json{{"external_id", "free@x.kr"}}));
    service.clearRequests();
    binding.submitExternalID({sub, std::nullopt}, "free@x.kr", true);
    // confirm_duplicate is sent only when confirmation is true.
    EXPECT_EQ(onlyRequest().json(), (nlohmann::json{{"external_id", "free@x.kr"}, {"confirm_duplicate", true}}));
}

TEST_F(APIExternalIDBindingTest, OtherFailuresCarryAText)
{
    APIExternalIDBinding binding(api());
    const std::string sub = subscriptionIn("optional");
    // The next PUT to this path fails once with 422, and its message becomes the failure text
    // exactly.
    service.failNext("PUT", "/v1/subscriptions/" + sub + "/external", 1,
                     standin::Response::error(422, "external_id_required", "식별자가 필요합니다.", "학번", "required"));
    EXPECT_EQ(binding.submitExternalID({sub, std::nullopt}, "a", false), SubmitIDOutcome::failed("식별자가 필요합니다."));

    // A service that is gone: a Korean description, not the library's English.
    service.stop();
    const auto outcome = binding.submitExternalID({sub, std::nullopt}, "a", false);
    EXPECT_EQ(outcome, SubmitIDOutcome::failed("서버에 연결할 수 없습니다. 네트워크 연결을 확인해 주세요."));
}

TEST_F(APIExternalIDBindingTest, ReleaseRequest)
{
    APIExternalIDBinding binding(api());
    subscriptionIn("required");
    service.clearRequests();
    // A known code returns true and posts the code and the id; an unknown code returns false
    // rather than throwing.
    EXPECT_TRUE(binding.requestRelease(code, "taken@x.kr"));
    const auto request = onlyRequest();
    EXPECT_EQ(request.path, "/v1/external-release-requests");
    EXPECT_EQ(request.json(), (nlohmann::json{{"subscribe_code", code}, {"external_id", "taken@x.kr"}}));
    EXPECT_FALSE(binding.requestRelease("NO-SUCH-CODE", "taken@x.kr"));
}

TEST(FailureText, ByOperation)
{
    const APIError conflict(409, "wrong_direction", "방향이 다릅니다");
    const APIError gone(410, "expired", "만료");
    const APIError unknown(404, "not_found", "없음");
    const APIError invalid(422, "invalid_code", "코드 형식이 올바르지 않습니다.");
    const APIError bare(500, "http_500", "");
    // redeemError rewrites 409, 410 and 404 into its own texts and gives the generic error for 422
    // despite the service message. subscribeError keeps the service message for 409 and 422,
    // rewrites 410 and 404, and falls back to the generic text when the message is empty.
    EXPECT_EQ(FailureText::redeemError(conflict), "방향이 올바르지 않습니다.");
    EXPECT_EQ(FailureText::redeemError(gone), "만료된 코드입니다.");
    EXPECT_EQ(FailureText::redeemError(unknown), "유효하지 않은 코드입니다.");
    EXPECT_EQ(FailureText::redeemError(invalid), "오류가 발생했습니다.");
    // Subscribing has no direction: a 409 there reads as the service put it.
    EXPECT_EQ(FailureText::subscribeError(conflict), "방향이 다릅니다");
    EXPECT_EQ(FailureText::subscribeError(gone), "만료된 코드입니다.");
    EXPECT_EQ(FailureText::subscribeError(unknown), "유효하지 않은 코드입니다.");
    EXPECT_EQ(FailureText::subscribeError(invalid), "코드 형식이 올바르지 않습니다.");
    EXPECT_EQ(FailureText::subscribeError(bare), "오류가 발생했습니다.");
    // describe maps a device-store token failure to keyringRefused and a transport timeout to a
    // timeout message.
    EXPECT_EQ(FailureText::describe(std::make_exception_ptr(DeviceStoreError(DeviceStoreError::Kind::tokenUnavailable))),
              FailureText::keyringRefused());
    EXPECT_EQ(FailureText::describe(std::make_exception_ptr(TransportError(TransportError::Kind::timedOut, "t"))),
              "서버 응답 시간이 초과되었습니다. 잠시 후 다시 시도해 주세요.");
}

} // namespace
} // namespace pelimo
