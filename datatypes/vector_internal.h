// What the vector! modules share: element access by unit and type, the view
// of a vector from its position, and the action slots of each module.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/cell.h"

namespace zep::vector {

// The elements from a vector's position (clamped to its tail). `data` is
// valid until the next allocation.
struct View {
    unsigned char* data = nullptr;
    uint32_t unit = 0;
    uint32_t type = 0;
    uint32_t start = 0; // index of the first element viewed
    uint32_t count = 0; // elements from there to the tail
};
View view_of(const Cell* vector);

bool is_floating(uint32_t type);
// Integer elements are signed; char elements unsigned.
int64_t read_integer(const unsigned char* p, uint32_t unit, uint32_t type);
double read_double(const unsigned char* p, uint32_t unit);
// The element as a double, whatever its type.
double element_number(const unsigned char* p, uint32_t unit, uint32_t type);
// True when an integer or char element of the unit holds v.
bool fits(int64_t v, uint32_t unit, uint32_t type);
void write_integer(unsigned char* p, uint32_t unit, int64_t v);
void write_double(unsigned char* p, uint32_t unit, double d);

// The cell becomes a new vector holding the element bytes. Allocates.
Cell* make_from_bytes(Cell* cell, uint8_t element_type, uint32_t unit, const std::string& bytes);
// The element bytes a value adds (an element, a block of them, a vector),
// at most `limit` elements when limit >= 0; script invalid-arg for a value
// the elements cannot hold, out-of-range for one too large.
void gather(std::string& out, const Cell* value, uint32_t unit, uint32_t type, int64_t limit);

// ---- Action slots ---------------------------------------------------------------

// make: an integer! or float! count of integer! zeros, else as `to`. Allocates.
Cell* make(Cell* result, const Cell* spec, uint8_t type);
// to: a block ([type bits count], [type bits [values]] or [values]) or a
// vector (copied from its position). Allocates.
Cell* to(Cell* result, const Cell* spec, uint8_t type);
int32_t form(const Cell* value, Cell* out_string, int32_t part_limit);
int32_t mold(const Cell* value, Cell* out_string, bool only, bool all, bool flat,
             int32_t part_limit, int32_t indent);
// Element by element as numbers, then by length.
int compare(const Cell* a, const Cell* b, int code);
// Allocates.
Cell* append(Cell* series, const Cell* value, int32_t part, bool only, int32_t dup, bool notify);
Cell* insert(Cell* series, const Cell* value, int32_t part, bool only, int32_t dup, bool notify);
Cell* change(Cell* series, const Cell* value, int32_t part, bool only, int32_t dup, bool notify);

// Element-wise arithmetic on the current call's arguments (the vector first);
// the result is a new vector. Allocates.
void add();
void subtract();
void multiply();
void divide();
void remainder();
void and_();
void or_();
void xor_();
// A new vector of the complemented integer or char elements. Allocates.
Cell* complement(Cell* value);

} // namespace zep::vector
