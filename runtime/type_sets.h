// Families of types that several modules treat alike, read from the type
// table's family bits.
#pragma once
#include <cstdint>

#include "runtime/cell.h"
#include "runtime/type_table.h"

namespace zep::type_set {

// string!, file!, url!, tag!, email!, ref!: text series.
inline bool is_any_string(uint8_t type) {
    return type_table::in(type, type_table::family::any_string);
}

// Series of cells that walks (binding, ownership) descend into: block!,
// paren!, hash! and the four path types.
inline bool is_block_like(uint8_t type) {
    return type_table::in(type, type_table::family::any_block);
}

// block!, paren!, hash!: the blocks that are not paths.
inline bool is_any_list(uint8_t type) {
    return type_table::in(type, type_table::family::any_list);
}

// path!, lit-path!, set-path!, get-path!.
inline bool is_any_path(uint8_t type) {
    return type_table::in(type, type_table::family::any_path);
}

// word!, set-word!, lit-word!, get-word!.
inline bool is_any_word(uint8_t type) {
    return type_table::in(type, type_table::family::any_word);
}

// integer!, float!, percent!.
inline bool is_number(uint8_t type) {
    return type_table::in(type, type_table::family::number);
}

// The blocks, the texts, binary!, image! and vector!.
inline bool is_series(uint8_t type) {
    return type_table::in(type, type_table::family::series);
}

} // namespace zep::type_set
