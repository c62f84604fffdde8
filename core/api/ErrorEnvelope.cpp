#include "core/api/ErrorEnvelope.h"

namespace pelimo {

std::optional<ErrorEnvelope> decodeErrorEnvelope(std::string_view body)
{
    try {
        return parseJson<ErrorEnvelope>(body);
    } catch (const DecodingError&) {
        // Not an envelope: the caller falls back to the bare status.
        return std::nullopt;
    }
}

} // namespace pelimo
