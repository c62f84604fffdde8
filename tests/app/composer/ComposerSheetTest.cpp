/*
 * Drives ComposerSheet against StandInComposerBackend and a local service. Images that are picked,
 * pasted, dropped or given as bytes go through the sheet's ImageIntake into the backend's
 * attachment state and upload. Links are attached or refused, and sends land as messages or
 * scheduled messages in the service's state. The fixture builds a fresh service, backend and sheet
 * for each test; its link confirmer counts questions and answers with linkAnswer. Most waits poll
 * with waitFor, because intake work runs on the thread pool and replies come through the event
 * loop.
 */
#include "app/cards/ImageLoader.h"
#include "app/common/AccessibleNames.h"
#include "app/common/ScreenFit.h"
#include "app/composer/ComposerParts.h"
#include "app/composer/ComposerSheet.h"
#include "app/composer/EmojiPickerButton.h"
#include "app/composer/ImageIntake.h"
#include "platform/images/QtImageCodec.h"
#include "core/console/ComposerValidation.h"
#include "core/settings/InMemoryKeyValueStore.h"
#include "core/text/Whitespace.h"
#include "tests/app/composer/StandInComposerBackend.h"
#include "tests/support/FormProbes.h"
#include "tests/support/Screenshot.h"
#include "tests/support/UnnamedControls.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using testing::StandInComposerBackend;
using testing::waitFor;

// The sheet at the size its content asks for.
void screenshot(QWidget& widget, const char* name)
{
    // Screenshots are taken only when the directory variable is set, so ordinary runs skip the
    // resize and the file.
    if (qEnvironmentVariableIsEmpty("PELIMO_SCREENSHOT_DIR"))
        return;
    widget.adjustSize();
    testing::screenshot(widget, name);
}

// A photo-like picture: smooth colour with fine grain, as a camera makes.
QByteArray photoJpeg(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor(40, 90, 160));
    g.setColorAt(0.5, QColor(220, 180, 120));
    g.setColorAt(1, QColor(60, 120, 60));
    p.fillRect(image.rect(), g);
    p.end();
    // Every third pixel of every third row gets random low four bits in each colour channel. The
    // JPEG stays large, like a camera's, instead of a flat image that compresses to almost
    // nothing.
    auto* rng = QRandomGenerator::global();
    for (int y = 0; y < height; y += 3)
        for (int x = 0; x < width; x += 3)
            image.setPixel(x, y, image.pixel(x, y) ^ (rng->generate() & 0x0f0f0f));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return bytes;
}

ComposerChecks checks()
{
    // These checks replace the sheet's validation. A body that is empty after trimming is refused,
    // as is any empty choice, and a schedule earlier than 60 seconds after now. For example, a
    // time 10 seconds ahead gets the one-minute message, while one 3600 seconds ahead passes.
    ComposerChecks c;
    c.content = [](const std::string&, const std::string& body, const std::optional<std::vector<std::string>>& choices,
                   std::optional<Timestamp>, bool, Timestamp) -> std::optional<std::string> {
        if (trimWhitespaceAndNewlines(body).empty())
            return "내용을 입력해 주세요.";
        if (choices)
            for (const auto& ch : *choices)
                if (ch.empty())
                    return "선택지를 2개 이상 입력해 주세요.";
        return std::nullopt;
    };
    c.schedule = [](std::optional<Timestamp> at, const std::string&, std::optional<Timestamp>,
                    Timestamp n) -> std::optional<std::string> {
        if (at && *at < n + std::chrono::seconds(60))
            return "예약 시각은 최소 1분 뒤여야 합니다.";
        return std::nullopt;
    };
    return c;
}

// The bytes are taken by value into the coroutine frame so they outlive the caller's string. The
// outcome is written through out when the upload ends, and the caller polls it with waitFor
// instead of awaiting the task.
QCoro::Task<> uploadInto(ComposerBackend* backend, std::string jpeg, std::optional<UploadOutcome>* out)
{
    auto uploading = backend->upload(std::move(jpeg));
    *out = co_await uploading;
}

class ComposerSheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        service.start();
        backend = std::make_unique<StandInComposerBackend>(service, &pool);
        sheet = std::make_unique<ComposerSheet>(sheetDeps());
        // The confirmer never opens a dialog: it counts each question and returns linkAnswer,
        // which is attachAndSend unless a test changes it.
        sheet->setLinkConfirmer([this] { ++confirmations; return linkAnswer; });
    }
    // The sheet goes first and the pool is drained next. Both were given the backend's raw pointer
    // through sheetDeps, so the backend is destroyed last.
    void TearDown() override
    {
        sheet.reset();
        pool.waitForDone();
        backend.reset();
    }

    // A sheet's dependencies: this fixture's backend, settings, codec and pool.
    ComposerSheet::Deps sheetDeps()
    {
        ComposerSheet::Deps deps;
        deps.backend = backend.get();
        deps.defaults = &defaults;
        deps.codec = codec;
        deps.pool = &pool;
        deps.checks = checks();
        return deps;
    }

    // Only messages in the backend's channel are collected, read inside withState; scheduled ones
    // live elsewhere in the state and never appear here.
    std::vector<standin::Message> sent()
    {
        std::vector<standin::Message> out;
        service.withState([&](standin::State& s) {
            for (const auto& m : s.messages)
                if (m.channelId == backend->channel().id)
                    out.push_back(m);
        });
        return out;
    }

    standin::Service service;
    QThreadPool pool;
    InMemoryKeyValueStore defaults;
    std::shared_ptr<const ImageCodec> codec = std::make_shared<QtImageCodec>();
    std::unique_ptr<StandInComposerBackend> backend;
    std::unique_ptr<ComposerSheet> sheet;
    int confirmations = 0;
    ComposerSheet::LinkAnswer linkAnswer = ComposerSheet::LinkAnswer::attachAndSend;
};

