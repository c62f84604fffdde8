/*
 * Turns a message's delivery and answer counters into the figures of its response screen. From
 * those figures it derives the bar fills, the reminder button state and the quorum hint. It also
 * builds the filter chips and the status, name and thread lines of each recipient row, and
 * prepares the recipients CSV for saving. figures() is the only step that reads the raw counters;
 * remindEnabled, remindTooltip and quorumHint look only at the Figures it returns. The CSV
 * functions stand apart from the rest and work on raw bytes.
 */
#include "core/responses/ResponseFigures.h"

#include <algorithm>
#include <limits>

namespace pelimo::ResponseFigures {

namespace {

std::int64_t nonNegative(std::int64_t v) { return std::max<std::int64_t>(0, v); }

// A saturating sum: when the true result would leave the int64 range, __builtin_add_overflow
// reports it and the maximum is returned instead, so a huge counter cannot wrap to a negative
// total.
std::int64_t add(std::int64_t a, std::int64_t b)
{
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum))
        return std::numeric_limits<std::int64_t>::max();
    return sum;
}

} // namespace

Figures figures(const ConsoleMessageDetail& detail, const ResponseStats& stats, Timestamp now)
{
    Figures f;
    f.ask = detail.kind == "ask";
    // Example: queued 2, sent 5 and failed 1 give a total of 8. Choice counts 3 and 2 plus 1
    // free-text answer then give answered 6 and pending 2.
    f.total = add(add(nonNegative(stats.deliveries.queued), nonNegative(stats.deliveries.sent)),
                  nonNegative(stats.deliveries.failed));
    std::int64_t answered = nonNegative(stats.freeTextCount);
    for (const ResponseStats::Choice& c : stats.choices)
        answered = add(answered, nonNegative(c.count));
    f.answered = answered;
    // Both operands are at least 0, so the subtraction cannot overflow. More answers than
    // deliveries clamp pending to 0.
    f.pending = std::max<std::int64_t>(0, f.total - f.answered);
    // For any kind other than "ask", the responded figure is the read count.
    f.responded = f.ask ? f.answered : nonNegative(stats.deliveries.read);
    // A message without a deadline is never closed; one whose deadline equals now already is.
    f.closed = detail.expiresAt.has_value() && *detail.expiresAt <= now;
    return f;
}

double barWidth(double width, std::int64_t n, std::int64_t total)
{
    // A negative width counts as an empty track. With width 200, n 1 of 100 computes 2 and is
    // raised to 3, and n 150 of 100 computes 300 and is cut to 200.
    const double track = std::max(0.0, width);
    // With no deliveries, a stub of the minimum width is returned instead of dividing by zero. It
    // is still cut to a narrower track.
    if (total < 1)
        return std::min(track, 3.0);
    const double fill = track * static_cast<double>(std::max<std::int64_t>(0, n)) / static_cast<double>(total);
    return std::min(track, std::max(fill, 3.0));
}

// Same condition as quorumHint: an open question that still has pending recipients.
bool remindEnabled(const Figures& f) { return f.ask && f.pending > 0 && !f.closed; }

std::string remindTooltip(const Figures& f)
{
    return f.closed ? "마감이 지났습니다" : "미응답 구성원에게만 공지를 보냅니다";
}

std::optional<std::string> quorumHint(const Figures& f)
{
    if (!f.ask || f.pending < 1 || f.closed)
        return std::nullopt;
    return std::to_string(f.pending) + "명이 답하면 확정할 수 있습니다";
}

} // namespace pelimo::ResponseFigures

namespace pelimo::RecipientRows {

std::vector<Chip> filterChips(std::string_view kind, const ResponseStats& stats)
{
    // The chip without a filter comes first for every kind; kinds other than "ask" stop here.
    std::vector<Chip> chips{{"전체", std::nullopt, false}};
    if (kind != "ask")
        return chips;
    for (const ResponseStats::Choice& c : stats.choices)
        chips.push_back({c.label + " " + std::to_string(c.count), "choice:" + std::to_string(c.index), false});
    chips.push_back({"미응답", std::string("none"), true});
    return chips;
}

Line statusLine(const ConsoleRecipient& r, const std::string& replyTime)
{
    // A recorded choice wins over every other case, even a failed status. The reply time is
    // appended only when a reply timestamp exists and the caller passed a non-empty time.
    if (r.choice)
        return {*r.choice + (r.repliedAt && !replyTime.empty() ? " · " + replyTime : std::string()), Tone::green};
    // An empty free-text body falls through to the unanswered cases.
    if (r.body && !r.body->empty())
        return {*r.body, Tone::green};
    // Read is checked before the failed status, so a read recipient never shows the failure text.
    if (r.readAt)
        return {"미응답 · 읽음", Tone::orange};
    if (r.status == "failed")
        return {"전송 실패", Tone::red};
    return {"미응답", Tone::orange};
}

namespace {

// The owner's name, else the external id; an empty one counts as absent, as everywhere in the
// console.
const std::string* shownName(const ConsoleRecipient& r)
{
    // The returned pointer points into r; callers copy the text out while r is alive.
    if (r.ownerDisplayName && !r.ownerDisplayName->empty())
        return &*r.ownerDisplayName;
    if (r.externalId && !r.externalId->empty())
        return &*r.externalId;
    return nullptr;
}

} // namespace

Name displayName(const ConsoleRecipient& r)
{
    if (const std::string* name = shownName(r))
        return {*name, false};
    return {"이름 없는 구성원", true};
}

std::string avatarName(const ConsoleRecipient& r)
{
    const std::string* name = shownName(r);
    // Unlike displayName, a missing name gives "?" rather than the placeholder text.
    return name ? *name : std::string("?");
}

Line threadLine(const ConsoleThreadSummary& s)
{
    // Only the exact value "operator" counts; any other author is styled green as the recipient's
    // message.
    const bool operatorLast = s.lastBy == "operator";
    std::string text = operatorLast ? "↩ " : "";
    text += "\"" + s.lastPreview + "\"";
    // One or two turns show no count; 4 turns appends the count 4.
    if (s.turns >= 3)
        text += " (대화 " + std::to_string(s.turns) + ")";
    return {std::move(text), operatorLast ? Tone::secondary : Tone::green};
}

// Only the exact state "mine" counts; every other state gets the second badge and button label.
bool isMine(const ConsoleThreadSummary& s) { return s.state == "mine"; }
std::string threadBadge(const ConsoleThreadSummary& s) { return isMine(s) ? "내 차례" : "응답 대기 중"; }
std::string threadButtonLabel(const ConsoleThreadSummary& s) { return isMine(s) ? "대화" : "대화 보기"; }

} // namespace pelimo::RecipientRows

