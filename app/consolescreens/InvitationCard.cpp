/*
 * Draws a fixed 640 × 800 invitation card for a channel and hosts the dialog that previews, copies
 * and saves it. paint lays the card out top to bottom with a running y offset, render draws it
 * into a double-resolution image, and renderPNG encodes that image. InvitationSheet renders a
 * fresh card for each preview, copy and save, so avatar images that arrive later appear in all of
 * them. Copy and save both go through renderPNG and report any failure on the sheet's red error
 * line.
 */
#include "app/consolescreens/InvitationCard.h"

#include "app/common/QtText.h"
#include "app/common/ScreenFit.h"
#include "app/consolescreens/ConsoleParts.h"
#include "app/inbox/AvatarImages.h"
#include "app/inbox/InboxPainting.h"
#include "app/sheets/SheetParts.h"
#include "app/style/SymbolIcons.h"
#include "core/console/MyChannelLogic.h"
#include "core/consolescreens/ConsoleScreenRules.h"
#include "platform/qr/InviteQRImage.h"

#include <QApplication>
#include <QBuffer>
#include <QCache>
#include <QClipboard>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

namespace pelimo {

namespace InvitationCard {

namespace {

// Takes components in the 0 to 1 range, so rgb(1, 1, 1) is white.
QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

QFont cardFont(qreal size, QFont::Weight weight, bool mono = false)
{
    QFont font = InboxPainting::font(size, weight);
    if (mono) {
        // The families are tried in order, with the monospace style hint as a last resort, so the
        // subscription code keeps even character widths wherever the first family is missing.
        font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Noto Sans Mono CJK KR"),
                          QStringLiteral("monospace")});
        font.setStyleHint(QFont::Monospace);
    }
    return font;
}

} // namespace

QImage qrFor(const QString& shareLink)
{
    // Holds the QR images of up to eight links for the life of the process; QCache owns each
    // inserted pointer and drops the least recently used one beyond that. A null image is cached
    // too, so a link whose code cannot be made is not tried again.
    static QCache<QString, QImage> cache(8);
    if (auto* hit = cache.object(shareLink))
        return *hit;
    QImage image = InviteQRImage::image(shareLink, 8);
    cache.insert(shareLink, new QImage(image));
    return image;
}

