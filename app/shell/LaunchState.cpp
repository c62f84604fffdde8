#include "app/shell/LaunchState.h"

namespace pelimo {

// A function-local static, created on first use and shared by the whole process.
LaunchState& LaunchState::process()
{
    static LaunchState state;
    return state;
}

} // namespace pelimo
