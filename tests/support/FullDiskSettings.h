#pragma once

#include "core/settings/InMemoryKeyValueStore.h"
#include "core/settings/KeyValueStore.h"

namespace pelimo::testing {

// Settings kept in memory whose writes fail as on a full disk while `full` is set. What a test
// puts in `held` is there as if written before the disk filled.
class FullDiskSettings final : public KeyValueStore {
public:
    explicit FullDiskSettings(bool startFull = false)
        : full(startFull)
    {
    }

    std::optional<KeyValue> value(std::string_view key) const override { return held.value(key); }
    KeyValueWrite setValue(std::string_view key, KeyValue value) override
    {
        if (full)
            return KeyValueWrite::failed("디스크 공간이 부족합니다.");
        return held.setValue(key, std::move(value));
    }
    void remove(std::string_view key) override { held.remove(key); }

    bool full;
    InMemoryKeyValueStore held;
};

} // namespace pelimo::testing
