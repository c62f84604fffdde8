#pragma once

// A picture as the inline image data a message or a channel's icon carries: PNG in a base64 data
// address.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <string>

namespace pelimo::testing {

inline std::string pngDataAddress(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + bytes.toBase64().toStdString();
}

} // namespace pelimo::testing