TEST_F(ComposerSheetTest, PickedPhotoIsPreparedOffTheGuiThreadAndUploaded)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("운동회.jpg"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(photoJpeg(4000, 3000));
    }
    sheet->show();
    sheet->bodyEditor()->setPlainText(QStringLiteral("사진 보내요"));
    QCoreApplication::processEvents();

    // The longest the event loop waits between two turns while the intake runs.
    QElapsedTimer sinceTick;
    qint64 longestGap = 0;
    QTimer tick;
    tick.setInterval(1);
    // Each 1 ms tick records the time since the previous one, so a large gap means the GUI thread
    // was busy that long.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longestGap = std::max(longestGap, sinceTick.restart());
    });
    QElapsedTimer call;
    call.start();
    sheet->setFilePicker([&] { return path; });
    sheet->pickImage();
    // Read before anything waits, so this is only the time pickImage itself held the GUI thread.
    const qint64 blockedInCall = call.elapsed();
    EXPECT_EQ(backend->attachment(), AttachmentState::preparing()); // shown at once
    EXPECT_FALSE(sheet->sendButton()->isEnabled());
    // The gap clock starts only now, so it covers the background intake and not the call.
    sinceTick.start();
    tick.start();
    ASSERT_TRUE(waitFor([&] { return sheet->intake()->running() == 0; }));
    tick.stop();
    // The longest gap is printed for reading; only the time in the call is asserted.
    std::printf("[ bench ] image intake: %lld ms in the call, longest GUI-thread gap %lld ms\n",
                static_cast<long long>(blockedInCall), static_cast<long long>(longestGap));
    EXPECT_LE(blockedInCall, 16);

    ASSERT_TRUE(backend->attachment().url()) << backend->attachment().failureMessage().value_or("");
    const Prepared prepared = *backend->attachment().prepared();
    // The 4000×3000 photo comes back at 1600×1200, keeping its 4:3 shape at a scale of 0.4.
    EXPECT_EQ(prepared.pixelWidth, 1600);
    EXPECT_EQ(prepared.pixelHeight, 1200);
    EXPECT_EQ(prepared.displayName, "운동회.jpg");
    EXPECT_TRUE(sheet->sendButton()->isEnabled());
    EXPECT_TRUE(sheet->attachmentRow()->textLabel()->text().startsWith(QStringLiteral("운동회.jpg · ")));
    screenshot(*sheet, "composer-ready.png");

    sheet->send();
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }));
    const auto messages = sent();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].image.has_value());
    EXPECT_EQ(messages[0].body, "사진 보내요");
}

TEST_F(ComposerSheetTest, NewestIntakeWins)
{
    // The first upload is slow; a paste made meanwhile is what stays attached.
    service.delayNext("POST", "/v1/console/applications/" + backend->channel().id + "/images", 1,
                      std::chrono::milliseconds(600));
    QImage a(300, 200, QImage::Format_RGB32);
    a.fill(Qt::red);
    QImage b(200, 300, QImage::Format_RGB32);
    b.fill(Qt::blue);
    sheet->intake()->takeImage(a, QStringLiteral("first"));
    // Waiting for the Uploading state ensures the second image arrives while the delayed first
    // upload is still in flight.
    ASSERT_TRUE(waitFor([&] { return std::holds_alternative<AttachmentState::Uploading>(backend->attachment().value); }));
    sheet->intake()->takeImage(b, QStringLiteral("second"));
    ASSERT_TRUE(waitFor([&] { return sheet->intake()->running() == 0; }));
    ASSERT_TRUE(backend->attachment().prepared());
    // The second image stays attached even though the first, slower upload finishes after it.
    EXPECT_EQ(backend->attachment().prepared()->displayName, "second");
    EXPECT_TRUE(backend->attachment().url());

    // A link attached while an upload runs stays.
    service.delayNext("POST", "/v1/console/applications/" + backend->channel().id + "/images", 1,
                      std::chrono::milliseconds(400));
    sheet->intake()->takeImage(a, QStringLiteral("third"));
    ASSERT_TRUE(waitFor([&] { return std::holds_alternative<AttachmentState::Uploading>(backend->attachment().value); }));
    // The link is attached during the delayed upload; when the upload completes, the expected
    // state is still the link.
    EXPECT_TRUE(sheet->attachLink("https://example.com/a.png"));
    ASSERT_TRUE(waitFor([&] { return sheet->intake()->running() == 0; }));
    EXPECT_EQ(backend->attachment(), AttachmentState::linked("https://example.com/a.png"));
}

