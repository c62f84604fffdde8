#include "core/backup/BackupConversion.h"

#include "core/backup/BackupCodec.h"
#include "core/model/DateCoding.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

namespace Conv = BackupConversion;

Timestamp at(const char* text) { return *parseInternetDateTime(text); }
Calendar zone(const char* id) { return *Calendar::forTimeZone(id); }

constexpr const char* kId = "3f2c5a8e-1d4b-4c6a-9e7f-0a1b2c3d4e5f";

// A minimal D-Day record that toModel accepts. Each case below edits one field of it.
BackupDDay ddayRecord()
{
    BackupDDay r;
    r.id = kId;
    r.title = "성탄절";
    r.date = "2026-12-25";
    r.createdAt = at("2026-11-02T01:00:00Z");
    return r;
}

BackupTodo todoRecord()
{
    BackupTodo r;
    r.id = kId;
    r.title = "장보기";
    r.createdAt = at("2026-11-02T01:00:00Z");
    return r;
}

std::string repeat(std::string_view unit, std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += unit;
    return s;
}

TEST(BackupConversion, DDayExportAndImport)
{
    const Calendar seoul = zone("Asia/Seoul");
    DDay d;
    d.id = *Uuid::fromText(kId);
    d.title = "성탄절";
    d.date = at("2026-12-24T15:00:00Z"); // 25 December in Seoul
    d.reminderAt = at("2026-05-01T22:05:59Z"); // 07:05:59 in Seoul
    d.reminderLeadDays = std::vector<int>{7, 0, 7, 5};
    d.calendarKind = DDayCalendarKind::solar;
    d.repeatRule = DDayRepeatRule::yearly;
    d.symbol = "gift.fill";
    d.createdAt = at("2026-11-02T01:00:00Z");

    const BackupDDay r = Conv::fromModel(d, seoul);
    EXPECT_EQ(r.id, kId);
    // Seoul is UTC+9, so 15:00Z plus nine hours is local midnight and formatDay writes the next
    // day.
    EXPECT_EQ(r.date, "2026-12-25");
    // The seconds are dropped: 22:05:59Z plus nine hours is 07:05:59, written as hours and minutes
    // only.
    EXPECT_EQ(r.reminderTime, "07:05");
    EXPECT_EQ(r.reminderLeadDays, (std::vector<std::int64_t>{7, 0, 7, 5})); // exported as stored
    EXPECT_EQ(r.calendarKind, "solar");
    EXPECT_EQ(r.repeatRule, "yearly");
    // A second conversion of the same D-Day gives an equal record, so export depends only on its
    // inputs.
    EXPECT_EQ(Conv::fromModel(d, seoul), r);

    const auto back = Conv::toModel(r, seoul);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->date, at("2026-12-24T15:00:00Z"));
    // Only the time of day travels in the file, so import places 07:05 Seoul time on the D-Day's
    // own date. Local midnight is 15:00Z, and adding 7h05 gives 22:05Z.
    EXPECT_EQ(back->reminderAt, at("2026-12-24T22:05:00Z")); // 07:05 on the D-Day's own day
    // Import drops the repeated 7 and the 5 and orders what is left, giving {0, 7}. In the repair
    // test, {5, 9} likewise leaves nothing.
    EXPECT_EQ(back->reminderLeadDays, (std::vector<int>{0, 7}));
    EXPECT_EQ(back->symbol, "gift.fill");
}

// One named edit to the base record, and whether toModel must still return a D-Day afterwards.
struct DDayCase {
    const char* name;
    void (*edit)(BackupDDay&);
    bool usable;
};

TEST(BackupConversion, DDayRecordsThatGiveNothing)
{
    // Title length is counted in characters, not bytes. 200 Hangul syllables pass while 201 ASCII
    // letters fail. 200 thumbs-up signs with a skin-tone modifier also pass, though each is two
    // code points. Lunar fields are validated only when the kind is lunar.
    const DDayCase cases[] = {
        {"plain", [](BackupDDay&) {}, true},
        {"upper-case id", [](BackupDDay& r) { r.id = "3F2C5A8E-1D4B-4C6A-9E7F-0A1B2C3D4E5F"; }, true},
        {"id not a UUID", [](BackupDDay& r) { r.id = "abc"; }, false},
        {"200 Korean characters", [](BackupDDay& r) { r.title = repeat("가", 200); }, true},
        {"201 characters", [](BackupDDay& r) { r.title = repeat("a", 201); }, false},
        {"200 emoji with modifiers", [](BackupDDay& r) { r.title = repeat("👍🏽", 200); }, true},
        {"empty title", [](BackupDDay& r) { r.title.clear(); }, true},
        {"short day", [](BackupDDay& r) { r.date = "2026-2-5"; }, false},
        {"no such day", [](BackupDDay& r) { r.date = "2026-02-30"; }, false},
        {"full-width digits", [](BackupDDay& r) { r.date = "２０２６-12-25"; }, false},
        {"lunar month 13 on a lunar D-Day", [](BackupDDay& r) { r.calendarKind = "lunar"; r.lunarMonth = 13; }, false},
        {"lunar year 999 on a lunar D-Day", [](BackupDDay& r) { r.calendarKind = "lunar"; r.lunarYear = 999; }, false},
        {"lunar month 13 on a solar D-Day", [](BackupDDay& r) { r.lunarMonth = 13; }, true},
    };
    for (const auto& c : cases) {
        BackupDDay r = ddayRecord();
        c.edit(r);
        EXPECT_EQ(Conv::toModel(r, zone("UTC")).has_value(), c.usable) << c.name;
    }
}

