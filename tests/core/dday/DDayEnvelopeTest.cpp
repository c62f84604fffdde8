/*
 * Tests DDayEnvelope, the stored container of D-Day items plus tombstones keyed by id text, and
 * DDayMerge, which combines a local and a remote envelope. The tests cover the compact JSON
 * encoding and its round trip. They cover loading, which prefers the current blob and reads a
 * legacy array only when there is none. They cover upsert and remove bookkeeping. They cover merge
 * rules: union by id, the newer modification winning with local winning ties, tombstones that
 * delete items not changed after them, tombstone expiry at 180 days, and output ordered by
 * createdAt then id.
 */
#include "core/dday/DDayEnvelope.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using std::chrono::hours;
using std::chrono::seconds;

// Every time in these tests is an offset from this fixed instant, so the expiry boundaries are
// exact.
const Timestamp kNow = test::at(test::seoul(), 2025, 6, 1, 12);

// date and createdAt are both set to the given time. The title is what lets a test see which copy
// survived a merge.
DDay item(std::string_view id, Timestamp createdAt, std::optional<Timestamp> updatedAt = std::nullopt,
          std::string title = "t") {
  DDay dday;
  dday.id = test::uuid(id);
  dday.title = std::move(title);
  dday.date = createdAt;
  dday.createdAt = createdAt;
  dday.updatedAt = updatedAt;
  return dday;
}

// Ids whose text order is known: "0CCC..." sorts before "AAAA...", which sorts before "BBBB...".
// OrderAndVersion relies on this.
constexpr std::string_view A = "AAAAAAAA-0000-4000-8000-000000000000";
constexpr std::string_view B = "BBBBBBBB-0000-4000-8000-000000000000";
constexpr std::string_view C = "0CCCCCCC-0000-4000-8000-000000000000";

// Keys come out in sorted order with no whitespace. Decoding and re-encoding gives the same bytes,
// and decoding gives an envelope equal to the original.
TEST(DDayEnvelope, EncodingIsSortedCompactAndStable) {
  DDayEnvelope envelope;
  envelope.items.push_back(item(A, kNow));
  envelope.tombstones[std::string(B)] = kNow;
  const std::string bytes = envelope.encode();
  EXPECT_EQ(bytes.find(R"({"items":[{"createdAt":)"), 0u);
  EXPECT_NE(bytes.find(R"(],"schemaVersion":1,"tombstones":{"BBBBBBBB-0000-4000-8000-000000000000":)"),
            std::string::npos);
  EXPECT_EQ(bytes, DDayEnvelope::decode(bytes).encode());
  EXPECT_EQ(DDayEnvelope::decode(bytes), envelope);
}

// loadDDayEnvelope takes the optional current blob and the optional legacy blob. It returns an
// envelope and an unreadable flag.
TEST(DDayEnvelope, LoadPrefersCurrentAndNeverFallsBackOverIt) {
  DDayEnvelope current;
  current.items.push_back(item(A, kNow));
  current.schemaVersion = 7;
  // The legacy format is a bare JSON array of encoded items, with no version and no tombstones.
  const std::string legacy = "[" + dumpJson(encodeDDay(item(B, kNow))) + "]";

  const auto both = loadDDayEnvelope(current.encode(), legacy);
  EXPECT_EQ(both.envelope, current); // version 7 kept as read
  EXPECT_FALSE(both.unreadable);

  // Current data that cannot be read is reported, and the legacy list does not replace it.
  const std::string withoutTombstones = R"({"items":[],"schemaVersion":1})";
  const std::string badItem = R"({"items":[{"id":"x"}],"schemaVersion":1,"tombstones":{}})";
  // Each blob fails for its own reason: it lacks tombstones, its item lacks required fields, or it
  // is not JSON. Each case gives an empty envelope marked unreadable, and the legacy data is
  // ignored.
  for (const std::string& bad : {withoutTombstones, badItem, std::string("not json")}) {
    const auto loaded = loadDDayEnvelope(bad, legacy);
    EXPECT_TRUE(loaded.unreadable) << bad;
    EXPECT_EQ(loaded.envelope, DDayEnvelope{}) << bad;
  }

  const auto fromLegacy = loadDDayEnvelope(std::nullopt, legacy);
  ASSERT_EQ(fromLegacy.envelope.items.size(), 1u);
  EXPECT_EQ(fromLegacy.envelope.items[0].id, test::uuid(B));
  EXPECT_EQ(fromLegacy.envelope.schemaVersion, 1);
  EXPECT_TRUE(fromLegacy.envelope.tombstones.empty());

  // An array element with no fields cannot be read, so the legacy path also reports unreadable.
  const auto brokenLegacy = loadDDayEnvelope(std::nullopt, std::string("[{}]"));
  EXPECT_TRUE(brokenLegacy.unreadable);
  EXPECT_TRUE(brokenLegacy.envelope.items.empty());

  const auto nothing = loadDDayEnvelope(std::nullopt, std::nullopt);
  EXPECT_EQ(nothing.envelope, DDayEnvelope{});
  EXPECT_FALSE(nothing.unreadable);
}

