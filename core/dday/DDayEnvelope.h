#pragma once

// The D-Day store's list: an envelope of D-Days and tombstones (see TombstoneEnvelope.h), kept in
// the user settings under "pel.ddays.v2" and mirrored to the cloud copy under
// "pel.ddays.envelope.v1". An older form, a bare JSON array of D-Days under "pel.ddays.v1", is
// read when no current data exists.

#include "core/dday/DDay.h"
#include "core/dday/TombstoneEnvelope.h"

#include <optional>
#include <string>

namespace pelimo {

using DDayEnvelope = TombstoneEnvelope<DDay>;

// Loads the store's list from the bytes of the current key and of the legacy key (each absent
// when the key holds nothing). Readable current data is returned exactly as read. Current data
// that cannot be read gives an empty envelope with `unreadable` set, and the legacy list is not
// used in its place: the store must leave the current bytes as they are. Without current data, a
// readable legacy list becomes the items (no tombstones, version 1); unreadable legacy data is
// reported the same way.
LoadedEnvelope<DDay> loadDDayEnvelope(const std::optional<std::string>& current,
                                      const std::optional<std::string>& legacy);

namespace DDayMerge {
inline constexpr auto tombstoneRetention = kTombstoneRetention;
// See mergeEnvelopes(): the store passes its own list (version 1) as local, the cloud copy as
// remote; the backup restore passes the local list and the backup's D-Days.
DDayEnvelope merge(const DDayEnvelope& local, const DDayEnvelope& remote, Timestamp now);
} // namespace DDayMerge

} // namespace pelimo
