/*
 * Tests DDayScreen's static helpers that turn D-Days into display text and values. These cover
 * search filtering, the subtitle naming the soonest upcoming D-Day, label font sizes, reminder,
 * schedule and detail text, row focus keys, and fixed message texts. Each call receives its items,
 * a fixed now of 2026-03-11 14:20 in Seoul and the Seoul calendar, so no result depends on the
 * real clock.
 */
#include "core/ddayscreen/DDayScreen.h"
#include "tests/core/dday/TestSupport.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using test::at;
using test::seoul;

const Timestamp now = at(seoul(), 2026, 3, 11, 14, 20);

DDay titled(std::string title, Timestamp date, std::string_view id)
{
    // Starts from a solar one-off and overrides its title, date and id.
    DDay d = test::solarDDay(seoul(), 2026, 1, 1);
    d.title = std::move(title);
    d.date = date;
    d.id = test::uuid(id);
    return d;
}

TEST(DDayScreen, SearchTrimsHorizontalBlanksOnlyAndIgnoresCase)
{
    const std::vector<DDay> items = {titled("Passport 만료", now, "00000000-0000-4000-8000-000000000001"),
                                     titled("생일", now, "00000000-0000-4000-8000-000000000002")};
    struct Case {
        const char* query;
        std::size_t count;
    };
    // Spaces, tabs and the ideographic space U+3000 are trimmed, and a blank query matches
    // everything. A newline is not trimmed and matches nothing. Matching ignores case.
    const Case cases[] = {{"", 2}, {" \t ", 2}, {"\u3000passport ", 1}, {"PASS", 1}, {"생", 1}, {"\n", 0}, {"없음", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(DDayScreen::filtered(items, c.query).size(), c.count) << c.query;
}

TEST(DDayScreen, SubtitleNamesTheSoonestUpcomingOrSaysWhereTheyAreKept)
{
    const std::vector<DDay> items = {titled("먼 날", at(seoul(), 2026, 5, 1), "00000000-0000-4000-8000-000000000001"),
                                     titled("곧", at(seoul(), 2026, 3, 14), "00000000-0000-4000-8000-000000000002"),
                                     titled("지남", at(seoul(), 2026, 1, 1), "00000000-0000-4000-8000-000000000003")};
    // The soonest upcoming date is March 14, three days after March 11, hence D-3. The January one
    // is past and ignored.
    EXPECT_EQ(DDayScreen::subtitle(DDayScreen::nextUpcoming(items, now, seoul()), now, seoul()), "D-3 · 곧");
    const std::vector<DDay> pastOnly = {items[2]};
    // With nothing ahead, nextUpcoming is empty and the subtitle falls back to the storage text.
    EXPECT_EQ(DDayScreen::subtitle(DDayScreen::nextUpcoming(pastOnly, now, seoul()), now, seoul()), "이 기기에 저장");
}

TEST(DDayScreen, LabelSizesByLength)
{
    // The flag picks the size 13. Otherwise size goes by length: 3 characters give 22, 4 give 19,
    // and 5 or more give 15.
    EXPECT_EQ(DDayScreen::labelPointSize("D-DAY", true), 13);
    EXPECT_EQ(DDayScreen::labelPointSize("D-7", false), 22);
    EXPECT_EQ(DDayScreen::labelPointSize("D-12", false), 19);
    EXPECT_EQ(DDayScreen::labelPointSize("D-123", false), 15);
    EXPECT_EQ(DDayScreen::labelPointSize("D+1000", false), 15);
}

TEST(DDayScreen, ReminderTextListsLeadsBeforeTheTime)
{
    const Timestamp at9 = at(seoul(), 2026, 3, 11, 9);
    const std::string time = DDayScreen::reminderText(at9, {0}, seoul(), "ko_KR");
    EXPECT_FALSE(time.empty());
    // Lead 0 alone shows only the time. Other leads are written as D-n, joined by U+00B7 and
    // placed before the time. Lead 0 among others becomes a word placed first.
    EXPECT_EQ(DDayScreen::reminderText(at9, {1, 3}, seoul(), "ko_KR"), "D-1\u00B7D-3 · " + time);
    EXPECT_EQ(DDayScreen::reminderText(at9, {0, 1, 7}, seoul(), "ko_KR"), "당일\u00B7D-1\u00B7D-7 · " + time);
}

TEST(DDayScreen, FocusKeyFindsTheRowOfAShownDDayOnly)
{
    const std::string up = "00000000-0000-4000-8000-000000000001";
    const std::string past = "00000000-0000-4000-8000-000000000002";
    const std::vector<DDay> items = {titled("앞", at(seoul(), 2026, 4, 1), up), titled("뒤", at(seoul(), 2026, 1, 1), past)};
    // The key is up- or past- followed by the id as given, chosen by whether the D-Day lies ahead
    // of now.
    EXPECT_EQ(DDayScreen::focusKey(items, up, now, seoul()), "up-" + up);
    EXPECT_EQ(DDayScreen::focusKey(items, past, now, seoul()), "past-" + past);
    // A malformed id, or one not in the list, yields no key.
    EXPECT_FALSE(DDayScreen::focusKey(items, "not-a-uuid", now, seoul()));
    EXPECT_FALSE(DDayScreen::focusKey(items, "00000000-0000-4000-8000-000000000009", now, seoul()));
}

TEST(DDayScreen, SummaryLines)
{
    DDay weekly = titled("운동", at(seoul(), 2026, 3, 11), "00000000-0000-4000-8000-000000000001");
    weekly.repeatRule = DDayRepeatRule::weekly;
    // 2026-03-11 is a Wednesday.
    EXPECT_EQ(DDayScreen::scheduleText(weekly, seoul(), "ko_KR"), "매주 수요일");

    DDay monthly = titled("카드값", at(seoul(), 2026, 1, 31), "00000000-0000-4000-8000-000000000002");
    monthly.repeatRule = DDayRepeatRule::monthly;
    EXPECT_EQ(DDayScreen::scheduleText(monthly, seoul(), "ko_KR"), "매월 31일");
    monthly.monthlyLastDay = true;
    // monthlyLastDay replaces the day number with the month-end wording.
    EXPECT_EQ(DDayScreen::scheduleText(monthly, seoul(), "ko_KR"), "매월 말일");

    DDay oneOff = titled("시험", at(seoul(), 2026, 3, 20), "00000000-0000-4000-8000-000000000003");
    // A one-off without reminderAt reports that it has no reminder.
    EXPECT_EQ(DDayScreen::detailText(oneOff, now, seoul(), "ko_KR"), "알림 없음");

    DDay yearly = titled("결혼기념일", at(seoul(), 2024, 6, 1), "00000000-0000-4000-8000-000000000004");
    yearly.repeatRule = DDayRepeatRule::yearly;
    const std::string detail = DDayScreen::detailText(yearly, now, seoul(), "ko_KR");
    // Yearly from 2024-06-01, the next occurrence, 2026-06-01, is the third.
    EXPECT_EQ(detail.rfind("다음 발생 · ", 0), 0u) << detail;
    EXPECT_NE(detail.find("3번째"), std::string::npos) << detail;
}

TEST(DDayScreen, TextsFromMessagesStayAsGiven)
{
    // Markup is kept verbatim and wrapped in the quotes U+2018 and U+2019.
    EXPECT_EQ(DDayScreen::deleteQuestion("<b>x</b>"), "\u2018<b>x</b>\u2019 디데이를 삭제할까요?");
    EXPECT_EQ(DDayScreen::sourceText("학교"), "학교 메시지에서");
    EXPECT_EQ(DDayScreen::emptyDescription(), "\uFF0B 로 날짜를 추가하거나, 메시지에서 \"디데이로 저장\"하세요.");
}

} // namespace
} // namespace pelimo
