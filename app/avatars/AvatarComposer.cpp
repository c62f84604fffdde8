/*
 * Builds 128-pixel channel icons as data URL text, either by drawing an SVG symbol over a gradient
 * preset or by cropping and scaling an uploaded picture file. The preset and symbol lists are
 * function-local statics built on their first call and returned by reference. Both render and
 * encodeUpload paint onto a transparent canvas, encode it into memory with encoded, and wrap the
 * bytes with dataUrl. encodeUpload tries PNG first and falls back to encodeJPEG when the PNG text
 * is longer than maxUploadText. The artwork resources are registered on the first symbolImage
 * call.
 */
#include "app/avatars/AvatarComposer.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>
#include <QSvgRenderer>

// The artworks live in a static library: its resources are registered by hand, once, before the
// first lookup (Q_INIT_RESOURCE must be used outside any namespace).
static void registerAvatarResources()
{
    Q_INIT_RESOURCE(avatars);
}

namespace pelimo::AvatarComposer {

namespace {

// The decoder's allocation limit for an upload, in MiB: far above a 16 MiB photograph's needs,
// far below what a decompression bomb asks for.
constexpr int uploadAllocationLimitMiB = 256;

// Base64 output is pure ASCII, so the Latin-1 conversion loses nothing; "image/png" gives
// "data:image/png;base64," followed by the encoded bytes.
QString dataUrl(const char* mime, const QByteArray& bytes)
{
    return QStringLiteral("data:%1;base64,").arg(QLatin1String(mime)) + QString::fromLatin1(bytes.toBase64());
}

// Writes through a QBuffer into an in-memory byte array. A quality of -1 leaves the format's
// default, and a failed save, such as a format with no writer, yields none.
std::optional<QByteArray> encoded(const QImage& image, const char* format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, quality))
        return std::nullopt;
    return bytes;
}

// Starts fully clear, so any pixel left unpainted stays transparent in the PNG.
QImage blankCanvas()
{
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    return canvas;
}

} // namespace

// The order is the order the picker shows. The transparent entry's two colours go unused, because
// render and the swatch skip the gradient for it.
const std::vector<Background>& backgrounds()
{
    static const std::vector<Background> list = {
        {QStringLiteral("transparent"), QColor(Qt::transparent), QColor(Qt::transparent), true},
        {QStringLiteral("white"), QColor(255, 255, 255), QColor(255, 255, 255), false},
        {QStringLiteral("dawn"), QColor(255, 199, 168), QColor(251, 156, 111), false},
        {QStringLiteral("blue"), QColor(187, 216, 255), QColor(143, 186, 255), false},
        {QStringLiteral("green"), QColor(187, 238, 203), QColor(140, 221, 166), false},
        {QStringLiteral("violet"), QColor(219, 208, 252), QColor(193, 174, 250), false},
        {QStringLiteral("slate"), QColor(220, 227, 236), QColor(180, 191, 205), false},
        {QStringLiteral("amber"), QColor(253, 233, 180), QColor(248, 214, 128), false},
    };
    return list;
}

const Background& initialBackground()
{
    // Depends on the list order, so inserting a preset before "dawn" changes the starting preset.
    return backgrounds()[2];
}

const std::vector<Symbol>& symbols()
{
    static const std::vector<Symbol> list = {
        {QStringLiteral("star"), QStringLiteral("별")},          {QStringLiteral("heart"), QStringLiteral("하트")},
        {QStringLiteral("chat"), QStringLiteral("말풍선")},      {QStringLiteral("mail"), QStringLiteral("메일")},
        {QStringLiteral("money"), QStringLiteral("머니백")},     {QStringLiteral("package"), QStringLiteral("택배")},
        {QStringLiteral("gift"), QStringLiteral("선물")},        {QStringLiteral("party"), QStringLiteral("파티")},
        {QStringLiteral("trophy"), QStringLiteral("트로피")},    {QStringLiteral("rocket"), QStringLiteral("로켓")},
        {QStringLiteral("fire"), QStringLiteral("불꽃")},        {QStringLiteral("bulb"), QStringLiteral("전구")},
        {QStringLiteral("sparkles"), QStringLiteral("반짝")},    {QStringLiteral("sun"), QStringLiteral("해")},
        {QStringLiteral("grad"), QStringLiteral("졸업")},        {QStringLiteral("handshake"), QStringLiteral("악수")},
    };
    return list;
}

