// The datatype tests (integer? .. vector?) and the typeset tests
// (any-list? .. planar?), routines of one argument answering a logic!.
#pragma once
#include <span>

#include "boot/routines/registry.h"

namespace zep::boot::routines {

// The 48 datatype tests, then the 14 typeset tests, in start-up order.
std::span<const Definition> type_tests();

} // namespace zep::boot::routines
