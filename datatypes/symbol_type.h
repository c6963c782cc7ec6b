// The symbol! datatype: a symbol's name compared as a string.
#pragma once
#include "runtime/cell.h"

namespace zep::symbol {

// Registers symbol! and its one action. Allocates.
void init();
// Names compared as strings under the comparison code. Allocates.
int compare(const Cell* a, const Cell* b, int code);

} // namespace zep::symbol
