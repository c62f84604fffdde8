/*
 * Checks the invitation card image and the sheet that copies or saves it. The card is rendered
 * straight from the fixture's channel, both as a QImage and as PNG bytes, and its size, scale,
 * white margins and dark QR area are sampled. InvitationSheet is then driven through its copy
 * button and through saveImage, with its file chooser replaced by a lambda. Each replacement
 * answers without a dialog, so a chosen path, an unwritable path and a cancel run in turn on the
 * same sheet.
 */
#include "app/consolescreens/InvitationCard.h"
#include "tests/app/consolescreens/ScreensFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>

namespace pelimo {
namespace {

using namespace testing;

TEST(InvitationTest, CardIsLightAtScaleTwoWithTheQRCode)
{
    QElapsedTimer timer;
    timer.start();
    // Timed apart from the PNG path, so the printed figures compare a bare render with render plus
    // encoding.
    const QImage card = InvitationCard::render(channel(), nullptr);
    const double first = timer.nsecsElapsed() / 1e6;
    timer.restart();
    const auto png = InvitationCard::renderPNG(channel(), nullptr);
    const double again = timer.nsecsElapsed() / 1e6;
    // Printed, not asserted: a wall-clock bound fails on a loaded machine without any fault.
    std::printf("invitation: render %.1f ms, render + PNG %.1f ms\n", first, again);

    // 1280×1600 physical pixels at a device pixel ratio of 2 is a 640×800 logical card; the two
    // samples, 4 pixels in from opposite corners, check that the background is white edge to edge.
    EXPECT_EQ(card.size(), QSize(1280, 1600));
    EXPECT_EQ(card.devicePixelRatio(), 2.0);
    EXPECT_EQ(card.pixelColor(4, 4), QColor(Qt::white));
    EXPECT_EQ(card.pixelColor(1276, 1596), QColor(Qt::white));
    ASSERT_TRUE(png);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(*png, "PNG"));
    EXPECT_EQ(decoded.size(), QSize(1280, 1600));
    // Written to the working directory for inspection; the result of save is not checked, so an
    // unwritable directory does not fail the test.
    card.save(QDir::current().filePath(QStringLiteral("console-invitation-card.png")));

    // The QR block's modules are hard black squares in the middle of the card.
    int black = 0;
    // Samples every 4th pixel of a 480×400 region, 120 × 100 = 12,000 points, of which more than
    // 500 must be pure black.
    for (int y = 500; y < 900; y += 4)
        for (int x = 400; x < 880; x += 4)
            black += card.pixelColor(x, y) == QColor(Qt::black);
    EXPECT_GT(black, 500);

    // Made once per link.
    const QString link = QStringLiteral("https://pelimo.app/s/SUN7-2026");
    // Equal cacheKey values mean both calls returned the same image data rather than two equal
    // renders.
    EXPECT_EQ(InvitationCard::qrFor(link).cacheKey(), InvitationCard::qrFor(link).cacheKey());
}

TEST(InvitationTest, CopyPutsAPNGOnTheClipboardAndSaveWritesTheFile)
{
    InvitationSheet sheet(channel(), nullptr);
    // Clearing first means any PNG found afterwards came from this click.
    QApplication::clipboard()->clear();
    sheet.copyButton()->click();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->hasFormat(QStringLiteral("image/png")));
    QImage copied;
    EXPECT_TRUE(copied.loadFromData(data->data(QStringLiteral("image/png")), "PNG"));
    EXPECT_EQ(copied.size(), QSize(1280, 1600));
    EXPECT_EQ(sheet.copyButton()->text(), QStringLiteral("복사됨"));
    // The label reverts without further input; waiting up to 3000 ms allows for a timer-driven
    // reset.
    EXPECT_TRUE(waitFor([&] { return sheet.copyButton()->text() == QStringLiteral("클립보드 복사"); }, 3000));

    QTemporaryDir folder;
    QString suggested;
    sheet.setSaveChooser([&](QWidget*, const QString& name) {
        suggested = name;
        // The returned path has no extension; reading invite.png below shows the sheet adds .png
        // itself.
        return folder.filePath(QStringLiteral("invite"));
    });
    sheet.saveImage();
    EXPECT_EQ(suggested, QStringLiteral("초대장-햇살 유치원 _b_7반_b.png"));
    QImage saved(folder.filePath(QStringLiteral("invite.png")));
    EXPECT_EQ(saved.size(), QSize(1280, 1600));
    EXPECT_FALSE(sheet.errorLabel()->isVisible());

    // A folder that cannot be written says so; nothing half-written stays.
    sheet.setSaveChooser([](QWidget*, const QString&) { return QStringLiteral("/nonexistent-folder/x.png"); });
    // isVisible is false for any widget whose window is hidden, so the sheet is shown before the
    // failing save to make the error label's visibility meaningful.
    sheet.show();
    sheet.saveImage();
    EXPECT_TRUE(sheet.errorLabel()->isVisible());
    EXPECT_TRUE(sheet.errorLabel()->text().startsWith(QStringLiteral("파일을 저장하지 못했습니다")));
    // Plain text keeps a path or a system message that contains markup from being rendered as rich
    // text.
    EXPECT_EQ(sheet.errorLabel()->textFormat(), Qt::PlainText);
    // The error line stays after a later success.
    sheet.copyImage();
    EXPECT_TRUE(sheet.errorLabel()->isVisible());

    // A cancelled panel does nothing.
    sheet.setSaveChooser([](QWidget*, const QString&) { return QString(); });
    // An empty path from the chooser is the cancel case; no assertion follows, and the screenshot
    // records the sheet as it stands.
    sheet.saveImage();
    shoot(&sheet, QStringLiteral("console-invitation-sheet"));
}

} // namespace
} // namespace pelimo
