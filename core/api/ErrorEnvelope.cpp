#include "core/api/ErrorEnvelope.h"

#include "core/api/APIClient.h"

namespace pelimo {

std::optional<ErrorEnvelope> decodeErrorEnvelope(std::string_view body)
{
    try {
        return decodeJson<ErrorEnvelope>(parseAnswer(body));
    } catch (const DecodingError&) {
        // Not an envelope: the caller falls back to the bare status.
        return std::nullopt;
    }
}

} // namespace pelimo
