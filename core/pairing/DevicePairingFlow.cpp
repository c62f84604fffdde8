/*
 * Implements the pairing rules: phase changes from poll answers, deadlines, the countdown, and the
 * labels and questions of the pairing screens. UTF-8 text is turned into ICU strings so that a
 * character break iterator can count user-perceived characters, both for the six-character code
 * and for cutting long joiner names. Texts go through localized or localizedFormat. Names placed
 * inside a sentence are wrapped by isolatedText.
 */
#include "core/pairing/DevicePairingFlow.h"

#include "core/calendar/Calendar.h"
#include "core/calendar/Localized.h"
#include "core/text/DisplayText.h"
#include "core/pairing/DevicePairingLabels.h"
#include "core/text/Whitespace.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace pelimo {

IssuerPhase IssuerPhase::waiting(std::string code, Timestamp expiresAt)
{
    return {.kind = Kind::waiting, .code = std::move(code), .expiresAt = expiresAt};
}

IssuerPhase IssuerPhase::failed(std::string message)
{
    return {.kind = Kind::failed, .message = std::move(message)};
}

std::optional<std::string> IssuerPhase::liveCode() const
{
    // Issuing, approving, approved and failed phases report no code.
    if (kind == Kind::waiting || kind == Kind::reviewing || kind == Kind::rejecting)
        return code;
    return std::nullopt;
}

namespace DevicePairingFlow {
namespace {

icu::UnicodeString fromUtf8(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& s)
{
    std::string out;
    s.toUTF8String(out);
    return out;
}

// The offsets of the user-perceived character boundaries of `s`, at most `limit` + 1 characters
// counted; empty when ICU lacks its break rules.
std::vector<int32_t> characterBounds(const icu::UnicodeString& s, int limit)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status))
        return {};
    it->setText(s);
    // The first offset is the start, so n characters give n + 1 offsets.
    std::vector<int32_t> bounds{it->first()};
    // The loop stops once limit + 2 offsets are held, that is limit + 1 characters. That is enough
    // to tell "exactly limit" from "more". With limit 6, a 9-character string stops at 8 offsets.
    for (int32_t pos = it->next(); pos != icu::BreakIterator::DONE && int(bounds.size()) <= limit + 1; pos = it->next())
        bounds.push_back(pos);
    return bounds;
}

} // namespace

std::string_view expiryText() { return "코드가 만료되었습니다. 새 코드를 받아 주십시오."; }
std::string_view rejectionText() { return "연결을 거절했습니다."; }
std::string_view invalidCodeText() { return "6자 코드를 입력해 주십시오."; }
std::string_view unnamedJoiner() { return "새 기기"; }

std::optional<std::string> joinCode(std::string_view typed)
{
    icu::UnicodeString code = fromUtf8(trimWhitespaceAndNewlines(typed));
    // Characters are counted after upper-casing, so the length check applies to the text that is
    // sent.
    code.toUpper(icu::Locale::getRoot());
    const auto bounds = characterBounds(code, 6);
    // Exactly 6 characters give 7 offsets. Empty bounds, when the break rules are missing, reject
    // every code.
    if (bounds.size() != 7)
        return std::nullopt;
    return toUtf8(code);
}

IssuerPhase issuerAfterPoll(const IssuerPhase& current, const DevicePairingState& answer)
{
    using Kind = IssuerPhase::Kind;
    // A late answer does not override a phase such as rejecting or approving.
    if (current.kind != Kind::waiting && current.kind != Kind::reviewing)
        return current;
    if (answer.status == "submitted") {
        // Copying `current` keeps the code, the expiry and the message of a failed rejection. A
        // second "submitted" while reviewing only refreshes the joiner.
        IssuerPhase next = current;
        next.kind = Kind::reviewing;
        if (answer.joiner) {
            next.joiner = DevicePairingLabels::displayName(*answer.joiner);
            next.joinerPlatform = std::string(DevicePairingLabels::platformLabel(answer.joiner->platform));
        } else {
            next.joiner = localized(unnamedJoiner());
            // Cleared so that an earlier joiner's platform label does not stay on screen.
            next.joinerPlatform.clear();
        }
        return next;
    }
    if (answer.status == "expired" || answer.status == "cancelled")
        return IssuerPhase::failed(localized(expiryText()));
    return current;
}

bool endsIssuerPolling(const IssuerPhase& phase)
{
    using Kind = IssuerPhase::Kind;
    // Waiting, reviewing, rejecting and approving keep polling.
    return phase.kind == Kind::failed || phase.kind == Kind::approved || phase.kind == Kind::issuing;
}