namespace pelimo::RecipientsCsv {

std::string suggestedName(std::string_view messageId)
{
    std::string name = "recipients-";
    std::size_t taken = 0;
    std::size_t i = 0;
    // Counts characters, not bytes: a multi-byte UTF-8 character takes one of the 8 slots and
    // becomes a single "_". Example: "a/é" gives "recipients-a__.csv".
    while (i < messageId.size() && taken < 8) {
        // One character: a lead byte and its continuation bytes.
        std::size_t next = i + 1;
        while (next < messageId.size() && (static_cast<unsigned char>(messageId[next]) & 0xC0) == 0x80)
            ++next;
        const char c = messageId[i];
        // A character is kept only when it is one byte long and in the allowed ASCII set.
        const bool plain = next == i + 1 && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                             (c >= '0' && c <= '9') || c == '-' || c == '_');
        name += plain ? c : '_';
        ++taken;
        i = next;
    }
    return name + ".csv";
}

namespace {

bool startsFormula(std::string_view cell)
{
    // Only the first byte is checked, so " =1" with a leading space is not rewritten.
    if (cell.empty())
        return false;
    switch (cell.front()) {
    case '=': case '+': case '-': case '@': case '\t': case '\r':
        return true;
    default:
        return false;
    }
}

// Appends one cell, rewritten when its value would start a formula. `raw` is the cell as it stood
// in the file (quoted or not), `value` its unquoted content.
void appendCell(std::string& out, std::string_view raw, const std::string& value)
{
    if (!startsFormula(value)) {
        out.append(raw);
        return;
    }
    // The original quoting is dropped and the cell is rebuilt from value. Example: value =1+"x"
    // becomes "'=1+""x""", with its inner quotes doubled again.
    out += "\"'";
    for (char c : value) {
        if (c == '"')
            out += "\"\"";
        else
            out += c;
    }
    out += '"';
}

} // namespace

std::string neutralizeFormulas(std::string_view csv)
{
    std::string out;
    out.reserve(csv.size() + csv.size() / 16);
    std::size_t i = 0;
    // The byte order mark is copied and skipped, so the first cell's check sees its real first
    // character.
    if (csv.starts_with("\xEF\xBB\xBF")) {
        out.append(csv.substr(0, 3));
        i = 3;
    }
    // One cell at a time: [i, j) is the raw cell, ended by a comma, a line end or the end.
    while (i <= csv.size()) {
        std::string value;
        std::size_t j = i;
        // In a quoted cell a doubled quote stands for one quote in value. An unclosed quote runs
        // to the end of the input as one cell, line ends included.
        if (j < csv.size() && csv[j] == '"') {
            ++j;
            while (j < csv.size()) {
                if (csv[j] == '"') {
                    if (j + 1 < csv.size() && csv[j + 1] == '"') {
                        value += '"';
                        j += 2;
                        continue;
                    }
                    ++j;
                    break;
                }
                value += csv[j++];
            }
            // Anything after the closing quote up to the separator belongs to the cell as well.
            while (j < csv.size() && csv[j] != ',' && csv[j] != '\n' && csv[j] != '\r')
                value += csv[j++];
        } else {
            while (j < csv.size() && csv[j] != ',' && csv[j] != '\n' && csv[j] != '\r')
                ++j;
            value.assign(csv.substr(i, j - i));
        }
        // The check runs on the unquoted value, so a quoted "=..." is rewritten too. An unchanged
        // cell keeps its raw bytes.
        appendCell(out, csv.substr(i, j - i), value);
        if (j >= csv.size())
            break;
        // The separator: a comma, or a line end (CR LF, LF or CR) kept as it was.
        if (csv[j] == '\r' && j + 1 < csv.size() && csv[j + 1] == '\n') {
            out.append("\r\n");
            i = j + 2;
        } else {
            out += csv[j];
            i = j + 1;
        }
        // A trailing comma or line end stops the loop instead of appending an empty last cell,
        // which would add nothing.
        if (i == csv.size())
            break;
    }
    return out;
}

} // namespace pelimo::RecipientsCsv
