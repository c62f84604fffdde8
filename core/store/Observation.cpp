/*
 * Provides a dispatcher that runs each delivery immediately on the calling thread.
 */
#include "core/store/Observation.h"

namespace pelimo {

Dispatcher inlineDispatcher()
{
    return [](std::function<void()> delivery) { delivery(); };
}

} // namespace pelimo
