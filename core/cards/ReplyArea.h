#pragma once

#include "core/model/InboxItem.h"
#include "core/model/Timestamp.h"
#include "core/threads/ThreadCard.h"

#include <optional>
#include <string>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
class Locale;
U_NAMESPACE_END

namespace pelimo {

// A row of choice pills for one message.
struct ChoiceRowPlan {
    std::string messageId;                 // the message a click answers
    std::vector<std::string> choices;
    std::optional<std::string> selected;   // the given answer the pills compare with
    bool enabled = false;                  // the pills answer on click (busy disables them too)
    bool mini = false;                     // the small pills inside thread bubbles

    friend bool operator==(const ChoiceRowPlan&, const ChoiceRowPlan&) = default;
};

// What one reply area of a card shows.
struct ReplyAreaPlan {
    enum class Kind {
        nothing,
        expired,  // "응답 기간이 만료되었습니다."
        answered, // the answered view: choiceRow or answerBox, then "응답 완료" and the note
        choices,  // an open choice row
        freeText, // the text field, the note and the deadline hint
        waiting,  // "새 메시지가 오면 알려드리겠습니다"
    };

    Kind kind = Kind::nothing;
    std::string messageId;                 // the message this area answers or shows
    std::optional<ChoiceRowPlan> choiceRow;
    std::optional<std::string> answerBox;  // the free-text answer shown under "내 응답"

    friend bool operator==(const ReplyAreaPlan&, const ReplyAreaPlan&) = default;
};

// The reply rules of a message card. An ask is answered once; whether it is answered or expired
// is read from its reply state only, never from the clock.
namespace ReplyArea {

// The area under the root's content. Only an ask shows anything. An open root with choices shows
// them enabled only on a single message (in a thread only the newest turn can be answered); an
// open root without choices shows the text field only on a single message.
ReplyAreaPlan planRootArea(const ThreadCard& card);

// The area under a thread's bubbles: the pills or text field of the pending ask (ThreadCard::
// pendingAsk), else the waiting line, else nothing when the thread ended with a notice.
ReplyAreaPlan planThreadArea(const ThreadCard& card);

// The small disabled pills under an answered choice turn inside the bubbles; none for other turns.
std::optional<ChoiceRowPlan> miniPills(const InboxItem& turn);

bool hasChoices(const InboxItem& item);

// A pill is selected when the given answer equals its text exactly. With an answer given, the
// other pills are dimmed to 0.4.
bool isPillSelected(const std::string& choice, const std::optional<std::string>& selected);
double pillOpacity(const std::string& choice, const std::optional<std::string>& selected);
// Choice rows dim to 0.6 while a reply of the card is in flight.
double rowOpacity(bool busy);

// The send button answers only with something to send and nothing in flight; it is drawn at 0.5
// while there is nothing to send.
bool canSendText(const std::string& typed, bool busy);
double sendButtonOpacity(const std::string& typed);
std::string sendButtonText(bool busy); // "전송", "전송 중"

// The hint under the text field, from the card's newest turn: "응답은 1회만 보낼 수 있습니다", or
// the deadline (abbreviated month, day, hour and minute in the locale's order) followed directly by
// "까지 · 응답은 1회만 보낼 수 있습니다". A passed deadline is still shown as a deadline.
std::string deadlineHint(const std::optional<Timestamp>& expiresAt, const icu::Calendar& calendar,
                         const icu::Locale& locale);

} // namespace ReplyArea

} // namespace pelimo
