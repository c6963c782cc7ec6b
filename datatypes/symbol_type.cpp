/*
 * Registers symbol! with a compare action as its only action. The action makes text cells of both
 * symbols' names and compares them with the string comparison. A right-hand value that is not a
 * symbol reports not comparable.
 */
#include "datatypes/symbol_type.h"

#include "datatypes/registry.h"
#include "datatypes/string_buffer.h"
#include "runtime/symbol.h"
#include "runtime/text_cell.h"

namespace zep::symbol {

int compare(const Cell* a, const Cell* b, int code) {
    if (cell_type(b) != type_id::symbol) return compare_code::not_comparable;
    Cell left_text;
    Cell right_text;
    unicode::make_text_cell(&left_text, name_string(a));
    unicode::make_text_cell(&right_text, name_string(b));
    return string::compare(&left_text, &right_text, code, false);
}

void init() {
    datatype::SlotList slots;
    slots.set<action_slot::compare>(&compare);
    datatype::register_type(type_id::symbol, 0, "symbol!", slots);
}

} // namespace zep::symbol
