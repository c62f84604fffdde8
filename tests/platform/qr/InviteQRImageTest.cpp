/*
 * Checks that InviteQRImage::image makes QR codes a phone could read, by decoding the saved PNG
 * with the zbarimg tool. It also checks that every module is a plain black or white square of
 * exactly the scale, that the same text gives the same pixels, and that bad input gives a null
 * image.
 */
#include "core/pairing/InviteQR.h"
#include "core/pairing/PairingQR.h"
#include "platform/qr/InviteQRImage.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

// Writes the image as a PNG and reads it back with zbar, as a phone camera would.
QString decodeWithZbar(const QImage& img)
{
    // Every failure (no temporary directory, no PNG written, zbarimg timing out after 30 s or
    // exiting nonzero) returns an empty string, which then fails the comparison in the calling
    // test.
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString path = dir.filePath("qr.png");
    if (!img.save(path, "PNG"))
        return {};
    QProcess zbar;
    zbar.start("zbarimg", {"--raw", "-q", path});
    if (!zbar.waitForFinished(30000) || zbar.exitCode() != 0)
        return {};
    QByteArray out = zbar.readAllStandardOutput();
    // zbarimg ends its output with a newline, which would otherwise make the comparison fail.
    if (out.endsWith('\n'))
        out.chop(1);
    return QString::fromUtf8(out);
}

TEST(InviteQRImage, PairingPayloadDecodesBack)
{
    const QString payload = QString::fromStdString(PairingQR::payload("AB12CD"));
    const QImage img = InviteQRImage::image(payload, 8);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(decodeWithZbar(img), "pelimo:pair:AB12CD");
}

TEST(InviteQRImage, KoreanTextIsEncodedAsUtf8)
{
    const QString text = QString::fromUtf8("https://pelimo.app/c/채널-초대?name=알림");
    const QImage img = InviteQRImage::image(text, 8);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(decodeWithZbar(img), text);
}

// Because the scale-8 image is exactly eight times the scale-1 image, each pixel must equal its
// module's pixel at (x / 8, y / 8): pixel (17, 3) must match pixel (2, 0).
TEST(InviteQRImage, EveryModuleIsAHardEdgedSquareOfTheScale)
{
    const QString payload = "pelimo:pair:AB12CD";
    const QImage one = InviteQRImage::image(payload, 1);
    const QImage eight = InviteQRImage::image(payload, 8);
    ASSERT_FALSE(one.isNull());
    ASSERT_FALSE(eight.isNull());
    EXPECT_EQ(eight.width(), one.width() * 8);
    EXPECT_EQ(eight.height(), one.height() * 8);

    for (int y = 0; y < eight.height(); ++y) {
        for (int x = 0; x < eight.width(); ++x) {
            const QRgb px = eight.pixel(x, y);
            ASSERT_TRUE(px == qRgb(0, 0, 0) || px == qRgb(255, 255, 255)) << x << "," << y;
            ASSERT_EQ(px, one.pixel(x / 8, y / 8)) << x << "," << y;
        }
    }
}

TEST(InviteQRImage, SameTextGivesSamePixels)
{
    // QImage's operator== compares size, format and pixel data, so this fails on any single
    // differing pixel.
    EXPECT_EQ(InviteQRImage::image("pelimo:pair:ZZ99QQ", 8), InviteQRImage::image("pelimo:pair:ZZ99QQ", 8));
}

TEST(InviteQRImage, NoImageWhenItCannotBeMade)
{
    // An empty text, a scale of 0, and 5000 characters (more than the largest QR code version
    // holds) each give a null image.
    EXPECT_TRUE(InviteQRImage::image(QString(), 8).isNull());
    EXPECT_TRUE(InviteQRImage::image("pelimo:pair:AB12CD", 0).isNull());
    EXPECT_TRUE(InviteQRImage::image(QString(5000, 'x'), 8).isNull());
}

} // namespace
} // namespace pelimo
