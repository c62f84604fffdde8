#pragma once

// The rules of the two sides of a device pairing, as pure functions: the phases the pairing
// screens show, how a poll answer moves them, when a flow gives up waiting, and the texts and
// symbols of the pairing screens. The store in the application runs the requests and the timers
// and asks these functions what each answer means.

#include "core/model/DevicePairing.h"
#include "core/model/Timestamp.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

class Calendar;

// The issuing side: this device shows a code that another device enters.
struct IssuerPhase {
    enum class Kind {
        issuing,   // no code shown; a code is being requested
        waiting,   // the code is shown; nobody has submitted it yet
        reviewing, // a device submitted the code; the user decides
        rejecting, // the rejection is under way (both answers disabled)
        approving, // the approval is under way
        approved,  // the devices are linked
        failed,    // the flow ended with `message`
    };

    Kind kind = Kind::issuing;
    std::string code{};          // waiting, reviewing, rejecting
    Timestamp expiresAt{};       // waiting, reviewing, rejecting: the code's expiry on this device's clock
    std::string joiner{};        // reviewing, rejecting: how the submitting device names itself
    std::string joinerPlatform{}; // reviewing, rejecting: the submitting device's platform label
    std::string message{};       // failed: the text shown; reviewing: why the last rejection failed

    static IssuerPhase issuing() { return {}; }
    static IssuerPhase waiting(std::string code, Timestamp expiresAt);
    static IssuerPhase approving() { return {.kind = Kind::approving}; }
    static IssuerPhase approved() { return {.kind = Kind::approved}; }
    static IssuerPhase failed(std::string message);

    // The code of a waiting, reviewing or rejecting phase, else nothing.
    std::optional<std::string> liveCode() const;

    friend bool operator==(const IssuerPhase&, const IssuerPhase&) = default;
};

// The joining side: this device enters the code another device shows.
struct JoinerPhase {
    enum class Kind { entering, submitting, waiting, approved, rejected, failed };

    Kind kind = Kind::entering;
    std::string message{}; // failed: the text shown

    static JoinerPhase entering() { return {}; }
    static JoinerPhase failed(std::string message) { return {Kind::failed, std::move(message)}; }
    bool following() const { return kind == Kind::submitting || kind == Kind::waiting; }

    friend bool operator==(const JoinerPhase&, const JoinerPhase&) = default;
};

namespace DevicePairingFlow {

// A sleep of this long comes before every poll.
inline constexpr std::chrono::seconds pollInterval{2};
// How long past the code's expiry a flow still waits for the service to report the end.
inline constexpr std::chrono::seconds expiryGrace{30};
// The joiner's deadline before any poll has told it the code's life.
inline constexpr std::chrono::minutes assumedCodeLife{10};
// Longest joiner name the approval question shows, in user-perceived characters.
inline constexpr int joinerNameLimit = 40;

std::string_view expiryText();    // "코드가 만료되었습니다. 새 코드를 받아 주십시오."
std::string_view rejectionText(); // "연결을 거절했습니다."
std::string_view invalidCodeText(); // "6자 코드를 입력해 주십시오."
std::string_view unnamedJoiner(); // "새 기기"

// The typed code as the joiner sends it: trimmed of white space and line breaks, upper-cased;
// nothing unless exactly 6 characters remain (the characters themselves are not checked).
std::optional<std::string> joinCode(std::string_view typed);

// The issuer's phase after a poll answer. `current` is the phase when the answer arrived; only a
// waiting or reviewing phase is moved ("submitted" → reviewing, "expired"/"cancelled" → failed
// with the expiry text); every other phase and status is left as it is.
IssuerPhase issuerAfterPoll(const IssuerPhase& current, const DevicePairingState& answer);
// Whether that phase ends the issuer's polling.
bool endsIssuerPolling(const IssuerPhase& phase);

// The joiner's phase after a poll answer: "approved", "rejected", "expired"/"cancelled" end the
// flow; any other status changes nothing (none).
std::optional<JoinerPhase> joinerAfterPoll(const DevicePairingState& answer);

// A flow gives up when the code's expiry on this device's clock lies more than expiryGrace behind.
bool pastDeadline(Timestamp expiresAt, Timestamp now);

// The countdown line of the issuer sheet: "m:ss 뒤 만료됩니다" with whole minutes uncapped, or
// "만료되었습니다. 새 코드를 받아 주십시오." below one whole second.
std::string countdownText(Timestamp expiresAt, Timestamp now);

// The submitting device's name for the approval question: at most joinerNameLimit user-perceived
// characters, a longer one cut with "…".
std::string elidedJoinerName(std::string_view name);

// The approval question: "‘<name>’ 기기를 연결할까요?".
std::string approvalQuestion(std::string_view joinerName);

// A device's name in the device list: its own name when it reported one, else, for this device,
// "컴퓨터" (it reports the service's "macos" whatever it runs on), else its platform label.
std::string listName(const PairedDevice& device);

// The row's symbol by platform (exact, case-sensitive): "iphone", "laptopcomputer",
// "candybarphone", "pc", else "desktopcomputer".
std::string_view platformSymbol(std::string_view platform);

// "<date> 등록", with " · 현재 기기" for this device; the date is "오늘" when the device was
// registered on today's date in `calendar`, else yyyy-MM-dd.
std::string registrationLine(const PairedDevice& device, Timestamp now, const Calendar& calendar);

// The message of the unlink confirmation.
std::string unlinkQuestion(std::string_view deviceName);

} // namespace DevicePairingFlow
} // namespace pelimo