TEST_F(ComposerSheetTest, UnreadableAndOversizedInput)
{
    sheet->intake()->takeBytes(QByteArray("not an image"), QStringLiteral("x"));
    ASSERT_TRUE(waitFor([&] { return sheet->intake()->running() == 0; }));
    // A dozen bytes of text cannot be read as an image, so the expected failure is the unreadable
    // text.
    EXPECT_EQ(backend->attachment().failureMessage(), std::string(ImageIntake::unreadableText));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("huge.png"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Resizing makes a file one byte over the input limit without writing any picture data,
        // and the expected failure is the size text, not the unreadable one.
        ASSERT_TRUE(f.resize(ImageAttachment::maxInputBytes + 1));
    }
    sheet->intake()->takeFile(path);
    ASSERT_TRUE(waitFor([&] { return sheet->intake()->running() == 0; }));
    EXPECT_EQ(backend->attachment().failureMessage(), std::string(ImageIntake::tooLargeText));
    sheet->show();
    screenshot(*sheet, "composer-failed.png");
}

QByteArray encodedJpeg(const QImage& image)
{
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return jpeg;
}

// A real JPEG whose frame header is made to claim `width` x `height`.
QByteArray jpegClaiming(int width, int height)
{
    // In the JPEG frame header after the FF C0 marker come two length bytes and one precision
    // byte, then height and width as big-endian 16-bit values. That puts them at offsets 5 to 8
    // from the marker. For example, 65000 is 0xFDE8 and is written as 0xFD, then 0xE8.
    QByteArray jpeg = encodedJpeg(QImage(16, 16, QImage::Format_RGB32));
    const qsizetype frame = jpeg.indexOf(QByteArray("\xFF\xC0", 2));
    jpeg[frame + 5] = char(height >> 8);
    jpeg[frame + 6] = char(height & 0xFF);
    jpeg[frame + 7] = char(width >> 8);
    jpeg[frame + 8] = char(width & 0xFF);
    return jpeg;
}

// Damaged pictures would go to every member as they decode: a cut one grey in its lower part, a
// tiny one claiming 65,000 x 65,000 as a grey square after hundreds of megabytes of decoding.
TEST_F(ComposerSheetTest, DamagedOrBoundlessPicturesAreRefused)
{
    // Random pixels fill the scan data, so a cut at half, or two bytes before the end, removes
    // picture data rather than padding.
    QImage noise(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.setPixel(x, y, QRandomGenerator::global()->generate());
    const QByteArray whole = encodedJpeg(noise);
    struct Case {
        const char* name;
        QByteArray bytes;
        std::optional<std::string> failure; // nothing: attached
    };
    const Case cases[] = {
        {"whole", whole, std::nullopt},
        {"cut in half", whole.left(whole.size() / 2), "이미지가 손상되었습니다."},
        {"cut just before its end", whole.left(whole.size() - 2), "이미지가 손상되었습니다."},
        {"1 KB claiming 65,000 x 65,000", jpegClaiming(65000, 65000),
         std::string(ImageAttachment::refusalText(ImageAttachment::Refusal::tooManyPixels))},
    };
    for (const Case& c : cases) {
        sheet->intake()->takeBytes(c.bytes, QStringLiteral("photo.jpg"));
        ASSERT_TRUE(waitFor([&] { return sheet->intake()->running() == 0; })) << c.name;
        EXPECT_EQ(backend->attachment().failureMessage(), c.failure) << c.name;
        // A prepared image should exist exactly when no failure is expected.
        EXPECT_EQ(backend->attachment().prepared().has_value(), !c.failure) << c.name;
    }
}

TEST_F(ComposerSheetTest, ServiceRefusesUploadsOverTwoMebibytes)
{
    // The string starts with the JPEG start bytes and is padded with 'x' to one byte over
    // maxBytes. It goes straight to the backend, past the intake, so only the service's limit can
    // refuse it.
    std::string big = "\xFF\xD8\xFF";
    big.resize(ImageAttachment::maxBytes + 1, 'x');
    std::optional<UploadOutcome> outcome;
    uploadInto(backend.get(), big, &outcome);
    ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
    EXPECT_FALSE(outcome->url);
    EXPECT_EQ(outcome->error, "이미지는 2MB 이하만 올릴 수 있습니다.");
}

TEST_F(ComposerSheetTest, PasteGoesToTextFieldsOrTakesTheImage)
{
    sheet->show();
    sheet->activateWindow();
    // The clipboard takes ownership of the mime data. It holds both an image and text, so only the
    // focus decides which one a paste uses.
    auto* mime = new QMimeData;
    QImage image(120, 80, QImage::Format_RGB32);
    image.fill(Qt::green);
    mime->setImageData(image);
    mime->setText(QStringLiteral("글"));
    QApplication::clipboard()->setMimeData(mime);

    sheet->titleField()->setFocus();
    QCoreApplication::processEvents();
    // The generation counts intakes begun, so an unchanged value means the paste started none.
    const std::uint64_t before = sheet->intake()->generation();
    sheet->pasteImage();
    EXPECT_EQ(sheet->intake()->generation(), before); // the title took it as text

    sheet->emojiButton()->setFocus(); // a button, not a text field
    QCoreApplication::processEvents();
    sheet->pasteImage();
    ASSERT_TRUE(waitFor([&] { return sheet->intake()->running() == 0; }));
    // On failure the message prints the focus widget's class, the failure text and the generation.
    ASSERT_TRUE(backend->attachment().prepared())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none") << " "
        << backend->attachment().failureMessage().value_or("?") << " " << sheet->intake()->generation();
    EXPECT_EQ(backend->attachment().prepared()->displayName, std::string(ImageIntake::pastedName));
}

TEST_F(ComposerSheetTest, TypedLinkAsksAndIsSentWhenAttached)
{
    // Every input has surrounding whitespace. The expected message has a trimmed body and link and
    // no title, since the title is blank after trimming.
    sheet->bodyEditor()->setPlainText(QStringLiteral("  링크 보냄 \n"));
    sheet->titleField()->setText(QStringLiteral("   "));
    sheet->attachmentRow()->setLinkOpen(true);
    sheet->attachmentRow()->linkField()->setText(QStringLiteral(" https://example.com/p.png "));
    sheet->show();
    sheet->send();
    // One question for the link that was typed but not attached, answered by the fixture with
    // attachAndSend.
    EXPECT_EQ(confirmations, 1);
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }));
    const auto messages = sent();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].image, "https://example.com/p.png");
    EXPECT_EQ(messages[0].body, "링크 보냄");
    EXPECT_FALSE(messages[0].title);
}

