// The wire rules every service record shares, checked on each record from a full sample:
// round trip, unknown keys ignored, required keys fail when missing, null or mistyped, optional
// keys read missing and null as absent and are left out when written.
#include "core/model/Announcement.h"
#include "core/model/ConsoleAccount.h"
#include "core/model/ConsoleMessage.h"
#include "core/model/ConsoleThread.h"
#include "core/model/DevicePairing.h"
#include "core/model/InboxItem.h"
#include "core/model/ReceiverRecords.h"
#include "core/model/SubscriptionSummary.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

namespace pelimo {
namespace {

using nlohmann::json;

// One test parameter per record type: a name for the test label, a round-trip function bound to
// the type, a full sample, and which of its keys may be missing.
struct RecordCase
{
    const char *name;
    std::function<json(const json &)> roundTrip; // decode, then encode
    const char *sample;                           // every key present; dates in whole seconds
    // Keys that may be missing or null; decoding leaves them absent and encoding omits them. Every
    // other key, unless it is listed in derivedWhenMissing, is treated as required.
    std::set<std::string> optionalKeys;
    // An example is InboxItem's thread_id, which decoding takes from message_id when it is
    // missing, so the encoded output contains it again.
    std::set<std::string> derivedWhenMissing = {}; // optional on the wire, always written
};

// Instantiated once per record type to fill RecordCase::roundTrip; a DecodingError passes through
// to the caller.
template<class T>
json roundTrip(const json &document)
{
    return encodeJson(decodeJson<T>(document));
}

// Values of other JSON types than the sample's.
std::vector<json> mistyped(const json &value)
{
    // Strings get a number, a boolean and an array. Numbers get a string, a boolean and 7.5, a
    // float that integer fields report as dataCorrupted rather than typeMismatch.
    if (value.is_string())
        return {42, true, json::array({"x"})};
    if (value.is_number())
        return {"7", true, 7.5};
    if (value.is_boolean())
        return {"true", 1};
    if (value.is_array())
        return {json::object(), "x"};
    // Arrays and objects, the only other kinds in the samples, each get two values of different
    // kinds.
    return {json::array(), "x"};
}

// The fixture gives each test a freshly parsed sample and a helper that expects the round trip to
// throw.
class RecordWireRules : public testing::TestWithParam<RecordCase>
{
protected:
    // Parsed again on each call, so every variant starts from an unchanged copy.
    json sample() const { return json::parse(GetParam().sample); }

