/*
 * Turns a local file, encoded bytes or a decoded image into an uploaded attachment. Each take
 * method copies its input, a name and the shared codec into a loader, and run executes that loader
 * on the pool. As each await returns, run writes preparing, failed, uploading or ready into the
 * backend. run stamps every intake with a new generation, so a later intake or supersede makes
 * older results stale, though running_ and settled still count their end. takeMime chooses which
 * take method a paste or drop goes to.
 */
#include "app/composer/ImageIntake.h"

#include "app/composer/ComposerBackend.h"
#include "core/images/ImageCodec.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QThreadPool>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

namespace pelimo {

namespace {

constexpr const char* encodedTypes[] = {"image/png", "image/jpeg", "image/gif", "image/webp", "image/tiff", "image/bmp"};

// Only the first URL is looked at, so a remote first URL gives an empty path even when a later URL
// is local.
QString firstLocalFile(const QMimeData* mime)
{
    if (!mime->hasUrls())
        return {};
    const QList<QUrl> urls = mime->urls();
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return {};
    return urls.front().toLocalFile();
}

} // namespace

ImageIntake::ImageIntake(ComposerBackend* backend, std::shared_ptr<const ImageCodec> codec, QThreadPool* pool,
                         QObject* parent)
    : QObject(parent)
    , backend_(backend)
    , codec_(std::move(codec))
    , pool_(pool)
{
}

ImageIntake::Loaded ImageIntake::Loaded::from(ImageAttachment::Preparation preparation)
{
    if (preparation)
        return {preparation.takePrepared(), {}};
    return {std::nullopt, std::string(ImageAttachment::refusalText(preparation.refusal()))};
}

void ImageIntake::takeFile(const QString& path, const QString& displayName)
{
    const std::string name = (displayName.isEmpty() ? QFileInfo(path).fileName() : displayName).toStdString();
    auto codec = codec_;
    run([path, name, codec]() -> Loaded {
        QFile file(path);
        const QFileInfo info(path);
        if (!info.isFile() || !file.open(QIODevice::ReadOnly))
            return {std::nullopt, std::string(unreadableText)};
        // The size is checked before reading, and the read stops one byte past the limit, so a
        // file that grew after the check is still refused without being read whole.
        if (file.size() > ImageAttachment::maxInputBytes)
            return {std::nullopt, std::string(tooLargeText)};
        const QByteArray bytes = file.read(ImageAttachment::maxInputBytes + 1);
        if (bytes.size() > ImageAttachment::maxInputBytes)
            return {std::nullopt, std::string(tooLargeText)};
        return Loaded::from(ImageAttachment::prepare(*codec, std::string_view(bytes.constData(), bytes.size()), name));
    });
}

void ImageIntake::takeBytes(QByteArray bytes, const QString& displayName)
{
    const std::string name = displayName.toStdString();
    auto codec = codec_;
    run([bytes = std::move(bytes), name, codec]() -> Loaded {
        if (bytes.size() > ImageAttachment::maxInputBytes)
            return {std::nullopt, std::string(tooLargeText)};
        return Loaded::from(ImageAttachment::prepare(*codec, std::string_view(bytes.constData(), bytes.size()), name));
    });
}

void ImageIntake::takeImage(QImage image, const QString& displayName)
{
    const std::string name = displayName.toStdString();
    auto codec = codec_;
    run([image = std::move(image), name, codec]() -> Loaded {
        if (image.isNull())
            return {std::nullopt, std::string(unreadableText)};
        // Decoded pixels may use up to four times maxInputBytes before the PNG encode; the PNG
        // then goes through the same preparation as pasted bytes.
        if (image.sizeInBytes() > ImageAttachment::maxInputBytes * 4)
            return {std::nullopt, std::string(tooLargeText)};
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            return {std::nullopt, std::string(unreadableText)};
        return Loaded::from(ImageAttachment::prepare(*codec, std::string_view(png.constData(), png.size()), name));
    });
}

// Tests the same three sources as takeMime, in the same order, so it is true exactly when takeMime
// would take something from the same mime.
bool ImageIntake::hasUsableImage(const QMimeData* mime)
{
    if (!mime)
        return false;
    for (const char* type : encodedTypes)
        if (mime->hasFormat(QString::fromLatin1(type)))
            return true;
    return mime->hasImage() || !firstLocalFile(mime).isEmpty();
}

bool ImageIntake::takeMime(const QMimeData* mime, const QString& displayName)
{
    if (!mime)
        return false;
    // Only the first item counts. The bytes are already in memory here (Qt hands them over
    // synchronously); everything after this runs on the pool.
    for (const char* type : encodedTypes) {
        const QString t = QString::fromLatin1(type);
        if (mime->hasFormat(t)) {
            takeBytes(mime->data(t), displayName);
            return true;
        }
    }
    const QString file = firstLocalFile(mime);
    if (!file.isEmpty()) {
        takeFile(file, displayName);
        return true;
    }
    if (mime->hasImage()) {
        takeImage(qvariant_cast<QImage>(mime->imageData()), displayName);
        return true;
    }
    return false;
}

QCoro::Task<> ImageIntake::run(std::function<Loaded()> load)
{
    // Example: intake A gets token 1, then a paste starts B with token 2. When A's load returns, 1
    // ≠ 2, so A only decrements running_ and emits settled, leaving B's state in place.
    const std::uint64_t token = ++generation_;
    ++running_;
    QPointer<ImageIntake> self(this);
    if (backend_)
        backend_->setAttachment(AttachmentState::preparing());

    auto loading = QtConcurrent::run(pool_, std::move(load));
    Loaded loaded = co_await loading;
    // A destroyed intake object touches nothing after the load, running_ included.
    if (!self) {
        co_return;
    }
    auto finish = [&] {
        --running_;
        Q_EMIT settled();
    };
    if (token != generation_ || !backend_) {
        finish();
        co_return;
    }
    if (!loaded.prepared) {
        backend_->setAttachment(AttachmentState::failed(loaded.error));
        finish();
        co_return;
    }
    Prepared prepared = std::move(*loaded.prepared);
    backend_->setAttachment(AttachmentState::uploading(prepared));
    auto uploading = backend_->upload(prepared.jpeg);
    UploadOutcome outcome = co_await uploading;
    if (!self) {
        co_return;
    }
    // The token is checked again because a newer intake may have started during the upload; a
    // failed upload that carries no error text of its own shows the fixed fallback.
    if (token == generation_ && backend_) {
        if (outcome.url)
            backend_->setAttachment(AttachmentState::ready(std::move(prepared), *outcome.url));
        else
            backend_->setAttachment(AttachmentState::failed(outcome.error.value_or("이미지를 올리지 못했습니다.")));
    }
    finish();
}

} // namespace pelimo