TEST_F(ComposerSheetTest, ReturnInASingleLineFieldNeverSends)
{
    sheet->bodyEditor()->setPlainText(QStringLiteral("내일 소풍 가나요?"));
    // Segment 1 is the ask kind, which shows the choice fields whose Return is checked below.
    sheet->kindSegment()->segment(1)->click();
    sheet->choiceFields()[0]->setText(QStringLiteral("참석"));
    sheet->choiceFields()[1]->setText(QStringLiteral("불참"));
    // Turning the schedule on shows the schedule field, so its Return is covered too.
    sheet->scheduleToggle()->setChecked(true);
    // Events are processed first, so a send started by a queued event would still be seen.
    const auto nothingWent = [&](const QString& where) {
        QApplication::processEvents();
        EXPECT_TRUE(sheet->isVisible()) << where.toStdString();
        EXPECT_FALSE(sheet->sending()) << where.toStdString();
    };

    // What an operator types in the link field, from no address to one that attaches: the field's
    // Return attaches it or says why not, and sends nothing.
    AttachmentRow* row = sheet->attachmentRow();
    // The three inputs are not an address, an address with a refused scheme, and an address that
    // attaches; only the last should change the attachment.
    for (const QString& link : {QStringLiteral("사진 주소"), QStringLiteral("ftp://example.com/a.png"),
                                QStringLiteral("https://example.com/a.png")}) {
        row->setLinkOpen(true);
        row->linkField()->setText(link);
        ASSERT_TRUE(testing::focusIn(sheet.get(), row->linkField()));
        QTest::keyClick(row->linkField(), Qt::Key_Return);
        nothingWent(link);
    }
    EXPECT_EQ(backend->attachment(), AttachmentState::linked("https://example.com/a.png"));
    EXPECT_FALSE(row->linkOpen());
    // The field closed under the key: a second Return, or the key held down, lands in the body.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    nothingWent(QStringLiteral("a second Return after attaching"));
    EXPECT_EQ(QApplication::focusWidget(), sheet->bodyEditor());

    std::vector<QWidget*> fields{sheet->titleField(), sheet->deadlineEdit(), sheet->scheduleEdit()};
    fields.insert(fields.end(), sheet->choiceFields().begin(), sheet->choiceFields().end());
    for (QWidget* field : fields) {
        ASSERT_TRUE(testing::focusIn(sheet.get(), field));
        QTest::keyClick(field, Qt::Key_Return);
        nothingWent(QString::fromLatin1(field->metaObject()->className()));
    }
    EXPECT_EQ(confirmations, 0);
    EXPECT_TRUE(sent().empty());

    // Sending takes the button or Ctrl+Return.
    sheet->scheduleToggle()->setChecked(false);
    ASSERT_TRUE(testing::focusIn(sheet.get(), sheet->titleField()));
    QTest::keyClick(sheet->titleField(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }));
    const auto messages = sent();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].image, "https://example.com/a.png");
}

TEST_F(ComposerSheetTest, ReturnInTheUnattachedLinkQuestionSendsNothing)
{
    // With no confirmer, the sheet is expected to open a modal question; the queued Return should
    // take its non-sending answer.
    sheet->setLinkConfirmer(nullptr);
    sheet->bodyEditor()->setPlainText(QStringLiteral("링크를 붙이지 않음"));
    sheet->attachmentRow()->setLinkOpen(true);
    sheet->attachmentRow()->linkField()->setText(QStringLiteral("https://example.com/p.png"));
    sheet->show();
    testing::pressInNextModal(Qt::Key_Return);
    sheet->send();
    EXPECT_FALSE(sheet->sending());
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_TRUE(backend->attachment().isEmpty());
    QApplication::processEvents();
    EXPECT_TRUE(sent().empty());
}