std::optional<JoinerPhase> joinerAfterPoll(const DevicePairingState& answer)
{
    using Kind = JoinerPhase::Kind;
    if (answer.status == "approved")
        return JoinerPhase{Kind::approved, {}};
    if (answer.status == "rejected")
        return JoinerPhase{Kind::rejected, {}};
    if (answer.status == "expired" || answer.status == "cancelled")
        return JoinerPhase::failed(localized(expiryText()));
    // Any other status leaves the joiner's phase to the caller unchanged.
    return std::nullopt;
}

bool pastDeadline(Timestamp expiresAt, Timestamp now)
{
    // Strictly greater: a deadline at 12:00:00 still waits at exactly 12:00:30 and gives up on any
    // later instant.
    return now > expiresAt + expiryGrace;
}

std::string countdownText(Timestamp expiresAt, Timestamp now)
{
    // Whole seconds, truncated toward zero; integer milliseconds keep this defined for any expiry.
    long long millis = 0;
    if (__builtin_sub_overflow(expiresAt.time_since_epoch().count(), now.time_since_epoch().count(), &millis))
        millis = expiresAt > now ? std::numeric_limits<long long>::max() : 0;
    // Division truncates, so 999 ms gives 0 and the expired text. 125,400 ms gives 125 s, shown as
    // "2:05".
    const long long seconds = millis / 1000;
    if (seconds < 1)
        return localized("만료되었습니다. 새 코드를 받아 주십시오.");
    // Seconds always take two digits; the shared formatter fills plain "%d" only.
    std::string text = localized("%d:%02d 뒤 만료됩니다");
    char secondsText[4];
    // seconds % 60 lies in 0 to 59, so two digits and the terminator fit the buffer.
    std::snprintf(secondsText, sizeof secondsText, "%02d", int(seconds % 60));
    // Each placeholder is found by its own literal ("%02d" does not contain "%d"), so a
    // translation may put them in either order.
    if (const auto at = text.find("%02d"); at != std::string::npos)
        text.replace(at, 4, secondsText);
    if (const auto at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(seconds / 60));
    return text;
}

std::string elidedJoinerName(std::string_view name)
{
    const icu::UnicodeString text = fromUtf8(name);
    const auto bounds = characterBounds(text, joinerNameLimit);
    // The name is returned as it is when ICU cannot split it or when it has at most
    // joinerNameLimit characters.
    if (bounds.empty() || int(bounds.size()) <= joinerNameLimit + 1)
        return std::string(name);
    // Room for the ellipsis: one character fewer than the limit.
    return toUtf8(icu::UnicodeString(text, 0, bounds[joinerNameLimit - 1])) + "…";
}

std::string approvalQuestion(std::string_view joinerName)
{
    return "‘" + isolatedText(joinerName) + localized("’ 기기를 연결할까요?");
}

std::string listName(const PairedDevice& device)
{
    // An empty name counts as no name.
    if (device.name && !device.name->empty())
        return *device.name;
    if (device.isSelf)
        return localized("컴퓨터");
    return std::string(DevicePairingLabels::platformLabel(device.platform));
}

std::string_view platformSymbol(std::string_view platform)
{
    if (platform == "ios")
        return "iphone";
    if (platform == "macos")
        return "laptopcomputer";
    if (platform == "android")
        return "candybarphone";
    if (platform == "windows")
        return "pc";
    return "desktopcomputer";
}

std::string registrationLine(const PairedDevice& device, Timestamp now, const Calendar& calendar)
{
    std::string date;
    const CivilDate created = calendar.date(device.createdAt);
    // Today is a matter of the civil date in `calendar`, not of the last 24 hours.
    if (created == calendar.date(now)) {
        date = localized("오늘");
    } else {
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", created.year, created.month, created.day);
        date = text;
    }
    // localizedFormat fills "%@" with the date text.
    std::string line = localizedFormat("%@ 등록", date);
    if (device.isSelf)
        line += " · " + localized("현재 기기");
    return line;
}

std::string unlinkQuestion(std::string_view deviceName)
{
    return "‘" + isolatedText(deviceName) +
           localized("’이(가) 내 기기 목록에서 빠집니다. 기기의 알림·구독은 그대로 유지되며, 언제든 다시 연결할 수 있습니다.");
}

} // namespace DevicePairingFlow
} // namespace pelimo
