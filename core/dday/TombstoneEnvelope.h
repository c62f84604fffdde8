#pragma once

// The unit in which the D-Day and to-do stores keep and exchange their lists: the items plus a
// record of deletions (tombstones), so that two copies merge without bringing deleted items back.
// DDayEnvelope and TodoEnvelope are this template; the backup restore uses the same merge and keeps
// envelopes as its undo snapshots.
//
// Item needs: `Uuid id`, `Timestamp createdAt`, `std::optional<Timestamp> updatedAt`,
// `Timestamp modifiedAt() const` (updatedAt, else createdAt) and a field table (core/model/Json.h).
//
// JSON form (the stores' bytes, identical in the user settings and the cloud copy): one object
// {"items": [...], "schemaVersion": n, "tombstones": {"<ID TEXT>": date, ...}}, every key required,
// keys sorted at every level, compact, dates as seconds since 2001-01-01 UTC. Encoding a given
// envelope gives the same bytes every time, so stores may compare encodings.

#include "core/dday/PersonalCoding.h"
#include "core/model/Json.h"
#include "core/model/Uuid.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pelimo {

// Deleted item id text (canonical, upper case) -> time of deletion. Keys compare as exact text.
using Tombstones = std::map<std::string, Timestamp>;

template <>
struct coding::Codec<Tombstones> {
  static Tombstones decode(const nlohmann::json& j, const CodingOptions& o) {
    if (!j.is_object()) detail::throwTypeMismatch("Dictionary", j);
    Tombstones out;
    for (const auto& [key, value] : j.items()) {
      try {
        out.emplace(key, detail::decodeDate(value, o.dates));
      } catch (DecodingError& e) {
        e.prependKey(key);
        throw;
      }
    }
    return out;
  }
  static nlohmann::json encode(const Tombstones& v, const CodingOptions& o) {
    nlohmann::json out = nlohmann::json::object();
    for (const auto& [key, at] : v) out[key] = detail::encodeDate(at, o.dates);
    return out;
  }
  static bool equal(const Tombstones& a, const Tombstones& b) { return a == b; }
  static void hash(Hasher& h, const Tombstones& v) {
    h.feed(v.size());
    for (const auto& [key, at] : v) {
      h.feedBytes(key);
      h.feed(static_cast<std::uint64_t>(at.time_since_epoch().count()));
    }
  }
};

// How long a merge keeps a tombstone: 180 days.
inline constexpr std::chrono::seconds kTombstoneRetention{15'552'000};

template <class Item>
struct TombstoneEnvelope {
  std::vector<Item> items;
  Tombstones tombstones;
  std::int64_t schemaVersion = 1;

  static constexpr std::int64_t currentSchemaVersion = 1;

  static constexpr auto fields() {
    return std::tuple{
        coding::field("items", &TombstoneEnvelope::items),
        coding::field("tombstones", &TombstoneEnvelope::tombstones),
        coding::field("schemaVersion", &TombstoneEnvelope::schemaVersion),
    };
  }

  // Saves an item: a copy stamped updatedAt = at replaces the first item with its id, in place,
  // or is appended; the id's tombstone goes.
  void upsert(const Item& item, Timestamp at) {
    Item stamped = item;
    stamped.updatedAt = at;
    auto found = std::find_if(items.begin(), items.end(), [&](const Item& x) { return x.id == item.id; });
    if (found != items.end()) {
      *found = std::move(stamped);
    } else {
      items.push_back(std::move(stamped));
    }
    tombstones.erase(item.id.text());
  }

  // Deletes every item with the id and sets its tombstone to `at`, also when none was listed.
  void remove(const Uuid& id, Timestamp at) {
    std::erase_if(items, [&](const Item& x) { return x.id == id; });
    tombstones[id.text()] = at;
  }

  // The stores' bytes. Cannot fail.
  std::string encode() const { return dumpJson(encodeJson(*this, kPersonalStoreCoding)); }

  // Reads the stores' bytes; throws DecodingError when any part is unreadable.
  static TombstoneEnvelope decode(std::string_view bytes) {
    return parseJson<TombstoneEnvelope>(bytes, kPersonalStoreCoding);
  }
};

// An envelope as loaded from the stored bytes. When the stored bytes could not be read,
// `unreadable` says why and the envelope is empty: the store must then keep those bytes (not write
// over them) so that nothing the user had is lost to a read failure.
template <class Item>
struct LoadedEnvelope {
  TombstoneEnvelope<Item> envelope;
  std::optional<std::string> unreadable;
};

// Loads an envelope from the stored bytes of a key (absent when the key holds nothing): readable
// bytes exactly as read; no bytes an empty envelope (version 1); unreadable bytes an empty
// envelope with `unreadable` set.
template <class Item>
LoadedEnvelope<Item> loadEnvelope(const std::optional<std::string>& bytes) {
  LoadedEnvelope<Item> loaded;
  if (!bytes) return loaded;
  try {
    loaded.envelope = TombstoneEnvelope<Item>::decode(*bytes);
  } catch (const DecodingError& e) {
    loaded.unreadable = e.what();
  }
  return loaded;
}

// Merges two copies of a list:
//  1. union by id, walking local then remote: a later copy wins only with a strictly later
//     modifiedAt, so on a tie the local copy stays;
//  2. tombstones joined, the later date winning;
//  3. an item whose tombstone is at or after its modifiedAt is dropped (the tombstone stays);
//     any other item stays and clears its tombstone;
//  4. tombstones 180 days or more older than `now` expire (after step 3);
//  5. items ordered by createdAt, then id text; schemaVersion is the larger of the two.
template <class Item>
TombstoneEnvelope<Item> mergeEnvelopes(const TombstoneEnvelope<Item>& local, const TombstoneEnvelope<Item>& remote,
                                       Timestamp now) {
  std::vector<Item> merged;
  std::unordered_map<Uuid, std::size_t> slotOf;
  merged.reserve(local.items.size() + remote.items.size());
  for (const auto* side : {&local.items, &remote.items}) {
    for (const Item& item : *side) {
      auto [slot, inserted] = slotOf.try_emplace(item.id, merged.size());
      if (inserted) {
        merged.push_back(item);
      } else if (item.modifiedAt() > merged[slot->second].modifiedAt()) {
        merged[slot->second] = item;
      }
    }
  }

  Tombstones tombstones = local.tombstones;
  for (const auto& [key, at] : remote.tombstones) {
    auto [slot, inserted] = tombstones.try_emplace(key, at);
    if (!inserted && at > slot->second) slot->second = at;
  }

  std::vector<Item> kept;
  kept.reserve(merged.size());
  for (Item& item : merged) {
    const std::string key = item.id.text();
    const auto tombstone = tombstones.find(key);
    if (tombstone != tombstones.end() && tombstone->second >= item.modifiedAt()) continue;
    if (tombstone != tombstones.end()) tombstones.erase(tombstone);
    kept.push_back(std::move(item));
  }

  std::erase_if(tombstones, [&](const auto& entry) { return now - entry.second >= kTombstoneRetention; });

  // The id bytes order like the upper-case id texts: hexadecimal digits in order, hyphens aligned.
  std::sort(kept.begin(), kept.end(), [](const Item& a, const Item& b) {
    if (a.createdAt != b.createdAt) return a.createdAt < b.createdAt;
    return a.id < b.id;
  });

  TombstoneEnvelope<Item> result;
  result.items = std::move(kept);
  result.tombstones = std::move(tombstones);
  result.schemaVersion = std::max(local.schemaVersion, remote.schemaVersion);
  return result;
}

} // namespace pelimo