// upsert replaces an item with the same id in place and stamps updatedAt with the given time. An
// id found among the tombstones is appended and its tombstone dropped. remove drops the item and
// records a tombstone at the given time, even for ids not in the list.
TEST(DDayEnvelope, UpsertAndRemove) {
  DDayEnvelope envelope;
  envelope.items = {item(A, kNow), item(B, kNow)};
  envelope.tombstones[std::string(C)] = kNow;

  DDay edited = item(A, kNow, kNow + hours(100), "edited");
  envelope.upsert(edited, kNow + hours(1)); // updatedAt is always overwritten
  ASSERT_EQ(envelope.items.size(), 2u);
  EXPECT_EQ(envelope.items[0].title, "edited");
  EXPECT_EQ(envelope.items[0].updatedAt, kNow + hours(1));

  envelope.upsert(item(C, kNow), kNow + hours(2)); // tombstoned: revived at the end
  EXPECT_EQ(envelope.items.back().id, test::uuid(C));
  EXPECT_TRUE(envelope.tombstones.empty());

  envelope.remove(test::uuid(B), kNow + hours(3));
  envelope.remove(test::uuid("DDDDDDDD-0000-4000-8000-000000000000"), kNow + hours(3)); // not listed
  envelope.remove(test::uuid(B), kNow + hours(4));                                       // second date wins
  EXPECT_EQ(envelope.items.size(), 2u);
  EXPECT_EQ(envelope.tombstones.at(std::string(B)), kNow + hours(4));
  EXPECT_EQ(envelope.tombstones.count("DDDDDDDD-0000-4000-8000-000000000000"), 1u);
}

// When neither copy has a later modification, local wins. Modification time is updatedAt when set
// and otherwise createdAt. An updatedAt equal to createdAt is therefore no newer than an unset
// one.
TEST(DDayMerge, UnionByIdWithLocalWinningTies) {
  const Timestamp t0 = kNow - hours(48);
  DDayEnvelope local;
  DDayEnvelope remote;
  local.items = {item(A, t0, std::nullopt, "local")};
  remote.items = {item(A, t0, std::nullopt, "remote")};
  EXPECT_EQ(DDayMerge::merge(local, remote, kNow).items.at(0).title, "local");

  // Only the remote copy was updated, later: it wins. Updated at the very creation time: it does not.
  remote.items = {item(A, t0, t0 + seconds(1), "remote")};
  EXPECT_EQ(DDayMerge::merge(local, remote, kNow).items.at(0).title, "remote");
  remote.items = {item(A, t0, t0, "remote")};
  EXPECT_EQ(DDayMerge::merge(local, remote, kNow).items.at(0).title, "local");

  // The same id twice on one side: the first stays unless a later one is strictly newer.
  local.items = {item(A, t0, std::nullopt, "first"), item(A, t0, std::nullopt, "second")};
  // Duplicates on one side collapse to a single entry before the two sides are combined.
  EXPECT_EQ(DDayMerge::merge(local, {}, kNow).items.at(0).title, "first");
  local.items = {item(A, t0, std::nullopt, "first"), item(A, t0, t0 + hours(1), "second")};
  const auto merged = DDayMerge::merge(local, {}, kNow);
  ASSERT_EQ(merged.items.size(), 1u);
  EXPECT_EQ(merged.items[0].title, "second");
}

