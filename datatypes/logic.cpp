/*
 * Implements logic!: two shared constant cells, truthiness tests on the argument stack,
 * conversions, random, text output, comparison and the and~/or~/xor~ operations. init must run
 * first, because it fills the true_cell and false_cell that to copies from. box, is_true and the
 * operators work on the current call's cells at stack::base(), and the second operand sits right
 * after it. The flag lives in data1, and compare, complement and operate all act on that word.
 */
#include "datatypes/logic.h"

#include "datatypes/registry.h"
#include "datatypes/unit_text.h"
#include "runtime/base/error_exit.h"
#include "runtime/base/raise.h"
#include "runtime/cell_ops.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"
#include "services/bytes/random.h"

namespace zep::logic {

// Set only by init; until then to copies whatever these hold.
Cell true_cell;
Cell false_cell;

namespace {

// Math op codes of the shared and~/or~/xor~ worker.
constexpr int op_or = 5;
// Uses the same numbers as integer::op's or_, and_ and xor_ codes, so the shared op numbering
// holds here too.
constexpr int op_and = 6;
constexpr int op_xor = 7;

// Draws above this make random true.
constexpr uint32_t random_midpoint = 0x3FFFFFFF;

Cell* become(Cell* cell, bool flag) {
    value::set_logic(cell, flag);
    return cell;
}

} // namespace

void init() {
    datatype::SlotList slots;
    slots.set<action_slot::make>(&make);
    slots.set<action_slot::random>(&random);
    slots.set<action_slot::to>(&to);
    slots.set<action_slot::form>(&form);
    slots.set<action_slot::mold>(&mold);
    slots.set<action_slot::compare>(&compare);
    slots.set<action_slot::and_>(&and_);
    slots.set<action_slot::complement>(&complement);
    slots.set<action_slot::or_>(&or_);
    slots.set<action_slot::xor_>(&xor_);
    datatype::register_type(type_id::logic, 0, "logic!", slots);
    value::set_logic(&true_cell, true);
    value::set_logic(&false_cell, false);
}

Cell* box(bool flag) {
    // Overwrites the current call's first cell, which is also its result.
    return become(stack::base(), flag);
}

Cell* push(bool flag) {
    return become(stack::push_slot(), flag);
}

Cell* make_in(Cell* block, bool flag) {
    return become(series::alloc_tail_cell(node_buffer(value::series_node(block))), flag);
}

bool is_true_value(const Cell* value, bool check_unset, const Cell* word) {
    if (check_unset && cell_type(value) == type_id::unset) {
        (void)word; // the error's argument, once raising carries arguments
        // With check_unset false, an unset value is not refused and goes straight to is_truthy.
        error::fire_named(error::Category::script, "no-value");
    }
    return is_truthy(value);
}

bool is_true() {
    const Cell* value = stack::base();
    if (cell_type(value) == type_id::unset) {
        error::fire_named(error::Category::script, "no-return");
    }
    return is_truthy(value);
}

bool is_false() {
    return !is_truthy(stack::base());
}

bool is_top_true() {
    const Cell* last = stack::top();
    // When nothing sits above the base, the top pointer lies below it, so the base cell is tested
    // instead.
    if (last < stack::base()) last = stack::base();
    return is_truthy(last);
}

bool is_top_false() {
    return !is_top_true();
}

Cell* make(Cell* result, const Cell* spec, uint8_t type) {
    switch (cell_type(spec)) {
    case type_id::integer:
        // Any nonzero integer makes true, for example -5; only 0 makes false.
        return become(result, value::integer_of(spec) != 0);
    case type_id::float_:
    case type_id::percent:
        // A NaN is not equal to 0.0, so it makes true; -0.0 makes false.
        return become(result, value::double_of(spec) != 0.0);
    default:
        return to(result, spec, type);
    }
}

// Unlike make, only none and logic decide the result here; every other value, including integer 0,
// gives true.
Cell* to(Cell* result, const Cell* spec, uint8_t) {
    switch (cell_type(spec)) {
    case type_id::logic:
        return value::copy_cell(spec, result);
    case type_id::none:
        return value::copy_cell(&false_cell, result);
    default:
        return value::copy_cell(&true_cell, result);
    }
}

Cell* random(Cell* value, bool seed, bool secure, bool) {
    if (seed) {
        // The seed is 1 or 0 by the value's truthiness, and the cell is left unset as the answer.
        random::seed(is_truthy(value) ? 1 : 0);
        value::set_unset(value);
        return value;
    }
    uint32_t draw = secure ? random::secure_next() : random::next();
    // True only when the draw exceeds random_midpoint; a draw equal to it gives false.
    return become(value, draw > random_midpoint);
}

int32_t form(const Cell* value, Cell* out_string, int32_t part_limit) {
    return unit_text::write(out_string, is_truthy(value) ? "true" : "false", part_limit);
}

int32_t mold(const Cell* value, Cell* out_string, bool, bool all, bool, int32_t part_limit,
             int32_t) {
    const char* text = is_truthy(value) ? "true" : "false";
    // With /all the text goes out in construct form; otherwise it is plain true or false.
    if (all) return unit_text::write_construct(out_string, text, part_limit);
    return unit_text::write(out_string, text, part_limit);
}

int compare(const Cell* value, const Cell* other, int code) {
    if (cell_type(other) != type_id::logic) return compare_code::not_comparable;
    // Only equality, sort, same and find codes get an order; any other code answers
    // not_comparable.
    switch (code) {
    case compare_code::equal:
    case compare_code::not_equal:
    case compare_code::strict_equal:
    case compare_code::sort:
    case compare_code::case_sort:
    case compare_code::same:
    case compare_code::find: {
        uint32_t a = get(value);
        uint32_t b = get(other);
        // The flags give -1, 0 or 1, for example 0 vs 1 gives -1.
        return (a > b) - (a < b);
    }
    default:
        return compare_code::not_comparable;
    }
}

Cell* complement(Cell* value) {
    // Flips bit 0 of data1, so the result stays a 0/1 flag only while data1 holds 0 or 1.
    value->data1 ^= 1;
    return value;
}

void operate(Cell* value, const Cell* other, int op) {
    // A second operand that is not logic! raises expect-arg, which is fired without arguments.
    if (cell_type(other) != type_id::logic) {
        // Arguments: the called function's word, the second argument's
        // datatype and the name of the function's second argument.
        error::fire_named(error::Category::script, "expect-arg");
    }
    switch (op) {
    case op_and:
        // The flags combine bitwise in place, so the first operand's cell becomes the result.
        value->data1 &= other->data1;
        break;
    case op_or:
        value->data1 |= other->data1;
        break;
    case op_xor:
        value->data1 ^= other->data1;
        break;
    default:
        // An op code other than the three here goes to runtime::error_exit with code 101.
        runtime::error_exit(101, 0);
    }
}

void and_() {
    // The operands are the current call's first two cells, and the first one takes the result.
    operate(stack::base(), stack::base() + 1, op_and);
}

void or_() {
    operate(stack::base(), stack::base() + 1, op_or);
}

void xor_() {
    operate(stack::base(), stack::base() + 1, op_xor);
}

} // namespace zep::logic