TEST(BackupConversion, DDayRepairsQuietly)
{
    BackupDDay r = ddayRecord();
    r.lunarYear = 2026;
    r.lunarMonth = 13;
    r.lunarDay = 3;
    r.isLeapMonth = true;
    r.calendarKind = "Lunar";
    r.repeatRule = "daily";
    r.reminderTime = "24:00";
    r.reminderLeadDays = std::vector<std::int64_t>{5, 9};
    // Matching is case-sensitive, so "Lunar" is unknown and the kind becomes absent, which drops
    // the lunar fields while the leap flag stays. "daily" is not an accepted rule, and 24:00 is
    // out of range, so the reminder is dropped.
    const auto d = Conv::toModel(r, zone("UTC"));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->calendarKind, std::nullopt);
    EXPECT_EQ(d->repeatRule, std::nullopt);
    EXPECT_EQ(d->lunarYear, std::nullopt);
    EXPECT_EQ(d->lunarMonth, std::nullopt);
    EXPECT_EQ(d->lunarDay, std::nullopt);
    EXPECT_EQ(d->isLeapMonth, true);
    EXPECT_EQ(d->reminderAt, std::nullopt);
    EXPECT_EQ(d->reminderLeadDays, std::vector<int>{}); // empty, not absent
}

TEST(BackupConversion, ReminderTimeOnAClockChangeDay)
{
    // 2026-03-29 02:30 does not exist in Berlin: the next existing time is 03:00.
    BackupDDay r = ddayRecord();
    r.date = "2026-03-29";
    r.reminderTime = "2:30";
    const auto d = Conv::toModel(r, zone("Europe/Berlin"));
    ASSERT_TRUE(d.has_value());
    // A one-digit hour is accepted. Berlin is UTC+2 after the change, so the shifted 03:00 local
    // time is 01:00Z.
    EXPECT_EQ(d->reminderAt, at("2026-03-29T01:00:00Z"));
}

TEST(BackupConversion, SymbolAndIconFromAFileMustBeOnesTheAppMakes)
{
    // Only symbols the app itself produces, matched exactly, are kept. A path, a changed case, an
    // empty string or a missing symbol becomes absent, but the D-Day is still accepted.
    const std::pair<std::optional<std::string>, std::optional<std::string>> symbols[] = {
        {"gift.fill", "gift.fill"}, {"calendar", "calendar"}, {"../../etc/passwd", std::nullopt},
        {"Gift.fill", std::nullopt}, {"", std::nullopt}, {std::nullopt, std::nullopt}};
    for (const auto& [given, kept] : symbols) {
        BackupDDay r = ddayRecord();
        r.symbol = given;
        const auto d = Conv::toModel(r, zone("UTC"));
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(d->symbol, kept) << given.value_or("(none)");
    }

    // bigData is the prefix plus maxDataIconBytes, so it is over the limit. fitData, cut to
    // exactly maxDataIconBytes, is accepted, so the limit counts the whole data URL, prefix
    // included.
    const std::string bigData = "data:image/png;base64," + std::string(Conv::maxDataIconBytes, 'A');
    const std::string fitData = bigData.substr(0, Conv::maxDataIconBytes);
    const std::pair<std::optional<std::string>, bool> icons[] = {
        {"https://cdn.example.com/a.png", true}, {"HTTPS://cdn.example.com/a.png", true},
        {"http://cdn.example.com/a.png", false}, {"file:///etc/passwd", false}, {"javascript:alert(1)", false},
        {"data:image/png;base64,iVBORw0KGgo=", true}, {fitData, true}, {bigData, false},
        {"data:text/html;base64,PGgxPg==", false}, {"https://", false}, {"", false}};
    for (const auto& [icon, accepted] : icons) {
        BackupDDay r = ddayRecord();
        r.sourceAppIcon = icon;
        BackupTodo t = todoRecord();
        t.sourceAppIcon = icon;
        const std::optional<std::string> expected = accepted ? icon : std::nullopt;
        // Both record kinds apply the same icon rule. The failure message shows at most 40 bytes,
        // which keeps the long data URL out of the log.
        EXPECT_EQ(Conv::toModel(r, zone("UTC"))->sourceAppIcon, expected) << icon->substr(0, 40);
        EXPECT_EQ(Conv::toModel(t, zone("UTC"))->sourceAppIcon, expected) << icon->substr(0, 40);
    }
}

