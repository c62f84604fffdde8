/*
 * Reads the D-Day list, turning to the legacy bare array only when no current bytes exist, and
 * hands merges to the generic envelope merge.
 */
#include "core/dday/DDayEnvelope.h"

namespace pelimo {

LoadedEnvelope<DDay> loadDDayEnvelope(const std::optional<std::string>& current,
                                      const std::optional<std::string>& legacy) {
  if (current) return loadEnvelope<DDay>(current);
  LoadedEnvelope<DDay> loaded;
  if (legacy) {
    try {
      // A decoding error leaves the items empty and records its message in `unreadable`.
      loaded.envelope.items = parseJson<std::vector<DDay>>(*legacy, kPersonalStoreCoding);
    } catch (const DecodingError& e) {
      loaded.unreadable = e.what();
    }
  }
  return loaded;
}

namespace DDayMerge {
DDayEnvelope merge(const DDayEnvelope& local, const DDayEnvelope& remote, Timestamp now) {
  return mergeEnvelopes(local, remote, now);
}
} // namespace DDayMerge

} // namespace pelimo
