#pragma once

#include "core/model/ConsoleThread.h"

#include <vector>

namespace pelimo::ThreadRefresh {

// Whether a freshly fetched operator-to-member thread should replace the one on screen: never for
// an empty answer (it would blank the thread), always when the number of turns changed, otherwise
// when any turn differs in any field, its reply included.
bool checkTurnsChanged(const std::vector<ConsoleThreadTurn> &current, const std::vector<ConsoleThreadTurn> &fetched);

} // namespace pelimo::ThreadRefresh
