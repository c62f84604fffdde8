/*
 * Creates, parses and prints 16-byte UUIDs and connects them to the JSON coding layer. random
 * fills the bytes from a per-thread 64-bit engine, then forces the version and variant bits.
 * fromText and text convert between the bytes and the hyphenated 36-character form. The codec's
 * decode goes through fromText, and hash packs the bytes the same way random lays them out.
 */
#include "core/model/Uuid.h"

#include "core/text/HexDigits.h"

#include <random>

namespace pelimo {

namespace {

bool isHyphenPosition(std::size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

} // namespace

Uuid Uuid::random() {
  // The engine is thread_local, so each thread seeds its own engine once, on its first call, and
  // threads share no generator state; eight random_device words feed the seed_seq.
  thread_local std::mt19937_64 engine{[] {
    std::random_device device;
    std::seed_seq seed{device(), device(), device(), device(), device(), device(), device(), device()};
    return std::mt19937_64(seed);
  }()};
  Uuid uuid;
  const std::uint64_t high = engine();
  const std::uint64_t low = engine();
  // Each half is stored most significant byte first: i=0 shifts by 56 and i=7 by 0, so bytes_
  // holds high then low.
  for (int i = 0; i < 8; ++i) {
    uuid.bytes_[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(high >> (56 - 8 * i));
    uuid.bytes_[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(low >> (56 - 8 * i));
  }
  uuid.bytes_[6] = static_cast<std::uint8_t>((uuid.bytes_[6] & 0x0F) | 0x40); // version 4
  uuid.bytes_[8] = static_cast<std::uint8_t>((uuid.bytes_[8] & 0x3F) | 0x80); // RFC 4122 variant
  return uuid;
}

std::optional<Uuid> Uuid::fromText(std::string_view text) {
  if (text.size() != 36) return std::nullopt;
  Uuid uuid;
  std::size_t byte = 0;
  // The index advances by 1 over a hyphen and by 2 over a digit pair. Length 36 with hyphens at 8,
  // 13, 18 and 23 leaves 32 digits, so byte ends at 16 and text[i + 1] never passes index 35.
  for (std::size_t i = 0; i < text.size();) {
    if (isHyphenPosition(i)) {
      if (text[i] != '-') return std::nullopt;
      ++i;
      continue;
    }
    const int high = hexDigitValue(text[i]);
    const int low = hexDigitValue(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    uuid.bytes_[byte++] = static_cast<std::uint8_t>(high * 16 + low);
    i += 2;
  }
  return uuid;
}

std::string Uuid::text() const {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < bytes_.size(); ++i) {
    // Hyphens before bytes 4, 6, 8 and 10 give the 8-4-4-4-12 grouping.
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kDigits[bytes_[i] >> 4];
    out += kDigits[bytes_[i] & 0xF];
  }
  return out;
}

Uuid coding::Codec<Uuid>::decode(const nlohmann::json& j, const CodingOptions&) {
  if (!j.is_string()) detail::throwTypeMismatch("String", j);
  const auto& text = j.get_ref<const std::string&>();
  if (auto uuid = Uuid::fromText(text)) return *uuid;
  // Any string fromText rejects ends here, whether its length or a digit is wrong; non-strings
  // failed above as a type mismatch.
  throw DecodingError(DecodingError::Kind::dataCorrupted, "Attempted to decode UUID from invalid UUID string.");
}

// Packs each half big-endian into a 64-bit value, so equal UUIDs always feed the hasher identical
// numbers.
void coding::Codec<Uuid>::hash(Hasher& h, const Uuid& v) {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    high = (high << 8) | v.bytes()[i];
    low = (low << 8) | v.bytes()[8 + i];
  }
  h.feed(high);
  h.feed(low);
}

} // namespace pelimo
