/*
 * Tests reading and writing DDay records as JSON. decodeDDay fills a DDay from a parsed object,
 * and encodeDDay with dumpJson writes it back. The tests check defaults for missing keys,
 * rejection of malformed values, round trips through text, equality and hashing, and how
 * effectiveLeadDays normalises the stored lead days. ref builds timestamps from seconds after the
 * reference instant, and parse chains JSON parsing into decodeDDay.
 */
#include "core/dday/DDay.h"
#include "core/dday/DDayEnvelope.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using test::uuid;
using std::chrono::seconds;

// 2001-01-01 00:00:00 UTC plus some seconds.
Timestamp ref(double secondsSince2001) {
  // Fractional seconds become whole milliseconds by truncation, so 700000000.5 becomes
  // 700000000500 ms after the base instant.
  return Timestamp(std::chrono::milliseconds(978307200000LL + static_cast<long long>(secondsSince2001 * 1000)));
}

DDay parse(std::string_view text) { return decodeDDay(nlohmann::json::parse(text)); }

TEST(DDayRecord, MinimalObjectReadsAsSolarOneOff) {
  // The unknown key somethingNew is accepted and then dropped on writing, and the lower-case id
  // reads back in upper case.
  const DDay dday = parse(R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":"시험","date":700000000.5,
                              "createdAt":690000000.25,"somethingNew":1})");
  EXPECT_EQ(dday.id.text(), "0F8FAD5B-D9CB-469F-A165-70867728950E");
  EXPECT_EQ(dday.date, ref(700000000.5));
  EXPECT_FALSE(dday.isLunar());
  EXPECT_FALSE(dday.isRepeating());
  EXPECT_FALSE(dday.reminderAt);
  EXPECT_EQ(dday.displaySymbol(), "calendar");
  // With no stored lead days, the effective list is the day itself, {0}.
  EXPECT_EQ(dday.effectiveLeadDays(), (std::vector<int>{0}));
  // Without updatedAt, modifiedAt falls back to createdAt.
  EXPECT_EQ(dday.modifiedAt(), dday.createdAt);
  // Written again: upper-case id, only the present keys, sorted, compact.
  EXPECT_EQ(dumpJson(encodeDDay(dday)),
            R"({"createdAt":690000000.25,"date":700000000.5,"id":"0F8FAD5B-D9CB-469F-A165-70867728950E","title":"시험"})");
}

TEST(DDayRecord, OptionalKeys) {
  // A null isLeapMonth reads as absent. An empty symbol stays empty rather than taking the
  // default. An empty lead list still yields {0}, yet it is written back as an empty array, not
  // dropped.
  const DDay nullLeap = parse(R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":"t","date":0,"createdAt":0,
                                  "isLeapMonth":null,"reminderLeadDays":[],"symbol":""})");
  EXPECT_FALSE(nullLeap.isLeapMonth);
  EXPECT_EQ(nullLeap.displaySymbol(), "");
  EXPECT_EQ(nullLeap.effectiveLeadDays(), (std::vector<int>{0}));
  const auto written = encodeDDay(nullLeap);
  EXPECT_FALSE(written.contains("isLeapMonth"));
  EXPECT_FALSE(written.contains("reminderAt"));
  EXPECT_EQ(written.at("reminderLeadDays"), nlohmann::json::array());
}

// Each object lacks a required key, has a value of the wrong type, or uses an unrecognised enum
// spelling, and each must throw DecodingError.
TEST(DDayRecord, UnreadableObjects) {
  const char* bad[] = {
      R"({"title":"t","date":0,"createdAt":0})",
      R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":null,"date":0,"createdAt":0})",
      R"({"id":"not-a-uuid","title":"t","date":0,"createdAt":0})",
      R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":"t","date":"2024-01-01","createdAt":0})",
      R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":"t","date":0,"createdAt":0,"calendarKind":"Lunar"})",
      R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":"t","date":0,"createdAt":0,"repeatRule":"daily"})",
      R"({"id":"0f8fad5b-d9cb-469f-a165-70867728950e","title":"t","date":0,"createdAt":0,"isLeapMonth":"yes"})",
  };
  // Streaming the text names the failing object in the test output.
  for (const char* text : bad) EXPECT_THROW(parse(text), DecodingError) << text;
}

TEST(DDayRecord, FullRoundTripAndEquality) {
  DDay dday = test::lunarDDay(test::seoul(), 2025, 6, 1, true, DDayRepeatRule::yearly);
  dday.reminderAt = ref(1000.125);
  dday.reminderLeadDays = std::vector<int>{7, 0, 7, 5};
  dday.symbol = "gift.fill";
  dday.monthlyLastDay = false;
  dday.sourceAppId = "app-1";
  dday.sourceAppName = "가족";
  dday.sourceAppIcon = "data:image/png;base64,AAAA";
  dday.updatedAt = ref(2000);
  // The record goes through dumped text, not just a JSON value, so the fractional timestamps must
  // survive number formatting.
  const DDay again = decodeDDay(nlohmann::json::parse(dumpJson(encodeDDay(dday))));
  EXPECT_EQ(again, dday);
  // Records that compare equal must also hash equal.
  EXPECT_EQ(std::hash<DDay>{}(again), std::hash<DDay>{}(dday));
  // Stored {7, 0, 7, 5} has its duplicate 7 and the disallowed 5 dropped, and the rest is sorted,
  // giving {0, 7}.
  EXPECT_EQ(again.effectiveLeadDays(), (std::vector<int>{0, 7}));

  DDay other = dday;
  other.updatedAt = ref(2001);
  EXPECT_NE(other, dday);
  other = dday;
  // Equality compares the stored list as it is, so a reordering counts as a difference even though
  // effectiveLeadDays would be the same.
  other.reminderLeadDays = std::vector<int>{0, 7, 7, 5};
  EXPECT_NE(other, dday);
  other = dday;
  other.monthlyLastDay.reset(); // absent differs from false
  EXPECT_NE(other, dday);
}

TEST(DDayRecord, EffectiveLeadDays) {
  struct Case {
    std::optional<std::vector<int>> stored;
    std::vector<int> expected;
  };
  // Values such as 5 and -1 are filtered out. When nothing is left, {0} is used, and the survivors
  // are sorted: {3, 2, 1} becomes {1, 2, 3}.
  for (const Case& c : {Case{std::nullopt, {0}}, Case{std::vector<int>{}, {0}}, Case{std::vector<int>{7, 0, 7, 5}, {0, 7}},
                        Case{std::vector<int>{5, -1}, {0}}, Case{std::vector<int>{3, 2, 1}, {1, 2, 3}}}) {
    DDay dday;
    dday.reminderLeadDays = c.stored;
    EXPECT_EQ(dday.effectiveLeadDays(), c.expected);
  }
}

} // namespace
} // namespace pelimo
