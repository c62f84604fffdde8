#pragma once

// The one image of a message being composed: a picked, pasted or dropped image re-encoded as a
// JPEG of bounded size, or a typed image link; and the state of that attachment.

#include "core/images/ImageCodec.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pelimo {

struct Prepared
{
    std::string jpeg{};
    int pixelWidth = 0;
    int pixelHeight = 0;
    std::string displayName{};

    friend bool operator==(const Prepared&, const Prepared&) = default;
};

namespace ImageAttachment {

inline constexpr int maxPixel = 1600;
inline constexpr double quality = 0.8;
inline constexpr double fallbackQuality = 0.6;
// The largest JPEG that may be uploaded; a JPEG of exactly this size is accepted.
inline constexpr std::size_t maxBytes = 2'097'152;
// The largest image file, paste or drop taken in at all; larger input is refused before it is read.
inline constexpr std::int64_t maxInputBytes = 40ll * 1024 * 1024;

// The most pixels a source image may claim. Decoding is bounded by the codec's allocation
// limit, but a JPEG is decoded at up to an eighth of its size before it is scaled down, so a
// small file that claims a huge picture (65,000 x 65,000 in 1 KB) would still take hundreds of
// megabytes. 50 million pixels take in the photos of today's 48- and 50-megapixel phone cameras.
inline constexpr std::int64_t maxSourcePixels = 50'000'000;

// Why an image was not taken.
enum class Refusal {
    unreadable,    // not an image this codec reads, or the result unusable
    damaged,       // the data stops before the picture's end: the rest would show grey
    tooManyPixels, // the header claims more than maxSourcePixels
};

// The line shown for a refused image.
constexpr std::string_view refusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::damaged:
        return "이미지가 손상되었습니다.";
    case Refusal::tooManyPixels:
        return "이미지가 너무 큽니다. 5,000만 화소 이하의 이미지를 골라 주세요.";
    case Refusal::unreadable:
        break;
    }
    return "이미지를 읽을 수 없습니다.";
}

// A prepared image, or why there is none.
class Preparation
{
public:
    Preparation(Prepared prepared) : m_prepared(std::move(prepared)) {}
    Preparation(Refusal refusal) : m_refusal(refusal) {}

    bool has_value() const { return m_prepared.has_value(); }
    explicit operator bool() const { return has_value(); }
    const Prepared& operator*() const { return *m_prepared; }
    const Prepared* operator->() const { return &*m_prepared; }
    std::optional<Prepared> takePrepared() { return std::move(m_prepared); }
    // Meaningful only without a prepared image.
    Refusal refusal() const { return m_refusal; }

private:
    std::optional<Prepared> m_prepared;
    Refusal m_refusal = Refusal::unreadable;
};

// Re-encodes the image to at most maxPixel on its longer side at `quality`; when that JPEG is
// larger than maxBytes, once more from the same bytes at `fallbackQuality`. Before anything is
// decoded, the size the header claims is checked against maxSourcePixels and the data for its
// end (isCutShort), so neither a bomb nor a half picture reaches the decoder. Refused as
// unreadable when the bytes are not a readable image, the input is over maxInputBytes, the JPEG
// stays too large, or its pixel size cannot be read back. Safe to run off the GUI thread.
Preparation prepare(const ImageCodec& codec, std::string_view bytes, std::string displayName);

// The trimmed text when it begins with exactly "http://" or "https://" (lower case) and is an
// image address that may be loaded (isAllowedImageAddress); nothing otherwise.
std::optional<std::string> normalizeLink(std::string_view text);

// The line shown under a refused link.
inline constexpr std::string_view badLinkText = "http:// 또는 https:// 로 시작하는 주소를 입력해 주십시오.";

// The size shown for a JPEG: its bytes divided by 1024, rounded down, at least 1.
std::int64_t kilobytes(std::size_t bytes);

// "<name> · <KB>KB · <w>×<h>", the line of an uploaded image.
std::string readyLine(const Prepared& prepared);

} // namespace ImageAttachment

// What is attached to the message being composed.
struct AttachmentState
{
    struct Empty { friend bool operator==(const Empty&, const Empty&) = default; };
    struct Preparing { friend bool operator==(const Preparing&, const Preparing&) = default; };
    struct Uploading { Prepared prepared; friend bool operator==(const Uploading&, const Uploading&) = default; };
    struct Ready { Prepared prepared; std::string url; friend bool operator==(const Ready&, const Ready&) = default; };
    struct Failed { std::string message; friend bool operator==(const Failed&, const Failed&) = default; };
    struct Linked { std::string url; friend bool operator==(const Linked&, const Linked&) = default; };

    std::variant<Empty, Preparing, Uploading, Ready, Failed, Linked> value{Empty{}};

    static AttachmentState empty() { return {}; }
    static AttachmentState preparing() { return {Preparing{}}; }
    static AttachmentState uploading(Prepared p) { return {Uploading{std::move(p)}}; }
    static AttachmentState ready(Prepared p, std::string url) { return {Ready{std::move(p), std::move(url)}}; }
    static AttachmentState failed(std::string message) { return {Failed{std::move(message)}}; }
    static AttachmentState linked(std::string url) { return {Linked{std::move(url)}}; }

    bool isEmpty() const { return std::holds_alternative<Empty>(value); }
    // False while an image is being prepared or uploaded.
    bool isIdle() const;
    // The address the message carries: the uploaded image's or the link.
    std::optional<std::string> url() const;
    // The prepared JPEG while uploading or uploaded.
    std::optional<Prepared> prepared() const;
    std::optional<std::string> failureMessage() const;

    friend bool operator==(const AttachmentState&, const AttachmentState&) = default;
};

} // namespace pelimo
