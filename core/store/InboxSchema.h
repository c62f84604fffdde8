#pragma once

#include "core/store/Migrator.h"

#include <vector>

namespace pelimo {

// The migrations of the inbox database, "v1" to "v6", in the order they must run. The tables
// and index of "v1" carry no IF NOT EXISTS, so a database changed outside the program fails to
// migrate instead of being silently reshaped.
std::vector<Migration> inboxMigrations();

} // namespace pelimo
