#pragma once

// Texts and choices of the D-Day screen and its summary row: the search, the window subtitle, the
// label sizes, the reminder and schedule lines and the row a reminder click reveals. Pure
// functions over the store's list, the time and the user's calendar and locale.

#include "core/calendar/Calendar.h"
#include "core/dday/DDay.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelimo::DDayScreen {

// The D-Days whose title contains the query, ignoring case, in list order; all of them when the
// query is empty once its horizontal blanks (space separators, tabs) are trimmed off both ends.
std::vector<DDay> filtered(const std::vector<DDay>& items, std::string_view query);

// The soonest upcoming D-Day of the list; none when nothing is upcoming.
std::optional<DDay> nextUpcoming(const std::vector<DDay>& items, Timestamp now, const Calendar& calendar);

// "D-3 · 여권 만료" for the soonest upcoming D-Day, else "이 기기에 저장".
std::string subtitle(const std::optional<DDay>& next, Timestamp now, const Calendar& calendar);

// The point size of a row's label: 13 on the day; else 22 up to 3 characters, 19 for 4, 15 beyond.
double labelPointSize(std::string_view label, bool today);

// "매주", "매월", "매년".
std::string repeatWord(DDayRepeatRule rule);

// The reminder time ("jmm"), alone for the leads [0], else "당일·D-1·D-7 · <time>".
std::string reminderText(Timestamp reminderAt, const std::vector<int>& leads, const Calendar& calendar,
                         std::string_view localeId);

// "<channel> 메시지에서".
std::string sourceText(std::string_view appName);
// "‘<title>’ 디데이를 삭제할까요?"
std::string deleteQuestion(std::string_view title);
// "＋ 로 날짜를 추가하거나, 메시지에서 "디데이로 저장"하세요."
std::string emptyDescription();

// The row key a reminder click scrolls to: "up-" or "past-" followed by the identifier as given,
// for the first D-Day of the (filtered) list with that id; none for an identifier that is not a
// UUID or a D-Day the list does not show.
std::optional<std::string> focusKey(const std::vector<DDay>& shown, std::string_view identifier, Timestamp now,
                                    const Calendar& calendar);

// The summary row's lines.
// First line: the date (one-off) or the repetition ("매주 월요일", "매월 말일", "매월 31일",
// "매년 음력 3월 1일", "매년 3월 1일") with " · 알림 <time>" when a reminder is set.
std::string scheduleText(const DDay& dday, const Calendar& calendar, std::string_view localeId);
// Second line: "다음 발생 · <date>[ · n번째]" for a repeating D-Day; else "알림 <time>" or "알림 없음".
std::string detailText(const DDay& dday, Timestamp now, const Calendar& calendar, std::string_view localeId);
// The locale's standalone weekday name, 1 = Sunday; the Korean names when the locale has none.
std::string weekdayName(int weekday, std::string_view localeId);

} // namespace pelimo::DDayScreen
