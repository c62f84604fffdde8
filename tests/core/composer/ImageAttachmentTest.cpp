/*
 * Checks how ImageAttachment turns picked image data into a JPEG within its byte cap, the checks
 * it makes before any decoding, link cleanup, the size line and AttachmentState's accessors.
 * ScriptedCodec returns queued thumbnails in order and records each requested size and quality, so
 * the tests can count encode attempts and see that refusals never reach the codec.
 */
#include "core/composer/ImageAttachment.h"

#include <gtest/gtest.h>

#include <deque>

using namespace pelimo;

namespace {

// A codec that hands out prepared answers and records what it was asked.
class ScriptedCodec final : public ImageCodec
{
public:
    // One record per thumbnail request: the longest side asked for and the JPEG quality.
    struct Call { int maxPixel; double quality; };
    // These are mutable because the codec's methods are const. An empty queue answers with
    // nothing.
    mutable std::deque<std::optional<std::string>> thumbnails;
    // prepare reports this as the picture's width and height. Tests reset it to none or to a
    // claimed size.
    std::optional<PixelSize> size = PixelSize{1600, 1200};
    mutable std::vector<Call> calls;

    std::optional<std::string> makeJPEGThumbnail(std::string_view, int maxPixel, double quality) const override
    {
        calls.push_back({maxPixel, quality});
        if (thumbnails.empty())
            return std::nullopt;
        auto next = thumbnails.front();
        thumbnails.pop_front();
        return next;
    }
    std::optional<PixelSize> imageSize(std::string_view) const override { return size; }
};

std::string bytes(std::size_t n) { return std::string(n, 'x'); }

} // namespace

TEST(ImageAttachmentTest, EncodesOnceWhenTheFirstJpegFits)
{
    // A result of exactly maxBytes still fits, so only one encode is made, at 1600 pixels and
    // quality 0.8.
    for (std::size_t first : {std::size_t{1000}, ImageAttachment::maxBytes}) {
        ScriptedCodec codec;
        codec.thumbnails = {bytes(first)};
        const auto p = ImageAttachment::prepare(codec, "image", "a.png");
        ASSERT_TRUE(p) << first;
        EXPECT_EQ(p->jpeg.size(), first);
        EXPECT_EQ(p->pixelWidth, 1600);
        EXPECT_EQ(p->pixelHeight, 1200);
        EXPECT_EQ(p->displayName, "a.png");
        ASSERT_EQ(codec.calls.size(), 1u);
        EXPECT_EQ(codec.calls[0].maxPixel, 1600);
        EXPECT_DOUBLE_EQ(codec.calls[0].quality, 0.8);
    }
}

TEST(ImageAttachmentTest, FallbackEncodingAndItsFailures)
{
    struct Case { std::optional<std::string> second; std::optional<std::size_t> expected; };
    // The first result is one byte over the cap, which forces a second encode at quality 0.6. Only
    // a second result within maxBytes is accepted.
    const Case cases[] = {
        {bytes(1'500'000), 1'500'000},                   // the second encoding fits
        {bytes(ImageAttachment::maxBytes + 1), std::nullopt}, // still too large
        {std::nullopt, std::nullopt},                     // gives nothing: the first stays, too large
    };
    for (const Case& c : cases) {
        ScriptedCodec codec;
        codec.thumbnails = {bytes(ImageAttachment::maxBytes + 1), c.second};
        const auto p = ImageAttachment::prepare(codec, "image", "x");
        ASSERT_EQ(p.has_value(), c.expected.has_value());
        if (p) {
            EXPECT_EQ(p->jpeg.size(), *c.expected);
        }
        ASSERT_EQ(codec.calls.size(), 2u);
        EXPECT_DOUBLE_EQ(codec.calls[1].quality, 0.6);
    }
}

TEST(ImageAttachmentTest, UnreadableInputOrSize)
{
    // With nothing queued the codec returns no thumbnail, so preparation fails. A missing size or
    // empty input fails even when a thumbnail is queued.
    ScriptedCodec unreadable;
    EXPECT_FALSE(ImageAttachment::prepare(unreadable, "not an image", "x"));

    ScriptedCodec noSize;
    noSize.thumbnails = {bytes(10)};
    noSize.size = std::nullopt;
    EXPECT_FALSE(ImageAttachment::prepare(noSize, "image", "x"));

    ScriptedCodec empty;
    empty.thumbnails = {bytes(10)};
    EXPECT_FALSE(ImageAttachment::prepare(empty, "", "x"));
}

TEST(ImageAttachmentTest, InputOverTheCapIsNeverDecoded)
{
    ScriptedCodec codec;
    codec.thumbnails = {bytes(10)};
    // One byte past maxInputBytes is refused before the codec is called at all.
    const std::string huge(static_cast<std::size_t>(ImageAttachment::maxInputBytes) + 1, 'x');
    EXPECT_FALSE(ImageAttachment::prepare(codec, huge, "x"));
    EXPECT_TRUE(codec.calls.empty());
}

