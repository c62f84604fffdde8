#pragma once

// The response screen of one sent message: its figures, bars, chips, recipient rows and the
// recipients CSV made safe to open in a spreadsheet.

#include "core/model/ConsoleMessage.h"
#include "core/model/ConsoleThread.h"
#include "core/model/Timestamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo::ResponseFigures {

struct Figures
{
    bool ask = false;
    std::int64_t total = 0;     // queued + sent + failed
    std::int64_t answered = 0;  // choice counts + free-text answers
    std::int64_t pending = 0;   // total − answered, at least 0
    std::int64_t responded = 0; // answered for a question, read for a notice
    bool closed = false;        // a deadline that is not after now

    friend bool operator==(const Figures&, const Figures&) = default;
};

// Counters below 0 count as 0; sums saturate instead of overflowing.
Figures figures(const ConsoleMessageDetail& detail, const ResponseStats& stats, Timestamp now);

// The fill of a bar of width `width` for n out of total: 3 when total is below 1, else
// width × n ÷ total, at least 3 and never wider than the track.
double barWidth(double width, std::int64_t n, std::int64_t total);

bool remindEnabled(const Figures& f);
std::string remindTooltip(const Figures& f);
// The quorum hint "<pending>명이 답하면 확정할 수 있습니다" of an open question with answers missing.
std::optional<std::string> quorumHint(const Figures& f);

} // namespace pelimo::ResponseFigures

namespace pelimo::RecipientRows {

struct Chip
{
    std::string label{};
    std::optional<std::string> filter{};
    bool warn = false;

    friend bool operator==(const Chip&, const Chip&) = default;
};

// "전체", then for a question one chip per choice ("<label> <count>", filter "choice:<index>") and
// "미응답" (filter "none", a warning chip).
std::vector<Chip> filterChips(std::string_view kind, const ResponseStats& stats);

enum class Tone { green, orange, red, secondary };

struct Line
{
    std::string text{};
    Tone tone = Tone::secondary;

    friend bool operator==(const Line&, const Line&) = default;
};

// The first that applies: the choice (with " · " and the reply time when known), a non-empty
// free-text answer, "미응답 · 읽음", "전송 실패", "미응답".
Line statusLine(const ConsoleRecipient& recipient, const std::string& replyTime);

// The owner's name, else the external id, else "이름 없는 구성원" (placeholder true). An empty
// name or id counts as absent, as on every console screen.
struct Name
{
    std::string text{};
    bool placeholder = false;
};
Name displayName(const ConsoleRecipient& recipient);
// The avatar's name: the owner's name, else the external id, else "?".
std::string avatarName(const ConsoleRecipient& recipient);

// "↩ " when the operator spoke last, the quoted preview, " (대화 n)" from 3 turns.
Line threadLine(const ConsoleThreadSummary& summary);
std::string threadBadge(const ConsoleThreadSummary& summary);
std::string threadButtonLabel(const ConsoleThreadSummary& summary);
bool isMine(const ConsoleThreadSummary& summary);

} // namespace pelimo::RecipientRows

namespace pelimo::RecipientsCsv {

// The most bytes of a recipients CSV that are taken from the service.
inline constexpr std::int64_t maxBytes = 64ll * 1024 * 1024;

// "recipients-" + the first 8 characters of the message id + ".csv", where anything but ASCII
// letters, digits, "-" and "_" becomes "_" (so the id cannot name another folder or a hidden file).
std::string suggestedName(std::string_view messageId);

// The CSV with every cell that a spreadsheet would run as a formula (first character "=", "+",
// "-", "@", tab or carriage return) written as text: a "'" in front, the cell quoted. Everything
// else, the byte order mark and the line ends included, is kept byte for byte.
std::string neutralizeFormulas(std::string_view csv);

} // namespace pelimo::RecipientsCsv