std::unique_ptr<QSvgRenderer> symbolImage(const QString& key)
{
    // A function-local static is initialised once even under concurrent calls, so registration
    // happens exactly once; the comma expression only supplies a bool to store.
    static const bool registered = (registerAvatarResources(), true);
    (void)registered;
    auto renderer = std::make_unique<QSvgRenderer>(QStringLiteral(":/avatars/%1.svg").arg(key));
    // A missing resource or an unparsable SVG leaves the renderer invalid, and the caller gets
    // none.
    if (!renderer->isValid())
        return nullptr;
    return renderer;
}

std::optional<QString> render(const QString& key, const Background& background, bool fill)
{
    const auto artwork = symbolImage(key);
    if (!artwork)
        return std::nullopt;
    QImage canvas = blankCanvas();
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!background.transparent) {
            QLinearGradient gradient(0, 0, 0, side);
            gradient.setColorAt(0, background.from);
            gradient.setColorAt(1, background.to);
            painter.fillRect(QRectF(0, 0, side, side), gradient);
        }
        // With side 128, a background gives an inset of 20.48, so the artwork fills an 87.04-pixel
        // square. Without a background the inset is 7.68, a 112.64-pixel square; filling uses the
        // whole 128.
        const qreal inset = fill ? 0 : background.transparent ? side * 0.06 : side * 0.16;
        artwork->render(&painter, QRectF(inset, inset, side - 2 * inset, side - 2 * inset));
    }
    const auto png = encoded(canvas, "PNG");
    if (!png)
        return std::nullopt;
    return dataUrl("image/png", *png);
}

std::optional<QString> encodeJPEG(const QImage& canvas)
{
    // JPEG has no transparency: what was clear becomes white rather than black.
    QImage flat(canvas.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    {
        QPainter painter(&flat);
        painter.drawImage(0, 0, canvas);
    }
    const auto jpeg = encoded(flat, "JPEG", 80);
    if (!jpeg)
        return std::nullopt;
    QString text = dataUrl("image/jpeg", *jpeg);
    // The limit applies to the whole text, prefix included, the same as for the PNG attempt.
    if (text.size() > maxUploadText)
        return std::nullopt;
    return text;
}

std::optional<QString> encodeUpload(const QString& path)
{
    const QFileInfo info(path);
    // The size check comes before any decoding, so an oversized file is never opened as an image.
    if (!info.isFile() || info.size() > maxUploadFileBytes)
        return std::nullopt;
    QImageReader reader(path);
    reader.setAllocationLimit(uploadAllocationLimitMiB);
    // Only the header is read here. An unknown or unreadable format gives an invalid size.
    const QSize size = reader.size();
    if (!size.isValid() || size.isEmpty())
        return std::nullopt;
    const int square = std::min(size.width(), size.height());
    // A 400 × 300 picture gives a square of 300 clipped at (50, 0). With an odd difference, as in
    // 401 × 300, the integer division drops the extra column on the right.
    reader.setClipRect(QRect((size.width() - square) / 2, (size.height() - square) / 2, square, square));
    reader.setScaledSize(QSize(side, side));
    // The decoder reads only the clipped square, already scaled to 128 × 128, under the allocation
    // limit set above.
    const QImage picture = reader.read();
    if (picture.isNull())
        return std::nullopt;

    QImage canvas = blankCanvas();
    {
        QPainter painter(&canvas);
        // Source mode copies the picture's pixels and alpha as they are instead of blending them
        // over the canvas.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRectF(0, 0, side, side), picture);
    }
    // A failed PNG save, or a PNG text over the limit, both fall through to the JPEG attempt.
    if (const auto png = encoded(canvas, "PNG")) {
        QString text = dataUrl("image/png", *png);
        if (text.size() <= maxUploadText)
            return text;
    }
    return encodeJPEG(canvas);
}

} // namespace pelimo::AvatarComposer