TEST_F(ComposerSheetTest, TheErrorLineTellsWhatIsWrongNow)
{
    ComposerSheet::Deps deps = sheetDeps();
    // The real validation functions replace the fixture's checks here, since duplicate choices are
    // only caught there.
    deps.checks.content = &ComposerValidation::validateContent;
    deps.checks.schedule = &ComposerValidation::validateSchedule;
    sheet = std::make_unique<ComposerSheet>(std::move(deps));
    sheet->kindSegment()->segment(1)->click();
    sheet->bodyEditor()->setPlainText(QStringLiteral("소풍 가나요?"));
    sheet->choiceFields()[0]->setText(QStringLiteral("참석"));
    // The leading space makes this a duplicate once trimmed, so the duplicate message is expected.
    sheet->choiceFields()[1]->setText(QStringLiteral(" 참석"));
    sheet->show();
    const auto line = [&] { return sheet->errorLabel()->isVisible() ? sheet->errorLabel()->text() : QString(); };

    sheet->send();
    EXPECT_EQ(line(), QStringLiteral("같은 선택지가 두 번 들어갔습니다."));
    sheet->choiceFields()[1]->setText(QStringLiteral("불참"));
    // Once the line is showing, it clears as soon as the choices are corrected.
    EXPECT_EQ(line(), QString());
    // Fixed, nothing is said until the next send; from then on the line follows again.
    sheet->choiceFields()[1]->clear();
    // After the correction the line stays silent until the next send, even for a new error.
    EXPECT_EQ(line(), QString());
    sheet->send();
    EXPECT_EQ(line(), QStringLiteral("선택지를 2개 이상 입력해 주세요."));
    sheet->choiceFields()[1]->setText(QStringLiteral("참석"));
    EXPECT_EQ(line(), QStringLiteral("같은 선택지가 두 번 들어갔습니다."));
    sheet->choiceFields()[1]->setText(QStringLiteral("불참"));
    sheet->scheduleToggle()->setChecked(true);
    // Ten seconds ahead is inside the one-minute limit.
    sheet->scheduleEdit()->setDateTime(QDateTime::currentDateTime().addSecs(10));
    sheet->send();
    EXPECT_EQ(line(), QStringLiteral("예약 시각은 최소 1분 뒤여야 합니다."));
    sheet->scheduleToggle()->setChecked(false);
    // Turning the schedule off takes its error away at once.
    EXPECT_EQ(line(), QString());
    EXPECT_TRUE(sent().empty());
}

TEST_F(ComposerSheetTest, TheWheelChangesNoDateItPassesOver)
{
    sheet->kindSegment()->segment(1)->click();
    sheet->scheduleToggle()->setChecked(true);
    ASSERT_TRUE(testing::focusIn(sheet.get(), sheet->titleField()));
    // Ask plus schedule show at least the deadline and schedule edits for the wheel to pass over.
    ASSERT_GE(testing::shownValueFields(*sheet).size(), 2u);
    EXPECT_EQ(testing::valuesTheWheelChanged(*sheet), std::vector<std::string>{});
}

TEST_F(ComposerSheetTest, EscapeClosesTheEmojiPopoverOnly)
{
    ASSERT_TRUE(testing::focusIn(sheet.get(), sheet->bodyEditor()));
    sheet->emojiButton()->click();
    QWidget* popover = QApplication::activePopupWidget();
    ASSERT_TRUE(popover);
    // The key goes to the widget focused inside the popover, or to the popover itself when none
    // is.
    QTest::keyClick(popover->focusWidget() ? popover->focusWidget() : popover, Qt::Key_Escape);
    EXPECT_FALSE(popover->isVisible());
    EXPECT_TRUE(sheet->isVisible());
}

TEST_F(ComposerSheetTest, RefusedLinkShowsTheSchemeLineAndPlainHttpIsTaken)
{
    sheet->show();
    AttachmentRow* row = sheet->attachmentRow();
    row->setLinkOpen(true);
    row->linkField()->setText(QStringLiteral("ftp://example.com/a.png"));
    // submitLink is what the field's Return does; an ftp address must stay in the field with the
    // reason shown.
    row->submitLink();
    EXPECT_TRUE(row->linkBad());
    EXPECT_TRUE(row->linkOpen());
    EXPECT_TRUE(row->badLinkLine()->isVisible());
    EXPECT_EQ(row->badLinkLine()->text(), QStringLiteral("http:// 또는 https:// 로 시작하는 주소를 입력해 주십시오."));
    EXPECT_EQ(row->linkField()->text(), QStringLiteral("ftp://example.com/a.png"));
    screenshot(*sheet, "composer-bad-link.png");
    row->linkField()->setText(QStringLiteral("http://example.com/a.png"));
    row->submitLink();
    EXPECT_FALSE(row->linkOpen());
    EXPECT_TRUE(row->linkField()->text().isEmpty());
    EXPECT_EQ(backend->attachment(), AttachmentState::linked("http://example.com/a.png"));
}

