/*
 * Keeps values in a map guarded by a mutex, and each call holds the lock only for its own
 * duration.
 */
#include "core/settings/InMemoryKeyValueStore.h"

namespace pelimo {

std::optional<KeyValue> InMemoryKeyValueStore::value(std::string_view key) const
{
    std::lock_guard lock(mutex_);
    // std::less<> lets find take the string_view without building a std::string.
    const auto it = values_.find(key);
    if (it == values_.end())
        return std::nullopt;
    return it->second;
}

KeyValueWrite InMemoryKeyValueStore::setValue(std::string_view key, KeyValue value)
{
    // An empty key is dropped yet reported as stored, so it never holds a value to read back.
    if (key.empty())
        return {};
    std::lock_guard lock(mutex_);
    values_.insert_or_assign(std::string(key), std::move(value));
    return {};
}

void InMemoryKeyValueStore::remove(std::string_view key)
{
    std::lock_guard lock(mutex_);
    if (const auto it = values_.find(key); it != values_.end())
        values_.erase(it);
}

} // namespace pelimo