TEST(BackupConversion, AllDayTodoKeepsItsDayAcrossZones)
{
    Todo t;
    t.id = *Uuid::fromText(kId);
    t.title = "성탄 준비";
    t.dueAt = at("2026-12-23T15:00:00Z"); // the start of 24 December in Seoul
    t.hasTime = false;
    t.createdAt = at("2026-11-02T01:00:00Z");

    // An all-day export keeps the instant and adds dueDate, the Seoul calendar day that instant
    // falls on.
    const BackupTodo r = Conv::fromModel(t, zone("Asia/Seoul"));
    EXPECT_EQ(r.dueAt, at("2026-12-23T15:00:00Z"));
    EXPECT_EQ(r.dueDate, "2026-12-24");

    const auto back = Conv::toModel(r, zone("Europe/Paris"));
    ASSERT_TRUE(back.has_value());
    // On import the due instant is rebuilt from dueDate as local midnight in Paris (UTC+1 in
    // winter), not taken from the Seoul instant.
    EXPECT_EQ(back->dueAt, at("2026-12-23T23:00:00Z")); // start of 24 December in Paris
}

TEST(BackupConversion, DueDateOnlyForAllDayTodos)
{
    Todo t;
    t.dueAt = at("2026-12-23T15:00:00Z");
    for (std::optional<bool> hasTime : {std::optional<bool>(true), std::optional<bool>()}) {
        t.hasTime = hasTime;
        EXPECT_EQ(Conv::fromModel(t, zone("UTC")).dueDate, std::nullopt);

        BackupTodo r = todoRecord();
        r.hasTime = hasTime;
        r.dueAt = at("2026-12-23T15:00:00Z");
        r.dueDate = "2026-12-01";
        EXPECT_EQ(Conv::toModel(r, zone("UTC"))->dueAt, at("2026-12-23T15:00:00Z"));
    }
    BackupTodo r = todoRecord();
    r.hasTime = false;
    r.dueAt = at("2026-12-23T15:00:00Z");
    r.dueDate = "2026-12-32"; // unreadable: the instant stays
    EXPECT_EQ(Conv::toModel(r, zone("UTC"))->dueAt, at("2026-12-23T15:00:00Z"));
}

TEST(BackupConversion, TodoLimits)
{
    const std::pair<void (*)(BackupTodo&), bool> cases[] = {
        {[](BackupTodo& r) { r.notes = std::string(10000, 'n'); }, true},
        {[](BackupTodo& r) { r.notes = repeat("노", 10001); }, false},
        {[](BackupTodo& r) { r.title = repeat("가", 200); }, true},
        {[](BackupTodo& r) { r.title = repeat("가", 201); }, false},
        {[](BackupTodo& r) { r.id = "3f2c5a8e1d4b4c6a9e7f0a1b2c3d4e5f0"; }, false},
        {[](BackupTodo& r) { r.done = true; r.completedAt.reset(); }, true},
    };
    for (const auto& [edit, usable] : cases) {
        BackupTodo r = todoRecord();
        edit(r);
        EXPECT_EQ(Conv::toModel(r, zone("UTC")).has_value(), usable);
    }
}

TEST(BackupConversion, ExportAppliesNoLimit)
{
    Todo t;
    t.notes = std::string(10001, 'n');
    const BackupTodo r = Conv::fromModel(t, zone("UTC"));
    EXPECT_EQ(r.notes->size(), 10001u);
    EXPECT_FALSE(Conv::toModel(r, zone("UTC")).has_value());
}

TEST(BackupConversion, SubscriptionIdentifiers)
{
    // Every field is derived from the app id, so the expected records can be written out in full.
    auto summary = [](std::string app, std::optional<std::string> ext, bool bound) {
        SubscriptionSummary s;
        s.applicationId = app;
        s.applicationName = "name-" + app;
        s.applicationIcon = "https://i/" + app;
        s.subscribeCode = "CODE-" + app;
        s.externalId = std::move(ext);
        s.externalBound = bound;
        return s;
    };
    const std::vector<SubscriptionSummary> summaries = {
        summary("own", " mine ", true), summary("bound", "  ", true), summary("free", std::nullopt, false),
        summary("boundNone", std::nullopt, true)};

    // externalId is trimmed. When a bound subscription has a blank or missing id, the trimmed
    // default is used instead. An unbound subscription with no id stays without one.
    const auto withDefault = Conv::fromSummaries(summaries, " default ");
    ASSERT_EQ(withDefault.size(), 4u);
    EXPECT_EQ(withDefault[0], (BackupSubscription{"own", "name-own", "https://i/own", "CODE-own", "mine"}));
    EXPECT_EQ(withDefault[1].externalId, "default");
    EXPECT_EQ(withDefault[2].externalId, std::nullopt);
    EXPECT_EQ(withDefault[3].externalId, "default");

    // A default that is blank after trimming counts as none, so the bound subscriptions get no id.
    const auto blankDefault = Conv::fromSummaries(summaries, "  ");
    EXPECT_EQ(blankDefault[1].externalId, std::nullopt);
    EXPECT_EQ(blankDefault[3].externalId, std::nullopt);
}

} // namespace
} // namespace pelimo
