// Plain expressions: a value that evaluates to itself or a word with a
// plain value, followed by operators that combine two plain numbers,
// optionally assigned by a set-word to a slot that may be written directly.
// They need no call and nothing in them can fail, so the interpreter and
// the argument fetch evaluate them in one step, with nothing done when an
// expression turns out not to be plain. Nothing here allocates.
#pragma once
#include <cstdint>

#include "datatypes/native.h"
#include "datatypes/op.h"
#include "datatypes/registry.h"
#include "evaluator/interp_internal.h"
#include "evaluator/natives.h"
#include "runtime/cell.h"
#include "runtime/value_make.h"

namespace zep::interp::detail {

// Both operands integer!: the result of the common operators, computed in
// place. Answers false (nothing done) for other operators and on overflow,
// which the fast paths turn into a float!.
[[gnu::always_inline]] inline bool integer_infix(uint8_t wrapped, int32_t index, int32_t a,
                                                 int32_t b, Cell* result) {
    if (wrapped == type_id::action) {
        int32_t r = 0;
        bool overflow;
        switch (index) {
        case action_slot::add:
            overflow = __builtin_add_overflow(a, b, &r);
            break;
        case action_slot::subtract:
            overflow = __builtin_sub_overflow(a, b, &r);
            break;
        case action_slot::multiply:
            overflow = __builtin_mul_overflow(a, b, &r);
            break;
        default:
            return false;
        }
        if (overflow) return false;
        value::set_integer(result, r);
        return true;
    }
    if (wrapped != type_id::native) return false;
    bool outcome;
    switch (index) {
    case natives::index::is_equal:
    case natives::index::is_strict_equal:
        outcome = a == b;
        break;
    case natives::index::is_not_equal:
        outcome = a != b;
        break;
    case natives::index::is_lesser:
        outcome = a < b;
        break;
    case natives::index::is_greater:
        outcome = a > b;
        break;
    case natives::index::is_lesser_or_equal:
        outcome = a <= b;
        break;
    case natives::index::is_greater_or_equal:
        outcome = a >= b;
        break;
    default:
        return false;
    }
    value::set_logic(result, outcome);
    return true;
}

// Two numbers (integer! or float!): the result of the common operators as
// the operator's action or native gives it, computed in place. Two integers
// combine through integer_infix, an overflowing sum, difference or product
// becoming the exact float! the action makes. With a float among them, add,
// subtract and multiply give the float! of the doubles (the left operand's
// flags kept, as the actions keep them), and the ordering comparisons their
// logic! unless an operand is NaN. Answers false (nothing done) for every
// other case: equality of floats, which is approximate, NaN, other
// operators.
[[gnu::always_inline]] inline bool number_infix(uint8_t wrapped, int32_t index, const Cell* left,
                                                const Cell* right, Cell* result) {
    uint8_t left_type = cell_type(left);
    uint8_t right_type = cell_type(right);
    if (left_type == type_id::integer && right_type == type_id::integer) {
        int32_t a = value::integer_of(left);
        int32_t b = value::integer_of(right);
        if (integer_infix(wrapped, index, a, b, result)) return true;
        if (wrapped != type_id::action) return false;
        switch (index) {
        case action_slot::add:
            value::set_float(result, double(a) + double(b));
            return true;
        case action_slot::subtract:
            value::set_float(result, double(a) - double(b));
            return true;
        case action_slot::multiply:
            value::set_float(result, double(a) * double(b));
            return true;
        default:
            return false;
        }
    }
    if ((left_type != type_id::float_ && left_type != type_id::integer) ||
        (right_type != type_id::float_ && right_type != type_id::integer))
        return false;
    double a =
        left_type == type_id::float_ ? value::double_of(left) : double(value::integer_of(left));
    double b =
        right_type == type_id::float_ ? value::double_of(right) : double(value::integer_of(right));
    if (wrapped == type_id::action) {
        double r;
        switch (index) {
        case action_slot::add:
            r = a + b;
            break;
        case action_slot::subtract:
            r = a - b;
            break;
        case action_slot::multiply:
            r = a * b;
            break;
        default:
            return false;
        }
        value::set_double_under(result, (left->header & ~cell_type_mask) | type_id::float_, r);
        return true;
    }
    if (wrapped != type_id::native || a != a || b != b) return false;
    bool outcome;
    switch (index) {
    case natives::index::is_lesser:
        outcome = a < b;
        break;
    case natives::index::is_greater:
        outcome = a > b;
        break;
    case natives::index::is_lesser_or_equal:
        outcome = a <= b;
        break;
    case natives::index::is_greater_or_equal:
        outcome = a >= b;
        break;
    default:
        return false;
    }
    value::set_logic(result, outcome);
    return true;
}

constexpr bool is_number_cell_type(uint8_t type) {
    return type == type_id::integer || type == type_id::float_;
}

// The value a code cell stands for without evaluating anything: the cell
// itself when it evaluates to itself, a word's value when that is plain;
// null otherwise.
[[gnu::always_inline]] inline const Cell* plain_value(const Cell* cell) {
    uint8_t type = cell_type(cell);
    if (is_self_evaluating(type)) return cell;
    if (type != type_id::word) return nullptr;
    const Cell* found = bound_value(cell);
    return found && is_plain_word_value(cell_type(found)) ? found : nullptr;
}

// plain_value, and a plain value read through a path (plain_path_value):
// for operands, assigned values and arguments, where a path is mostly such
// a read. A statement that starts with a path is mostly a method call,
// which would only pay for the walk twice.
[[gnu::always_inline]] inline const Cell* plain_operand(const Cell* cell) {
    if (cell_type(cell) == type_id::path) return plain_path_value(cell);
    return plain_value(cell);
}

// How a plain expression got its value, which decides where the general
// evaluation would have left it on the stack.
enum class PlainShape : uint8_t { value, word_value, combined, assigned };

struct PlainOutcome {
    Cell value;
    PlainShape shape;
    // Set only when an assignment turned out not plain: the value of the
    // word after its set-word when it names a function (the assignment of
    // a call), else null.
    const Cell* assigned_value;
    // Set only when the expression stopped at an operator whose right
    // operand needs evaluating (`t + (f 1)`), its left operand a number:
    // the operator's value and position, value holding the left operand as
    // the operators before it left it. The infix evaluation can go on from
    // there instead of computing all that again.
    const Cell* stop_op;
    int32_t stop_position;
};

// Applies the operators that follow a plain value while each combines two
// plain numbers (number_infix). Answers the position after the last
// operand, or -1 when an operator follows that needs the general path.
// limit is the end of the expression's code (its end or the code's tail).
[[gnu::always_inline]] inline int32_t combine_plain_operators(const Cell* cells, int32_t limit,
                                                              int32_t position, PlainOutcome* out) {
    while (position < limit) {
        const Cell* word = cells + position;
        if (cell_type(word) != type_id::word) break;
        const Cell* op_value = bound_value(word);
        if (!op_value || cell_type(op_value) != type_id::op) break;
        if (position + 1 >= limit || !is_number_cell_type(cell_type(&out->value))) return -1;
        const Cell* right = plain_operand(word + 1);
        if (!right) {
            out->stop_op = op_value;
            out->stop_position = position;
            return -1;
        }
        if (!is_number_cell_type(cell_type(right))) return -1;
        Cell combined;
        if (!number_infix(op::wrapped_type(op_value), native::index_of(op_value), &out->value,
                          right, &combined))
            return -1;
        out->value = combined;
        out->shape = PlainShape::combined;
        position += 2;
    }
    return position;
}

// Completes a plain expression whose first value (found, standing for the
// cell at position) is known: operators combining plain numbers follow
// (unless no_infix), and target, when not null, is the set-word that
// assigns the whole to a slot that may be written directly. Answers the
// position after it with its value in *out, or -1 having done nothing.
[[gnu::always_inline]] inline int32_t finish_plain(const Cell* cells, int32_t limit,
                                                   int32_t position, const Cell* found,
                                                   const Cell* target, bool no_infix,
                                                   PlainOutcome* out) {
    out->value = *found;
    // The value stays whole in memory: split into its four words, it was
    // put together again word by word wherever it was copied.
    asm("" : "+m"(out->value));
    // A word's value is left as a word's; a path's result as any other.
    out->shape =
        cell_type(cells + position) == type_id::word ? PlainShape::word_value : PlainShape::value;
    ++position;
    if (!no_infix) {
        position = combine_plain_operators(cells, limit, position, out);
        if (position < 0) return -1;
    }
    if (target) {
        if (cell_type(&out->value) == type_id::unset) return -1;
        Cell* slot = plain_slot(target);
        if (!slot) return -1;
        *slot = out->value;
        out->shape = PlainShape::assigned;
    }
    return position;
}

// A set-word (at position, below limit) followed by a plain expression.
// When it is not, out->assigned_value tells what a word after the
// set-word was found to stand for, so that the assignment of a call needs
// no second lookup.
[[gnu::always_inline]] inline int32_t assign_plain(const Cell* cells, int32_t limit,
                                                   int32_t position, PlainOutcome* out) {
    if (position + 1 >= limit) {
        out->assigned_value = nullptr;
        return -1;
    }
    const Cell* operand = cells + position + 1;
    const Cell* found;
    if (cell_type(operand) == type_id::word) {
        found = bound_value(operand);
        if (!found || !is_plain_word_value(cell_type(found))) {
            out->assigned_value = found && is_function_type(cell_type(found)) ? found : nullptr;
            return -1;
        }
    } else {
        found = plain_operand(operand);
        if (!found) {
            out->assigned_value = nullptr;
            return -1;
        }
    }
    int32_t next = finish_plain(cells, limit, position + 1, found, cells + position, false, out);
    if (next < 0) out->assigned_value = nullptr;
    return next;
}

// A set-path statement at position (below limit) whose value is a plain
// expression (not an assignment) and which writes a block's element by an
// integer in place, the block without an owner (steps before the last
// read as a path read reads them): nothing runs and nothing can fail, so
// no frame is needed. Answers the position after the value, with the
// block, the set-path's result, in *out as an assigned value, or -1 having
// done nothing. Allocates nothing.
[[gnu::noinline]] int32_t assign_path_plain(const Cell* cells, int32_t limit, int32_t position,
                                            PlainOutcome* out);

// The expression at position (below limit) when it needs no call and
// nothing in it can fail: a plain value, then operators combining plain
// numbers, the whole optionally assigned by a set-word to a slot that may
// be written directly. Answers the position after it with its value in
// *out, or -1 having done nothing.
// no_infix leaves operators after a first value alone (an operator's right
// operand); an assignment's value always takes them. A statement (a
// block's expression) does not start with a path read (see plain_operand).
[[gnu::always_inline]] inline int32_t eval_plain(const Cell* cells, int32_t limit, int32_t position,
                                                 PlainOutcome* out, bool no_infix = false,
                                                 bool statement = false) {
    const Cell* cell = cells + position;
    if (cell_type(cell) == type_id::set_word) return assign_plain(cells, limit, position, out);
    const Cell* found = statement ? plain_value(cell) : plain_operand(cell);
    if (!found) return -1;
    return finish_plain(cells, limit, position, found, nullptr, no_infix, out);
}

} // namespace zep::interp::detail
