/*
 * Tests the avatar composer and the picker section. The composer tests check that every symbol has
 * square artwork, that rendering gives a 128 × 128 PNG data text with the symbol on a gradient,
 * and that uploaded pictures are cropped to their centre square and kept within the text budget.
 * The picker tests check that the section tracks symbol, background, fill, reset and upload
 * errors. The AvatarUpload fixture writes test images into a temporary folder, and some GUI tests
 * save screenshots into the current directory.
 */
#include "app/avatars/AvatarPickerSection.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSvgRenderer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

// The picture inside an icon text, and its format.
QImage decoded(const QString& icon, const char* prefix)
{
    // EXPECT only records a failure, so a wrong prefix still goes on to decode whatever follows
    // the prefix's length.
    EXPECT_TRUE(icon.startsWith(QLatin1String(prefix))) << icon.left(40).toStdString();
    return QImage::fromData(QByteArray::fromBase64(icon.mid(qsizetype(std::strlen(prefix))).toLatin1()));
}

TEST(AvatarComposer, EverySymbolHasItsArtwork)
{
    ASSERT_EQ(AvatarComposer::symbols().size(), 16u);
    ASSERT_EQ(AvatarComposer::backgrounds().size(), 8u);
    for (const auto& symbol : AvatarComposer::symbols()) {
        const auto artwork = AvatarComposer::symbolImage(symbol.key);
        ASSERT_TRUE(artwork) << symbol.key.toStdString();
        // Each symbol's view box must be square.
        EXPECT_EQ(artwork->viewBoxF().width(), artwork->viewBoxF().height()) << symbol.key.toStdString();
    }
    EXPECT_FALSE(AvatarComposer::symbolImage(QStringLiteral("no-such-symbol")));
}

TEST(AvatarComposer, CompositionOnDawn)
{
    const auto& dawn = AvatarComposer::initialBackground();
    const QImage star = decoded(*AvatarComposer::render(QStringLiteral("star"), dawn, false), "data:image/png;base64,");
    ASSERT_EQ(star.size(), QSize(128, 128));
    // Lighter at the top, darker at the bottom, the symbol inside the central square.
    EXPECT_EQ(star.pixelColor(1, 0).red(), 255);
    EXPECT_NEAR(star.pixelColor(1, 0).green(), 199, 3);
    EXPECT_NEAR(star.pixelColor(1, 127).green(), 156, 3);
    // Row 10 matches between column 64 and column 3, so the symbol does not reach into the top
    // rows of the centre.
    EXPECT_EQ(star.pixelColor(64, 10), star.pixelColor(3, 10)) << "no symbol in the margin";

    const QImage filled = decoded(*AvatarComposer::render(QStringLiteral("star"), dawn, true), "data:image/png;base64,");
    const QImage bare = decoded(*AvatarComposer::render(QStringLiteral("star"), AvatarComposer::backgrounds()[0], false),
                                "data:image/png;base64,");
    // Background 0 must leave the corner fully transparent.
    EXPECT_EQ(bare.pixelColor(1, 1).alpha(), 0) << "no background";
    EXPECT_NE(filled, star);
    EXPECT_FALSE(AvatarComposer::render(QStringLiteral("no-such-symbol"), dawn, false));
}

class AvatarUpload : public ::testing::Test {
protected:
    // Saves into the temporary folder; a quality of -1 leaves Qt's default.
    QString write(const QImage& image, const char* name, const char* format, int quality = -1)
    {
        const QString path = folder.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(image.save(path, format, quality));
        return path;
    }

    QTemporaryDir folder;
};

TEST_F(AvatarUpload, CentreSquareOfAPhotograph)
{
    // 1200 × 800: red outside the central 800 × 800, blue inside.
    QImage photo(1200, 800, QImage::Format_RGB32);
    photo.fill(Qt::red);
    for (int y = 0; y < 800; ++y)
        for (int x = 200; x < 1000; ++x)
            photo.setPixelColor(x, y, Qt::blue);
    const auto icon = AvatarComposer::encodeUpload(write(photo, "photo.png", "PNG"));
    ASSERT_TRUE(icon);
    const QImage picture = decoded(*icon, "data:image/png;base64,");
    ASSERT_EQ(picture.size(), QSize(128, 128));
    // Only the centre 800 × 800 is blue, so a correct square crop shows blue even at its edges,
    // columns 1 and 126.
    EXPECT_EQ(picture.pixelColor(1, 64), QColor(Qt::blue));
    EXPECT_EQ(picture.pixelColor(126, 64), QColor(Qt::blue));
}

TEST_F(AvatarUpload, NoisyPictureFallsBackToJpegOrFails)
{
    QImage noise(128, 128, QImage::Format_RGB32);
    auto* random = QRandomGenerator::global();
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            noise.setPixel(x, y, random->generate());
    // The size of a random-pixel PNG depends on chance, so the test passes whether or not
    // encodeUpload accepts it.
    const auto icon = AvatarComposer::encodeUpload(write(noise, "noise.png", "PNG"));
    // Random pixels make a PNG far over 64 KiB; the JPEG at quality 80 of white noise is too.
    if (icon) {
        EXPECT_TRUE(icon->startsWith(QLatin1String("data:image/jpeg;base64,")));
        EXPECT_LE(icon->size(), AvatarComposer::maxUploadText);
    }
    // A smooth gradient photograph of the same size goes as JPEG within the budget or PNG.
    QImage smooth(1000, 1000, QImage::Format_RGB32);
    for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1000; ++x)
            smooth.setPixelColor(x, y, QColor(x % 256, y % 256, (x * y) % 256));
    const auto fitted = AvatarComposer::encodeUpload(write(smooth, "busy.jpg", "JPEG", 95));
    ASSERT_TRUE(fitted);
    EXPECT_LE(fitted->size(), AvatarComposer::maxUploadText);
}

