#include "core/calendar/Localized.h"

#include <array>
#include <cctype>

namespace pelimo {

namespace {

// Fills "%d", "%ld", "%lld", their positional forms ("%1$d") and "%%" with decimal integers.
// Written by hand rather than with snprintf so that a malformed translation can never read
// arguments that were not passed: an unknown conversion is copied as it stands.
std::string fillIntegers(const std::string& format, const std::array<long long, 2>& values) {
  std::string out;
  out.reserve(format.size() + 8);
  std::size_t next = 0; // the argument the next non-positional conversion takes
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out += format[i];
      continue;
    }
    std::size_t j = i + 1;
    if (j < format.size() && format[j] == '%') {
      out += '%';
      i = j;
      continue;
    }
    std::size_t index = next;
    bool positional = false;
    std::size_t k = j;
    while (k < format.size() && std::isdigit(static_cast<unsigned char>(format[k]))) ++k;
    if (k > j && k < format.size() && format[k] == '$') {
      index = static_cast<std::size_t>(std::stoul(format.substr(j, k - j))) - 1;
      positional = true;
      j = k + 1;
    }
    while (j < format.size() && format[j] == 'l') ++j;
    if (j < format.size() && format[j] == 'd' && index < values.size()) {
      out += std::to_string(values[index]);
      if (!positional) ++next;
      i = j;
    } else {
      out += '%';
    }
  }
  return out;
}

} // namespace

std::string localized(std::string_view koreanText) { return std::string(koreanText); }

std::string localizedFormat(std::string_view koreanFormat, long long first) {
  return fillIntegers(localized(koreanFormat), {first, 0});
}

std::string localizedFormat(std::string_view koreanFormat, long long first, long long second) {
  return fillIntegers(localized(koreanFormat), {first, second});
}

std::string localizedFormat(std::string_view koreanFormat, std::string_view text) {
  std::string result = localized(koreanFormat);
  if (const auto at = result.find("%@"); at != std::string::npos) result.replace(at, 2, text);
  return result;
}

} // namespace pelimo
