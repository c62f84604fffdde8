#include "core/sync/Outbox.h"

#include "core/model/Uuid.h"

#include "core/store/LocalStore.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <random>

namespace pelimo {

Outbox::Outbox(std::shared_ptr<LocalStore> store)
    : m_store(std::move(store))
{
}

void Outbox::enqueue(OutboxType type, const OutboxPayload& payload, std::optional<std::string> id,
                     std::optional<Timestamp> createdAt)
{
    const Timestamp when = createdAt.value_or(std::chrono::time_point_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now()));
    m_store->insertOutboxOp(OutboxOp::make(id ? std::move(*id) : newId(), type, encodePayload(payload), when));
}

std::vector<OutboxOp> Outbox::pending(std::int64_t limit) const
{
    return m_store->pendingOutboxOps(limit);
}

void Outbox::markFailed(const std::string& id, const std::optional<std::string>& error)
{
    m_store->markOutboxOpFailed(id, error);
}

bool Outbox::remove(const std::string& id)
{
    return m_store->removeOutboxOp(id);
}

std::string Outbox::newId()
{
    return Uuid::random().text();
}

std::string Outbox::encodePayload(const OutboxPayload& payload)
{
    try {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, value] : payload)
            object[key] = value;
        return object.dump();
    } catch (const nlohmann::json::exception&) {
        return "{}";
    }
}

OutboxPayload Outbox::decodePayload(const std::string& text)
{
    const nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
    if (!object.is_object())
        return {};
    OutboxPayload payload;
    for (const auto& [key, value] : object.items()) {
        if (!value.is_string())
            return {};
        payload.emplace(key, value.get<std::string>());
    }
    return payload;
}

} // namespace pelimo
