#pragma once

#include "core/images/ImageCache.h"

#include <QCoroTask>
#include <QImage>
#include <QObject>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QThreadPool;

namespace pelimo {

class HttpTransport;

// Image bytes as they were loaded and their decoded picture.
struct LoadedImage {
    std::string bytes;
    QImage image;
};

// Loads message images for the cards and the viewer off the GUI thread: a file of the image cache,
// or an image address (http, https or inline data only, capped in size, no credentials;
// fetchImageData). Decoding happens off the GUI thread too, upright by the orientation tag and,
// when a pixel limit is given, at reduced size. Nothing when anything fails; never throws.
//
// Downloads run on a pool of the loader's own, at most maxConcurrentDownloads at once, each within
// fetchImageData's total time: image hosts that trickle bytes (any operator can link an image)
// hold only these threads, never the pool that syncs and stores work on.
class ImageLoader : public QObject {
    Q_OBJECT
public:
    static constexpr int maxConcurrentDownloads = 3;

    struct Setup {
        std::shared_ptr<HttpTransport> transport; // none: addresses other than data: fail
        std::optional<ImageCache> cache;          // none: nothing is cached
        QThreadPool* pool = nullptr;              // for cached files; none: the global pool
    };

    explicit ImageLoader(Setup setup, QObject* parent = nullptr);
    // Drops downloads not started; does not wait long for running ones (each ends within its
    // total time on its own).
    ~ImageLoader() override;

    const ImageCache* cache() const { return setup_.cache ? &*setup_.cache : nullptr; }

    // maxPixel 0: full size.
    QCoro::Task<std::optional<LoadedImage>> loadFile(std::filesystem::path path, int maxPixel);
    QCoro::Task<std::optional<LoadedImage>> loadAddress(std::string address, int maxPixel);
    // The message's cached copy, when the cache holds one.
    QCoro::Task<std::optional<LoadedImage>> loadCached(std::string messageId, int maxPixel);

    // Decodes bytes (the first image, upright, scaled to maxPixel when that is not 0).
    static std::optional<LoadedImage> decode(std::string bytes, int maxPixel);

private:
    Setup setup_;
    std::unique_ptr<QThreadPool> downloads_;
};

} // namespace pelimo
