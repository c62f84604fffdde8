#pragma once

#include "core/model/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

// The one row of "sync_meta" (id 1): whose inbox the database holds and where the last sync
// stopped. The device token itself is a credential and never stored: `device_token` holds its
// SHA-256 (64 hex digits), and callers compare with belongsTo().
struct SyncMeta {
    static constexpr const char* tableName = "sync_meta";
    static constexpr std::int64_t kRowId = 1;

    std::int64_t id = kRowId;
    std::string device_token; // SHA-256 hex of the device token
    std::optional<std::string> last_cursor;
    std::optional<std::string> updated_at; // PelDate text

    // The row for `deviceToken`; only the token's hash goes into it.
    static SyncMeta make(std::int64_t id, std::string_view deviceToken, std::optional<std::string> lastCursor,
                         std::optional<Timestamp> updatedAt);

    // Whether this row was written for `deviceToken`.
    bool belongsTo(std::string_view deviceToken) const;

    // The stored form of a device token.
    static std::string tokenHash(std::string_view deviceToken);

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("id", &SyncMeta::id),
            coding::field("device_token", &SyncMeta::device_token),
            coding::field("last_cursor", &SyncMeta::last_cursor),
            coding::field("updated_at", &SyncMeta::updated_at),
        };
    }
};

} // namespace pelimo
