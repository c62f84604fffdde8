/*
 * Prepares a picked image for upload and reads values out of the attachment state. prepare checks
 * the cheap facts first, in this order: input length, the header's claimed size, then a cut-short
 * end. Only then does the codec encode the JPEG, whose own size is read back for the Prepared
 * record. The link check, the size line and the AttachmentState accessors are plain functions of
 * their inputs.
 */
#include "core/composer/ImageAttachment.h"

#include "core/images/ImageAddress.h"
#include "core/images/ImageFormat.h"
#include "core/text/Whitespace.h"

#include <algorithm>

namespace pelimo {

namespace ImageAttachment {

Preparation prepare(const ImageCodec& codec, std::string_view bytes, std::string displayName)
{
    if (bytes.empty() || static_cast<std::int64_t>(bytes.size()) > maxInputBytes)
        return Refusal::unreadable;
    const std::optional<PixelSize> claimed = codec.imageSize(bytes);
    // Zero or negative dimensions in the header count as unreadable, not as too large.
    if (!claimed || claimed->width <= 0 || claimed->height <= 0)
        return Refusal::unreadable;
    // Multiplying in int64 keeps 65,000 × 65,000 = 4,225,000,000 from overflowing int; that is
    // over 50,000,000, so it is refused before any decoding.
    if (static_cast<std::int64_t>(claimed->width) * claimed->height > maxSourcePixels)
        return Refusal::tooManyPixels;
    if (isCutShort(bytes))
        return Refusal::damaged;

    std::optional<std::string> jpeg = codec.makeJPEGThumbnail(bytes, maxPixel, quality);
    if (!jpeg)
        return Refusal::unreadable;
    if (jpeg->size() > maxBytes) {
        // Again from the source, so two lossy encodings are never stacked.
        if (auto second = codec.makeJPEGThumbnail(bytes, maxPixel, fallbackQuality))
            jpeg = std::move(second);
    }
    // If the second encoding failed, the first, oversized JPEG is still held and is refused here.
    if (jpeg->size() > maxBytes)
        return Refusal::unreadable;
    // The size is read from the JPEG, not taken from the claim, because encoding scaled it to at
    // most maxPixel.
    const std::optional<PixelSize> size = codec.imageSize(*jpeg);
    if (!size || size->width <= 0 || size->height <= 0)
        return Refusal::unreadable;
    return Prepared{std::move(*jpeg), size->width, size->height, std::move(displayName)};
}

std::optional<std::string> normalizeLink(std::string_view text)
{
    const std::string_view trimmed = trimWhitespaceAndNewlines(text);
    if (!trimmed.starts_with("https://") && !trimmed.starts_with("http://"))
        return std::nullopt;
    if (!isAllowedImageAddress(trimmed))
        return std::nullopt;
    return std::string(trimmed);
}

std::int64_t kilobytes(std::size_t bytes)
{
    // For example, 1023 bytes gives 0 and is raised to 1, and 2,097,152 bytes gives 2048.
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(bytes / 1024));
}

std::string readyLine(const Prepared& prepared)
{
    return prepared.displayName + " · " + std::to_string(kilobytes(prepared.jpeg.size())) + "KB · " +
           std::to_string(prepared.pixelWidth) + "×" + std::to_string(prepared.pixelHeight);
}

} // namespace ImageAttachment

bool AttachmentState::isIdle() const
{
    // Empty, Ready, Failed and Linked all count as idle.
    return !std::holds_alternative<Preparing>(value) && !std::holds_alternative<Uploading>(value);
}

std::optional<std::string> AttachmentState::url() const
{
    // Only Ready and Linked carry an address; every other case gives none.
    if (const auto* r = std::get_if<Ready>(&value))
        return r->url;
    if (const auto* l = std::get_if<Linked>(&value))
        return l->url;
    return std::nullopt;
}

std::optional<Prepared> AttachmentState::prepared() const
{
    if (const auto* u = std::get_if<Uploading>(&value))
        return u->prepared;
    if (const auto* r = std::get_if<Ready>(&value))
        return r->prepared;
    return std::nullopt;
}

std::optional<std::string> AttachmentState::failureMessage() const
{
    if (const auto* f = std::get_if<Failed>(&value))
        return f->message;
    return std::nullopt;
}

} // namespace pelimo
