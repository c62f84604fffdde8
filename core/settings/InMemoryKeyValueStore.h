#pragma once

#include "core/settings/KeyValueStore.h"

#include <map>
#include <mutex>

namespace pelimo {

// A KeyValueStore that lives only as long as the object: for tests, and for a process that must not
// touch the user's settings.
class InMemoryKeyValueStore final : public KeyValueStore {
public:
    std::optional<KeyValue> value(std::string_view key) const override;
    KeyValueWrite setValue(std::string_view key, KeyValue value) override;
    void remove(std::string_view key) override;

private:
    mutable std::mutex mutex_;
    std::map<std::string, KeyValue, std::less<>> values_;
};

} // namespace pelimo