// A tombstone deletes an item whose modification time is at or before it. Tombstones 180 days old
// or older are dropped. Later ones are kept, future ones included, and a key present on both sides
// keeps the later time. A's tombstone remains after deleting A.
TEST(DDayMerge, TombstonesDeleteAndExpire) {
  const Timestamp t0 = kNow - hours(48);
  DDayEnvelope local;
  local.items = {item(A, t0), item(B, t0, t0 + seconds(1))};
  DDayEnvelope remote;
  remote.tombstones[std::string(A)] = t0;               // at its modifiedAt: deleted
  remote.tombstones[std::string(B)] = t0;               // changed a second later: stays
  remote.tombstones["OLD"] = kNow - seconds(15'552'000); // exactly 180 days: expires
  remote.tombstones["RECENT"] = kNow - hours(24 * 179);
  remote.tombstones["FUTURE"] = kNow + hours(1);
  local.tombstones["FUTURE"] = kNow + hours(2); // the later date wins
  const auto merged = DDayMerge::merge(local, remote, kNow);
  ASSERT_EQ(merged.items.size(), 1u);
  EXPECT_EQ(merged.items[0].id, test::uuid(B));
  EXPECT_EQ(merged.tombstones, (Tombstones{{std::string(A), t0},
                                           {"RECENT", kNow - hours(24 * 179)},
                                           {"FUTURE", kNow + hours(2)}}));
}

// Deletion happens before expiry. A 400-day-old tombstone still removes the item created an hour
// before it, and then disappears itself.
TEST(DDayMerge, OldTombstoneStillRemovesAnOlderItemBeforeExpiring) {
  const Timestamp old = kNow - hours(24 * 400);
  DDayEnvelope local;
  local.items = {item(A, old - hours(1))};
  local.tombstones[std::string(A)] = old;
  const auto merged = DDayMerge::merge(local, {}, kNow);
  EXPECT_TRUE(merged.items.empty());
  EXPECT_TRUE(merged.tombstones.empty());
}

// Keys are compared as exact text with the upper-case id. The lower-case key deletes nothing, and
// being recent it is kept.
TEST(DDayMerge, LowerCaseTombstoneKeyMatchesNothing) {
  DDayEnvelope local;
  local.items = {item(A, kNow - hours(2))};
  local.tombstones["aaaaaaaa-0000-4000-8000-000000000000"] = kNow;
  const auto merged = DDayMerge::merge(local, {}, kNow);
  EXPECT_EQ(merged.items.size(), 1u);
  EXPECT_EQ(merged.tombstones.size(), 1u);
}

// C and B share createdAt t0, so id text decides and "0" sorts before "B". A comes last, one hour
// later. Swapping the arguments gives the same item order, and merged carries version 7 from
// remote.
TEST(DDayMerge, OrderAndVersion) {
  const Timestamp t0 = kNow - hours(5);
  DDayEnvelope local;
  local.items = {item(B, t0), item(A, t0 + hours(1))};
  DDayEnvelope remote;
  remote.items = {item(C, t0)};
  remote.schemaVersion = 7;
  const auto merged = DDayMerge::merge(local, remote, kNow);
  ASSERT_EQ(merged.items.size(), 3u);
  EXPECT_EQ(merged.items[0].id, test::uuid(C)); // same createdAt as B, "0CCC..." < "BBBB..."
  EXPECT_EQ(merged.items[1].id, test::uuid(B));
  EXPECT_EQ(merged.items[2].id, test::uuid(A));
  EXPECT_EQ(merged.schemaVersion, 7);
  EXPECT_EQ(DDayMerge::merge(remote, local, kNow).items, merged.items);

  // Two empty envelopes merge to an empty one at version 1.
  const auto empty = DDayMerge::merge({}, {}, kNow);
  EXPECT_TRUE(empty.items.empty() && empty.tombstones.empty());
  EXPECT_EQ(empty.schemaVersion, 1);
}

} // namespace
} // namespace pelimo
