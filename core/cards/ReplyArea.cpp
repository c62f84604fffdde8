/*
 * Decides what a card's reply areas show, as plain plans the view draws: planRootArea for the
 * root's ask, planThreadArea for a thread's pending ask, miniPills for answered turns inside
 * bubbles. The remaining functions give pill and send-button states and texts from the selection,
 * the typed text and whether a reply is in flight.
 */
#include "core/cards/ReplyArea.h"

#include "core/cards/AskReply.h"
#include "core/calendar/Localized.h"
#include "core/model/DateFormatterCache.h"

namespace pelimo::ReplyArea {

namespace {

ChoiceRowPlan choiceRow(const InboxItem& item, std::optional<std::string> selected, bool enabled, bool mini)
{
    // Dereferences item.choices: the plan functions here call it only after hasChoices has found a
    // non-empty list.
    return ChoiceRowPlan{item.messageId, *item.choices, std::move(selected), enabled, mini};
}

ReplyAreaPlan area(ReplyAreaPlan::Kind kind, const InboxItem& item)
{
    ReplyAreaPlan plan;
    plan.kind = kind;
    plan.messageId = item.messageId;
    return plan;
}

} // namespace

bool hasChoices(const InboxItem& item)
{
    return item.choices && !item.choices->empty();
}

ReplyAreaPlan planRootArea(const ThreadCard& card)
{
    const InboxItem& root = card.root;
    if (root.kind != MessageKind::ask)
        return {};
    // The reply state alone decides, in this order: expired, answered, then the open forms.
    if (root.replyState == ReplyState::expired)
        return area(ReplyAreaPlan::Kind::expired, root);
    if (root.replyState == ReplyState::answered) {
        ReplyAreaPlan plan = area(ReplyAreaPlan::Kind::answered, root);
        // An answered choice question shows its pills disabled with this device's reply selected;
        // a free-text answer is boxed only on a single message.
        if (hasChoices(root))
            plan.choiceRow = choiceRow(root, root.myReply, false, false);
        else if (!card.isThread() && root.myReply && !root.myReply->empty())
            plan.answerBox = root.myReply;
        return plan;
    }
    if (hasChoices(root)) {
        ReplyAreaPlan plan = area(ReplyAreaPlan::Kind::choices, root);
        // Enabled only on a single message; a thread's asks are answered through planThreadArea.
        plan.choiceRow = choiceRow(root, std::nullopt, !card.isThread(), false);
        return plan;
    }
    if (card.isThread())
        return {};
    return area(ReplyAreaPlan::Kind::freeText, root);
}

ReplyAreaPlan planThreadArea(const ThreadCard& card)
{
    const InboxItem* pending = card.pendingAsk();
    if (!pending) {
        if (card.endsWithNotify())
            return {};
        // With no ask pending the waiting line is keyed to the newest turn; a thread that ended
        // with a notice shows nothing instead.
        return area(ReplyAreaPlan::Kind::waiting, card.latest());
    }
    if (hasChoices(*pending)) {
        ReplyAreaPlan plan = area(ReplyAreaPlan::Kind::choices, *pending);
        plan.choiceRow = choiceRow(*pending, std::nullopt, true, false);
        return plan;
    }
    return area(ReplyAreaPlan::Kind::freeText, *pending);
}

std::optional<ChoiceRowPlan> miniPills(const InboxItem& turn)
{
    if (!hasAnsweredChoices(turn))
        return std::nullopt;
    return choiceRow(turn, turn.myReply, false, true);
}

bool isPillSelected(const std::string& choice, const std::optional<std::string>& selected)
{
    return selected && *selected == choice;
}

double pillOpacity(const std::string& choice, const std::optional<std::string>& selected)
{
    return !selected || *selected == choice ? 1.0 : 0.4;
}

double rowOpacity(bool busy)
{
    return busy ? 0.6 : 1.0;
}

bool canSendText(const std::string& typed, bool busy)
{
    return !busy && AskReplyLogic::checkSendable(typed);
}

double sendButtonOpacity(const std::string& typed)
{
    return AskReplyLogic::checkSendable(typed) ? 1.0 : 0.5;
}

std::string sendButtonText(bool busy)
{
    return busy ? localized("전송 중") : localized("전송");
}

std::string deadlineHint(const std::optional<Timestamp>& expiresAt, const icu::Calendar& calendar,
                         const icu::Locale& locale)
{
    // The one-answer note is built once and stands alone when there is no deadline.
    const std::string once = localized("응답은 1회만 보낼 수 있습니다");
    if (!expiresAt)
        return once;
    return DateFormatterCache::format(*expiresAt, "MMMdjm", calendar, locale)
        + localized("까지 · 응답은 1회만 보낼 수 있습니다");
}

} // namespace pelimo::ReplyArea
