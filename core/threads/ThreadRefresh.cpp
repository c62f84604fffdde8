/*
 * Decides whether a fetched thread replaces the shown one: never for an empty fetch, otherwise
 * only when it differs.
 */
#include "core/threads/ThreadRefresh.h"

namespace pelimo::ThreadRefresh {

bool checkTurnsChanged(const std::vector<ConsoleThreadTurn> &current, const std::vector<ConsoleThreadTurn> &fetched)
{
    if (fetched.empty())
        return false;
    return current != fetched;
}

} // namespace pelimo::ThreadRefresh
