#pragma once

#include "core/model/Json.h"

#include <cstdint>
#include <optional>
#include <string>

namespace pelimo {

// The receiver actions that wait in the outbox for the service, stored as their raw texts.
enum class OutboxType { markAppRead, deleteMessage, deleteMessages, deleteApp, unsubscribe };

template<>
struct coding::EnumCases<OutboxType> {
    static constexpr std::string_view name = "OutboxType";
    static constexpr std::array cases = {
        std::pair{OutboxType::markAppRead, std::string_view("markAppRead")},
        std::pair{OutboxType::deleteMessage, std::string_view("deleteMessage")},
        std::pair{OutboxType::deleteMessages, std::string_view("deleteMessages")},
        std::pair{OutboxType::deleteApp, std::string_view("deleteApp")},
        std::pair{OutboxType::unsubscribe, std::string_view("unsubscribe")},
    };
};

// One row of "outbox": a pending receiver action.
struct OutboxOp {
    static constexpr const char* tableName = "outbox";

    std::string id;         // a UUID text, made when the action is queued
    std::string type;       // OutboxType raw text
    std::string payload;    // JSON object text of the action's arguments
    std::string created_at; // PelDate text; the queue order
    std::int64_t attempts = 0;
    std::optional<std::string> last_error;

    static OutboxOp make(std::string id, OutboxType type, std::string payload, Timestamp createdAt,
                         std::int64_t attempts = 0, std::optional<std::string> lastError = std::nullopt);

    // The action named by `type`; nothing for a text that is none of the five raw values.
    std::optional<OutboxType> opType() const;

    static constexpr auto fields()
    {
        return std::tuple{
            coding::field("id", &OutboxOp::id),
            coding::field("type", &OutboxOp::type),
            coding::field("payload", &OutboxOp::payload),
            coding::field("created_at", &OutboxOp::created_at),
            coding::field("attempts", &OutboxOp::attempts),
            coding::field("last_error", &OutboxOp::last_error),
        };
    }
};

} // namespace pelimo
