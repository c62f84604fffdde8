#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace pelimo {

// The modules of one QR code, quiet zone included: `size` rows of `size` modules, row by row.
struct QRModules {
    int size = 0;
    std::vector<std::uint8_t> dark; // 1 = dark module, 0 = light

    bool isDark(int x, int y) const { return dark[static_cast<std::size_t>(y) * size + x] != 0; }
    friend bool operator==(const QRModules&, const QRModules&) = default;
};

// Makes the QR codes the app shows (the pairing payload, a channel's share link). Stateless.
namespace InviteQR {

// Light modules around the symbol on every side, as the QR standard asks for reliable scanning.
inline constexpr int quietZone = 4;

// The QR code of the text's UTF-8 bytes, unchanged, at error-correction level M, in byte mode;
// nothing when the text does not fit into any QR symbol (or is empty). Every call encodes anew.
std::optional<QRModules> modules(std::string_view text);

} // namespace InviteQR
} // namespace pelimo