TEST_F(ComposerSheetTest, AskWithChoicesAndScheduledSend)
{
    sheet->kindSegment()->segment(1)->click();
    EXPECT_EQ(sheet->kind(), "ask");
    // Six adds stop at the cap of six fields, and the add button is hidden once the cap is
    // reached.
    for (int i = 0; i < 6; ++i)
        sheet->addChoice();
    EXPECT_EQ(sheet->choiceFields().size(), 6u);
    EXPECT_FALSE(sheet->addChoiceButton()->isVisibleTo(sheet.get()));
    sheet->choiceFields()[0]->setText(QStringLiteral(" 참석 "));
    sheet->choiceFields()[1]->setText(QStringLiteral("불참"));
    // Removing index 2 repeatedly keeps the first two fields, which hold the texts.
    while (sheet->choiceFields().size() > 2)
        sheet->removeChoice(2);
    EXPECT_EQ(sheet->choiceFields().size(), 2u);
    sheet->bodyEditor()->setPlainText(QStringLiteral("소풍 가나요?"));
    sheet->show();
    screenshot(*sheet, "composer-ask.png");
    // The choices are sent trimmed: " 참석 " becomes "참석".
    EXPECT_EQ(sheet->sendChoices(), (std::vector<std::string>{"참석", "불참"}));

    sheet->scheduleToggle()->setChecked(true);
    EXPECT_EQ(sheet->sendButton()->text(), QStringLiteral("예약하기"));
    sheet->scheduleEdit()->setDateTime(QDateTime::currentDateTime().addSecs(10));
    sheet->send();
    EXPECT_EQ(sheet->errorLabel()->text(), QStringLiteral("예약 시각은 최소 1분 뒤여야 합니다."));
    sheet->scheduleEdit()->setDateTime(QDateTime::currentDateTime().addSecs(3600));
    // An hour ahead passes the one-minute rule, and the deadline lies after the scheduled time.
    sheet->deadlineEdit()->setDateTime(QDateTime::currentDateTime().addSecs(7200));
    sheet->send();
    ASSERT_TRUE(waitFor([&] { return !sheet->isVisible(); }));
    std::size_t scheduled = 0;
    service.withState([&](standin::State& s) {
        scheduled = s.scheduled.size();
        // Every scheduled entry should carry both choices in its send body.
        for (const auto& [id, m] : s.scheduled)
            EXPECT_EQ(m.sendBody.value("choices", nlohmann::json()), nlohmann::json({"참석", "불참"}));
    });
    EXPECT_EQ(scheduled, 1u);
    EXPECT_EQ(backend->toasts, std::vector<std::string>{"예약했습니다"});
}

TEST_F(ComposerSheetTest, FailureAfterTheSheetClosedBecomesAToast)
{
    // The first message send is held for 300 ms and then fails with 429. The sheet is destroyed
    // before the reply arrives.
    service.failNext("POST", "/v1/console/applications/" + backend->channel().id + "/messages", 1,
                     standin::Response::error(429, "quota_exceeded", "Daily quota exceeded"));
    service.delayNext("POST", "/v1/console/applications/" + backend->channel().id + "/messages", 1,
                      std::chrono::milliseconds(300));
    sheet->bodyEditor()->setPlainText(QStringLiteral("안녕하세요"));
    sheet->show();
    sheet->send();
    EXPECT_EQ(sheet->sendButton()->text(), QStringLiteral("보내는 중…"));
    // The send is still running when the sheet is destroyed, so its failure is expected to reach
    // the backend as a toast.
    sheet.reset();
    ASSERT_TRUE(waitFor([&] { return !backend->toasts.empty(); }));
    EXPECT_EQ(backend->toasts.front(), std::string(ComposerRules::quotaText));
}

// A question with every choice and an error is taller than the screen: the sheet stays on the
// screen with its form scrolling and 보내기/취소 in sight; it shrinks back when the question goes.
TEST_F(ComposerSheetTest, FitsTheScreenWithItsButtonsInSightAndShrinksBack)
{
    ScreenFit::keepWindowsOnScreen(qApp);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    sheet->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
    QTest::qWait(20);
    // The height of the notice kind, which the sheet should return to at the end.
    const int notice = sheet->height();

    sheet->kindSegment()->setKind("ask");
    while (sheet->choiceFields().size() < 6)
        sheet->addChoice();
    sheet->bodyEditor()->setPlainText(QStringLiteral("체험 학습 장소를 골라 주세요"));
    sheet->send(); // the choices are empty: an error line
    ASSERT_TRUE(sheet->errorLabel()->isVisible());
    // A poll, because the resize follows the layout through the event loop; the extra 50 ms lets
    // it settle before positions are read.
    QTRY_VERIFY(sheet->height() > notice);
    QTest::qWait(50);
    EXPECT_TRUE(area.contains(sheet->frameGeometry())) << sheet->frameGeometry().y() << "+" << sheet->frameGeometry().height();
    testing::expectButtonsInside(sheet.get(), "question with six choices");
    // The cancel button is found by its object name.
    for (QWidget* button : std::initializer_list<QWidget*>{sheet->sendButton(), sheet->findChild<QPushButton*>(QStringLiteral("cancelButton"))}) {
        ASSERT_TRUE(button);
        EXPECT_TRUE(sheet->rect().contains(QRect(button->mapTo(sheet.get(), QPoint(0, 0)), button->size())));
    }

    // Switching back to notice and hiding the error line are both needed for the height to return.
    sheet->kindSegment()->setKind("notice");
    sheet->errorLabel()->hide();
    QTRY_COMPARE(sheet->height(), notice);
}

