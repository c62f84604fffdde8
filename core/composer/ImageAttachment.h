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

// Re-encodes the image to at most maxPixel on its longer side at `quality`; when that JPEG is
// larger than maxBytes, once more from the same bytes at `fallbackQuality`. Nothing when the bytes
// are not a readable image, the input is over maxInputBytes, the JPEG stays too large, or its
// pixel size cannot be read back. Safe to run off the GUI thread.
std::optional<Prepared> prepare(const ImageCodec& codec, std::string_view bytes, std::string displayName);

// The trimmed text when it begins with exactly "https://" (lower case) and is an image address
// that may be loaded here; nothing otherwise. Plain "http://" links are refused: they could never
// be shown.
std::optional<std::string> normalizeLink(std::string_view text);

// The line shown under a refused link.
inline constexpr std::string_view badLinkText = "https:// 로 시작하는 주소를 입력해 주십시오.";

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
