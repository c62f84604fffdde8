/*
 * Tests interfaceLocaleId, which keeps Korean as the language and takes the region from the system
 * locale. It drops keywords such as the calendar, and falls back to KR when the system gives no
 * region. Dates formatted with the result read in Korean.
 */
#include "core/calendar/DateFormatting.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

TEST(InterfaceLocale, KoreanWordsInTheSystemsRegion)
{
    const struct {
        const char* system;
        const char* expected;
    } cases[] = {
        {"en_US", "ko_US"},
        {"ko_KR", "ko_KR"},
        {"de_DE@calendar=buddhist", "ko_DE"}, // the system's calendar choice does not follow
        {"en_US_POSIX", "ko_KR"},             // the C locale chose no region
        {"en", "ko_KR"},
        {"", "ko_KR"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(interfaceLocaleId(c.system), c.expected) << c.system;
}

TEST(InterfaceLocale, DatesReadInKoreanWhateverTheSystemLanguage)
{
    const Calendar calendar = *Calendar::forTimeZone("Asia/Seoul");
    const Timestamp t{std::chrono::milliseconds(1'797'000'000'000)}; // 2026-12-11
    EXPECT_EQ(formatDate(t, "MMMd", calendar, interfaceLocaleId("en_US")), "12월 11일");
}

} // namespace
} // namespace pelimo
