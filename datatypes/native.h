// native!: a function of the natives table. Its cell: data1 the native's
// 1-based index in the natives table (evaluator/natives.h), data2 the spec
// block node, data3 the node of a two-cell block: none! (a native has no
// context of its own: its arguments live in its frame, its words in the
// spec), then the cached call spec (none! until the first call).
#pragma once
#include <cstdint>

#include "runtime/cell.h"

namespace zep::native {

constexpr int32_t table_slots = 120;
constexpr int32_t action_table_slots = 62;

namespace flag {
// A native! or action! made with a spec that could give its entry less than
// the spec the entry was written for (evaluator/native_specs.h).
constexpr uint32_t unlike_entry = 0x800;
} // namespace flag

// The entry index of a native! or action! (or of an op! wrapping one).
inline int32_t index_of(const Cell* value) {
    return static_cast<int32_t>(value->data1);
}

// Writes a native! (or, with type action!, an action!) made from the spec
// block and the table index into out. The spec cell may point into a
// series buffer: it is copied first. out must not lie in a series buffer. Allocates.
Cell* make_value(Cell* out, const Cell* spec, int32_t index, uint8_t type = type_id::native);

// A native! or action! whose spec is left unread (function::is_spec_unread):
// an empty spec block that the loader fills, and the place (negative) in
// the first cell of its two-cell block; noted as the first made of its
// index. False, with nothing made, when one of its index was made before
// (comparing their specs needs the spec at once). Allocates.
bool make_unread(Cell* out, int32_t index, uint8_t type, int32_t place);

// make native! [spec index] (and make action!, which shares it).
// Allocates.
Cell* make(Cell* result, const Cell* spec, uint8_t type);
// As make, from the spec block and an index already checked to lie in the
// type's table (a decoder's record). Allocates.
Cell* make_indexed(Cell* result, const Cell* spec, int32_t index, uint8_t type);
// Allocates.
Cell* reflect(Cell* value, const Cell* field);
// Allocates.
int32_t form(const Cell* value, Cell* out_string, int32_t part_limit);
// Allocates.
int32_t mold(const Cell* value, Cell* out_string, bool only, bool all, bool flat,
             int32_t part_limit, int32_t indent);
// "make native! [" (or the prefix given) + the spec molded + "]". Allocates.
int32_t mold_made(const Cell* value, const char* prefix, Cell* out_string, int32_t part_limit,
                  bool flat = false);
// native!, action! and op!: the entry index compared as unsigned.
int compare(const Cell* a, const Cell* b, int code);

// Registers native! (type 21). Allocates.
void init();

} // namespace zep::native