void paint(QPainter& painter, const ConsoleAppDetail& channel, AvatarImages* avatars)
{
    // Saved here and restored at the end, so the caller gets its pen, brush, font and hints back
    // unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF card(0, 0, width, height);
    painter.fillRect(card, Qt::white);

    const QColor ink = rgb(0.043, 0.047, 0.055);
    const QColor body = rgb(0.247, 0.247, 0.275);
    // A running top edge: each block below adds its own gap and height, so removing a block moves
    // everything after it up.
    qreal y = 52;

    // Header: avatar, name, invitation line.
    const QRectF avatar((width - 56) / 2.0, y, 56, 56);
    InboxPainting::paintAvatar(painter, avatar, channel.name, channel.defaultIcon, false, avatars);
    y += 56 + 14;
    QFont nameFont = cardFont(34, QFont::Black);
    nameFont.setLetterSpacing(QFont::AbsoluteSpacing, -1.2);
    painter.setFont(nameFont);
    painter.setPen(ink);
    const QFontMetricsF nameMetrics(nameFont);
    // Long names are cut with an ellipsis to the 580-pixel band left by 30-pixel margins on both
    // sides of the 640-wide card.
    const QString name = nameMetrics.elidedText(shownText(channel.name), Qt::ElideRight, width - 60);
    painter.drawText(QRectF(30, y, width - 60, nameMetrics.height()), Qt::AlignHCenter | Qt::AlignTop, name);
    y += nameMetrics.height() + 14;
    const QFont lineFont = cardFont(17, QFont::Normal);
    painter.setFont(lineFont);
    painter.setPen(body);
    painter.drawText(QRectF(0, y, width, QFontMetricsF(lineFont).height()), Qt::AlignHCenter | Qt::AlignTop,
                     QStringLiteral("채널에 초대합니다"));
    y += QFontMetricsF(lineFont).height();

    // QR block, left out when the code cannot be made.
    const QString link = QString::fromStdString(MyChannelLogic::shareLink(channel.subscribeCode));
    // When qrFor returns a null image, y skips the QR block's 36 + 268 pixels and the code capsule
    // follows the invitation line directly.
    const QImage qr = qrFor(link);
    if (!qr.isNull()) {
        y += 36;
        // A 268-pixel square centred horizontally, at x = (640 − 268) / 2 = 186; the outline is
        // inset by half a pixel so its 1-pixel stroke stays inside the box.
        const QRectF box((width - 268) / 2.0, y, 268, 268);
        painter.setBrush(Qt::white);
        painter.setPen(QPen(rgb(0.894, 0.894, 0.906), 1));
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        painter.save();
        // Smoothing off keeps the code's modules hard-edged when the QR image is scaled into the
        // 240-pixel square left inside the 14-pixel padding.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.drawImage(box.adjusted(14, 14, -14, -14), qr);
        painter.restore();
        y += 268;
    }

    // Code capsule.
    y += 24;
    QFont codeFont = cardFont(30, QFont::Bold, true);
    codeFont.setLetterSpacing(QFont::AbsoluteSpacing, 4);
    const QFontMetricsF codeMetrics(codeFont);
    const QString code = QString::fromStdString(channel.subscribeCode);
    // The capsule is the code's width plus 24 pixels on each side, capped at 600 so it keeps 20
    // pixels from each card edge; a wider code is shortened in the middle below.
    const qreal codeWidth = std::min<qreal>(codeMetrics.horizontalAdvance(code) + 48, width - 40);
    const QRectF capsule((width - codeWidth) / 2.0, y, codeWidth, codeMetrics.height() + 20);
    painter.setPen(Qt::NoPen);
    painter.setBrush(rgb(1.0, 0.945, 0.925));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    painter.setFont(codeFont);
    painter.setPen(rgb(0.878, 0.333, 0.18));
    painter.drawText(capsule.adjusted(24, 10, -24, -10), Qt::AlignCenter,
                     codeMetrics.elidedText(code, Qt::ElideMiddle, capsule.width() - 48));
    y += capsule.height();

    // Steps, a leading-aligned block centred in the card.
    y += 36;
    const QStringList steps = {QStringLiteral("App Store 또는 Google Play에서 'Pelimo'를 설치하세요"),
                               QStringLiteral("채널 추가에서 QR을 스캔하거나 코드를 입력하세요"),
                               QStringLiteral("완료! 이제 알림을 받을 수 있습니다")};
    const QFont stepFont = cardFont(15, QFont::Normal);
    const QFontMetricsF stepMetrics(stepFont);
    qreal blockWidth = 0;
    // The block is as wide as its longest row: 22 for the number dot, 10 of gap, then the text.
    // Centring the block, rather than each line, keeps the dots in one column.
    for (const auto& step : steps)
        blockWidth = std::max(blockWidth, 22 + 10 + stepMetrics.horizontalAdvance(step));
    const qreal left = (width - blockWidth) / 2.0;
    // Rows are at least as tall as the 22-pixel dot, sit 10 pixels apart, and centre the dot
    // vertically.
    const qreal rowHeight = std::max<qreal>(22, stepMetrics.height());
    for (int i = 0; i < steps.size(); ++i) {
        const qreal rowTop = y + i * (rowHeight + 10);
        const QRectF dot(left, rowTop + (rowHeight - 22) / 2, 22, 22);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ink);
        painter.drawEllipse(dot);
        painter.setPen(Qt::white);
        painter.setFont(cardFont(13, QFont::Bold));
        painter.drawText(dot, Qt::AlignCenter, QString::number(i + 1));
        painter.setPen(body);
        painter.setFont(stepFont);
        painter.drawText(QRectF(left + 32, rowTop, width - left - 32, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         steps[i]);
    }

    // Web address at the bottom.
    const QFont webFont = cardFont(13, QFont::DemiBold, true);
    painter.setFont(webFont);
    painter.setPen(rgb(0.443, 0.443, 0.478));
    const qreal webHeight = QFontMetricsF(webFont).height();
    // Placed 36 pixels above the card's bottom edge, independent of y, so it stays put whatever
    // space the blocks above take.
    painter.drawText(QRectF(0, height - 36 - webHeight, width, webHeight), Qt::AlignCenter, ConsoleParts::webHost());
    painter.restore();
}

