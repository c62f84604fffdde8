#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QThreadPool;

namespace pelimo {

class HttpTransport;

// The pictures behind channel icon texts, decoded once and kept for every avatar that shows the
// same icon. Inline data images are decoded on first use; web images are fetched off the GUI
// thread through the fetch function the application hands in (which must refuse anything but
// https and loopback http and cap the download), then decoded; imageReady() asks views to redraw.
// An icon that fails stays failed for the life of the process, so a bad address is asked once.
class AvatarImages : public QObject {
    Q_OBJECT
public:
    // Blocking: the bytes at an address, or none. Runs on the thread pool.
    using Fetch = std::function<std::optional<std::string>(const std::string& url)>;

    // The most bytes a fetched icon may have, and the largest side it is decoded to.
    static constexpr std::size_t maxFetchedBytes = 2 * 1024 * 1024;
    static constexpr int decodedSide = 128;

    explicit AvatarImages(Fetch fetch = {}, QThreadPool* pool = nullptr, QObject* parent = nullptr);

    // Fetches through the image layer: only addresses it allows (https, or http to loopback; no
    // credentials), a plain GET without credentials, at most maxImageBytes, nothing on an error
    // answer; a stalled exchange gives up after `idleTimeout`.
    static Fetch fetchThrough(std::shared_ptr<HttpTransport> transport,
                              std::chrono::seconds idleTimeout = std::chrono::seconds(10));

    // The decoded picture for an icon text, or a null image while it loads, when it failed, or
    // when the text names no usable picture (the letter tile shows then). Starts a fetch when needed.
    QImage image(const std::optional<std::string>& icon);

Q_SIGNALS:
    void imageReady();

private:
    static QImage decode(const std::string& bytes);
    void startFetch(const QString& key, const std::string& url);

    Fetch fetch_;
    QThreadPool* pool_;
    QCache<QString, QImage> images_;
    QSet<QString> failed_;
    QSet<QString> loading_;
};

} // namespace pelimo
