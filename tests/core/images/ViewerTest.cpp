/*
 * Tests the image viewer's pure logic. This covers building the list of viewable images from
 * thread cards, finding and stepping an index, the navigator that holds the open image and its
 * neighbours, and requests that drop unloadable addresses. It also covers save-file names, format
 * sniffing from bytes, zoom arithmetic and window size and subtitle text. The helpers build inbox
 * items with fixed times, titles of the form "제목 " plus the id, and a channel name, so expected
 * values can be written out in full.
 */
#include "core/images/ImageFormat.h"
#include "core/images/ImageSaveName.h"
#include "core/images/ViewerGeometry.h"
#include "core/images/ViewerImageList.h"

#include <gtest/gtest.h>

namespace pelimo {
namespace {

using namespace std::chrono_literals;

Timestamp at(int seconds)
{
    // Seconds are added to one fixed base, so only the offsets between test messages matter.
    return Timestamp{} + std::chrono::seconds(1'800'000'000 + seconds);
}

InboxItem message(std::string id, std::string thread, int seconds, std::optional<std::string> image,
                  std::string channel = "채널")
{
    InboxItem item;
    item.messageId = std::move(id);
    item.threadId = std::move(thread);
    item.createdAt = at(seconds);
    item.image = std::move(image);
    // Reads item.messageId rather than id, because id has already been moved from.
    item.title = "제목 " + item.messageId;
    // The application's id is "app-" plus the channel, and the channel name becomes its display
    // name.
    item.application = {"app-" + channel, channel, std::nullopt};
    return item;
}

ThreadCard card(std::vector<InboxItem> turns)
{
    // The first turn is taken as the thread's root, and all turns, root included, are kept.
    return ThreadCard{turns.front(), turns};
}

std::vector<std::string> ids(const std::vector<ViewerImage> &images)
{
    std::vector<std::string> result;
    for (const ViewerImage &image : images)
        result.push_back(image.messageId);
    return result;
}

TEST(ViewerImageList, BuildsFromRootImagesInCardOrder)
{
    const std::vector<ThreadCard> cards = {
        card({message("c", "c", 30, "https://x.example/c.jpg")}),
        card({message("r", "r", 10, std::nullopt), message("f", "r", 20, "https://x.example/f.jpg")}),
        card({message("e", "e", 5, "")}),
        card({message("a", "a", 1, "data:image/png;base64,AAAA")}),
    };
    // Only a card's root image counts: root "r" has none, so its reply "f" is ignored. The empty
    // address of "e" is skipped, and the data: address of "a" is kept. Order follows the cards,
    // not time, so "c" at 30 s precedes "a" at 1 s.
    const auto images = ViewerImageList::buildList(cards);
    EXPECT_EQ(ids(images), (std::vector<std::string>{"c", "a"}));
    EXPECT_EQ(images[0], (ViewerImage{"c", "https://x.example/c.jpg", "제목 c", at(30), "채널"}));
    EXPECT_TRUE(ViewerImageList::buildList({}).empty());
}

TEST(ViewerImageList, FindIndex)
{
    // "a" appears twice, and findIndex gives the first, 0. The lookup is case-sensitive, so "B" is
    // not found.
    const std::vector<ViewerImage> images = {{"a", {}, {}, at(0), ""}, {"b", {}, {}, at(0), ""}, {"a", {}, {}, at(0), ""}};
    EXPECT_EQ(ViewerImageList::findIndex("a", images), 0u);
    EXPECT_EQ(ViewerImageList::findIndex("b", images), 1u);
    EXPECT_EQ(ViewerImageList::findIndex("B", images), std::nullopt);
    EXPECT_EQ(ViewerImageList::findIndex("a", {}), std::nullopt);
}

TEST(ViewerImageList, StepIndex)
{
    struct Case {
        std::size_t index;
        long delta;
        std::size_t count;
        std::optional<std::size_t> expected;
    };
    // Any target outside [0, count) gives nullopt. For example, 3 - 4 = -1 and 4 + 1 = 5 both
    // fail, and count 0 rejects everything. A zero step on a one-item list stays at 0.
    const Case cases[] = {
        {0, -1, 5, std::nullopt}, {4, +1, 5, std::nullopt}, {2, +1, 5, 3u}, {2, -1, 5, 1u},
        {0, +1, 0, std::nullopt}, {0, 0, 0, std::nullopt}, {0, 0, 1, 0u}, {3, -4, 5, std::nullopt},
        {0, +1, 1, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ViewerImageList::stepIndex(c.index, c.delta, c.count), c.expected)
            << c.index << " " << c.delta << " " << c.count;
}

std::vector<ThreadCard> feed()
{
    // n1's file: address still puts it in the list, but a request built for it has no url.
    return {
        card({message("n3", "n3", 30, "https://x.example/3.jpg")}),
        card({message("n2", "n2", 20, "https://x.example/2.jpg", "다른 채널")}),
        card({message("n1", "n1", 10, "file:///etc/passwd")}),
    };
}

TEST(ImageViewerNavigator, StepsThroughTheFeedFromTheOpenedImage)
{
    ImageViewerNavigator viewer(makeImageRequest("n3", "https://x.example/3.jpg", "채널", "제목 n3", at(30)));
    // The opened message "n3" is found in the feed, so the feed's list replaces the single opened
    // image.
    viewer.loadSiblings(feed());
    EXPECT_TRUE(viewer.siblingsLoaded());
    EXPECT_EQ(ids(viewer.images()), (std::vector<std::string>{"n3", "n2", "n1"}));
    EXPECT_EQ(viewer.index(), 0u);
    EXPECT_FALSE(viewer.canStep(-1));
    EXPECT_TRUE(viewer.canStep(+1));

    // Each successful step changes the generation. A load started under the old value fails
    // isCurrent, so its result can be discarded.
    const auto before = viewer.loadGeneration();
    ASSERT_TRUE(viewer.step(+1));
    EXPECT_FALSE(viewer.isCurrent(before)); // a load begun for n3 is now stale
    EXPECT_EQ(viewer.request(), (MessageImageRequest{"n2", "https://x.example/2.jpg", "다른 채널", "제목 n2", at(20)}));

    ASSERT_TRUE(viewer.step(+1));
    // An address the viewer may not load gives a request without url.
    EXPECT_EQ(viewer.request().messageId, "n1");
    EXPECT_EQ(viewer.request().url, std::nullopt);
    // Stepping past the end returns false and leaves the index at 2.
    EXPECT_FALSE(viewer.step(+1));
    EXPECT_EQ(viewer.index(), 2u);

    // The list is taken once; a changed feed does not replace it.
    viewer.loadSiblings({});
    EXPECT_EQ(viewer.images().size(), 3u);
}

TEST(ImageViewerNavigator, ImageNotInTheFeedStandsAlone)
{
    ImageViewerNavigator viewer(makeImageRequest("elsewhere", "https://y.example/e.jpg", "첫 채널", std::nullopt, at(5)));
    viewer.loadSiblings(feed());
    // The opened message is not in the feed, so nothing is taken and the viewer keeps a one-image
    // list.
    EXPECT_FALSE(viewer.siblingsLoaded());
    EXPECT_EQ(ids(viewer.images()), std::vector<std::string>{"elsewhere"});
    EXPECT_EQ(viewer.index(), 0u);
    EXPECT_FALSE(viewer.canStep(-1));
    EXPECT_FALSE(viewer.canStep(+1));
    const auto generation = viewer.loadGeneration();
    // A step that fails leaves the generation unchanged, so a load in progress stays current.
    EXPECT_FALSE(viewer.step(+1));
    EXPECT_TRUE(viewer.isCurrent(generation));
    EXPECT_EQ(viewer.request().channel, "첫 채널");

    // Once the feed holds it (a sync brought it in), its neighbours become reachable.
    auto later = feed();
    later.push_back(card({message("elsewhere", "elsewhere", 5, "https://y.example/e.jpg", "첫 채널")}));
    viewer.loadSiblings(later);
    EXPECT_TRUE(viewer.siblingsLoaded());
    // The appended card is last, so the opened image sits at index 3 and can step back to n1.
    EXPECT_EQ(viewer.index(), 3u);
    EXPECT_TRUE(viewer.canStep(-1));
}

TEST(ImageRequest, UrlOnlyForLoadableAddresses)
{
    EXPECT_EQ(makeImageRequest("m", "https://x.example/a.jpg", "c", std::nullopt, at(0)).url, "https://x.example/a.jpg");
    // An empty string, no address or a non-web scheme gives no url, while the request itself is
    // still made.
    EXPECT_EQ(makeImageRequest("m", "", "c", std::nullopt, at(0)).url, std::nullopt);
    EXPECT_EQ(makeImageRequest("m", std::nullopt, "c", std::nullopt, at(0)).url, std::nullopt);
    EXPECT_EQ(makeImageRequest("m", "javascript:x", "c", std::nullopt, at(0)).url, std::nullopt);
}

TEST(ImageSaveName, NamesFromChannelAndDate)
{
    // The zone lookup can fail, so it is checked before *seoul is used below.
    const auto seoul = Calendar::forTimeZone("Asia/Seoul");
    ASSERT_TRUE(seoul);
    // 2026-12-11 14:05:09 in Seoul.
    const Timestamp date = Timestamp{} + std::chrono::sys_days(std::chrono::year{2026} / 12 / 11).time_since_epoch()
        + 5h + 5min + 9s;
    const std::string hangul100 = [] {
        std::string s;
        for (int i = 0; i < 100; ++i)
            s += "가";
        return s;
    }();
    // "가" takes 3 bytes in UTF-8, so 66 syllables are 198 bytes. The cases show a 200-byte cap on
    // the name part: 300 letters keep 200, and a 67th syllable would reach 201.
    const std::string hangul66 = hangul100.substr(0, 66 * 3);
    struct Case {
        const char *name;
        std::string channel;
        ImageFormat format;
        std::string expected;
    };
    // Forbidden characters are dropped, then outer spaces trimmed, so " / " leaves two inner
    // spaces. A name left empty, or made only of dots, becomes "Pelimo". 196 bytes plus the 8-byte
    // emoji cluster would cross 200, and the whole cluster goes, not just its modifier. An unknown
    // format is saved as .jpg.
    const Case cases[] = {
        {"slash and outer spaces", " 우리 반 / 공지 ", ImageFormat::jpeg, "우리 반  공지-2026-12-11-140509.jpg"},
        {"empty", "", ImageFormat::jpeg, "Pelimo-2026-12-11-140509.jpg"},
        {"only spaces and forbidden", "  /:\\?%*|\"<>  ", ImageFormat::jpeg, "Pelimo-2026-12-11-140509.jpg"},
        {"every forbidden character", "a/b:c\\d?e%f*g|h\"i<j>k", ImageFormat::jpeg, "abcdefghijk-2026-12-11-140509.jpg"},
        {"control characters", "줄\n바꿈\t탭\x7f", ImageFormat::jpeg, "줄바꿈탭-2026-12-11-140509.jpg"},
        {"leading dots would hide the file", "../..", ImageFormat::jpeg, "Pelimo-2026-12-11-140509.jpg"},
        {"leading dot", ".hidden club", ImageFormat::jpeg, "hidden club-2026-12-11-140509.jpg"},
        {"300 ASCII letters", std::string(300, 'a'), ImageFormat::jpeg, std::string(200, 'a') + "-2026-12-11-140509.jpg"},
        {"100 Hangul syllables", hangul100, ImageFormat::jpeg, hangul66 + "-2026-12-11-140509.jpg"},
        {"trailing space after the cut stays", std::string(199, 'a') + " 가", ImageFormat::jpeg,
         std::string(199, 'a') + " -2026-12-11-140509.jpg"},
        {"emoji cluster is not split", std::string(196, 'a') + "👍🏽", ImageFormat::jpeg,
         std::string(196, 'a') + "-2026-12-11-140509.jpg"},
        {"png bytes", "채널", ImageFormat::png, "채널-2026-12-11-140509.png"},
        {"gif bytes", "채널", ImageFormat::gif, "채널-2026-12-11-140509.gif"},
        {"unknown bytes", "채널", ImageFormat::unknown, "채널-2026-12-11-140509.jpg"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(makeImageSaveName(c.channel, date, *seoul, c.format), c.expected) << c.name;
}

TEST(ImageSaveName, DateIsTheCalendarsWallClockIn24Hours)
{
    // 2026-12-31 23:30:00 UTC is already the next year in Seoul.
    const Timestamp date = Timestamp{} + std::chrono::sys_days(std::chrono::year{2026} / 12 / 31).time_since_epoch()
        + 23h + 30min;
    // UTC keeps 23:30:00 on 31 December. Seoul adds nine hours, giving 08:30 on 1 January of the
    // next year, and 233000 shows a 24-hour clock.
    EXPECT_EQ(makeImageSaveName("c", date, Calendar::utc(), ImageFormat::jpeg), "c-2026-12-31-233000.jpg");
    EXPECT_EQ(makeImageSaveName("c", date, *Calendar::forTimeZone("Asia/Seoul"), ImageFormat::jpeg),
              "c-2027-01-01-083000.jpg");
}

TEST(ImageFormat, DetectedFromTheBytes)
{
    struct Case {
        std::string bytes;
        ImageFormat format;
    };
    // Strings with embedded zero bytes pass an explicit length. For the ftyp boxes, the heic brand
    // gives heic, mif1 listing avif gives avif, and an isom video is unknown.
    const Case cases[] = {
        {"\xFF\xD8\xFF\xE0rest", ImageFormat::jpeg},
        {"\x89PNG\r\n\x1A\nrest", ImageFormat::png},
        {"GIF89a...", ImageFormat::gif},
        {std::string("RIFF\x10\0\0\0WEBPVP8 ", 16), ImageFormat::webp},
        {std::string("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic", 24), ImageFormat::heic},
        {std::string("\0\0\0\x1c" "ftypmif1\0\0\0\0mif1avifmiaf", 28), ImageFormat::avif},
        {std::string("\0\0\0\x14" "ftypisom\0\0\0\0isom", 20), ImageFormat::unknown}, // a video
        {"<html>", ImageFormat::unknown},
        {"", ImageFormat::unknown},
    };
    for (const Case &c : cases)
        EXPECT_EQ(detectImageFormat(c.bytes), c.format) << c.bytes;
}

TEST(ViewerZoom, FitClampAndSteps)
{
    // fitScale takes the smaller ratio. 1000/2000 = 0.5 against 1000/1000 = 1 gives 0.5. 800/100 =
    // 8 against 600/50 = 12 gives 8. Having no image size, or a zero side, falls back to 1.
    EXPECT_DOUBLE_EQ(ViewerZoom::fitScale(PointSize{2000, 1000}, {1000, 1000}), 0.5);
    EXPECT_DOUBLE_EQ(ViewerZoom::fitScale(PointSize{100, 50}, {800, 600}), 8.0); // enlarged, not capped at 1
    EXPECT_DOUBLE_EQ(ViewerZoom::fitScale(std::nullopt, {800, 600}), 1.0);
    EXPECT_DOUBLE_EQ(ViewerZoom::fitScale(PointSize{0, 50}, {800, 600}), 1.0);
    EXPECT_DOUBLE_EQ(ViewerZoom::fitScale(PointSize{100, 50}, {0, 0}), 1.0);

    // A step multiplies or divides by 1.25, clamped to [0.1, 8]: 7 × 1.25 = 8.75 becomes 8, and
    // 0.12 / 1.25 = 0.096 becomes 0.1.
    EXPECT_DOUBLE_EQ(ViewerZoom::zoomedIn(1.0), 1.25);
    EXPECT_DOUBLE_EQ(ViewerZoom::zoomedIn(7.0), 8.0);
    EXPECT_DOUBLE_EQ(ViewerZoom::zoomedOut(1.0), 0.8);
    EXPECT_DOUBLE_EQ(ViewerZoom::zoomedOut(0.12), 0.1);
    EXPECT_DOUBLE_EQ(ViewerZoom::pinched(1.0, 1.5), 1.25);
    EXPECT_DOUBLE_EQ(ViewerZoom::pinched(2.0, 0.5), 1.5);
    EXPECT_FALSE(ViewerZoom::canZoomOut(0.1));
    EXPECT_FALSE(ViewerZoom::canZoomIn(8.0));
    // "Actual size" allows a small tolerance: 1.0005 passes, 1.002 does not.
    EXPECT_TRUE(ViewerZoom::isActualSize(1.0005));
    EXPECT_FALSE(ViewerZoom::isActualSize(1.002));
}

TEST(ViewerGeometry, WindowSizeAndSubtitle)
{
    struct Case {
        PointSize image;
        std::optional<PointSize> screen;
        PointSize expected;
    };
    // 4000×2000 scaled to 700 wide keeps 2:1 as 700×350. At the same width, 4000×1000 would be 175
    // high and is raised to the 320 floor. 200×100 takes both floors. With no screen, 1792×1120 is
    // halved.
    const Case cases[] = {
        {{4000, 2000}, PointSize{1000, 1000}, {700, 350}},  // scaled down, height floor 320 not reached
        {{4000, 1000}, PointSize{1000, 1000}, {700, 320}},  // height floor
        {{200, 100}, PointSize{1000, 1000}, {480, 320}},    // small image: floors
        {{600, 400}, PointSize{1000, 1000}, {600, 400}},    // fits at actual size
        {{1792, 1120}, std::nullopt, {896, 560}},           // no screen
    };
    for (const Case &c : cases) {
        const PointSize size = viewerWindowSize(c.image, c.screen);
        EXPECT_DOUBLE_EQ(size.width, c.expected.width) << c.image.width << "x" << c.image.height;
        EXPECT_DOUBLE_EQ(size.height, c.expected.height) << c.image.width << "x" << c.image.height;
    }

    // The position is shown 1-based and only when there are two or more images. The percentage is
    // rounded, so 0.125 gives 13%.
    EXPECT_EQ(viewerSubtitleSuffix(2, 7, 0.85), " · 3/7 · 85%");
    EXPECT_EQ(viewerSubtitleSuffix(0, 1, 1.0), " · 100%");
    EXPECT_EQ(viewerSubtitleSuffix(0, 0, 0.125), " · 13%");
}

} // namespace
} // namespace pelimo
