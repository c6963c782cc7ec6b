// paren! actions: everything is the block's but the notation.
#include "datatypes/paren.h"
#include "datatypes/block.h"
#include "datatypes/registry.h"
#include "runtime/cell_ops.h"
#include "runtime/stack.h"

namespace zep::paren {

Cell* push(const Cell* block) {
    Cell* cell = stack::push(block);
    value::set_type(cell, type_id::paren);
    return cell;
}

// The block's mold writes the parentheses for a paren! and roots its copy
// of the value before the first write, which may grow the output and
// collect.
int32_t mold(const Cell* value, Cell* out_string, bool only, bool all, bool flat,
             int32_t part_limit, int32_t indent) {
    return block::mold(value, out_string, only, all, flat, part_limit, indent);
}

void init() {
    datatype::SlotList slots(datatype::inherit);
    slots.set<action_slot::mold>(&paren::mold);
    datatype::register_type(type_id::paren, type_id::block, "paren!", slots);
}

} // namespace zep::paren
