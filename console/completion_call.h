// The line editor's call into input completion, which is written in the
// language (zep-complete-ctx/complete-input).
#pragma once
#include "runtime/cell.h"

namespace zep::terminal {

// Calls complete-input with the line (positioned at the cursor) and true.
// Pushes the result on the argument stack and answers it: a block positioned
// at its first candidate. Null when completion is not available or answered
// something else (nothing is left pushed then). Allocates.
Cell* complete_input(const Cell* line);

} // namespace zep::terminal
