/*
 * Tests QtImageCodec's image sizes and JPEG thumbnails. The cases cover orientation-tagged photos
 * coming out upright, bounds on output size across formats, transparency laid over white with text
 * metadata dropped, quality changing the output size, unreadable input yielding nothing, and
 * images refused by an allocation limit. The helpers encode with QImageWriter and decode with
 * QImage::fromData. A red top-left quarter marks which way is up.
 */
#include "platform/images/QtImageCodec.h"

#include "core/images/ImageFormat.h"

#include "ExifFixtures.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

#include <gtest/gtest.h>


namespace pelimo {
namespace {

// A writer failure is reported with the format name, but the bytes are still returned.
std::string encode(const QImage &image, const char *format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format;
    return bytes.toStdString();
}

QImage decode(const std::string &bytes)
{
    return QImage::fromData(QByteArray::fromStdString(bytes));
}

// Red in the top-left quarter, blue elsewhere: which way is up survives scaling and JPEG.
QImage markedImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height / 2, Qt::red);
    return image;
}

bool isReddish(QColor c)
{
    // Loose thresholds tolerate JPEG's colour drift while still telling the two marks apart.
    return c.red() > 180 && c.blue() < 90;
}

bool isBluish(QColor c)
{
    return c.blue() > 180 && c.red() < 90;
}

// For each tag 1 to 8, the stored pixels undo the tag, so imageSize must report the upright
// 3000x1500. The thumbnail is 1024x512, with red at (256,128), the centre of the top-left quarter,
// and blue at (768,384).
TEST(QtImageCodec, ThumbnailsOfTaggedPhotosAreUprightAndBounded)
{
    const QtImageCodec codec;
    const QImage upright = markedImage(3000, 1500);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        const std::string photo = test::jpegWithOrientation(test::storedForOrientation(upright, orientation), orientation);
        SCOPED_TRACE("orientation " + std::to_string(orientation));

        const auto size = codec.imageSize(photo);
        ASSERT_TRUE(size);
        EXPECT_EQ(*size, (PixelSize{3000, 1500}));

        const auto thumbnail = codec.makeJPEGThumbnail(photo, 1024, 0.7);
        ASSERT_TRUE(thumbnail);
        const QImage result = decode(*thumbnail);
        ASSERT_FALSE(result.isNull());
        EXPECT_EQ(result.size(), QSize(1024, 512));
        EXPECT_TRUE(isReddish(result.pixelColor(256, 128))) << result.pixelColor(256, 128).name().toStdString();
        EXPECT_TRUE(isBluish(result.pixelColor(768, 384))) << result.pixelColor(768, 384).name().toStdString();
    }
}

TEST(QtImageCodec, OutputSizes)
{
    const QtImageCodec codec;
    struct Case {
        const char *name;
        QSize source;
        const char *format;
        int maxPixel;
        QSize expected;
    };
    // The longer side is brought down to maxPixel and the other side scaled with it. For example,
    // 900x2700 gives 1024/2700 × 900 ≈ 341.3, which becomes 341, and 5000x2 gives 0.4, which is
    // kept at one pixel.
    const Case cases[] = {
        {"smaller image keeps its size", {300, 200}, "png", 1024, {300, 200}},
        {"exactly the bound", {1024, 700}, "jpeg", 1024, {1024, 700}},
        {"tall png", {900, 2700}, "png", 1024, {341, 1024}},
        {"wide bmp", {2048, 100}, "bmp", 1024, {1024, 50}},
        {"webp", {1600, 1200}, "webp", 1024, {1024, 768}},
        {"composer bound", {4000, 3000}, "jpeg", 1600, {1600, 1200}},
        {"thin line keeps one pixel", {5000, 2}, "png", 1024, {1024, 1}},
    };
    for (const Case &c : cases) {
        const std::string source = encode(markedImage(c.source.width(), c.source.height()), c.format);
        const auto thumbnail = codec.makeJPEGThumbnail(source, c.maxPixel, 0.7);
        ASSERT_TRUE(thumbnail) << c.name;
        // Every output is JPEG whatever the source format.
        EXPECT_EQ(detectImageFormat(*thumbnail), ImageFormat::jpeg) << c.name;
        EXPECT_EQ(decode(*thumbnail).size(), c.expected) << c.name;
    }
}

