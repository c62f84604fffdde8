#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageWriter>
#include <QTransform>

#include <string>

namespace pelimo::test {

// A JPEG of `image` with an EXIF orientation tag (1 to 8) in an APP1 segment right after SOI:
// "Exif\0\0", a little-endian TIFF header and one IFD entry 0x0112 (SHORT).
inline std::string jpegWithOrientation(const QImage &image, int orientation)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(95);
    writer.write(image);

    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("II*\0\x08\0\0\0", 8);               // TIFF header, IFD at offset 8
    exif += QByteArray("\x01\0", 2);                        // one entry
    exif += QByteArray("\x12\x01\x03\0\x01\0\0\0", 8);      // tag 0x0112, SHORT, count 1
    exif += char(orientation);
    exif += QByteArray("\0\0\0", 3);                        // value padded to 4 bytes
    exif += QByteArray("\0\0\0\0", 4);                      // no next IFD
    const int length = int(exif.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char((length >> 8) & 0xFF);
    segment += char(length & 0xFF);
    segment += exif;

    jpeg.insert(2, segment);
    return jpeg.toStdString();
}

// The stored pixels of an upright image under an orientation tag: the tag's transformation
// undone, so that a reader applying the tag shows `upright` again.
inline QImage storedForOrientation(const QImage &upright, int orientation)
{
    const QTransform transpose(0, 1, 1, 0, 0, 0);
    switch (orientation) {
    case 2:
        return upright.mirrored(true, false);
    case 3:
        return upright.transformed(QTransform().rotate(180));
    case 4:
        return upright.mirrored(false, true);
    case 5:
        return upright.transformed(transpose);
    case 6: // shown turned 90° clockwise, so stored turned back
        return upright.transformed(QTransform().rotate(-90));
    case 7:
        return upright.transformed(transpose).transformed(QTransform().rotate(180));
    case 8:
        return upright.transformed(QTransform().rotate(90));
    default:
        return upright;
    }
}

} // namespace pelimo::test