QImage render(const ConsoleAppDetail& channel, AvatarImages* avatars)
{
    // setDevicePixelRatio(2) below lets paint keep working in 640 × 800 logical coordinates on the
    // doubled image; a null image from a failed allocation is returned unpainted, and renderPNG
    // turns it into no bytes.
    QImage image(width * 2, height * 2, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(2);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter, channel, avatars);
    return image;
}

std::optional<QByteArray> renderPNG(const ConsoleAppDetail& channel, AvatarImages* avatars)
{
    const QImage image = render(channel, avatars);
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Light compression: the card is mostly flat colour, and the encoding runs on the GUI thread.
    if (!image.save(&buffer, "PNG", 80))
        return std::nullopt;
    return bytes;
}

} // namespace InvitationCard

InvitationSheet::InvitationSheet(ConsoleAppDetail channel, AvatarImages* avatars, QWidget* parent)
    : QDialog(parent)
    , channel_(std::move(channel))
    , avatars_(avatars)
{
    setObjectName(QStringLiteral("invitationSheet"));
    setWindowTitle(QStringLiteral("초대장"));
    setModal(true);
    // Starts in the Pictures folder, or in the home folder when no Pictures location is reported,
    // with the suggested name appended after a slash.
    chooser_ = [](QWidget* parent, const QString& suggested) {
        QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        if (folder.isEmpty())
            folder = QStandardPaths::writableLocation(QStandardPaths::HomeLocation);
        return QFileDialog::getSaveFileName(parent, QString(), folder + QLatin1Char('/') + suggested,
                                            QStringLiteral("PNG (*.png)"));
    };

    preview_ = new QLabel(this);
    preview_->setObjectName(QStringLiteral("invitationPreview"));
    // 352 × 440 has the card's 4 : 5 ratio, so the scaled card fills the label exactly.
    preview_->setFixedSize(352, 440);
    error_ = ConsoleParts::plainLabel(QString(), 12, QFont::Normal, this);
    error_->setObjectName(QStringLiteral("invitationError"));
    error_->setWordWrap(true);
    QPalette errorPalette = error_->palette();
    errorPalette.setColor(QPalette::WindowText, ConsoleParts::red());
    error_->setPalette(errorPalette);
    error_->hide();

    copy_ = new QPushButton(this);
    copy_->setObjectName(QStringLiteral("invitationCopy"));
    auto* save = new QPushButton(QStringLiteral("PNG 저장…"), this);
    save->setObjectName(QStringLiteral("invitationSave"));
    auto* close = new QPushButton(QStringLiteral("닫기"), this);
    for (auto* button : {copy_, save, close}) {
        button->setFont(InboxPainting::font(12.5));
        // With auto-default off, no button becomes the default when it has focus, so Return does
        // not trigger copy, save or close.
        button->setAutoDefault(false);
    }
    auto setCopied = [this](bool copied) {
        copy_->setText(copied ? QStringLiteral("복사됨") : QStringLiteral("클립보드 복사"));
        copy_->setIcon(SymbolIcons::icon(copied ? "checkmark" : "doc.on.doc", palette().color(QPalette::ButtonText)));
    };
    setCopied(false);
    connect(copy_, &QPushButton::clicked, this, [this, setCopied] {
        // copyImage increases copyGeneration_ only after the clipboard is set, so comparing it
        // with the earlier value tells this handler whether the copy worked; on failure the button
        // keeps its text and only the error line shows.
        const int before = copyGeneration_;
        copyImage();
        if (copyGeneration_ != before) {
            setCopied(true);
            // Each copy's reset runs on its own: the first one ends "복사됨" 1.5 s after it.
            QTimer::singleShot(1500, this, [setCopied] { setCopied(false); });
        }
    });
    connect(save, &QPushButton::clicked, this, &InvitationSheet::saveImage);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(copy_);
    buttons->addWidget(save);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(0);
    // The card scrolls where the screen is too short for it; the buttons stay in sight.
    layout->addWidget(SheetParts::formScroll(preview_, this), 1);
    ScreenFit::followContent(this);
    layout->addSpacing(12);
    layout->addWidget(error_);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setFixedWidth(392);

    refreshPreview();
    // Redraws when an avatar image becomes ready, so the preview picks up images that load after
    // the sheet opened.
    if (avatars_)
        connect(avatars_, &AvatarImages::imageReady, this, &InvitationSheet::refreshPreview);
}

