/*
 * The null store finds nothing, drops writes and handlers, and reports that synchronizing failed,
 * so the lists stay local.
 */
#include "core/personal/CloudKeyValueStore.h"

namespace pelimo {

std::optional<std::string> NullCloudKeyValueStore::data(std::string_view) const { return std::nullopt; }

void NullCloudKeyValueStore::setData(std::string_view, std::string) {}

bool NullCloudKeyValueStore::synchronize() { return false; }

void NullCloudKeyValueStore::setExternalChangeHandler(std::function<void()>) {}

} // namespace pelimo
