/*
 * Tests how a backup's D-Day and to-do records are merged into or replace the local items,
 * checking the returned counts, the resulting item list and the tombstones. applyDDays takes the
 * file records, the local items, the tombstones, a schema version, the mode, the current time and
 * a calendar. It also takes the number and ids of elements the reader already dropped, and returns
 * the new envelope with its counts. Times are whole days relative to a fixed now, so stamps
 * compare plainly.
 */
#include "core/backup/BackupApply.h"

#include "core/backup/BackupConversion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>

namespace pelimo::BackupApply {
// Readable counts in failure messages.
void PrintTo(const Counts& c, std::ostream* os)
{
    *os << "{added " << c.added << ", updated " << c.updated << ", skipped " << c.skipped << ", deleted " << c.deleted
        << "}";
}
} // namespace pelimo::BackupApply

namespace pelimo {
namespace {

using namespace std::chrono_literals;
using BackupApply::Counts;
using BackupApply::Mode;

const Calendar utc = Calendar::utc();
// A fixed "now" and times relative to it, in days.
const Timestamp now = Timestamp{} + std::chrono::milliseconds(1'800'000'000'000);
Timestamp day(int n) { return now + std::chrono::days(n); }

Uuid uuid(char letter)
{
    // The letter fills the first eight characters, so only hex letters and digits give a valid id;
    // value() throws otherwise.
    return Uuid::fromText(std::string(8, letter) + "-0000-4000-8000-000000000000").value(); // hex digits only
}

// Every D-Day built here falls on today's date; only the id, title and the two stamps vary.
DDay dday(char letter, Timestamp created, std::optional<Timestamp> updated = std::nullopt)
{
    DDay d;
    d.id = uuid(letter);
    d.title = std::string("D-Day ") + letter;
    d.date = utc.startOfDay(now);
    d.createdAt = created;
    d.updatedAt = updated;
    return d;
}

BackupDDay record(const DDay& d) { return BackupConversion::fromModel(d, utc); }

BackupDDay unusable(char letter)
{
    BackupDDay r = record(dday(letter, day(-50)));
    // A date that does not exist, so converting the record back to a model fails and the record
    // counts as unusable.
    r.date = "2026-02-30";
    return r;
}

std::vector<std::string> ids(const std::vector<DDay>& items)
{
    std::vector<std::string> out;
    // Reduces each id to its first character, the letter it was built from.
    for (const auto& d : items)
        out.push_back(d.id.text().substr(0, 1));
    return out;
}

// One id at a time: what the store holds for it, what the file says, and how each mode counts it.
struct CountCase {
    const char* name;
    std::optional<Timestamp> localStamp;     // a local item with this updatedAt
    std::optional<Timestamp> localTombstone; // or a tombstone for the id
    std::vector<std::optional<Timestamp>> records; // file records for the id (nullopt: unusable)
    Counts merge;
    Counts replace;
    std::size_t mergeItems;
    std::size_t replaceItems;
};

TEST(BackupApply, CountsPerKindOfRecord)
{
    // In merge, a file record wins only when its stamp is strictly newer than the local item or
    // the tombstone, so equal stamps are skipped. Replace takes every usable record regardless of
    // stamps and tombstones, and deletes local items missing from the file. An unusable record is
    // skipped in both modes and leaves the local item in place.
    const CountCase cases[] = {
        {"new", std::nullopt, std::nullopt, {day(-5)}, {.added = 1}, {.added = 1}, 1, 1},
        {"newer", day(-9), std::nullopt, {day(-5)}, {.updated = 1}, {.updated = 1}, 1, 1},
        {"older", day(-5), std::nullopt, {day(-9)}, {.skipped = 1}, {.updated = 1}, 1, 1},
        {"same stamp", day(-5), std::nullopt, {day(-5)}, {.skipped = 1}, {.updated = 1}, 1, 1},
        {"tombstoned after", std::nullopt, day(-3), {day(-5)}, {.skipped = 1}, {.added = 1}, 0, 1},
        {"tombstoned at", std::nullopt, day(-5), {day(-5)}, {.skipped = 1}, {.added = 1}, 0, 1},
        {"tombstoned before", std::nullopt, day(-9), {day(-5)}, {.added = 1}, {.added = 1}, 1, 1},
        {"duplicate ids", std::nullopt, std::nullopt, {day(-5), day(-6)}, {.added = 1}, {.added = 1}, 1, 1},
        {"unusable", day(-5), std::nullopt, {std::nullopt}, {.skipped = 1}, {.skipped = 1}, 1, 1},
        {"not in file", day(-5), std::nullopt, {}, {}, {.deleted = 1}, 1, 0},
    };
    // Each case uses the single id A: at most one local item, at most one tombstone, and any
    // number of file records for it.
    for (const auto& c : cases) {
        std::vector<DDay> local;
        if (c.localStamp)
            local.push_back(dday('A', day(-20), c.localStamp));
        Tombstones tombstones;
        if (c.localTombstone)
            tombstones[uuid('A').text()] = *c.localTombstone;
        std::vector<BackupDDay> file;
        for (const auto& stamp : c.records)
            file.push_back(stamp ? record(dday('A', day(-20), stamp)) : unusable('A'));

        const auto merged = BackupApply::applyDDays(file, local, tombstones, 1, Mode::merge, now, utc, 0, {});
        EXPECT_EQ(merged.second, c.merge) << c.name;
        EXPECT_EQ(merged.first.items.size(), c.mergeItems) << c.name;
        const auto replaced = BackupApply::applyDDays(file, local, tombstones, 1, Mode::replace, now, utc, 0, {});
        EXPECT_EQ(replaced.second, c.replace) << c.name;
        EXPECT_EQ(replaced.first.items.size(), c.replaceItems) << c.name;
    }
}

TEST(BackupApply, MergeCountsEachKindOfRecord)
{
    const std::vector<DDay> local = {dday('A', day(-40), day(-10)), dday('B', day(-30), day(-10))};
    const Tombstones tombstones = {{uuid('C').text(), day(-20)}, {uuid('D').text(), day(-25)}};
    const std::vector<BackupDDay> file = {
        record(dday('A', day(-40), day(-5))),  // newer than the local copy: updated
        record(dday('B', day(-30), day(-15))), // older: local stays, skipped
        record(dday('C', day(-35), day(-22))), // deleted locally after its stamp: kept out, skipped
        record(dday('D', day(-35), day(-20))), // deleted before its stamp: comes back, added
        record(dday('E', day(-1))),            // new: added
        record(dday('E', day(-1), day(-1))),   // same id again: folded, counted once
        unusable('F'),                         // conversion fails: skipped
    };
    // Two elements were dropped by the reader. In merge their ids change nothing, but their number
    // is added to skipped.
    const auto [env, counts] = BackupApply::applyDDays(file, local, tombstones, 1, Mode::merge, now, utc, 2,
                                                       {uuid('9').text(), "not-a-uuid"});
    // Skipped covers B and C, then the unusable F, then the two dropped elements: 2 + 1 + 2 = 5.
    EXPECT_EQ(counts, (Counts{.added = 2, .updated = 1, .skipped = 2 + 1 + 2, .deleted = 0}));
    // The expected order follows createdAt (A at -40, D at -35, B at -30, E at -1), whatever the
    // file or local order.
    EXPECT_EQ(ids(env.items), (std::vector<std::string>{"A", "D", "B", "E"}));
    EXPECT_EQ(env.items[0].updatedAt, day(-5));
    EXPECT_EQ(env.items[3].updatedAt, day(-1)) << "the last record of an id wins";
    // D's tombstone is gone because D came back, while C's stays because C was kept out.
    EXPECT_EQ(env.tombstones, (Tombstones{{uuid('C').text(), day(-20)}}));
}

TEST(BackupApply, MergeComparesByCreatedAtWithoutUpdatedAt)
{
    const std::vector<DDay> local = {dday('A', day(-40))};
    for (const auto& [fileStamp, expected] :
         {std::pair{day(-40), Counts{.skipped = 1}}, std::pair{day(-39), Counts{.updated = 1}}}) {
        BackupDDay r = record(dday('A', day(-40)));
        r.updatedAt = fileStamp == day(-40) ? std::nullopt : std::optional(fileStamp);
        EXPECT_EQ(BackupApply::applyDDays({r}, local, {}, 1, Mode::merge, now, utc, 0, {}).second, expected);
    }
}

TEST(BackupApply, ReplaceKeepsWhatTheFileFailedToRestore)
{
    const std::vector<DDay> local = {
        dday('A', day(-40), day(-10)),
        dday('F', day(-30)), // its element was dropped by the reader: protected
        dday('9', day(-20)), // not in the file: deleted
        dday('8', day(-10)), // its record failed conversion: protected
        dday('9', day(-20)), // a second copy of 9 counts as another deletion
    };
    const Tombstones tombstones = {{uuid('C').text(), day(-1)}};
    const std::vector<BackupDDay> file = {
        record(dday('A', day(-40), day(-50))), // older than local, replaces it anyway
        record(dday('C', day(-45))),           // deleted locally, even recently: comes back
        record(dday('E', day(-2))),
        unusable('8'),
    };
    // One dropped element whose id is F, so replace keeps local F as it is instead of deleting it.
    const auto [env, counts] =
        BackupApply::applyDDays(file, local, tombstones, 1, Mode::replace, now, utc, 1, {uuid('F').text()});
    // Added are C and E and updated is A. Skipped are the unusable 8 plus the one dropped element,
    // and deleted are the two copies of 9.
    EXPECT_EQ(counts, (Counts{.added = 2, .updated = 1, .skipped = 2, .deleted = 2}));
    // 8 stays because its only record was unusable. C is restored despite a tombstone newer than
    // its stamp.
    EXPECT_EQ(ids(env.items), (std::vector<std::string>{"C", "A", "F", "8", "E"}));
    for (const auto& d : env.items) {
        if (d.id == uuid('F') || d.id == uuid('8'))
            EXPECT_EQ(d, local[d.id == uuid('F') ? 1 : 3]) << "protected items stay unchanged";
        else
            EXPECT_EQ(d.updatedAt, now) << "items from the file carry now";
    }
    // The deleted id gets a tombstone at now, and C's tombstone is removed since C is present
    // again.
    EXPECT_EQ(env.tombstones, (Tombstones{{uuid('9').text(), now}}));
}

TEST(BackupApply, ReplaceLetsAUsableRecordTakeAProtectedPlace)
{
    const std::vector<DDay> local = {dday('A', day(-40))};
    // An unusable record followed by a usable one for the same id: the usable one still replaces
    // the local item, and the unusable one is only counted as skipped.
    const std::vector<BackupDDay> file = {unusable('A'), record(dday('A', day(-40), day(-3)))};
    const auto [env, counts] = BackupApply::applyDDays(file, local, {}, 1, Mode::replace, now, utc, 0, {});
    EXPECT_EQ(counts, (Counts{.updated = 1, .skipped = 1}));
    ASSERT_EQ(env.items.size(), 1u);
    EXPECT_EQ(env.items[0].updatedAt, now);
}

TEST(BackupApply, EmptySection)
{
    const std::vector<DDay> local = {dday('B', day(-10)), dday('A', day(-10)), dday('C', day(-30))};
    const Tombstones old = {{uuid('7').text(), day(-200)}};

    // With an empty file, merge keeps every local item and reports only the three dropped elements
    // as skipped. The tombstone for 7 is past retention and is removed.
    const auto [merged, mergeCounts] = BackupApply::applyDDays({}, local, old, 1, Mode::merge, now, utc, 3, {});
    EXPECT_EQ(mergeCounts, (Counts{.skipped = 3}));
    // C (created -30) comes first; A and B share -10 and come out in id order.
    EXPECT_EQ(ids(merged.items), (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_TRUE(merged.tombstones.empty());

    // Replace with an empty file deletes all three items and writes one tombstone at now for each.
    const auto [replaced, replaceCounts] = BackupApply::applyDDays({}, local, {}, 1, Mode::replace, now, utc, 0, {});
    EXPECT_EQ(replaceCounts, (Counts{.deleted = 3}));
    EXPECT_TRUE(replaced.items.empty());
    EXPECT_EQ(replaced.tombstones.size(), 3u);
    for (const auto& [key, at] : replaced.tombstones)
        EXPECT_EQ(at, now) << key;
}

TEST(BackupApply, TombstoneAgeAndSchemaVersionInBothModes)
{
    const auto retention = std::chrono::seconds(15'552'000);
    // A is exactly the retention age and is dropped, B is one second younger and stays, and C,
    // stamped in the future, also stays.
    const Tombstones tombstones = {{uuid('A').text(), now - retention},
                                   {uuid('B').text(), now - retention + 1s},
                                   {uuid('C').text(), now + 1s}};
    for (Mode mode : {Mode::merge, Mode::replace}) {
        // Schema version 0 comes out as 1, while 1 and 2 are kept as given, in both modes.
        for (const auto& [given, expected] : {std::pair{0, 1}, std::pair{1, 1}, std::pair{2, 2}}) {
            const auto env = BackupApply::applyDDays({}, {}, tombstones, given, mode, now, utc, 0, {}).first;
            EXPECT_EQ(env.tombstones, (Tombstones{{uuid('B').text(), now - retention + 1s}, {uuid('C').text(), now + 1s}}));
            EXPECT_EQ(env.schemaVersion, expected);
        }
    }
    // isRecentTombstone draws the same line: at the retention age it is false, one second younger
    // it is true.
    EXPECT_FALSE(BackupApply::isRecentTombstone(now - retention, now));
    EXPECT_TRUE(BackupApply::isRecentTombstone(now - retention + 1s, now));
}

TEST(BackupApply, ApplyingTheSameFileTwice)
{
    const std::vector<DDay> local = {dday('A', day(-40), day(-10)), dday('B', day(-30))};
    const std::vector<BackupDDay> file = {record(dday('A', day(-40), day(-5))), record(dday('C', day(-3)))};

    // The second run feeds the first result back an hour later, as a repeated import would.
    const auto first = BackupApply::applyDDays(file, local, {}, 1, Mode::merge, now, utc, 0, {});
    const auto second = BackupApply::applyDDays(file, first.first.items, first.first.tombstones, 1, Mode::merge,
                                                now + 1h, utc, 0, {});
    // A and C already hold what the file says, so the second merge skips both and changes nothing.
    EXPECT_EQ(second.second, (Counts{.skipped = 2}));
    EXPECT_EQ(second.first.items, first.first.items);

    const auto r1 = BackupApply::applyDDays(file, local, {}, 1, Mode::replace, now, utc, 0, {});
    const auto r2 =
        BackupApply::applyDDays(file, r1.first.items, r1.first.tombstones, 1, Mode::replace, now + 1h, utc, 0, {});
    // Replace updates both records again, and only their updatedAt moves to the new now.
    EXPECT_EQ(r2.second, (Counts{.updated = 2}));
    ASSERT_EQ(r2.first.items.size(), r1.first.items.size());
    for (std::size_t i = 0; i < r2.first.items.size(); ++i) {
        DDay expected = r1.first.items[i];
        expected.updatedAt = now + 1h;
        EXPECT_EQ(r2.first.items[i], expected);
    }
}

TEST(BackupApply, TodosFollowTheSameRules)
{
    Todo a;
    a.id = uuid('A');
    a.title = "local";
    a.createdAt = day(-10);
    Todo b = a;
    b.id = uuid('B');
    Todo fromFile = a;
    fromFile.title = "from file";
    fromFile.updatedAt = day(-1);

    const std::vector<BackupTodo> file = {BackupConversion::fromModel(fromFile, utc)};
    // fromFile is newer than local a, so merge takes its title. a comes first because a and b
    // share createdAt and A sorts before B.
    const auto merged = BackupApply::applyTodos(file, {a, b}, {}, 1, Mode::merge, now, utc, 0, {});
    EXPECT_EQ(merged.second, (Counts{.updated = 1}));
    EXPECT_EQ(merged.first.items.at(0).title, "from file");

    // b's element was dropped by the reader, so replace keeps b instead of deleting it and counts
    // the dropped element as skipped.
    const auto replaced = BackupApply::applyTodos(file, {a, b}, {}, 1, Mode::replace, now, utc, 1, {b.id.text()});
    EXPECT_EQ(replaced.second, (Counts{.updated = 1, .skipped = 1}));
    EXPECT_EQ(replaced.first.items.size(), 2u);
}

TEST(BackupApply, DedupeKeepsFirstPlaceAndLastValue)
{
    DDay first = dday('A', day(-5));
    DDay other = dday('B', day(-5));
    DDay last = dday('A', day(-5));
    last.title = "last";
    // The duplicate A stays in the first A's place but with the last A's contents.
    const auto out = BackupApply::dedupeDDays({first, other, last});
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].title, "last");
    EXPECT_EQ(out[1].id, uuid('B'));
}

} // namespace
} // namespace pelimo
