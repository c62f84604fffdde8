/*
 * Normalizes a D-Day's stored reminder lead days, and reads and writes a D-Day's JSON with the
 * personal-store coding.
 */
#include "core/dday/DDay.h"

#include <algorithm>

namespace pelimo {

std::vector<int> DDay::effectiveLeadDays() const {
  std::vector<int> result;
  if (reminderLeadDays) {
    for (int lead : *reminderLeadDays) {
      const bool allowed =
          std::find(DDayCalc::allowedLeadDays.begin(), DDayCalc::allowedLeadDays.end(), lead) !=
          DDayCalc::allowedLeadDays.end();
      // Example: stored [7, 5, 0, 7] keeps 7 and 0 (5 is not allowed, the second 7 is a duplicate)
      // and sorts them to [0, 7]; an absent or fully filtered list gives [0].
      if (allowed && std::find(result.begin(), result.end(), lead) == result.end()) result.push_back(lead);
    }
  }
  std::sort(result.begin(), result.end());
  if (result.empty()) result.push_back(0);
  return result;
}

DDay decodeDDay(const nlohmann::json& object) { return decodeJson<DDay>(object, kPersonalStoreCoding); }

nlohmann::json encodeDDay(const DDay& dday) { return encodeJson(dday, kPersonalStoreCoding); }

} // namespace pelimo
