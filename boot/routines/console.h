// The console's routines: its set-up (system/console/init), the end of
// redirected input, and the reading of one line of standard input.
#pragma once
#include <span>

#include "boot/routines/registry.h"

namespace zep::boot::routines {

// In start-up order.
std::span<const Definition> console_routines();

} // namespace zep::boot::routines