    // Same as the helper in the coding tests: it returns the thrown DecodingError, or records a
    // failure and returns a dataCorrupted error when decoding succeeds.
    DecodingError failure(const json &document) const
    {
        try {
            GetParam().roundTrip(document);
        } catch (const DecodingError &e) {
            return e;
        }
        ADD_FAILURE() << "decoded " << document;
        return DecodingError(DecodingError::Kind::dataCorrupted, "none");
    }
};

TEST_P(RecordWireRules, roundTripsAndIgnoresUnknownKeys)
{
    // The unknown keys, one nested and one null, vanish on output, so the extended document
    // round-trips to the plain sample.
    EXPECT_EQ(GetParam().roundTrip(sample()), sample());
    json extended = sample();
    extended["some_future_key"] = {{"nested", json::array({1, 2})}};
    extended["another"] = nullptr;
    EXPECT_EQ(GetParam().roundTrip(extended), sample());
}

TEST_P(RecordWireRules, keysFollowTheirPresenceRules)
{
    const auto &c = GetParam();
    const json original = sample();
    // Each top-level key of the sample is checked on its own in three variants: removed, set to
    // null, and replaced by each mistyped value.
    for (const auto &[key, value] : original.items()) {
        SCOPED_TRACE(key);
        json missing = sample();
        missing.erase(key);
        json null = sample();
        null[key] = nullptr;
        if (c.optionalKeys.contains(key)) {
            // For an optional key, the missing form round-trips unchanged and a null is written
            // back as missing, not as null.
            EXPECT_EQ(c.roundTrip(missing), missing);
            EXPECT_EQ(c.roundTrip(null), missing);
        } else if (c.derivedWhenMissing.contains(key)) {
            // A derived key is recomputed on decoding, so it is present in the output whether it
            // was removed or null.
            EXPECT_TRUE(c.roundTrip(missing).contains(key));
            EXPECT_TRUE(c.roundTrip(null).contains(key));
        } else {
            // For a required key, missing gives keyNotFound and null gives valueNotFound, both
            // with the key itself as path.
            const auto whenMissing = failure(missing);
            EXPECT_EQ(whenMissing.kind(), DecodingError::Kind::keyNotFound);
            EXPECT_EQ(whenMissing.path(), key);
            const auto whenNull = failure(null);
            EXPECT_EQ(whenNull.kind(), DecodingError::Kind::valueNotFound);
            EXPECT_EQ(whenNull.path(), key);
        }
        // A wrong type fails optional, derived and required keys alike.
        for (const json &other : mistyped(value)) {
            json wrong = sample();
            wrong[key] = other;
            const auto whenMistyped = failure(wrong);
            // A fraction in an integer field is the right type with content that does not fit.
            const auto expected = other.is_number_float() ? DecodingError::Kind::dataCorrupted
                                                          : DecodingError::Kind::typeMismatch;
            EXPECT_EQ(whenMistyped.kind(), expected) << other;
            EXPECT_EQ(whenMistyped.path(), key) << other;
        }
    }
    // Catches an optional key that the sample omits, which the loop above would then never test.
    for (const auto &key : c.optionalKeys)
        EXPECT_TRUE(sample().contains(key)) << "sample lacks " << key;
}

// Each sample holds only what the encoder writes, because it is compared with its own round trip;
// for example, the InboxPage item includes thread_id. UsageDay's deliveries_count of 9000000000000
// does not fit any 32-bit integer. UnreadCounts repeats an application_id and gives a total that
// is not the sum of its counts, and DeliveryCounts has a read of -1; each still round-trips as
// written.
const RecordCase kRecords[] = {
    {"AppRef", roundTrip<AppRef>, R"({"id": "app1", "name": "3학년 2반", "icon": "📚"})", {"icon"}},
    {"InboxItem", roundTrip<InboxItem>,
     R"({"message_id": "m1", "kind": "ask", "title": "소풍", "body": "참석하나요?", "url": "https://example.org/a",
         "image": "https://example.org/i.png", "icon": "🎒", "priority": "high", "expires_at": "2024-05-03T00:00:00Z",
         "created_at": "2024-05-01T09:30:00Z", "read_at": "2024-05-01T10:00:00Z", "reply_state": "answered",
         "choices": ["예", "아니오"], "application": {"id": "app1", "name": "3학년 2반"}, "my_reply": "예",
         "thread_id": "m0", "reply_seen_at": "2024-05-01T11:00:00Z"})",
     {"title", "url", "image", "icon", "expires_at", "read_at", "reply_state", "choices", "my_reply", "reply_seen_at"},
     {"thread_id"}},
    {"InboxPage", roundTrip<InboxPage>,
     R"({"messages": [{"message_id": "m1", "kind": "notify", "body": "b", "priority": "normal",
         "created_at": "2024-05-01T09:30:00Z", "application": {"id": "a", "name": "n"}, "thread_id": "m1"}],
         "next_cursor": "c1", "sync_cursor": "s1", "retention_days": 30})",
     {"next_cursor", "sync_cursor", "retention_days"}},
    {"SubscriptionSummary", roundTrip<SubscriptionSummary>,
     R"({"application_id": "a1", "subscription_id": "s1", "application_name": "수학반", "application_icon": "i",
         "application_description": "d", "subscribe_code": "ABC123", "external_bound": true, "external_id": "홍길동",
         "external_id_mode": "required", "created_at": "2024-01-02T03:04:05Z"})",
     {"application_icon", "application_description", "external_id", "external_id_mode"}},
    {"HouseAd", roundTrip<HouseAd>,
     R"({"id": "h1", "title": "t", "subtitle": "s", "icon": "i", "label": "l", "action_type": "url",
         "action_value": "https://example.org"})",
     {"action_value"}},
    {"UnreadCount", roundTrip<UnreadCount>, R"({"application_id": "a1", "unread": 3})", {}},
    {"UnreadCounts", roundTrip<UnreadCounts>,
     R"({"counts": [{"application_id": "a1", "unread": 3}, {"application_id": "a1", "unread": 1}], "total": 9})", {}},
    {"RegisterDeviceResponse", roundTrip<RegisterDeviceResponse>, R"({"device_id": "d1", "device_token": "t"})", {}},
    {"SubscribeResponse", roundTrip<SubscribeResponse>,
     R"({"subscription_id": "s1", "external_bound": false, "external_id_mode": "optional",
         "external_id_prompt": "이름을 입력하세요"})",
     {"external_id_mode", "external_id_prompt"}},
    {"PairingCreateResponse", roundTrip<PairingCreateResponse>,
     R"({"code": "K7Q2MX", "expires_at": "2024-05-01T09:40:00Z"})", {}},
    {"PairingRedeemResponse", roundTrip<PairingRedeemResponse>,
     R"({"subscription_id": "s1", "external_id": "e", "application": {"id": "a", "name": "n", "icon": "i"}})", {}},
    {"PairingStatusResponse", roundTrip<PairingStatusResponse>, R"({"status": "redeemed", "subscription_id": "s1"})",
     {"subscription_id"}},
    {"ReplyResponse", roundTrip<ReplyResponse>,
     R"({"id": "r1", "choice": "예", "body": "늦을게요", "created_at": "2024-05-01T09:30:00Z"})", {"choice", "body"}},
    {"ConsoleAccount", roundTrip<ConsoleAccount>, R"({"id": "acc1", "email": "op@example.org"})", {}},
    {"ConsoleMe", roundTrip<ConsoleMe>, R"({"id": "acc1", "email": "op@example.org", "is_admin": false})", {}},
    {"ConsoleChannel", roundTrip<ConsoleChannel>,
     R"({"id": "c1", "name": "n", "default_icon": "data:image/png;base64,AAAA", "description": "d"})",
     {"default_icon", "description"}},
    {"ConsoleAppDetail", roundTrip<ConsoleAppDetail>,
     R"({"id": "c1", "name": "n", "default_icon": "https://example.org/i.png", "description": "d",
         "subscribe_code": "ABC", "welcome_message": "환영합니다", "welcome_title": "안녕", "external_id_mode": "strict",
         "external_id_prompt": "학번"})",
     {"default_icon", "description", "welcome_message", "welcome_title", "external_id_prompt"}},
    {"ConsoleSubscriber", roundTrip<ConsoleSubscriber>,
     R"({"subscription_id": "s1", "platform": "ios", "external_id": "", "push_enabled": true,
         "created_at": "2024-05-01T09:30:00Z", "owner_display_name": "민지", "owner_note": "반장"})",
     {"external_id", "owner_display_name", "owner_note"}},
    {"ReleaseRequest", roundTrip<ReleaseRequest>,
     R"({"id": "rr1", "external_id": "e", "platform": "android", "created_at": "2024-05-01T09:30:00Z"})", {}},
    {"DeliveryCounts", roundTrip<DeliveryCounts>, R"({"queued": 1, "sent": 20, "failed": 2, "read": -1})", {}},
    {"ConsoleHistoryItem", roundTrip<ConsoleHistoryItem>,
     R"({"message_id": "m1", "kind": "poll", "target": "broadcast", "body_preview": "내일…", "priority": "normal",
         "status": "sent", "title": "t", "image": "i", "parent_message_id": "m0", "created_at": "2024-05-01T09:30:00Z",
         "deliveries": {"queued": 0, "sent": 3, "failed": 0, "read": 2}, "reply_count": 1})",
     {"title", "image", "parent_message_id"}},
    {"ConsoleMessageDetail", roundTrip<ConsoleMessageDetail>,
     R"({"id": "m1", "target": "subs", "kind": "ask", "body": "b", "priority": "high", "title": "t", "url": "u",
         "image": "i", "icon": "c", "choices": [], "expires_at": "2024-05-02T00:00:00Z",
         "created_at": "2024-05-01T09:30:00Z", "deliveries": {"queued": 0, "sent": 3, "failed": 0, "read": 2}})",
     {"title", "url", "image", "icon", "choices", "expires_at"}},
    {"ResponseStats", roundTrip<ResponseStats>,
     R"({"deliveries": {"queued": 0, "sent": 3, "failed": 0, "read": 2},
         "choices": [{"index": 0, "label": "예", "count": 2}, {"index": 1, "label": "", "count": 0}],
         "free_text_count": 1})",
     {}},
    {"ResponseStats.Choice", roundTrip<ResponseStats::Choice>, R"({"index": 2, "label": "아니오", "count": 5})", {}},
    {"ConsoleRecipient", roundTrip<ConsoleRecipient>,
     R"({"subscription_id": "s1", "owner_display_name": "민지", "external_id": "e", "device": "d1", "platform": "ios",
         "status": "failed", "read_at": "2024-05-01T09:31:00Z", "replied_at": "2024-05-01T09:32:00Z", "choice": "예",
         "body": "b", "ack_at": "2024-05-01T09:33:00Z"})",
     {"subscription_id", "owner_display_name", "external_id", "read_at", "replied_at", "choice", "body", "ack_at"}},
    {"UsageDay", roundTrip<UsageDay>,
     R"({"day": "2024-05-01", "messages_count": 3000000000, "deliveries_count": 9000000000000})", {}},
    {"OutcomeDay", roundTrip<OutcomeDay>, R"({"day": "2024-05-01", "sent": 3, "failed": 1, "read": 2})", {}},
    {"ConsoleThreadPage", roundTrip<ConsoleThreadPage>,
     R"({"turns": [{"message_id": "m1", "kind": "notify", "body": "b", "created_at": "2024-05-01T09:30:00Z"}]})", {}},
    {"ConsoleThreadTurn", roundTrip<ConsoleThreadTurn>,
     R"({"message_id": "m1", "kind": "ask", "title": "t", "body": "b", "image": "i", "choices": ["a", "b"],
         "created_at": "2024-05-01T09:30:00Z", "expires_at": "2024-05-02T09:30:00Z", "read_at": "2024-05-01T09:40:00Z",
         "reply": {"choice": "a", "created_at": "2024-05-01T09:45:00Z"}})",
     {"title", "image", "choices", "expires_at", "read_at", "reply"}},
    {"ConsoleThreadReply", roundTrip<ConsoleThreadReply>,
     R"({"choice": "a", "body": "b", "created_at": "2024-05-01T09:45:00Z", "seen_at": "2024-05-01T10:00:00Z"})",
     {"choice", "body", "seen_at"}},
    {"ConsoleThreadSummary", roundTrip<ConsoleThreadSummary>,
     R"({"subscription_id": "s1", "turns": 4, "last_turn_at": "2024-05-01T09:30:00Z", "last_by": "operator",
         "last_preview": "네", "state": "mine"})",
     {}},
    {"OperatorUnseenMessage", roundTrip<OperatorUnseenMessage>, R"({"message_id": "m1", "count": 2})", {}},
    {"OperatorUnseenChannel", roundTrip<OperatorUnseenChannel>,
     R"({"application_id": "a1", "count": 3, "latest_message_id": "m2", "latest_at": "2024-05-01T09:30:00Z",
         "messages": [{"message_id": "m1", "count": 1}, {"message_id": "m2", "count": 2}]})",
     {}},
    {"OperatorUnseen", roundTrip<OperatorUnseen>,
     R"({"channels": [{"application_id": "a1", "count": 1, "latest_message_id": "m1",
         "latest_at": "2024-05-01T09:30:00Z", "messages": []}], "total": 1})",
     {}},
    {"SendResult", roundTrip<SendResult>, R"({"message_id": "m1", "queued_deliveries": 12})", {}},
    {"ScheduledMessage", roundTrip<ScheduledMessage>,
     R"({"id": "sch1", "target": "broadcast", "kind": "ask", "title": "t", "body": "b", "choices": ["a"],
         "expires_at": "2024-05-03T00:00:00Z", "scheduled_at": "2024-05-02T08:00:00Z", "status": "failed",
         "fail_reason": "quota_exceeded"})",
     {"title", "choices", "expires_at", "fail_reason"}},
    {"Announcement", roundTrip<Announcement>,
     R"({"id": "an1", "kind": "sheet", "severity": "warn", "title": "점검", "body": "b",
         "action_url": "https://example.org", "starts_at": "2024-05-01T00:00:00Z", "ends_at": "2024-05-02T00:00:00Z"})",
     {"severity", "action_url", "starts_at", "ends_at"}},
    {"DevicePairingSession", roundTrip<DevicePairingSession>,
     R"({"code": "ABC234", "expires_at": "2024-05-01T09:40:00Z", "expires_in": 600})", {}},
    {"DevicePairingState", roundTrip<DevicePairingState>,
     R"({"status": "submitted", "expires_at": "2024-05-01T09:40:00Z", "expires_in": 300,
         "joiner": {"platform": "ios", "name": "민지의 iPhone"}})",
     {"joiner"}},
    {"DevicePairingState.Joiner", roundTrip<DevicePairingState::Joiner>, R"({"platform": "windows", "name": "PC"})",
     {"name"}},
    {"PairedDevice", roundTrip<PairedDevice>,
     R"({"id": "d1", "platform": "macos", "name": "작업용", "created_at": "2024-05-01T09:30:00Z", "is_self": true})",
     {"name"}},
};

// Runs every test for each entry of kRecords; googletest allows only letters, digits and
// underscores in test names, so the dots are removed and ResponseStats.Choice becomes
// ResponseStatsChoice.
INSTANTIATE_TEST_SUITE_P(ServiceRecords, RecordWireRules, testing::ValuesIn(kRecords),
                         [](const testing::TestParamInfo<RecordCase> &info) {
                             std::string name = info.param.name;
                             std::erase(name, '.');
                             return name;
                         });

} // namespace
} // namespace pelimo
