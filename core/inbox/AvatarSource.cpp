/*
 * Turns a channel's icon text into something to draw, and picks the character for a letter tile.
 * resolveSource tries the inline-data prefix, then the web prefixes, and returns an empty source
 * on any failure. letter takes the first grapheme cluster of the name's display form through ICU
 * break iteration.
 */
#include "core/inbox/AvatarSource.h"

#include "core/images/ImageAddress.h"
#include "core/text/DisplayText.h"

#include <memory>

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace pelimo::Avatar {

namespace {

bool startsWith(std::string_view text, std::string_view prefix)
{
    // substr clamps to the text's length, so a text shorter than the prefix just compares unequal.
    return text.substr(0, prefix.size()) == prefix;
}

} // namespace

AvatarSource resolveSource(const std::optional<std::string>& icon)
{
    if (!icon || icon->empty())
        return {};
    const std::string& text = *icon;
    if (startsWith(text, "data:image/")) {
        // The length check comes before decoding, so an oversized text costs no decoding work.
        if (text.size() > maxDataTextLength)
            return {};
        auto bytes = decodeDataAddress(text);
        if (!bytes)
            return {};
        return {AvatarSource::Kind::data, std::move(*bytes), {}};
    }
    if (startsWith(text, "http://") || startsWith(text, "https://")) {
        if (!isAllowedImageAddress(text))
            return {};
        return {AvatarSource::Kind::remote, {}, text};
    }
    return {};
}

std::string letter(std::string_view name)
{
    // The first character as shown: an override or a control at the start is no letter.
    const std::string shown = displayText(name);
    if (shown.empty())
        return {};
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(icu::StringPiece(shown.data(), int32_t(shown.size())));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> graphemes(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    int32_t end = 0;
    if (U_SUCCESS(status) && graphemes) {
        graphemes->setText(text);
        // following(0) yields the end of the first grapheme cluster, in UTF-16 units.
        end = graphemes->following(0);
    }
    // Without an iterator or a boundary, one code point is taken, so a surrogate pair is never
    // split.
    if (end <= 0)
        end = text.moveIndex32(0, 1);
    std::string out;
    text.tempSubString(0, end).toUTF8String(out);
    return out;
}

} // namespace pelimo::Avatar
