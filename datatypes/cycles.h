// The cycle stack: the series that mold, form, compare and deep copy are
// inside of, so that a series containing itself is visited once.
#pragma once
#include <cstdint>

#include "runtime/base/limits.h"
#include "runtime/cell.h"

namespace zep::cycles {

// A walker holds one series per level, a comparison two: the outermost
// series and max_nesting levels below it.
constexpr uint32_t max_levels = max_nesting + 1;
constexpr uint32_t capacity = 2 * max_levels;

// Installs the stack-overflow hook that empties the stack; idempotent. The
// stack (tracked heap) is made at the first push.
void init();
// Enters a series (its node) one level deeper; internal too-deep, with the
// stack emptied, when max_levels are already entered, and internal
// stack-overflow when the native stack is nearly used up. Allocates.
void push(Ref series);
// Enters the series compared with the one pushed last, on the same level.
// Allocates.
void push_partner(Ref series);
void pop();
void drop(uint32_t n);
void reset();
bool find(Ref series);
uint32_t depth();
// Rewrites every entry through the collector's moved-node mapping.
void remap(Ref (*moved)(Ref node));
// When the value's series (its context for an object!) is on the stack:
// appends the cycle marker to the output string, lowers the limit by its
// length and answers true. Allocates.
bool detect(const Cell* value, Cell* output, int32_t* limit, bool mold);

} // namespace zep::cycles
