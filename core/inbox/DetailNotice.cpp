/*
 * Decides which notice fills the empty detail area after an event, and what the area then shows.
 * Each DetailNoticePolicy function returns a notice only when the event concerns the current
 * selection, or, for removals, when nothing is selected. RemovalNoticeCopy words the removal
 * texts, and detailPlaceholder maps a notice, or none, to a symbol name, title and description.
 * Channel names pass through isolatedText before they are quoted.
 */
#include "core/inbox/DetailNotice.h"

#include "core/calendar/Localized.h"
#include "core/text/DisplayText.h"

#include <algorithm>

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

namespace pelimo {

namespace {

std::string composed(const std::string& text)
{
    // On any ICU failure the text comes back unchanged, so sorting still goes ahead on the raw
    // bytes.
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status))
        return text;
    const icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(text);
    // NFC makes a decomposed name, such as Hangul typed as separate jamo, equal to its precomposed
    // form, so both sort and compare alike.
    icu::UnicodeString result = nfc->normalize(unicode, status);
    if (U_FAILURE(status))
        return text;
    std::string out;
    result.toUTF8String(out);
    return out;
}

} // namespace

namespace DetailNoticePolicy {

std::optional<DetailNoticeKind> makeLoggedOutNotice(bool selectionWasOperatedChannel)
{
    // A logout leaves a notice only when an operated channel was selected.
    if (!selectionWasOperatedChannel)
        return std::nullopt;
    return DetailNoticeKind::loggedOut();
}

std::optional<DetailNoticeKind> makeUnsubscribedNotice(const std::optional<std::string>& selectedChannelId,
                                                       const std::string& unsubscribedChannelId)
{
    // With no selection, or a different channel selected, the current detail is left alone.
    if (!selectedChannelId || *selectedChannelId != unsubscribedChannelId)
        return std::nullopt;
    return DetailNoticeKind::unsubscribed();
}

std::optional<DetailNoticeKind> makeChannelGoneNotice(const std::optional<std::string>& selectedOperatedChannelId,
                                                      const std::string& deletedChannelId)
{
    if (!selectedOperatedChannelId || *selectedOperatedChannelId != deletedChannelId)
        return std::nullopt;
    return DetailNoticeKind::channelGone();
}

std::optional<DetailNoticeKind> makeRemovedNotice(bool nothingSelected, std::vector<std::string> names)
{
    // Both conditions are needed; names arrive by value so they can be composed and sorted in
    // place.
    if (!nothingSelected || names.empty())
        return std::nullopt;
    for (std::string& name : names)
        name = composed(name);
    // UTF-8 byte order is code-point order.
    std::sort(names.begin(), names.end());
    // Duplicates stay: ["b","a","b"] becomes ["a","b","b"].
    return DetailNoticeKind::removedFromChannel(std::move(names));
}

bool shouldClearPendingRemovals(bool windowIsKey, bool removalNoticeShown)
{
    // Pending removals are cleared only when the notice is shown in the key window.
    return windowIsKey && removalNoticeShown;
}

} // namespace DetailNoticePolicy

namespace RemovalNoticeCopy {

std::string makeRemovedMessage(const std::vector<std::string>& names)
{
    // One name is quoted into the sentence, no names give the bare sentence, and two or more give
    // only the count: three names start with "3".
    if (names.size() == 1)
        return "‘" + isolatedText(names.front()) + localized("’ 채널의 명단에서 제외되었습니다.");
    if (names.empty())
        return localized("채널의 명단에서 제외되었습니다.");
    return std::to_string(names.size()) + localized("개 채널의 명단에서 제외되었습니다.");
}

std::string makeDetailText(const std::vector<std::string>& names)
{
    const std::string sentence = localized("채널 운영자가 구독을 해제했습니다. 왼쪽에서 다른 항목을 선택하십시오.");
    // Under two names the title already says everything, so the description is the bare sentence;
    // ["a","b"] gives ‘a’, ‘b’ — sentence.
    if (names.size() < 2)
        return sentence;
    std::string listed;
    for (const std::string& name : names) {
        if (!listed.empty())
            listed += ", ";
        listed += "‘" + isolatedText(name) + "’";
    }
    return listed + " — " + sentence;
}

} // namespace RemovalNoticeCopy

DetailPlaceholder detailPlaceholder(const std::optional<DetailNoticeKind>& notice)
{
    const std::string pickOther = localized("왼쪽에서 다른 항목을 선택하십시오.");
    // No notice means nothing is selected yet, so the generic prompt is shown.
    if (!notice)
        return {"sidebar.left", localized("항목을 선택하십시오"),
                localized("왼쪽에서 디데이·할 일·채널을 선택하거나 + 로 코드를 추가하십시오.")};
    switch (notice->kind) {
    case DetailNoticeKind::Kind::loggedOut:
        return {"person.crop.circle.badge.xmark", localized("로그아웃되었습니다."), pickOther};
    case DetailNoticeKind::Kind::sessionExpired:
        // Together the operator's one sentence: "로그인이 만료되었습니다. 다시 로그인해 주세요."
        return {"person.crop.circle.badge.xmark", localized("로그인이 만료되었습니다."),
                localized("다시 로그인해 주세요. 왼쪽 ‘내 채널’의 ‘로그인’에서 할 수 있습니다.")};
    case DetailNoticeKind::Kind::unsubscribed:
        return {"bell.slash", localized("구독이 취소되었습니다."), pickOther};
    case DetailNoticeKind::Kind::unsubscribeFailed:
        return {"exclamationmark.triangle", localized("구독을 취소하지 못했습니다."),
                localized("연결을 확인한 뒤 다시 시도해 주십시오.")};
    case DetailNoticeKind::Kind::channelGone:
        return {"trash", localized("이 채널이 삭제되었습니다."),
                localized("웹 콘솔에서 삭제된 것으로 보입니다. 왼쪽에서 다른 항목을 선택하십시오.")};
    case DetailNoticeKind::Kind::removedFromChannel:
        return {"person.crop.circle.badge.minus", RemovalNoticeCopy::makeRemovedMessage(notice->names),
                RemovalNoticeCopy::makeDetailText(notice->names)};
    }
    // Reached only for a value outside the enumerators, giving an all-empty placeholder.
    return {};
}

} // namespace pelimo
