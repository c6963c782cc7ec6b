// Path family actions: making and converting (block copies retyped), and
// the "/" notation of form and mold.
#include <cmath>

#include "datatypes/block.h"
#include "datatypes/cycles.h"
#include "datatypes/path.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/raise.h"
#include "runtime/cell_ops.h"
#include "runtime/gc_roots.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::path {

namespace {

using error::Category;

// Writes each element of the walk's path from its head through its form or
// mold slot, with "/" between them; stops when the budget is spent. Writing
// may collect and renumber the nodes of the path and of the element being
// written: both are held in the rooted walk, and each element is read again
// through the path.
int32_t write_steps(gc::RootedWalk& walk, Cell* out, bool mold, bool all, bool flat,
                    int32_t limit) {
    // The path and the current element live in the rooted walk, so both stay valid and are updated
    // if a collection moves them during a write.
    Cell& path = walk.series();
    Cell& step = walk.element();
    // The length is read again on every pass. The loop ends when the elements run out or when the
    // budget reaches 0 or below, so a long path stops early.
    for (int32_t i = 0; i < block::length(&path) && limit > 0; ++i) {
        if (i > 0) {
            string::append_text(out, "/");
            // The "/" counts as one character against the budget.
            --limit;
        }
        // The element is fetched again through the path each time, because the previous write may
        // have renumbered the path's node and left any earlier cell pointer stale.
        step = *(block::head_cell(&path) + i);
        if (mold) {
            auto slot = actions::slot_as<MoldFn>(cell_type(&step), action_slot::mold);
            // An element type with no mold or form slot raises invalid-arg, and the error carries
            // that element.
            if (!slot) error::fire(Category::script, "invalid-arg", &step);
            // Each step is molded with only set to false and indent 0. Each slot answers the
            // budget it leaves, which becomes the limit for the next step.
            limit = slot(&step, out, false, all, flat, limit, 0);
        } else {
            auto slot = actions::slot_as<FormFn>(cell_type(&step), action_slot::form);
            if (!slot) error::fire(Category::script, "invalid-arg", &step);
            limit = slot(&step, out, limit);
        }
    }
    return limit;
}

int32_t mold_with(const Cell* value, Cell* out, bool all, bool flat, int32_t limit,
                  const char* before, const char* after) {
    // When cycles::detect finds the value already being written, it updates the limit itself and
    // the elements are not written again. This stops a path that contains itself from recursing
    // without end.
    if (cycles::detect(value, out, &limit, true)) return limit;
    // The mark's write may already collect: the copy is rooted first.
    gc::RootedWalk walk(*value);
    // An empty mark string writes nothing and costs nothing. A one-character mark such as "'"
    // costs one from the budget.
    if (*before) {
        string::append_text(out, before);
        --limit;
    }
    // The series payload word is pushed while the steps are written, so a nested element that
    // refers back to this path is caught by detect. The matching pop comes after the steps.
    cycles::push(walk.series().data2);
    limit = write_steps(walk, out, true, all, flat, limit);
    cycles::pop();
    if (*after) {
        string::append_text(out, after);
        --limit;
    }
    return limit;
}

// Copies the freshly made block cell into result under the requested path type, with payload word
// 3 set to 0.
Cell* retyped(Cell* result, const Cell* made, uint8_t type) {
    *result = *made;
    value::set_type(result, type);
    result->data3 = 0;
    return result;
}

} // namespace

// Copies the block cell onto the argument stack and only changes its type, leaving the elements
// where they are.
Cell* push(const Cell* block, uint8_t type) {
    Cell* cell = stack::push(block);
    value::set_type(cell, type);
    return cell;
}

Cell* make_at(Cell* cell, int32_t n) {
    // Builds the empty series through the block code and gives it the path! type directly.
    return block::make_at_with(cell, n, type_id::path);
}

