#include "core/pairing/InviteQR.h"

#include <qrencode.h>

#include <memory>

namespace pelimo::InviteQR {

std::optional<QRModules> modules(std::string_view text)
{
    if (text.empty() || text.size() > 8000)
        return std::nullopt; // no QR symbol holds more than 2,953 bytes; spare the encoder
    // Byte mode over the raw bytes keeps the text exactly as given, NUL and non-ASCII included.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(text.size()),
                          reinterpret_cast<const unsigned char*>(text.data()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0)
        return std::nullopt;

    const int width = code->width;
    QRModules out;
    out.size = width + 2 * quietZone;
    out.dark.assign(static_cast<std::size_t>(out.size) * out.size, 0);
    for (int y = 0; y < width; ++y) {
        for (int x = 0; x < width; ++x) {
            // Bit 0 of each byte is the module's colour; the other bits describe its role.
            const bool dark = (code->data[static_cast<std::size_t>(y) * width + x] & 1) != 0;
            out.dark[static_cast<std::size_t>(y + quietZone) * out.size + (x + quietZone)] = dark;
        }
    }
    return out;
}

} // namespace pelimo::InviteQR
