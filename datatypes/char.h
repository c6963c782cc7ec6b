// char!: a Unicode code point (payload word 2, 0 to 0x10FFFF). Arithmetic
// keeps the type and refuses results outside the code point range; char!
// takes random, absolute, even? and odd? from integer!.
#pragma once
#include <cstdint>

#include "runtime/cell.h"

namespace zep::char_ {

constexpr uint32_t max_code_point = 0x10FFFF;

// Registers char! (type 10, parent integer!, which must be registered). Allocates.
void init();

// A new char! cell pushed on the argument stack / appended to a block value. Allocates.
Cell* push(uint32_t cp);
Cell* make_in(const Cell* block, uint32_t cp);

// The worker behind the char! math actions (operands at the arguments base). Allocates.
void math_op(int op);

// Action slots.
// Allocates.
Cell* make(Cell* result, const Cell* spec, uint8_t type);
// Allocates.
int32_t form(const Cell* value, Cell* out_string, int32_t part_limit);
// Allocates.
int32_t mold(const Cell* value, Cell* out_string, bool only, bool all, bool flat,
             int32_t part_limit, int32_t indent);
int compare(const Cell* value, const Cell* other, int code);
// Allocates.
void add();
// Allocates.
void subtract();
// Allocates.
void multiply();
// Allocates.
void divide();
// Allocates.
void remainder();
// Allocates.
void and_();
// Allocates.
void or_();
// Allocates.
void xor_();

} // namespace zep::char_
