#pragma once

#include "core/model/InboxItem.h"
#include "core/model/Timestamp.h"
#include "core/threads/ThreadCard.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class Calendar;
class Locale;
U_NAMESPACE_END

namespace pelimo {

// What the chat bubbles of a thread show, computed afresh for every drawing.
struct BubbleRowPlan {
    InboxItem turn;
    std::optional<std::string> dayLabel; // the first shown row and every change of day
    bool operatorBubble = false;         // the turn's own message (never the root's)
    bool replyBubble = false;            // the receiver's non-empty answer to the turn
    std::string time;                    // the turn's time of day
};

struct ThreadBubblesPlan {
    bool foldControl = false; // from 4 bubble turns on, expanded or not
    std::size_t hidden = 0;
    std::vector<BubbleRowPlan> rows;
    bool closedNote = false;  // the thread ended with a notice
};

namespace ThreadBubbles {

// A collapsed thread shows its last 3 bubble turns; the fold control appears from 4 on. Day labels
// come from InboxGrouping::makeDayLabel for the shown rows (so the first shown row always has one).
ThreadBubblesPlan plan(const ThreadCard& card, bool expanded, Timestamp now, const icu::Calendar& calendar,
                       const icu::Locale& locale);

// "이전 대화 접기" when expanded, else "이전 대화 N개 보기".
std::string foldText(bool expanded, std::size_t hidden);
// "읽음" once the operator saw the answer, else "전달됨".
std::string replyStatus(const InboxItem& turn);
std::string closedNoteText(); // "대화가 마무리되었습니다"

} // namespace ThreadBubbles

} // namespace pelimo
