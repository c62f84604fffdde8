/*
 * Builds outbox rows from typed arguments, storing the action as its raw enum text and the time as
 * PelDate text. It also maps the stored text back to an OutboxType.
 */
#include "core/store/OutboxOp.h"

#include "core/store/PelDate.h"

namespace pelimo {

OutboxOp OutboxOp::make(std::string id, OutboxType type, std::string payload, Timestamp createdAt,
                        std::int64_t attempts, std::optional<std::string> lastError)
{
    OutboxOp op;
    op.id = std::move(id);
    op.type = enumText(type);
    op.payload = std::move(payload);
    op.created_at = PelDate::string(createdAt);
    op.attempts = attempts;
    op.last_error = std::move(lastError);
    return op;
}

std::optional<OutboxType> OutboxOp::opType() const
{
    return enumFromText<OutboxType>(type);
}

} // namespace pelimo
