/*
 * Renders text as a grayscale QR bitmap. Its UTF-8 bytes go to InviteQR::modules, and each dark or
 * light module becomes a scale-by-scale block of 0 or 255. The result is a null image for a bad
 * scale, unencodable text, an oversized side or a failed allocation.
 */
#include "platform/qr/InviteQRImage.h"

#include "core/pairing/InviteQR.h"

#include <algorithm>
#include <limits>

namespace pelimo::InviteQRImage {

QImage image(const QString& text, int scale)
{
    if (scale <= 0)
        return {};
    const QByteArray utf8 = text.toUtf8();
    const auto modules = InviteQR::modules(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    if (!modules)
        return {};
    // Checks for int overflow before multiplying, then caps the side at 16384 pixels; 33 modules
    // at scale 8 give 264.
    if (modules->size > std::numeric_limits<int>::max() / scale || modules->size * scale > 16384)
        return {};

    const int side = modules->size * scale;
    QImage img(side, side, QImage::Format_Grayscale8);
    if (img.isNull())
        return {};
    // Each module is filled pixel by pixel: no smoothing, so the modules stay exact squares.
    for (int my = 0; my < modules->size; ++my) {
        for (int py = 0; py < scale; ++py) {
            uchar* line = img.scanLine(my * scale + py);
            for (int mx = 0; mx < modules->size; ++mx) {
                const uchar v = modules->isDark(mx, my) ? 0 : 255;
                std::fill(line + mx * scale, line + (mx + 1) * scale, v);
            }
        }
    }
    return img;
}

} // namespace pelimo::InviteQRImage
