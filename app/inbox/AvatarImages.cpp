/*
 * Turns channel icon texts into decoded pictures that views can share. image() looks first in a
 * cost-bounded cache keyed by the icon text, then in the failed and loading sets, and only then
 * resolves the source. Inline data is decoded at once. A remote address goes to startFetch, which
 * fetches and decodes on the thread pool and posts the result back to the application object's
 * thread. There the result lands in the cache or the failed set, and imageReady() is emitted.
 */
#include "app/inbox/AvatarImages.h"

#include "core/images/ImageAddress.h"
#include "core/images/ImageDownload.h"
#include "core/inbox/AvatarSource.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QByteArray>
#include <QImageReader>
#include <QPointer>
#include <QThreadPool>

namespace pelimo {

AvatarImages::AvatarImages(Fetch fetch, QThreadPool* pool, QObject* parent)
    : QObject(parent)
    , fetch_(std::move(fetch))
    , pool_(pool ? pool : QThreadPool::globalInstance())
    , images_(8 * 1024 * 1024) // cost in bytes of decoded pixels
{
}

AvatarImages::Fetch AvatarImages::fetchThrough(std::shared_ptr<HttpTransport> transport, std::chrono::seconds idleTimeout)
{
    return [transport = std::move(transport), idleTimeout](const std::string& url) -> std::optional<std::string> {
        // Refuses before any network use when there is no transport, when the image layer
        // disallows the address, or when it is a data address.
        if (!transport || !isAllowedImageAddress(url) || isDataAddress(url))
            return std::nullopt;
        return fetchImageData(*transport, url, idleTimeout);
    };
}

QImage AvatarImages::decode(const std::string& bytes)
{
    // fromRawData wraps the string's bytes without copying them, so `bytes` must outlive the
    // buffer and the reader; both are local to this call.
    QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // Asking the reader for a smaller size lets formats that can do so decode less. Expanding fits
    // the shorter side to decodedSide, so 1024×512 is read as 256×128.
    if (size.isValid() && (size.width() > decodedSide || size.height() > decodedSide))
        reader.setScaledSize(size.scaled(decodedSide, decodedSide, Qt::KeepAspectRatioByExpanding));
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // Keep at most decodedSide on the shorter side, whatever the reader could do.
    if (qMin(image.width(), image.height()) > decodedSide)
        image = image.scaled(decodedSide, decodedSide, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage AvatarImages::image(const std::optional<std::string>& icon)
{
    if (!icon || icon->empty())
        return {};
    const QString key = QString::fromStdString(*icon);
    if (const QImage* cached = images_.object(key))
        return *cached;
    // A failed key stays failed for the life of the process. A key whose fetch is in flight
    // returns null until the posted result arrives, so the same address is never fetched twice at
    // once.
    if (failed_.contains(key) || loading_.contains(key))
        return {};
    AvatarSource source = Avatar::resolveSource(icon);
    switch (source.kind) {
    case AvatarSource::Kind::none:
        failed_.insert(key);
        return {};
    case AvatarSource::Kind::data: {
        QImage decoded = decode(source.bytes);
        if (decoded.isNull()) {
            failed_.insert(key);
            return {};
        }
        // QCache takes ownership of the heap copy and evicts older entries once the total cost
        // passes the budget.
        images_.insert(key, new QImage(decoded), int(decoded.sizeInBytes()));
        return decoded;
    }
    case AvatarSource::Kind::remote:
        startFetch(key, source.url);
        return {};
    }
    return {};
}

void AvatarImages::startFetch(const QString& key, const std::string& url)
{
    // Without a fetch function a remote icon could never load, so it is marked failed rather than
    // left loading.
    if (!fetch_) {
        failed_.insert(key);
        return;
    }
    loading_.insert(key);
    // The worker never touches `this`. The QPointer is read only inside the posted lambda, on the
    // application thread, to skip the result if this object was deleted meanwhile.
    QPointer<AvatarImages> self(this);
    pool_->start([self, key, url, fetch = fetch_] {
        std::optional<std::string> bytes;
        try {
            // An exception from the fetch counts as no bytes, so the key ends up in failed_.
            bytes = fetch(url);
        } catch (...) {
        }
        QImage decoded;
        // A download over maxFetchedBytes is not decoded and therefore counts as a failure.
        if (bytes && bytes->size() <= maxFetchedBytes)
            decoded = decode(*bytes);
        // Posting to the application object runs the lambda on its thread, so loading_, failed_
        // and images_ change only there and never on a pool thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, key, decoded] {
                if (!self)
                    return;
                self->loading_.remove(key);
                if (decoded.isNull()) {
                    self->failed_.insert(key);
                    return;
                }
                self->images_.insert(key, new QImage(decoded), int(decoded.sizeInBytes()));
                Q_EMIT self->imageReady();
            },
            Qt::QueuedConnection);
    });
}

} // namespace pelimo
