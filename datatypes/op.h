// op!: an infix operator. Its header is 23 in bits 0-7 with the type id of
// the wrapped value (native!, action!, function! or routine!) in bits
// 16-23; its payload is the wrapped value's. An op! of a function! or
// routine! shares that value's more block, whose cell 3 holds the value.
#pragma once
#include <cstdint>

#include "datatypes/function.h"
#include "runtime/cell.h"

namespace zep::op {

constexpr uint32_t wrapped_shift = 16;
// The header bits of a wrapped routine! that its calls read (the cell
// arguments flag, bit 15, and the arity, bits 25-29): an op! keeps them, and
// unwrapping gives them back.
constexpr uint32_t routine_bits = (1u << 15) | (0x1Fu << 25);
// The header bits of a wrapped value that an op! keeps and gives back: a
// routine's, and the library flag of a function!.
constexpr uint32_t kept_bits = routine_bits | function::flag::library;

inline uint8_t wrapped_type(const Cell* value) {
    return static_cast<uint8_t>(value->header >> wrapped_shift);
}
// A copy of the op! retyped to the value it wraps (flags dropped but the
// kept bits).
inline Cell unwrap(const Cell* value) {
    Cell copy = *value;
    copy.header = wrapped_type(value) | (value->header & kept_bits);
    return copy;
}

// True when the spec has exactly two arguments and its first argument is a
// plain word! (no refinement other than /local or /extern before the end).
bool check_spec(const Cell* spec);

// make op! value.
// Allocates.
Cell* make(Cell* result, const Cell* spec, uint8_t type);
// The op! of a native!, action!, function! or routine! whose spec its
// caller checked (or has checked when it is read). Does not allocate.
Cell* wrap(Cell* result, const Cell* source);
// Allocates.
Cell* reflect(Cell* value, const Cell* field);
// Allocates.
int32_t form(const Cell* value, Cell* out_string, int32_t part_limit);
// Allocates.
int32_t mold(const Cell* value, Cell* out_string, bool only, bool all, bool flat,
             int32_t part_limit, int32_t indent);

// Registers op! (type 23). Allocates.
void init();

} // namespace zep::op