// A screen reader reads the title and the body by what they show: the title by its placeholder,
// the body by the hint drawn over it, which follows the kind of message.
TEST_F(ComposerSheetTest, EveryFieldAndButtonIsNamedForScreenReaders)
{
    // The controls are named across the whole application before the sheet is shown and checked.
    AccessibleNames::nameUnnamedControls(*qApp);
    sheet->show();
    QCoreApplication::processEvents();
    EXPECT_EQ(testing::unnamedControls(*sheet), QStringList{});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(sheet->titleField())->text(QAccessible::Name), QStringLiteral("제목 (선택)"));
    const QString bodyName = QAccessible::queryAccessibleInterface(sheet->bodyEditor())->text(QAccessible::Name);
    EXPECT_FALSE(bodyName.isEmpty());
}

TEST_F(ComposerSheetTest, EmojiGoToTheLastFocusedFieldAndRecentsAreShared)
{
    sheet->show();
    // No field has been focused yet, so the first pick is expected in the body.
    sheet->emojiButton()->pick("🎉");
    EXPECT_EQ(sheet->bodyEditor()->toPlainText(), QStringLiteral("🎉"));
    sheet->titleField()->setFocus();
    QCoreApplication::processEvents();
    sheet->emojiButton()->openPopover();
    sheet->emojiButton()->pick("👍");
    EXPECT_EQ(sheet->titleField()->text(), QStringLiteral("👍"));
    EXPECT_TRUE(sheet->emojiButton()->popover()->isVisible()); // stays open for the next one
    screenshot(*sheet->emojiButton()->popover(), "emoji-popover.png");

    // The second picker shares the defaults store and should read the recents newest first.
    EmojiPickerButton other(&defaults);
    EXPECT_EQ(other.recents(), (std::vector<std::string>{"👍", "🎉"}));
}

// At the foot of the screen the palette opens above its button, whole on the screen (scrolling
// where it is taller than the room); a pick leaves every emoji where it was under the pointer.
TEST_F(ComposerSheetTest, EmojiPaletteStaysOnTheScreenAndStillUnderThePointer)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget host;
    auto* button = new EmojiPickerButton(&defaults, &host);
    button->move(10, 4);
    host.resize(200, 40);
    // The host sits 60 pixels above the available bottom, leaving no room for the palette below
    // its button.
    host.move(area.left() + 40, area.bottom() - 60);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    button->openPopover();
    QFrame* popover = button->popover();
    ASSERT_TRUE(popover->isVisible());
    QTest::qWait(20);
    EXPECT_TRUE(area.contains(popover->frameGeometry())) << popover->frameGeometry().y() << "+" << popover->height();
    // The popover's bottom lies above the button's top.
    EXPECT_LT(popover->geometry().bottom(), button->mapToGlobal(QPoint(0, 0)).y()); // above the button

    QList<QToolButton*> cells = button->grid()->findChildren<QToolButton*>();
    ASSERT_GT(cells.size(), 20);
    // A QPointer becomes null if its cell is deleted, so cells rebuilt after the pick fail the
    // check instead of crashing it.
    std::vector<QPointer<QToolButton>> kept(cells.begin(), cells.end());
    std::vector<QPoint> places;
    for (QToolButton* cell : cells)
        places.push_back(cell->mapToGlobal(QPoint(0, 0)));
    cells[3]->click();
    QTest::qWait(20);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        ASSERT_TRUE(kept[i]) << i;
        EXPECT_EQ(kept[i]->mapToGlobal(QPoint(0, 0)), places[i]) << i;
    }
    // The next opening has the pick among the recents.
    popover->hide();
    button->openPopover();
    // The picked fourth cell's emoji should now lead the recents.
    EXPECT_EQ(button->recents().front(), cells[3]->text().toStdString());
}

} // namespace
} // namespace pelimo

namespace pelimo {
namespace {

TEST_F(ComposerSheetTest, DropTakesTheFirstImageOnlyAndClosingForgetsThePrefill)
{
    QTemporaryDir dir;
    QStringList paths;
    // Three image files are created, but only one upload is expected.
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        QImage image(60, 40, QImage::Format_RGB32);
        image.fill(Qt::yellow);
        paths << dir.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(image.save(paths.back()));
    }
    QMimeData text;
    text.setText(QStringLiteral("그냥 글"));
    // Text alone is not an image the intake can use.
    EXPECT_FALSE(ImageIntake::hasUsableImage(&text));

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1]), QUrl::fromLocalFile(paths[2])});
    ASSERT_TRUE(ImageIntake::hasUsableImage(&files));
    ASSERT_TRUE(sheet->intake()->takeMime(&files, QString::fromUtf8(ImageIntake::droppedName.data())));
    ASSERT_TRUE(waitFor([&] { return sheet->intake()->running() == 0; }));
    ASSERT_TRUE(backend->attachment().url());
    EXPECT_EQ(backend->attachment().prepared()->displayName, std::string(ImageIntake::droppedName));
    // The service's POST requests to image paths are counted; exactly one shows the second and
    // third files were ignored.
    std::size_t uploads = 0;
    for (const auto& r : service.requests())
        if (r.method == "POST" && r.path.ends_with("/images"))
            ++uploads;
    EXPECT_EQ(uploads, 1u);

    backend->hasPrefill = true;
    // Three names should read as the first one plus a count of the other two.
    backend->prefill = {"홍길동", "김민지", "이서준"};
    sheet->show();
    sheet->bodyEditor()->setPlainText(QStringLiteral("x")); // a refresh reads the label again
    EXPECT_EQ(sheet->recipientsLabel()->text(), QStringLiteral("홍길동 외 2명"));
    // Closing the sheet should forget the prefill.
    sheet->reject();
    EXPECT_FALSE(backend->hasPrefill);
}

