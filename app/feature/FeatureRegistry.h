#pragma once

#include <map>
#include <typeindex>

namespace pelimo {

// Where feature modules find each other's stores: a module provides the stores it owns when it is
// attached, and another looks one up when it needs it (the backup sheets read the D-Day and to-do
// stores; the launch hooks drive the subscription and pairing stores). A lookup of a store no
// module provides answers null, so a capability that is not built is simply absent.
class FeatureRegistry {
public:
    template<typename Store>
    void provide(Store* store)
    {
        stores_[std::type_index(typeid(Store))] = store;
    }

    template<typename Store>
    Store* find() const
    {
        const auto it = stores_.find(std::type_index(typeid(Store)));
        return it == stores_.end() ? nullptr : static_cast<Store*>(it->second);
    }

private:
    std::map<std::type_index, void*> stores_;
};

} // namespace pelimo
