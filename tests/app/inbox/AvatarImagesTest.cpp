/*
 * Checks the avatar image cache from outside. Inline data URLs decode at once, come back shrunk,
 * and are reused on the next call. Web addresses pass an address check, then go through an
 * injected fetch function and raise imageReady when done. A download over the size limit is
 * refused and never fetched again. Tests build the images themselves: a red PNG of a chosen size,
 * optionally wrapped as a base64 data URL.
 */
#include "app/inbox/AvatarImages.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace pelimo {
namespace {

// Encodes a solid red ARGB picture of exactly width by height as PNG and returns the raw bytes, so
// each test controls the size that gets decoded.
std::string pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

std::string dataUrl(const std::string& bytes)
{
    return "data:image/png;base64," + QByteArray::fromStdString(bytes).toBase64().toStdString();
}

// Shared through a shared_ptr captured by the fetch lambda, so it lives as long as any fetch that
// still holds it. The mutex guards asked because the fetch function may be called on a thread
// other than the test's.
struct RecordingFetch {
    std::mutex lock;
    std::vector<std::string> asked;
    std::string answer;
};

TEST(AvatarImages, InlineImagesAreDecodedOnceAndKeptSmall)
{
    AvatarImages images;
    const std::string icon = dataUrl(pngBytes(600, 300));
    const QImage first = images.image(icon);
    ASSERT_FALSE(first.isNull());
    // A 600x300 picture has a shorter side of 300; only that shorter side has to be at or below
    // decodedSide.
    EXPECT_LE(std::min(first.width(), first.height()), AvatarImages::decodedSide);
    EXPECT_EQ(images.image(icon).cacheKey(), first.cacheKey()); // the same decoded picture
    EXPECT_TRUE(images.image(std::string("data:image/png;base64,bm90IGFuIGltYWdl")).isNull()); // not an image
}

TEST(AvatarImages, WebImagesComeThroughTheFetchFunctionOnlyForAllowedAddresses)
{
    auto recording = std::make_shared<RecordingFetch>();
    recording->answer = pngBytes(40, 40);
    AvatarImages images([recording](const std::string& url) -> std::optional<std::string> {
        std::lock_guard guard(recording->lock);
        recording->asked.push_back(url);
        return recording->answer;
    });
    int ready = 0;
    QObject::connect(&images, &AvatarImages::imageReady, [&] { ++ready; });

    // File and ftp schemes, a user and password in the address, and an upper-case scheme must all
    // give a null image without any fetch. The final list of asked URLs shows none of them reached
    // the fetch function.
    for (const char* refused : {"file:///etc/passwd", "ftp://example.com/a.png", "https://user:pw@example.com/a.png",
                                "HTTPS://example.com/a.png"})
        EXPECT_TRUE(images.image(std::string(refused)).isNull());

    // Plain http is an image address like https; which hosts may answer is the transport's rule.
    const std::vector<std::string> urls{"https://cdn.example.com/icon.png", "http://cdn.example.com/icon.png"};
    for (const std::string& url : urls)
        EXPECT_TRUE(images.image(url).isNull()); // the letter tile while it loads
    // Each allowed URL raises imageReady once its fetch has finished, so two signals within 3 s
    // mean both pictures are ready.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready == 2; }, 3000));
    for (const std::string& url : urls)
        EXPECT_FALSE(images.image(url).isNull()) << url;
    std::lock_guard guard(recording->lock);
    std::vector<std::string> asked = recording->asked;
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{urls[1], urls[0]}));
}

TEST(AvatarImages, AnOversizedDownloadIsRefusedAndNotAskedAgain)
{
    std::atomic<int> asked{0};
    AvatarImages images([&](const std::string&) -> std::optional<std::string> {
        ++asked;
        // One byte over maxFetchedBytes is the smallest download that must be refused.
        return std::string(AvatarImages::maxFetchedBytes + 1, 'x');
    });
    const std::string url = "https://cdn.example.com/huge.png";
    images.image(url);
    QTest::qWait(200);
    EXPECT_TRUE(images.image(url).isNull());
    QTest::qWait(100);
    // Asking for the refused URL a second time must not start another fetch, so the count stays at
    // one.
    EXPECT_EQ(asked.load(), 1);
}

} // namespace
} // namespace pelimo
