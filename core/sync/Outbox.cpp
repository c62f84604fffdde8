#include "core/sync/Outbox.h"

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
    static std::mutex mutex;
    static std::mt19937_64 generator{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }()};
    std::uint64_t high = 0;
    std::uint64_t low = 0;
    {
        std::lock_guard lock(mutex);
        high = generator();
        low = generator();
    }
    high = (high & 0xFFFFFFFFFFFF0FFFull) | 0x0000000000004000ull; // version 4
    low = (low & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;   // RFC 4122 variant
    char text[37];
    std::snprintf(text, sizeof text, "%08llX-%04llX-%04llX-%04llX-%012llX",
                  static_cast<unsigned long long>(high >> 32), static_cast<unsigned long long>((high >> 16) & 0xFFFF),
                  static_cast<unsigned long long>(high & 0xFFFF), static_cast<unsigned long long>(low >> 48),
                  static_cast<unsigned long long>(low & 0xFFFFFFFFFFFFull));
    return text;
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
