#include "platform/images/QtImageCodec.h"

#include <QBuffer>
#include <QByteArray>
#include <QColorSpace>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace pelimo {

namespace {

// A reader over the bytes without copying them; the bytes must outlive it.
class ByteReader
{
public:
    explicit ByteReader(std::string_view data)
        : m_bytes(QByteArray::fromRawData(data.data(), static_cast<qsizetype>(data.size())))
        , m_buffer(&m_bytes)
    {
        m_buffer.open(QIODevice::ReadOnly);
        m_reader.setDevice(&m_buffer);
        m_reader.setAutoTransform(true);
    }

    QImageReader &reader() { return m_reader; }

private:
    QByteArray m_bytes;
    QBuffer m_buffer;
    QImageReader m_reader;
};

bool swapsSides(QImageIOHandler::Transformations transformation)
{
    return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

PixelSize toPixelSize(QSize size)
{
    return {size.width(), size.height()};
}

// An opaque sRGB copy without any of the source's metadata (text chunks, comments), ready for
// a JPEG writer that would otherwise carry them over.
QImage flattenedForJpeg(QImage image)
{
    if (image.colorSpace().isValid() && image.colorSpace() != QColorSpace(QColorSpace::SRgb))
        image.convertToColorSpace(QColorSpace(QColorSpace::SRgb));
    QImage flat(image.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return flat;
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, image);
    painter.end();
    return flat;
}

} // namespace

QtImageCodec::QtImageCodec(int allocationLimitMiB)
{
    QImageReader::setAllocationLimit(allocationLimitMiB);
}

std::optional<std::string> QtImageCodec::makeJPEGThumbnail(std::string_view data, int maxPixel, double quality) const
{
    if (data.empty() || maxPixel <= 0)
        return std::nullopt;
    ByteReader source(data);
    QImageReader &reader = source.reader();

    // The scaled size is in the stored orientation, before the tag turns the image; the longer
    // side is the same either way.
    const QSize stored = reader.size();
    if (stored.isValid()) {
        const PixelSize target = fitWithin(toPixelSize(stored), maxPixel);
        if (target.width != stored.width() || target.height != stored.height())
            reader.setScaledSize(QSize(target.width, target.height));
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    // A format that could not tell its size up front is scaled after decoding.
    const PixelSize decoded = toPixelSize(image.size());
    const PixelSize target = fitWithin(decoded, maxPixel);
    if (target != decoded)
        image = image.scaled(target.width, target.height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    const QImage flat = flattenedForJpeg(std::move(image));
    if (flat.isNull())
        return std::nullopt;
    QByteArray jpeg;
    QBuffer output(&jpeg);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "jpeg");
    writer.setQuality(static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100)));
    if (!writer.write(flat))
        return std::nullopt;
    return std::string(jpeg.constData(), static_cast<std::size_t>(jpeg.size()));
}

std::optional<PixelSize> QtImageCodec::imageSize(std::string_view data) const
{
    if (data.empty())
        return std::nullopt;
    ByteReader source(data);
    QImageReader &reader = source.reader();
    const QSize stored = reader.size();
    if (!stored.isValid())
        return std::nullopt;
    if (swapsSides(reader.transformation()))
        return PixelSize{stored.height(), stored.width()};
    return toPixelSize(stored);
}

bool QtImageCodec::canReadHeic()
{
    const auto formats = QImageReader::supportedImageFormats();
    return formats.contains("heic") || formats.contains("heif");
}

} // namespace pelimo
