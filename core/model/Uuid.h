#pragma once

// A 128-bit UUID, the identity of the records the user keeps (D-Days, to-dos). Its text is the
// canonical 36 characters (8-4-4-4-12 hexadecimal digits) with upper-case letters; reminder
// identifiers, notification user info and tombstone keys compare that text exactly. Reading
// accepts either case.

#include "core/model/Json.h"

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

class Uuid {
public:
  Uuid() = default; // the nil UUID
  static Uuid random(); // version 4
  static std::optional<Uuid> fromText(std::string_view text);

  // Canonical upper-case text.
  std::string text() const;
  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }

  friend auto operator<=>(const Uuid&, const Uuid&) = default;

private:
  std::array<std::uint8_t, 16> bytes_{};
};

template <>
struct coding::Codec<Uuid> {
  static Uuid decode(const nlohmann::json& j, const CodingOptions&);
  static nlohmann::json encode(const Uuid& v, const CodingOptions&) { return v.text(); }
  static bool equal(const Uuid& a, const Uuid& b) { return a == b; }
  static void hash(Hasher& h, const Uuid& v);
};

} // namespace pelimo

template <>
struct std::hash<pelimo::Uuid> {
  std::size_t operator()(const pelimo::Uuid& v) const { return pelimo::hashValue(v); }
};