TEST_F(AvatarUpload, NotAPictureOrTooLarge)
{
    QFile text(folder.filePath(QStringLiteral("notes.png")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    // A file named .png that holds text must be refused.
    EXPECT_FALSE(AvatarComposer::encodeUpload(text.fileName()));
    QFile huge(folder.filePath(QStringLiteral("huge.png")));
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // A zero-filled file one byte over maxUploadFileBytes must be refused, whatever it holds.
    ASSERT_TRUE(huge.resize(AvatarComposer::maxUploadFileBytes + 1));
    huge.close();
    EXPECT_FALSE(AvatarComposer::encodeUpload(huge.fileName()));
    EXPECT_FALSE(AvatarComposer::encodeUpload(folder.filePath(QStringLiteral("missing.png"))));
}

TEST(AvatarPickerSection, ChoicesBeforeASymbolChangeNothing)
{
    // Without a symbol, choosing a background or the fill yields no icon, and the reset button
    // stays hidden.
    AvatarPickerSection picker(QString(), std::nullopt);
    picker.chooseBackground(AvatarComposer::backgrounds()[3]);
    picker.setFill(true);
    EXPECT_FALSE(picker.icon());
    EXPECT_FALSE(picker.findChild<QPushButton*>(QStringLiteral("reset"))->isVisibleTo(&picker));
}

TEST(AvatarPickerSection, SymbolBackgroundFillAndReset)
{
    AvatarPickerSection picker(QStringLiteral("독서 모임"), std::nullopt);
    picker.show();
    QApplication::processEvents();
    picker.grab().save(QDir::current().filePath(QStringLiteral("avatar-picker-initial.png")));

    picker.chooseSymbol(QStringLiteral("star"));
    ASSERT_TRUE(picker.icon());
    const QString onDawn = *picker.icon();
    EXPECT_TRUE(picker.findChild<QPushButton*>(QStringLiteral("reset"))->isVisibleTo(&picker));
    // Checking the box through the widget must update fill() just as setFill does.
    picker.findChild<QCheckBox*>(QStringLiteral("fill"))->setChecked(true);
    EXPECT_NE(*picker.icon(), onDawn);
    EXPECT_TRUE(picker.fill());
    picker.chooseBackground(AvatarComposer::backgrounds()[0]);
    // The picker's icon must equal a direct render with the same symbol, background and fill.
    EXPECT_EQ(*picker.icon(), *AvatarComposer::render(QStringLiteral("star"), AvatarComposer::backgrounds()[0], true));
    picker.chooseSymbol(QStringLiteral("handshake"));
    QApplication::processEvents();
    picker.grab().save(QDir::current().filePath(QStringLiteral("avatar-picker-chosen.png")));

    picker.reset();
    EXPECT_FALSE(picker.icon());
    EXPECT_FALSE(picker.selectedKey());
    EXPECT_TRUE(picker.fill()) << "the background and the fill stay";
    EXPECT_EQ(picker.background(), AvatarComposer::backgrounds()[0]);
}

TEST(AvatarPickerSection, FailedUploadShowsTheErrorUntilOneSucceeds)
{
    QTemporaryDir folder;
    QFile bad(folder.filePath(QStringLiteral("bad.png")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("nope");
    bad.close();
    QImage good(300, 200, QImage::Format_RGB32);
    good.fill(Qt::darkGreen);
    const QString goodPath = folder.filePath(QStringLiteral("good.png"));
    ASSERT_TRUE(good.save(goodPath));

    // The picker starts with an existing icon, which a failed upload must leave in place.
    AvatarPickerSection picker(QStringLiteral("채널"), QStringLiteral("https://example.org/icon.png"));
    picker.show();
    // waitFor runs the upload coroutine to completion before the checks.
    QCoro::waitFor(picker.uploadFile(bad.fileName()));
    EXPECT_TRUE(picker.uploadError());
    EXPECT_EQ(picker.icon(), QStringLiteral("https://example.org/icon.png")) << "kept";
    auto* error = picker.findChild<QLabel*>(QStringLiteral("uploadError"));
    EXPECT_TRUE(error->isVisibleTo(&picker));
    picker.chooseSymbol(QStringLiteral("gift"));
    EXPECT_TRUE(picker.uploadError()) << "a symbol does not clear it";
    QApplication::processEvents();
    picker.grab().save(QDir::current().filePath(QStringLiteral("avatar-picker-upload-error.png")));

    // A successful upload clears the error, hides its label and deselects the symbol. The
    // resulting icon is a 128 × 128 PNG even though the source is 300 × 200.
    QCoro::waitFor(picker.uploadFile(goodPath));
    EXPECT_FALSE(picker.uploadError());
    EXPECT_FALSE(error->isVisibleTo(&picker));
    EXPECT_FALSE(picker.selectedKey());
    ASSERT_TRUE(picker.icon());
    EXPECT_EQ(decoded(*picker.icon(), "data:image/png;base64,").size(), QSize(128, 128));
}

} // namespace
} // namespace pelimo
