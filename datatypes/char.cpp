/*
 * Implements the char! datatype: converting strings, binaries, numbers and chars into a code
 * point, math on the argument stack, text output and comparison. init registers these actions
 * under integer! as parent and takes four others from it. Every math action goes through math_op,
 * which reads both operands at the argument stack base, computes with integer!'s worker and writes
 * the code point back into the first operand, so the result stays a char!. A result outside 0 to
 * max_code_point, or input that is not a valid code point, raises an error rather than producing a
 * char!.
 */
#include "datatypes/char.h"

#include "datatypes/float_partners.h"
#include "datatypes/integer.h"
#include "datatypes/integer_support.h"
#include "datatypes/registry.h"
#include "datatypes/string_buffer.h"
#include "datatypes/unit_text.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/type_sets.h"
#include "runtime/unicode/utf8.h"
#include "runtime/value_make.h"

namespace zep::char_ {

namespace {

Cell* become(Cell* cell, uint32_t cp) {
    value::set_char(cell, cp);
    return cell;
}

// Accepts exactly 0 to max_code_point; a negative value, such as -1 from a truncated float, raises
// out-of-range naming the original spec.
uint32_t checked_code_point(int64_t n, const Cell* spec) {
    if (n < 0 || n > max_code_point) scalar::raise_out_of_range(spec);
    return static_cast<uint32_t>(n);
}

// The code point of the UTF-8 sequence at a binary's head.
uint32_t from_binary(const Cell* binary) {
    SeriesBuffer* buffer = node_buffer(value::series_node(binary));
    const unsigned char* head = buffer_head(buffer);
    const unsigned char* tail = buffer_tail(buffer);
    int32_t index = value::series_head(binary);
    // A head before the buffer or at its tail leaves no byte to decode, so it raises bad-to-arg
    // just as undecodable bytes do.
    if (index < 0 || index >= tail - head) scalar::raise_bad_to_arg(type_id::char_, binary);
    const unsigned char* p = head + index;
    unicode::Utf8Char decoded = unicode::decode_utf8_checked(p, static_cast<uint32_t>(tail - p));
    // A sequence cut short by the tail or not UTF-8 at all has no code point.
    if (decoded.status != unicode::Utf8Char::ok) scalar::raise_bad_to_arg(type_id::char_, binary);
    return static_cast<uint32_t>(decoded.cp);
}

uint32_t from_text(const Cell* spec) {
    // An empty string, or one whose head is at its tail, has no character to take, so it raises
    // instead of reading past the tail.
    if (string::length(spec) == 0) scalar::raise_bad_to_arg(type_id::char_, spec);
    return string::char_at(spec, static_cast<uint32_t>(value::series_head(spec)));
}

// The value of a second operand as an integer; float! truncates toward zero.
int32_t operand_value(const Cell* second) {
    switch (cell_type(second)) {
    case type_id::char_:
    case type_id::integer:
        return static_cast<int32_t>(second->data2);
    case type_id::float_: {
        double x = value::double_of(second);
        // No code point arithmetic can come back into range from beyond
        // the 32-bit range, so such an operand is an overflow.
        if (integer::is_double_out_of_range(x)) scalar::raise_overflow();
        // The cast truncates, so 66.9 becomes 66 and -2.5 becomes -2.
        return static_cast<int32_t>(x);
    }
    default:
        scalar::raise_invalid_type(second);
    }
}

} // namespace

void init() {
    datatype::SlotList slots;
    slots.set<action_slot::make>(&make);
    slots.set<action_slot::to>(&make);
    slots.set<action_slot::form>(&form);
    slots.set<action_slot::mold>(&mold);
    slots.set<action_slot::compare>(&compare);
    slots.set<action_slot::add>(&add);
    slots.set<action_slot::divide>(&divide);
    slots.set<action_slot::multiply>(&multiply);
    slots.set<action_slot::remainder>(&remainder);
    slots.set<action_slot::subtract>(&subtract);
    slots.set<action_slot::and_>(&and_);
    slots.set<action_slot::or_>(&or_);
    slots.set<action_slot::xor_>(&xor_);
    // These four slots take integer!'s actions, which work because char! keeps its value in the
    // same payload word.
    slots.set<action_slot::random>(datatype::inherit);
    slots.set<action_slot::absolute>(datatype::inherit);
    slots.set<action_slot::is_even>(datatype::inherit);
    slots.set<action_slot::is_odd>(datatype::inherit);
    datatype::register_type(type_id::char_, type_id::integer, "char!", slots);
}

Cell* push(uint32_t cp) {
    return become(stack::push_slot(), cp);
}

Cell* make_in(const Cell* block, uint32_t cp) {
    return become(series::alloc_tail_cell(node_buffer(value::series_node(block))), cp);
}

Cell* make(Cell* result, const Cell* spec, uint8_t) {
    uint8_t type = cell_type(spec);
    if (type_set::is_any_string(type)) return become(result, from_text(spec));
    uint32_t cp = 0;
    switch (type) {
    case type_id::char_:
    case type_id::integer:
        // A float or percent is truncated after the 32-bit range check, so 65.7 makes the code
        // point 65, while 1.0e20 raises out-of-range before the cast.
        cp = checked_code_point(static_cast<int32_t>(spec->data2), spec);
        break;
    case type_id::float_:
    case type_id::percent: {
        double x = value::double_of(spec);
        if (integer::is_double_out_of_range(x)) scalar::raise_out_of_range(spec);
        cp = checked_code_point(static_cast<int32_t>(x), spec);
        break;
    }
    case type_id::binary:
        cp = from_binary(spec);
        break;
    default:
        scalar::raise_bad_to_arg(type_id::char_, spec);
    }
    return become(result, cp);
}

void math_op(int op) {
    Cell* first = stack::base();
    const Cell* second = first + 1;
    // A vector! right operand goes to the vector hook, which writes the result itself; without
    // that hook the operand type is invalid.
    if (cell_type(second) == type_id::vector) {
        if (!float_partners::vector_do_math) scalar::raise_invalid_type(second);
        float_partners::vector_do_math(first, first + 1, op);
        return;
    }
    int32_t b = operand_value(second);
    int32_t a = static_cast<int32_t>(first->data2);
    int32_t cp;
    if (op == integer::op::divide) {
        // Division runs without a scratch cell and returns the truncated quotient.
        cp = integer::do_math_op(a, b, op, nullptr); // always truncates
    } else {
        Cell scratch;
        value::set_char(&scratch, 0);
        // The scratch starts as char!; a result whose type has changed is treated as overflow.
        cp = integer::do_math_op(a, b, op, &scratch);
        if (cell_type(&scratch) != type_id::char_) scalar::raise_overflow();
    }
    // The range is checked after the math: 65 minus 70 gives -5 and raises overflow, and 0x10FFFF
    // plus 1 also overflows.
    if (cp < 0 || static_cast<uint32_t>(cp) > max_code_point) scalar::raise_overflow();
    first->data2 = static_cast<uint32_t>(cp);
}

void add() {
    math_op(integer::op::add);
}
void subtract() {
    math_op(integer::op::subtract);
}
void multiply() {
    math_op(integer::op::multiply);
}
void divide() {
    math_op(integer::op::divide);
}
void remainder() {
    math_op(integer::op::remainder);
}
void and_() {
    math_op(integer::op::and_);
}
void or_() {
    math_op(integer::op::or_);
}
void xor_() {
    math_op(integer::op::xor_);
}

int32_t form(const Cell* value, Cell* out_string, int32_t part_limit) {
    string::append_char(node_buffer(value::series_node(out_string)), value->data2);
    // A single character costs one unit of the part budget.
    return part_limit - 1;
}

int32_t mold(const Cell* value, Cell* out_string, bool, bool, bool, int32_t part_limit, int32_t) {
    uint32_t before = string::length(out_string);
    string::append_text(out_string, "#\"");
    string::append_escaped_char(out_string, value->data2, false);
    string::append_text(out_string, "\"");
    // The budget falls by the characters actually appended, escapes included, measured as the
    // change in the output's length.
    return part_limit - static_cast<int32_t>(string::length(out_string) - before);
}

int compare(const Cell* value, const Cell* other, int code) {
    uint8_t type = cell_type(other);
    // Strict equality and find treat any non-char as unequal, returning 1, so 65 never strictly
    // equals #"A".
    if ((code == compare_code::strict_equal || code == compare_code::find) &&
        type != type_id::char_)
        return 1;
    // Other orderings compare a char with an integer by value: #"A" (65) against 66 gives -1.
    if (type != type_id::char_ && type != type_id::integer) return compare_code::not_comparable;
    int32_t a = static_cast<int32_t>(value->data2);
    int32_t b = static_cast<int32_t>(other->data2);
    return (a > b) - (a < b);
}

} // namespace zep::char_
