#pragma once

#include <QImage>
#include <QString>

namespace pelimo::InviteQRImage {

// The QR code of the text's UTF-8 bytes as an image: every module (quiet zone included) a
// square of scale by scale pixels, black or white, hard-edged. A null image when the text
// cannot be encoded or the scale is not positive. Both the issuer sheet and the invitation card
// pass the scale 8.
QImage image(const QString& text, int scale);

} // namespace pelimo::InviteQRImage
