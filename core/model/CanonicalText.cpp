#include "core/model/CanonicalText.h"

#include "core/model/Hasher.h"

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <optional>

namespace pelimo {
namespace {

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

const icu::Normalizer2 *nfc()
{
    static const icu::Normalizer2 *instance = [] {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Normalizer2 *n = icu::Normalizer2::getNFCInstance(status);
        return U_SUCCESS(status) ? n : nullptr;
    }();
    return instance;
}

// The text in NFC, or nothing when it is not valid UTF-8 (or ICU's data is missing): such text
// is then taken byte for byte.
bool isValidUtf8(std::string_view text)
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(text.data());
    const int32_t length = int32_t(text.size());
    for (int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

// The NFC form of text that is valid UTF-8 but not yet in NFC. Nothing when the text needs no
// change, and nothing for bytes that are not UTF-8 (or without ICU's data): those are then taken
// byte for byte.
std::optional<std::string> normalizedIfChanged(std::string_view text)
{
    const icu::Normalizer2 *normalizer = nfc();
    if (!normalizer || !isValidUtf8(text))
        return std::nullopt;
    const icu::StringPiece piece(text.data(), int32_t(text.size()));
    UErrorCode status = U_ZERO_ERROR;
    if (normalizer->isNormalizedUTF8(piece, status) || U_FAILURE(status))
        return std::nullopt;
    std::string out;
    icu::StringByteSink<std::string> sink(&out);
    normalizer->normalizeUTF8(0, piece, sink, nullptr, status);
    if (U_FAILURE(status))
        return std::nullopt;
    return out;
}

} // namespace

std::string canonicalText(std::string_view text)
{
    if (isAscii(text))
        return std::string(text);
    auto changed = normalizedIfChanged(text);
    return changed ? std::move(*changed) : std::string(text);
}

bool canonicallyEqual(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    if (isAscii(a) && isAscii(b))
        return false; // ASCII is always in NFC
    const auto na = normalizedIfChanged(a);
    const auto nb = normalizedIfChanged(b);
    if (!na && !nb)
        return false; // both already canonical (or not UTF-8) and different
    return std::string_view(na ? *na : a) == std::string_view(nb ? *nb : b);
}

void feedCanonicalText(Hasher &hasher, std::string_view text)
{
    if (isAscii(text)) {
        hasher.feedBytes(text);
        return;
    }
    const auto changed = normalizedIfChanged(text);
    hasher.feedBytes(changed ? std::string_view(*changed) : text);
}

} // namespace pelimo
