// vector!: a series of numbers of one element type, packed in a buffer whose
// unit is the element size: char! (8, 16 or 32 bits), integer! (8, 16 or 32
// bits, signed), float! and percent! (32 or 64 bits; a percent element holds
// the fraction, 50% as 0.5). The value has the series layout: data1 the head
// index, data2 the node, data3 the element type id.
//
// It inherits the series! actions (positions, copy, remove, reverse, pick,
// poke, random...) and string!'s find, select, sort, swap and take, which
// read units through the element access below; this module adds making,
// conversion, form and mold, comparison, append/insert/change of values and
// the element-wise arithmetic.
//
// Collector safety: functions that allocate derive buffer addresses from the
// node again afterwards.
#pragma once
#include <cstdint>

#include "runtime/cell.h"

namespace zep::vector {

// True for the element types a vector holds.
bool is_element_type(uint8_t type);
// The element size in bits a vector of the type gets when none is given.
uint32_t default_bits(uint8_t type);
// True when the type can have elements of that many bits.
bool is_valid_size(uint8_t type, uint32_t bits);

// The cell becomes a new vector of `count` zero elements. Allocates.
Cell* make_at(Cell* cell, uint8_t element_type, uint32_t bits, uint32_t count);

// The element at a byte address as a value of the element type, written
// into `out` (which must not lie in a managed buffer).
void read_element(const unsigned char* element, uint32_t unit, uint32_t type, Cell* out);
// read_element into a new slot on the argument stack. Allocates.
Cell* push_element(const unsigned char* element, uint32_t unit, uint32_t type);
// Stores the value into one element: false when the value's type cannot go
// into elements of the type (an integer! goes into float! and percent!
// elements); script out-of-range when the value does not fit the element
// size.
bool set_value(unsigned char* element, const Cell* value, uint32_t unit, uint32_t type);
// The destination becomes a new block of the elements from the vector's
// position. Allocates.
void to_block(const Cell* vector, Cell* destination);

// Element-wise arithmetic with the vector second and a scalar first
// (integer!, char!, float! or percent! arithmetic hands it over); the result,
// a new vector, goes into `first`. op is a math op code. Allocates.
void do_math(Cell* first, Cell* second, int op);

// Registers vector! (parent series!) and installs the element access the
// series, block and number modules call. Allocates.
void init();

} // namespace zep::vector
