// The prefetcher as the application runs it: CurlTransport, the Qt codec and a real cache
// directory, against a small HTTP server on 127.0.0.1.

#include "core/api/CurlTransport.h"
#include "core/images/ImageAddress.h"
#include "core/images/ImagePrefetcher.h"
#include "platform/images/QtImageCodec.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>

namespace pelimo {
namespace {

using namespace std::chrono_literals;

std::string pngOf(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes.toStdString();
}

class ImageServer
{
public:
    ImageServer()
    {
        const std::string png = pngOf(2000, 1000);
        serve("/photo.png", 200, png);
        serve("/page.html", 200, "<html><body>not an image</body></html>");
        serve("/missing.png", 404, png); // an error answer is not the image, whatever it holds
        serve("/huge.png", 200, png + std::string(maxImageBytes, '\0'));
        m_server.Get("/slow.png", [this, png](const httplib::Request &request, httplib::Response &response) {
            record(request);
            std::this_thread::sleep_for(3s);
            response.set_content(png, "image/png");
        });
        m_server.Get("/elsewhere.png", [this](const httplib::Request &request, httplib::Response &response) {
            record(request);
            response.status = 302;
            response.set_header("Location", "http://localhost:" + std::to_string(m_port) + "/photo.png");
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(1ms);
    }
    ~ImageServer()
    {
        m_server.stop();
        m_thread.join();
    }

    std::string url(const std::string &path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }

    // The application's transport with this server as the service on this computer: the one
    // loopback origin image links may name.
    std::shared_ptr<CurlTransport> transport() const
    {
        CurlTransport::Options options;
        options.trustedLoopbackOrigin = url("");
        return std::make_shared<CurlTransport>(std::move(options));
    }

    int port() const { return m_port; }

    int hits(const std::string &path) const
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_hits.find(path);
        return it == m_hits.end() ? 0 : it->second;
    }
    bool sawCredentials() const
    {
        std::lock_guard lock(m_mutex);
        return m_sawCredentials;
    }

private:
    void serve(const std::string &path, int status, std::string body)
    {
        m_server.Get(path, [this, status, body](const httplib::Request &request, httplib::Response &response) {
            record(request);
            response.status = status;
            response.set_content(body, "image/png");
        });
    }
    void record(const httplib::Request &request)
    {
        std::lock_guard lock(m_mutex);
        ++m_hits[request.path];
        if (request.has_header("Authorization") || request.has_header("Cookie"))
            m_sawCredentials = true;
    }

    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::map<std::string, int> m_hits;
    bool m_sawCredentials = false;
};

InboxItem withImage(std::string id, std::string image)
{
    InboxItem item;
    item.messageId = id;
    item.threadId = std::move(id);
    item.image = std::move(image);
    return item;
}

TEST(PrefetchOverHttp, OutcomesAgainstALocalServer)
{
    ImageServer server;
    const auto dir = std::filesystem::temp_directory_path() / ("pelimo-prefetch-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ImageCache cache(dir);
    auto codec = std::make_shared<QtImageCodec>();

    struct Case {
        const char *messageId;
        std::string address;
        const char *path; // on the server; nullptr when nothing may be sent
        bool stored;
    };
    const Case cases[] = {
        {"success", server.url("/photo.png"), "/photo.png", true},
        {"oversized", server.url("/huge.png"), "/huge.png", false},
        {"undecodable", server.url("/page.html"), "/page.html", false},
        {"error_status", server.url("/missing.png"), "/missing.png", false},
        {"timeout", server.url("/slow.png"), "/slow.png", false},
        {"wrong_scheme", "ftp://127.0.0.1/photo.png", nullptr, false},
        {"plain_http_elsewhere", "http://example.com/photo.png", nullptr, false},
        // Other services on this computer: another port, another name, or a redirect there.
        {"another_local_port", "http://127.0.0.1:1/photo.png", nullptr, false},
        {"local_by_name", "http://localhost:" + std::to_string(server.port()) + "/photo.png", nullptr, false},
        {"redirected_to_local", server.url("/elsewhere.png"), "/elsewhere.png", false},
    };
    {
        ImagePrefetcher prefetcher(cache, codec, ImagePrefetcher::defaultMaxPixel, 500ms,
                                   ImagePrefetcher::defaultFetch(server.transport(), 10s));
        const auto start = std::chrono::steady_clock::now();
        // One call per image: a host that runs into the time-out is passed over for the rest of a
        // call, and each outcome here is meant to be seen on its own.
        for (const Case &c : cases)
            prefetcher.prefetch({withImage(c.messageId, c.address)});
        // The slow answer (3 s) is not waited for: its time-out is 0.5 s.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
    }

    for (const Case &c : cases) {
        EXPECT_EQ(cache.containsFile(c.messageId), c.stored) << c.messageId;
        if (c.path) {
            EXPECT_EQ(server.hits(c.path), 1) << c.messageId;
        }
    }
    const QImage stored(QString::fromStdString(cache.makeFilePath("success").string()));
    EXPECT_EQ(stored.size(), QSize(1024, 512));
    EXPECT_FALSE(server.sawCredentials());

    // A second round does not fetch what is cached.
    {
        ImagePrefetcher prefetcher(cache, codec, ImagePrefetcher::defaultMaxPixel, 500ms,
                                   ImagePrefetcher::defaultFetch(server.transport(), 10s));
        prefetcher.prefetch({withImage("success", server.url("/photo.png"))});
    }
    EXPECT_EQ(server.hits("/photo.png"), 1);
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace pelimo