TEST(QtImageCodec, TransparencyIsLaidOverWhiteAndMetadataIsDropped)
{
    const QtImageCodec codec;
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    image.setText("Description", "GPS 37.5665 126.9780 home");
    // A fully transparent PNG carrying a text key: the thumbnail must be nearly white at its
    // centre, with no trace of the text in the bytes or keys.
    const auto thumbnail = codec.makeJPEGThumbnail(encode(image, "png"), 1024, 0.7);
    ASSERT_TRUE(thumbnail);
    const QImage result = decode(*thumbnail);
    EXPECT_GT(result.pixelColor(32, 32).lightness(), 245);
    EXPECT_EQ(thumbnail->find("GPS"), std::string::npos);
    EXPECT_TRUE(result.textKeys().isEmpty());
}

TEST(QtImageCodec, QualityChangesTheEncoding)
{
    const QtImageCodec codec;
    QImage noise(512, 512, QImage::Format_RGB32);
    // A busy pattern, so the JPEG size depends on quality; 0.6 must encode smaller than 0.8.
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            noise.setPixel(x, y, qRgb((x * 37 + y * 11) % 256, (x * y) % 256, (x ^ y) % 256));
    const std::string source = encode(noise, "png");
    const auto low = codec.makeJPEGThumbnail(source, 1024, 0.6);
    const auto high = codec.makeJPEGThumbnail(source, 1024, 0.8);
    ASSERT_TRUE(low && high);
    EXPECT_LT(low->size(), high->size());
}

TEST(QtImageCodec, UnreadableDataGivesNothing)
{
    const QtImageCodec codec;
    const std::string png = encode(markedImage(40, 40), "png");
    // Empty input, an HTML page, a header cut off before its pixels, and zeros.
    const std::string cases[] = {
        "",
        "<html><body>404 Not Found</body></html>",
        png.substr(0, 40), // header only, pixels cut off
        std::string(1000, '\0'),
    };
    for (const std::string &data : cases) {
        EXPECT_FALSE(codec.makeJPEGThumbnail(data, 1024, 0.7).has_value()) << data.size();
    }
    EXPECT_EQ(codec.imageSize("not an image"), std::nullopt);
}

TEST(QtImageCodec, ImagesBeyondTheAllocationLimitAreRefused)
{
    // BMP has no reduced decoding: 2500 x 2500 needs about 24 MiB of pixels whatever the bound.
    QImage big(2500, 2500, QImage::Format_RGB32);
    big.fill(Qt::white);
    const std::string bmp = encode(big, "bmp");
    // A codec built with 16 refuses this BMP, while a default-built codec makes a thumbnail of it.
    EXPECT_FALSE(QtImageCodec(16).makeJPEGThumbnail(bmp, 1024, 0.7).has_value());
    EXPECT_TRUE(QtImageCodec().makeJPEGThumbnail(bmp, 1024, 0.7).has_value());

    // A header that claims 40,000 x 40,000 pixels is refused without trying to allocate them.
    std::string claim = encode(QImage(8, 8, QImage::Format_RGB32), "bmp");
    // Writes a little-endian 32-bit value; offsets 18 and 22 are the width and height fields of
    // the BMP info header.
    const auto put32 = [&](std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            claim[at + i] = char((value >> (8 * i)) & 0xFF);
    };
    put32(18, 40000);
    put32(22, 40000);
    EXPECT_FALSE(QtImageCodec().makeJPEGThumbnail(claim, 1024, 0.7).has_value());
}

} // namespace
} // namespace pelimo
