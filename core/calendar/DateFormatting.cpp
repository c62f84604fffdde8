/*
 * Formats timestamps as localized text through ICU. A skeleton and locale become a pattern via
 * DateTimePatternGenerator, cached for the whole process under a mutex. Each thread keeps its own
 * SimpleDateFormat per skeleton, zone and locale, built on a Gregorian calendar in the Calendar's
 * zone and made proleptic so its dates agree with Calendar. The interface locale is Korean, with
 * the region taken from the system locale.
 */
#include "core/calendar/DateFormatting.h"

#include <unicode/basictz.h>
#include <unicode/dtptngen.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>

#include <map>
#include <memory>
#include <mutex>
#include <tuple>

namespace pelimo {

namespace {

// The earliest date ICU accepts: a Gregorian change there makes its calendar proleptic.
constexpr UDate kEarliestDate = -184303902528000000.0;

icu::UnicodeString bestPattern(std::string_view skeleton, const std::string& localeId) {
  static std::mutex mutex;
  static std::map<std::pair<std::string, std::string>, icu::UnicodeString> patterns;
  const auto key = std::make_pair(std::string(skeleton), localeId);
  std::lock_guard lock(mutex);
  if (auto found = patterns.find(key); found != patterns.end()) return found->second;
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::DateTimePatternGenerator> generator(
      icu::DateTimePatternGenerator::createInstance(icu::Locale(localeId.c_str()), status));
  icu::UnicodeString pattern;
  if (U_SUCCESS(status) && generator) {
    pattern = generator->getBestPattern(icu::UnicodeString::fromUTF8(key.first), status);
  }
  // Without a generated pattern, the skeleton itself serves as the pattern, and this fallback is
  // cached too.
  if (U_FAILURE(status) || pattern.isEmpty()) pattern = icu::UnicodeString::fromUTF8(key.first);
  patterns.emplace(key, pattern);
  return pattern;
}

icu::SimpleDateFormat* formatter(std::string_view skeleton, const Calendar& calendar, const std::string& localeId) {
  using Key = std::tuple<std::string, std::string, std::string>;
  // Each thread gets its own formatters, keyed by skeleton, zone id and locale.
  thread_local std::map<Key, std::unique_ptr<icu::SimpleDateFormat>> formatters;
  Key key{std::string(skeleton), calendar.timeZoneId(), localeId};
  auto& slot = formatters[key];
  if (!slot) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeId.c_str());
    auto created = std::make_unique<icu::SimpleDateFormat>(bestPattern(skeleton, localeId), locale, status);
    // A failed build leaves the slot empty, so the next call tries again.
    if (U_FAILURE(status)) return nullptr;
    auto gregorian = std::make_unique<icu::GregorianCalendar>(calendar.icuTimeZone().clone(), locale, status);
    if (U_FAILURE(status)) return nullptr;
    // Moving the Gregorian change to the earliest date ICU accepts makes the calendar proleptic,
    // matching Calendar's arithmetic.
    gregorian->setGregorianChange(kEarliestDate, status);
    created->adoptCalendar(gregorian.release());
    slot = std::move(created);
  }
  return slot.get();
}

} // namespace

std::string currentLocaleId() { return icu::Locale::getDefault().getName(); }

std::string interfaceLocaleId(std::string_view systemLocaleId) {
  const icu::Locale system(std::string(systemLocaleId).c_str());
  const std::string_view country = system.getCountry();
  // ICU reads the C locale as "en_US_POSIX": a system that chose nothing.
  const bool chosen = !country.empty() && std::string_view(system.getVariant()) != "POSIX";
  // For example, "fr_CA" gives "ko_CA", while "en_US_POSIX" or a locale without a country gives
  // "ko_KR".
  return "ko_" + std::string(chosen ? country : "KR");
}

void useInterfaceLocale() {
  UErrorCode status = U_ZERO_ERROR;
  icu::Locale::setDefault(icu::Locale(interfaceLocaleId(currentLocaleId()).c_str()), status);
}

std::string formatDate(Timestamp t, std::string_view skeleton, const Calendar& calendar, std::string_view localeId) {
  icu::SimpleDateFormat* format = formatter(skeleton, calendar, std::string(localeId));
  // An empty string is returned when no formatter could be built.
  if (!format) return {};
  icu::UnicodeString text;
  format->format(static_cast<UDate>(t.time_since_epoch().count()), text);
  std::string utf8;
  text.toUTF8String(utf8);
  return utf8;
}

} // namespace pelimo