// Refusals that must come before any decoding: the codec is never asked for a thumbnail.
TEST(ImageAttachmentTest, RefusesBombsAndCutPicturesBeforeDecoding)
{
    using namespace std::string_literals;
    // The two byte strings share their first eight bytes and differ after that. The case below
    // expects the cut one to be refused as damaged.
    const std::string wholeJpeg = "\xFF\xD8\xFF\xDA\x00\x02\x12\x34\xFF\xD9"s;
    const std::string cutJpeg = "\xFF\xD8\xFF\xDA\x00\x02\x12\x34\x56"s;
    struct Case {
        const char* name;
        std::string data;
        PixelSize claimed;
        std::optional<ImageAttachment::Refusal> refusal; // nothing: prepared
    };
    // The pixel bound here is 50,000,000. 10,000 by 5,000 equals it and passes, 5,000,001 by 10 is
    // 50,000,010 and is refused, and 65,000 squared is far over even though the data is tiny. A
    // zero side is unreadable.
    const Case cases[] = {
        {"65,000 x 65,000 in a few bytes", wholeJpeg, {65000, 65000}, ImageAttachment::Refusal::tooManyPixels},
        {"one pixel over the bound", wholeJpeg, {5'000'001, 10}, ImageAttachment::Refusal::tooManyPixels},
        {"exactly the bound", wholeJpeg, {10'000, 5'000}, std::nullopt},
        {"a 48-megapixel photo", wholeJpeg, {8000, 6000}, std::nullopt},
        {"a JPEG that stops inside its scan", cutJpeg, {1600, 1200}, ImageAttachment::Refusal::damaged},
        {"a claimed size of nothing", wholeJpeg, {0, 1200}, ImageAttachment::Refusal::unreadable},
    };
    // For every refusal the call list must stay empty, showing that the check ran without asking
    // the codec for a thumbnail.
    for (const Case& c : cases) {
        ScriptedCodec codec;
        codec.size = c.claimed;
        codec.thumbnails = {bytes(1000)};
        const ImageAttachment::Preparation p = ImageAttachment::prepare(codec, c.data, "x.jpg");
        EXPECT_EQ(p.has_value(), !c.refusal) << c.name;
        if (c.refusal) {
            EXPECT_EQ(p.refusal(), *c.refusal) << c.name;
            EXPECT_TRUE(codec.calls.empty()) << c.name;
        }
    }
    EXPECT_EQ(ImageAttachment::refusalText(ImageAttachment::Refusal::damaged), "이미지가 손상되었습니다.");
}

TEST(ImageAttachmentTest, NormalizeLink)
{
    struct Case { const char* text; std::optional<std::string> expected; };
    // Only lower-case http and https links with a host pass, after trimming. Embedded spaces, user
    // info and other schemes are refused, and an accepted link keeps its query and fragment.
    const Case cases[] = {
        {"  https://example.com/a.png\n", "https://example.com/a.png"},
        {"https://example.com/a b.png", std::nullopt},
        {"https://example.com/path?x=1#y", "https://example.com/path?x=1#y"},
        {"http://example.com/a.png", "http://example.com/a.png"},
        {" http://example.com/a.png ", "http://example.com/a.png"},
        {"HTTPS://example.com/a.png", std::nullopt},
        {"HTTP://example.com/a.png", std::nullopt},
        {"http://user:pw@example.com/a.png", std::nullopt},
        {"file:///home/me/a.png", std::nullopt},
        {"ftp://example.com/a.png", std::nullopt},
        {"example.com/a.png", std::nullopt},
        {"https://user:pw@example.com/a.png", std::nullopt},
        {"https://", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ImageAttachment::normalizeLink(c.text), c.expected) << c.text;
}

TEST(ImageAttachmentTest, KilobytesAndReadyLine)
{
    // Bytes are divided by 1024 and rounded down, with a floor of one: 0 and 2047 give 1, 2048
    // gives 2, and the 3000-byte JPEG below shows as 2KB.
    EXPECT_EQ(ImageAttachment::kilobytes(0), 1);
    EXPECT_EQ(ImageAttachment::kilobytes(500), 1);
    EXPECT_EQ(ImageAttachment::kilobytes(2047), 1);
    EXPECT_EQ(ImageAttachment::kilobytes(2048), 2);
    EXPECT_EQ(ImageAttachment::kilobytes(1'048'576), 1024);
    EXPECT_EQ(ImageAttachment::readyLine({bytes(3000), 1600, 900, "붙여넣은 이미지"}), "붙여넣은 이미지 · 2KB · 1600×900");
}

TEST(AttachmentStateTest, AccessorsAndEquality)
{
    const Prepared p{"jpeg", 2, 3, "n"};
    // Only ready and linked carry a URL. Preparing and uploading are busy, while ready and failed
    // are idle. Uploading keeps the prepared picture but linked has none, and equality compares
    // payloads, so two ready states with different URLs differ.
    EXPECT_EQ(AttachmentState::ready(p, "https://a").url(), "https://a");
    EXPECT_EQ(AttachmentState::linked("https://b").url(), "https://b");
    for (const AttachmentState& s : {AttachmentState::uploading(p), AttachmentState::failed("e"),
                                     AttachmentState::empty(), AttachmentState::preparing()})
        EXPECT_FALSE(s.url());
    EXPECT_FALSE(AttachmentState::preparing().isIdle());
    EXPECT_FALSE(AttachmentState::uploading(p).isIdle());
    EXPECT_TRUE(AttachmentState::ready(p, "u").isIdle());
    EXPECT_TRUE(AttachmentState::failed("e").isIdle());
    EXPECT_EQ(AttachmentState::uploading(p).prepared(), p);
    EXPECT_FALSE(AttachmentState::linked("u").prepared());
    EXPECT_EQ(AttachmentState::failed("e").failureMessage(), "e");
    EXPECT_EQ(AttachmentState::empty(), AttachmentState::empty());
    EXPECT_NE(AttachmentState::preparing(), AttachmentState::empty());
    EXPECT_NE(AttachmentState::ready(p, "a"), AttachmentState::ready(p, "b"));
}
