#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pelimo {

// A key-value store shared between the user's devices, where the D-Day and to-do lists keep a
// copy that other devices merge. The stores make every call as if one existed; this build has
// none (NullCloudKeyValueStore), and the lists stay on this machine.
class CloudKeyValueStore {
public:
    virtual ~CloudKeyValueStore() = default;

    // The bytes stored under the key; none when it holds nothing.
    virtual std::optional<std::string> data(std::string_view key) const = 0;
    virtual void setData(std::string_view key, std::string bytes) = 0;
    // Asks for the values to be exchanged with the other devices; false when that is not possible.
    virtual bool synchronize() = 0;
    // Called when another device changed values (never for this store's own writes).
    virtual void setExternalChangeHandler(std::function<void()> handler) = 0;
};

// No shared store: holds nothing, keeps nothing, cannot synchronize, never reports a change.
class NullCloudKeyValueStore final : public CloudKeyValueStore {
public:
    std::optional<std::string> data(std::string_view key) const override;
    void setData(std::string_view key, std::string bytes) override;
    bool synchronize() override;
    void setExternalChangeHandler(std::function<void()> handler) override;
};

} // namespace pelimo
