/*
 * Loads image bytes on thread pools, decodes them there, and hands the result back to a coroutine
 * on the caller's side. loadFile and loadCached read files on setup_.pool, which is the caller's
 * pool or Qt's global one. loadAddress decodes inline data on that same pool but sends network
 * fetches to the loader's own downloads_ pool. Every path ends in decode, so a missing file, a
 * failed fetch and bytes that are not an image all reach the caller as an empty optional.
 */
#include "app/cards/ImageLoader.h"

#include "core/images/ImageAddress.h"
#include "core/images/ImageCodec.h"
#include "core/images/ImageDownload.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImageReader>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <fstream>
#include <iterator>

namespace pelimo {

namespace {

// Passed to fetchImageData with every network download that loadAddress starts.
constexpr std::chrono::seconds fetchIdleTimeout{20};

// Gives nullopt when the size cannot be read, exceeds maxImageBytes, the file will not open, or a
// hard read error occurs; the size is checked first, so an oversized file is never read into
// memory.
std::optional<std::string> readFile(const std::filesystem::path& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > maxImageBytes)
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    // istreambuf_iterator copies raw bytes, including whitespace and zero bytes, up to end of
    // file; the extra parentheses keep this from parsing as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only a hard read error counts as failure; reaching the end of the file is the normal way out
    // of the copy above.
    if (in.bad())
        return std::nullopt;
    return bytes;
}

} // namespace

ImageLoader::ImageLoader(Setup setup, QObject* parent)
    : QObject(parent)
    , setup_(std::move(setup))
{
    // From here on setup_.pool is never null, so loadFile and loadAddress can pass it straight to
    // QtConcurrent::run.
    if (!setup_.pool)
        setup_.pool = QThreadPool::globalInstance();
    downloads_ = std::make_unique<QThreadPool>();
    downloads_->setObjectName(QStringLiteral("image downloads"));
    // With maxConcurrentDownloads at 3, a fourth download queues until one of the three running
    // ones ends.
    downloads_->setMaxThreadCount(maxConcurrentDownloads);
}

ImageLoader::~ImageLoader()
{
    // Downloads not started are dropped. Running ones end by themselves within their total time;
    // waiting for them here would hold the window's teardown (and quitting) behind a slow image
    // host, so their pool is let go instead and its threads finish on their own.
    downloads_->clear();
    // Deleting a QThreadPool waits for all its threads, so after 200 ms the unique_ptr lets go of
    // the pool without deleting it.
    if (!downloads_->waitForDone(200))
        (void)downloads_.release();
}

// Wraps the bytes without copying them and reads the header size first, so that a pixel limit
// makes the reader scale while it decodes instead of after.
std::optional<LoadedImage> ImageLoader::decode(std::string bytes, int maxPixel)
{
    const QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    if (maxPixel > 0) {
        QSize size = reader.size();
        // fitWithin works on the upright size, so a 90° orientation tag swaps width and height
        // here; the fitted size is swapped back before setScaledSize, which takes the stored
        // orientation.
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            size.transpose();
        // With no size in the header the image decodes at full size.
        if (size.isValid()) {
            const PixelSize fitted = fitWithin({size.width(), size.height()}, maxPixel);
            // A scaled size is set only when fitting changed something, so an image already within
            // the limit decodes untouched.
            if (fitted.width != size.width() || fitted.height != size.height()) {
                QSize scaled(fitted.width, fitted.height);
                if (reader.transformation() & QImageIOHandler::TransformationRotate90)
                    scaled.transpose();
                reader.setScaledSize(scaled);
            }
        }
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    image.detach(); // the buffer's bytes move below
    return LoadedImage{std::move(bytes), std::move(image)};
}

// The lambda holds its own copies of path and maxPixel; awaiting the future suspends the caller's
// coroutine without blocking its thread.
QCoro::Task<std::optional<LoadedImage>> ImageLoader::loadFile(std::filesystem::path path, int maxPixel)
{
    QFuture<std::optional<LoadedImage>> loading = QtConcurrent::run(setup_.pool, [path, maxPixel]() -> std::optional<LoadedImage> {
        auto bytes = readFile(path);
        if (!bytes)
            return std::nullopt;
        return decode(std::move(*bytes), maxPixel);
    });
    co_return co_await loading;
}

QCoro::Task<std::optional<LoadedImage>> ImageLoader::loadAddress(std::string address, int maxPixel)
{
    // Inline data needs no network and decodes beside the files; a download waits for a thread
    // of the loader's own.
    QThreadPool* pool = isDataAddress(address) ? setup_.pool : downloads_.get();
    // The lambda captures its own copy of the transport shared_ptr, so the transport lives as long
    // as a running fetch, even past the loader itself.
    QFuture<std::optional<LoadedImage>> loading = QtConcurrent::run(
        pool, [transport = setup_.transport, address, maxPixel]() -> std::optional<LoadedImage> {
            std::optional<std::string> bytes;
            // Without a transport, a network address yields nullopt and never touches the network.
            if (isDataAddress(address))
                bytes = decodeDataAddress(address);
            else if (transport)
                bytes = fetchImageData(*transport, address, fetchIdleTimeout);
            if (!bytes)
                return std::nullopt;
            return decode(std::move(*bytes), maxPixel);
        });
    co_return co_await loading;
}

QCoro::Task<std::optional<LoadedImage>> ImageLoader::loadCached(std::string messageId, int maxPixel)
{
    // Without a cache, or with no file for this message, returns at once without using any pool.
    if (!setup_.cache || !setup_.cache->containsFile(messageId))
        co_return std::nullopt;
    auto loading = loadFile(setup_.cache->makeFilePath(messageId), maxPixel);
    co_return co_await loading;
}

} // namespace pelimo