// A linked image's thumbnail comes through the image loader from the link's address: the grey
// square while it loads, the picture once it is there. An address that cannot be loaded keeps
// the grey square beside the address; the answer for a link replaced meanwhile is dropped.
TEST_F(ComposerSheetTest, LinkedImageThumbnailLoadsThroughTheImageLoader)
{
    QImage red(300, 200, QImage::Format_RGB32);
    red.fill(QColor(220, 30, 30));
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(red.save(&buffer, "JPEG", 90));
    service.withState([&](standin::State& s) { s.media["linked.jpg"] = jpeg.toStdString(); });
    const std::string found = service.baseUrl() + "/media/linked.jpg";
    const std::string missing = service.baseUrl() + "/media/missing.jpg";
    const auto fetches = [&](const std::string& name) {
        int count = 0;
        for (const auto& r : service.requests())
            if (r.method == "GET" && r.path == "/media/" + name)
                ++count;
        return count;
    };

    // Linked images are outside addresses: the stand-in's media are reachable as the service's own.
    CurlTransport::Options options;
    // The service's base address counts as a trusted loopback origin, so the loader may fetch its
    // media.
    options.trustedLoopbackOrigin = service.baseUrl();
    ImageLoader loader(ImageLoader::Setup{std::make_shared<CurlTransport>(options), std::nullopt, &pool});
    ComposerSheet::Deps deps = sheetDeps();
    deps.loader = &loader;
    ComposerSheet linked(std::move(deps));
    linked.show();
    AttachmentRow* row = linked.attachmentRow();
    int settled = 0;
    QObject::connect(row, &AttachmentRow::linkPreviewSettled, [&] { ++settled; });
    // The centre pixel of the thumbnail label shows whether the picture or the grey square is
    // drawn.
    const auto centre = [row] {
        const QImage shown = row->thumbnailLabel()->pixmap().toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2);
    };

    backend->setAttachment(AttachmentState::linked(found));
    // Right after the link is set, the grey square shows and no picture yet.
    EXPECT_FALSE(row->thumbnailShown());
    EXPECT_EQ(row->textLabel()->text().toStdString(), found);
    ASSERT_TRUE(waitFor([&] { return settled == 1; }));
    EXPECT_TRUE(row->thumbnailShown());
    // High red and low green show the red picture; alpha 255 shows it is opaque.
    EXPECT_GT(centre().red(), 180);
    EXPECT_LT(centre().green(), 80);
    EXPECT_EQ(centre().alpha(), 255);
    EXPECT_FALSE(row->clearButton()->isHidden());
    EXPECT_EQ(row->clearButton()->toolTip(), QStringLiteral("첨부 제거"));
    EXPECT_EQ(fetches("linked.jpg"), 1);
    screenshot(linked, "composer-linked.png");

    backend->setAttachment(AttachmentState::linked(missing));
    EXPECT_FALSE(row->thumbnailShown());
    ASSERT_TRUE(waitFor([&] { return settled == 2; }));
    EXPECT_FALSE(row->thumbnailShown());
    // The alpha between 0 and 128 is the translucent grey square.
    EXPECT_GT(centre().alpha(), 0); // the translucent grey square, not a hole
    EXPECT_LT(centre().alpha(), 128);
    EXPECT_EQ(row->textLabel()->text().toStdString(), missing);
    EXPECT_FALSE(row->clearButton()->isHidden());

    // Replaced before its picture arrives: the late answer leaves the newer link's square alone.
    backend->setAttachment(AttachmentState::linked(found));
    backend->setAttachment(AttachmentState::linked(missing));
    // Two fetches of the found picture, but only three settlements, show the late answer was
    // dropped.
    ASSERT_TRUE(waitFor([&] { return settled == 3 && fetches("linked.jpg") == 2; }));
    // Half a second more confirms the dropped answer never settles later.
    QTest::qWait(500);
    EXPECT_EQ(settled, 3);
    EXPECT_FALSE(row->thumbnailShown());

    // Cleared: the picker returns, and no thumbnail is fetched for nothing.
    backend->setAttachment(AttachmentState::empty());
    EXPECT_TRUE(row->pickButton()->isVisible());
    // The fetch count stays at two after the clear, so nothing new was requested.
    EXPECT_EQ(fetches("linked.jpg"), 2);
    linked.reject();
}

} // namespace
} // namespace pelimo