Cell* make(Cell* result, const Cell* spec, uint8_t type) {
    uint8_t spec_type = cell_type(spec);
    // Any block-family spec is copied as a block first and then retyped to the requested path
    // type.
    if (series::is_block_type(spec_type)) {
        Cell made;
        block::to(&made, spec, type_id::block);
        return retyped(result, &made, type);
    }
    if (spec_type == type_id::integer || spec_type == type_id::float_ ||
        spec_type == type_id::percent) {
        double room =
            spec_type == type_id::integer ? value::integer_of(spec) : value::double_of(spec);
        // NaN and counts of 2147483648 or more overflow, since the room must fit in 32 bits.
        if (std::isnan(room) || room >= 2147483648.0) error::fire(Category::math, "overflow");
        // A negative count gives an empty path, as a count of 0 does.
        int32_t n = room < 1 ? 1 : static_cast<int32_t>(room);
        Cell made;
        block::make_at_with(&made, n, type);
        return retyped(result, &made, type);
    }
    Cell datatype;
    value::set_datatype(&datatype, type);
    // Every other spec type raises a make error that names the requested datatype.
    error::fire_make_error(&datatype, spec);
}

Cell* to(Cell* result, const Cell* spec, uint8_t type) {
    uint8_t spec_type = cell_type(spec);
    Cell made;
    if (spec_type == type_id::object || spec_type == type_id::typeset ||
        spec_type == type_id::map) {
        Cell element = *spec;
        block::make_at(&made, 1);
        block::append_value(&made, &element);
    } else {
        block::to(&made, spec, type_id::block);
    }
    return retyped(result, &made, type);
}

int32_t form(const Cell* value, Cell* out_string, int32_t part_limit) {
    // form goes through the same cycle guard as mold_with, but it uses each element's form slot
    // and writes no marks around the path.
    if (cycles::detect(value, out_string, &part_limit, false)) return part_limit;
    gc::RootedWalk walk(*value);
    cycles::push(walk.series().data2);
    part_limit = write_steps(walk, out_string, false, false, false, part_limit);
    cycles::pop();
    return part_limit;
}

int32_t mold(const Cell* value, Cell* out_string, bool, bool all, bool flat, int32_t part_limit,
             int32_t) {
    // A plain path! has no mark before or after its steps.
    return mold_with(value, out_string, all, flat, part_limit, "", "");
}

void init() {
    // The slots are inherited from block!, and only the ones listed are replaced. random, sort and
    // trim are marked unsupported for paths.
    datatype::SlotList slots(datatype::inherit);
    slots.set<action_slot::make>(&path::make)
        .set<action_slot::to>(&path::to)
        .set<action_slot::form>(&path::form)
        .set<action_slot::mold>(&path::mold)
        .set<action_slot::random>(datatype::unsupported)
        .set<action_slot::sort>(datatype::unsupported)
        .set<action_slot::trim>(datatype::unsupported);
    datatype::register_type(type_id::path, type_id::block, "path!", slots);
}

} // namespace zep::path

namespace zep {

namespace {
void register_path_child(uint8_t type, const char* name, MoldFn mold) {
    // Each child inherits every slot of path!, including make, to and form, and replaces only
    // mold. This is why the mold functions below are the only per-type code.
    datatype::SlotList slots(datatype::inherit);
    slots.set<action_slot::mold>(mold);
    datatype::register_type(type, type_id::path, name, slots);
}
} // namespace

namespace lit_path {
Cell* push(const Cell* block) {
    return path::push(block, type_id::lit_path);
}
int32_t mold(const Cell* value, Cell* out_string, bool, bool all, bool flat, int32_t part_limit,
             int32_t) {
    // A lit-path! is molded with "'" before its steps.
    return path::mold_with(value, out_string, all, flat, part_limit, "'", "");
}
void init() {
    register_path_child(type_id::lit_path, "lit-path!", &lit_path::mold);
}
} // namespace lit_path

namespace set_path {
Cell* push(const Cell* block) {
    return path::push(block, type_id::set_path);
}
int32_t mold(const Cell* value, Cell* out_string, bool, bool all, bool flat, int32_t part_limit,
             int32_t) {
    // A set-path! is molded with ":" after its steps.
    return path::mold_with(value, out_string, all, flat, part_limit, "", ":");
}
void init() {
    register_path_child(type_id::set_path, "set-path!", &set_path::mold);
}
} // namespace set_path

namespace get_path {
Cell* push(const Cell* block) {
    return path::push(block, type_id::get_path);
}
int32_t mold(const Cell* value, Cell* out_string, bool, bool all, bool flat, int32_t part_limit,
             int32_t) {
    // A get-path! is molded with ":" before its steps.
    return path::mold_with(value, out_string, all, flat, part_limit, ":", "");
}
void init() {
    register_path_child(type_id::get_path, "get-path!", &get_path::mold);
}
} // namespace get_path

} // namespace zep
