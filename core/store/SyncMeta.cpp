#include "core/store/SyncMeta.h"

#include "core/store/PelDate.h"
#include "core/digest/Sha256.h"

namespace pelimo {

SyncMeta SyncMeta::make(std::int64_t id, std::string_view deviceToken, std::optional<std::string> lastCursor,
                        std::optional<Timestamp> updatedAt)
{
    SyncMeta meta;
    meta.id = id;
    meta.device_token = tokenHash(deviceToken);
    meta.last_cursor = std::move(lastCursor);
    meta.updated_at = PelDate::string(updatedAt);
    return meta;
}

bool SyncMeta::belongsTo(std::string_view deviceToken) const
{
    return device_token == tokenHash(deviceToken);
}

std::string SyncMeta::tokenHash(std::string_view deviceToken)
{
    return sha256Hex(deviceToken);
}

} // namespace pelimo
