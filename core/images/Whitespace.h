#pragma once

// The trimming moved to core/text. This header only forwards there until core/cards includes
// core/text/Whitespace.h itself; then it goes.
#include "core/text/Whitespace.h"