void InvitationSheet::refreshPreview()
{
    const QImage card = InvitationCard::render(channel_, avatars_);
    const qreal dpr = devicePixelRatioF();
    // Scaled to the label's size in device pixels, 704 × 880 at a ratio of 2 from the 1,280 ×
    // 1,600 render; setting the same ratio on the result makes it 352 × 440 logical pixels again.
    QImage scaled = card.scaled(QSize(352, 440) * dpr, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    // Rounded corners and a thin outline around the preview.
    QImage framed(scaled.size(), QImage::Format_ARGB32_Premultiplied);
    framed.setDevicePixelRatio(dpr);
    framed.fill(Qt::transparent);
    QPainter painter(&framed);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    // The clip and outline are in logical coordinates, which framed's device pixel ratio maps onto
    // its pixels; the half-pixel inset keeps the outline inside the image.
    clip.addRoundedRect(QRectF(0, 0, 352, 440).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    painter.setClipPath(clip);
    painter.drawImage(QPointF(0, 0), scaled);
    // Clipping is switched off before the outline so the path does not cut its own stroke in half.
    painter.setClipping(false);
    painter.setPen(QPen(InboxPainting::quaternary(palette()), 1));
    painter.drawPath(clip);
    painter.end();
    preview_->setPixmap(QPixmap::fromImage(framed));
}

void InvitationSheet::showError(const QString& text)
{
    // Stays until the sheet closes, like the other failure lines of the sheet.
    error_->setText(text);
    error_->show();
}

void InvitationSheet::copyImage()
{
    // The PNG is decoded back so the clipboard carries both the encoded bytes under image/png and
    // an image for programs that read image data; if either step fails, the error shows and
    // neither the clipboard nor copyGeneration_ changes.
    const auto png = InvitationCard::renderPNG(channel_, avatars_);
    QImage image;
    if (!png || !image.loadFromData(*png, "PNG")) {
        showError(QStringLiteral("이미지를 만들지 못했습니다."));
        return;
    }
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), *png);
    data->setImageData(image);
    QApplication::clipboard()->setMimeData(data);
    ++copyGeneration_;
}

void InvitationSheet::saveImage()
{
    const auto png = InvitationCard::renderPNG(channel_, avatars_);
    if (!png) {
        showError(QStringLiteral("이미지를 만들지 못했습니다."));
        return;
    }
    const QString suggested = QString::fromStdString(ConsoleScreenRules::invitationFileName(channel_.name));
    // A missing chooser counts as cancelled, like an empty answer, and returns without a message.
    QString path = chooser_ ? chooser_(this, suggested) : QString();
    if (path.isEmpty())
        return;
    // Case-insensitive, so a name typed as card.PNG is kept as is, while card becomes card.png.
    if (!path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        path += QStringLiteral(".png");
    // QSaveFile writes to a temporary file, and only commit() puts it in place, so a failed open,
    // short write or failed commit leaves any existing file at path as it was; errorString gives
    // the reason.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*png) != png->size() || !file.commit()) {
        showError(QStringLiteral("파일을 저장하지 못했습니다: %1").arg(file.errorString()));
        return;
    }
}

} // namespace pelimo
