/*
 * Checks DevicePairingLabels and DevicePairingMessage. DevicePairingLabels turns platform strings
 * and device or joiner records into display text and turns a pairing answer into an expiry
 * instant. DevicePairingMessage turns a caught exception into the message a person reads. The
 * decoding cases pass real JSON through parseJson with the API coding options, showing which
 * fields the pairing types require and which may be missing or null.
 */
#include "core/pairing/DevicePairingLabels.h"
#include "core/pairing/DevicePairingMessage.h"

#include "core/api/APIError.h"
#include "core/api/HttpTransport.h"
#include "core/model/DateCoding.h"
#include "core/model/Json.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

TEST(DevicePairingLabels, PlatformLabelsMatchExactly)
{
    // Only the exact lower-case strings have their own label. Different case, a leading space, an
    // unknown platform or empty text all give the generic label.
    const std::pair<const char*, const char*> cases[] = {
        {"ios", "iPhone 기기"}, {"macos", "컴퓨터"}, {"android", "Android 기기"}, {"windows", "Windows 기기"},
        {"iOS", "기기"},        {" ios", "기기"},      {"Linux", "기기"},          {"", "기기"}};
    for (const auto& [platform, label] : cases)
        EXPECT_EQ(DevicePairingLabels::platformLabel(platform), label) << platform;
}

TEST(DevicePairingLabels, DisplayNameFallsBackToThePlatform)
{
    // A missing or empty name falls back to the platform label, but a name of only spaces counts
    // as a name and is kept.
    PairedDevice d{.id = "d1", .platform = "macos"};
    EXPECT_EQ(DevicePairingLabels::displayName(d), "컴퓨터");
    d.name = "";
    EXPECT_EQ(DevicePairingLabels::displayName(d), "컴퓨터");
    d.name = "  ";
    EXPECT_EQ(DevicePairingLabels::displayName(d), "  ");
    d.name = "민수의 노트북";
    EXPECT_EQ(DevicePairingLabels::displayName(d), "민수의 노트북");

    // A joiner follows the same fallback, and an unrecognized platform gives the generic label.
    EXPECT_EQ(DevicePairingLabels::displayName(DevicePairingState::Joiner{.platform = "Linux"}), "기기");
}

TEST(DevicePairingLabels, AnswersDecodeAsTheScreensNeedThem)
{
    // The second device has a null name and fractional seconds in created_at; both decode, and the
    // null name then falls back to the platform label.
    const auto list = parseJson<std::vector<PairedDevice>>(
        R"([{"id":"a","platform":"ios","created_at":"2026-12-01T00:00:00Z","is_self":true},
            {"id":"b","platform":"windows","name":null,"created_at":"2026-12-01T00:00:00.5Z","is_self":false}])",
        CodingOptions::api());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(DevicePairingLabels::displayName(list[1]), "Windows 기기");
    // is_self is required: a device record without it makes the whole list fail with
    // DecodingError.
    EXPECT_THROW(parseJson<std::vector<PairedDevice>>(
                     R"([{"id":"a","platform":"ios","created_at":"2026-12-01T00:00:00Z"}])", CodingOptions::api()),
                 DecodingError);

    // A joiner that is missing and one that is null both decode as no joiner.
    for (const char* body : {R"({"status":"pending","expires_at":"2026-12-01T00:03:00Z","expires_in":180})",
                             R"({"status":"pending","expires_at":"2026-12-01T00:03:00Z","expires_in":180,"joiner":null})"}) {
        EXPECT_FALSE(parseJson<DevicePairingState>(body, CodingOptions::api()).joiner.has_value()) << body;
    }
    // A joiner carrying only a platform decodes, and its display name comes from that platform.
    const auto state = parseJson<DevicePairingState>(
        R"({"status":"submitted","expires_at":"2030-01-01T00:00:00Z","expires_in":180,"joiner":{"platform":"android"}})",
        CodingOptions::api());
    ASSERT_TRUE(state.joiner.has_value());
    EXPECT_EQ(DevicePairingLabels::displayName(*state.joiner), "Android 기기");

    // Expiry counts from the arrival on this clock, whatever expires_at says.
    const Timestamp arrived = *parseInternetDateTime("2026-12-01T10:00:00Z");
    // The expiry is the arrival time plus expires_in, here 180 s, so three minutes after arrival,
    // whatever far-off instant expires_at names. A session gets the same treatment from its own
    // expiresIn.
    EXPECT_EQ(DevicePairingLabels::expiry(state, arrived), *parseInternetDateTime("2026-12-01T10:03:00Z"));
    const DevicePairingSession session{.code = "AB12CD", .expiresAt = arrived, .expiresIn = 180};
    EXPECT_EQ(DevicePairingLabels::expiry(session, arrived), *parseInternetDateTime("2026-12-01T10:03:00Z"));
}

TEST(DevicePairingMessage, TextDependsOnTheCodeAlone)
{
    const std::pair<const char*, const char*> cases[] = {
        {"not_found", "코드가 만료되었거나 올바르지 않습니다. 새 코드를 받아 주십시오."},
        {"already_paired", "이미 연결된 기기입니다."},
        {"self_pairing", "같은 기기끼리는 연결할 수 없습니다."},
        {"identity_full", "연결 가능한 기기 수(10대)를 초과했습니다."},
        {"already_submitted", "다른 기기가 먼저 요청했습니다. 새 코드를 받아 주십시오."},
        {"not_paired", "연결된 기기가 이 기기뿐입니다."},
        {"rate_limited", "시도가 너무 잦습니다. 잠시 후 다시 시도해 주십시오."},
        {"NOT_FOUND", "요청을 처리하지 못했습니다. 잠시 후 다시 시도해 주십시오."},
        {"http_500", "요청을 처리하지 못했습니다. 잠시 후 다시 시도해 주십시오."},
    };
    // Only the code of an APIError chooses the text; the status and the message are ignored. Codes
    // match case-sensitively, and unknown ones get the generic retry text.
    for (const auto& [code, text] : cases)
        EXPECT_EQ(DevicePairingMessage::text(std::make_exception_ptr(APIError(404, code, "ignored"))), text) << code;

    const std::string network = "네트워크에 연결할 수 없습니다. 잠시 후 다시 시도해 주십시오.";
    // Each transport failure kind, cancellation included, and a decoding failure all give the same
    // network message.
    for (auto kind : {TransportError::Kind::cancelled, TransportError::Kind::timedOut, TransportError::Kind::cannotConnect})
        EXPECT_EQ(DevicePairingMessage::text(std::make_exception_ptr(TransportError(kind, "x"))), network);
    EXPECT_EQ(DevicePairingMessage::text(std::make_exception_ptr(DecodingError(DecodingError::Kind::keyNotFound, "x"))),
              network);
}

} // namespace
} // namespace pelimo
