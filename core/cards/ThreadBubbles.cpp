/*
 * Plans a thread's chat bubbles for one drawing: the shown turns after collapsing, a day label
 * where the day changes among them, whose each bubble is, and the fold control and closing note.
 * The fold and reply-status texts come from localized strings.
 */
#include "core/cards/ThreadBubbles.h"

#include "core/calendar/Localized.h"
#include "core/inbox/InboxGrouping.h"
#include "core/model/DateFormatterCache.h"
#include "core/threads/ThreadGrouping.h"

namespace pelimo::ThreadBubbles {

namespace {

// The fold control appears only when there is at least one turn more than a collapsed thread
// shows.
constexpr std::size_t foldThreshold = ThreadGrouping::collapsedTurnCount + 1;

bool hasReplyBubble(const InboxItem& turn)
{
    return turn.replyState == ReplyState::answered && turn.myReply && !turn.myReply->empty();
}

} // namespace

ThreadBubblesPlan plan(const ThreadCard& card, bool expanded, Timestamp now, const icu::Calendar& calendar,
                       const icu::Locale& locale)
{
    const std::vector<InboxItem> all = card.bubbleTurns();
    ThreadGrouping::CollapsedTurns collapsed = ThreadGrouping::collapseTurns(all, expanded);

    ThreadBubblesPlan result;
    result.foldControl = all.size() >= foldThreshold;
    result.hidden = collapsed.hidden;
    result.closedNote = card.endsWithNotify();

    // Dates are gathered before the turns are moved into rows, and only from shown turns, so day
    // breaks are judged among what is drawn.
    std::vector<Timestamp> dates;
    dates.reserve(collapsed.shown.size());
    for (const InboxItem& turn : collapsed.shown)
        dates.push_back(turn.createdAt);
    const std::vector<bool> breaks = InboxGrouping::markDayBreaks(dates, calendar);

    result.rows.reserve(collapsed.shown.size());
    for (std::size_t i = 0; i < collapsed.shown.size(); ++i) {
        BubbleRowPlan row;
        row.turn = std::move(collapsed.shown[i]);
        if (breaks[i])
            row.dayLabel = InboxGrouping::makeDayLabel(row.turn.createdAt, now, calendar, locale);
        // Any turn other than the root's own message is drawn as the operator's bubble.
        row.operatorBubble = row.turn.messageId != card.root.messageId;
        row.replyBubble = hasReplyBubble(row.turn);
        row.time = DateFormatterCache::format(row.turn.createdAt, "jm", calendar, locale);
        result.rows.push_back(std::move(row));
    }
    return result;
}

std::string foldText(bool expanded, std::size_t hidden)
{
    if (expanded)
        return localized("이전 대화 접기");
    return localizedFormat("이전 대화 %lld개 보기", static_cast<long long>(hidden));
}

std::string replyStatus(const InboxItem& turn)
{
    return turn.replySeenAt ? localized("읽음") : localized("전달됨");
}

std::string closedNoteText()
{
    return localized("대화가 마무리되었습니다");
}

} // namespace pelimo::ThreadBubbles
