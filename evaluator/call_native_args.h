// The argument fetch of a native or action called from code by its word.
// Its most common arguments, a word with a plain value or a value that
// evaluates to itself with no operator after it, are pushed from one
// lookup, and the lookup of the word after each (made to see that it is
// no operator) is kept for the next argument, which mostly is that word:
// `select m k` looks `k` up once, not twice. From the first argument of
// any other kind on, the plain fetch loop takes them.
#pragma once
#include <cstdint>
#include <cstring>

#include "evaluator/call_internal.h"

namespace zep::interp::detail {

// The value an argument (cell, before end_cell) stands for when it is a
// word with a plain value or a value that evaluates to itself and no
// operator follows it, else null. *next gets the value of the word after
// it, or null. The argument's own lookup was made when looked_up (known is
// then the word's value, possibly null). Allocates nothing.
[[gnu::always_inline]] inline const Cell* plain_native_arg(const Cell* cell, const Cell* end_cell,
                                                           bool looked_up, const Cell* known,
                                                           const Cell** next) {
    uint8_t type = cell_type(cell);
    const Cell* found;
    if (type == type_id::word) {
        found = looked_up ? known : bound_value(cell);
        if (!found || !is_plain_word_value(cell_type(found))) return nullptr;
    } else if (is_self_evaluating(type)) {
        found = cell;
    } else {
        return nullptr;
    }
    *next = nullptr;
    const Cell* after = cell + 1;
    if (after < end_cell && cell_type(after) == type_id::word) {
        const Cell* value = bound_value(after);
        // An operator takes this value as its left operand.
        if (value && cell_type(value) == type_id::op) return nullptr;
        *next = value;
    }
    return found;
}

// fetch_native_args from argument i on, when that argument is a word whose
// value (found) is no plain value (`append s form x`): the call is made at
// once, as the general evaluation would make it, without a second lookup,
// then the plain fetch loop takes the rest. Out of line (interp_fast.cpp,
// where the call's dispatch is inlined into it): kept apart, it leaves the
// plain arguments' loop its registers. Allocates.
[[gnu::noinline]] int32_t fetch_native_args_from_call(const Cell* function, const Cell* found,
                                                      const Cell* code, int32_t position,
                                                      int32_t end, const Cell* specs,
                                                      uint32_t shape, int32_t i);

// fetch_native_args from argument i on by the plain fetch loop, out of line
// (call_run.cpp): inlined, its registers and stack cost every call. Allocates.
[[gnu::noinline]] int32_t fetch_native_args_rest(const Cell* function, const Cell* code,
                                                 int32_t position, int32_t end, const Cell* specs,
                                                 uint32_t shape, int32_t i);

// fetch_plain_args for a native! or action! (no argument taken literally)
// called from code untraced: the leading arguments that plain_native_arg
// takes, then the plain fetch loop from the first it does not take, which
// runs the entry; an argument that is a call named by a word is made
// straight away. Answers the position after the arguments. Allocates.
[[gnu::always_inline]] inline int32_t fetch_native_args(const Cell* function, const Cell* code,
                                                        int32_t position, int32_t end,
                                                        const Cell* specs, uint32_t shape) {
    int32_t count = call_shape::arguments(shape);
    CodeCells cells = code_cells(code);
    const Cell* end_cell = cells.cells + (end < cells.count ? end : cells.count);
    // Argument i lies at cell, at position + i in the code. Every argument
    // after the first was looked up (known) by the look-ahead of the one
    // before.
    const Cell* cell = cells.cells + position;
    const Cell* known = nullptr;
    for (int32_t i = 0; i < count; ++i, ++cell) {
        const Cell* next = nullptr;
        const Cell* value = nullptr;
        // Below end_cell the position is below end too.
        if (cell < end_cell)
            value = plain_native_arg(cell, end_cell, i > 0, known, &next);
        else if (position + i >= end)
            fire_no_arg_of(function, i);
        if (!value) {
            const Cell* found = nullptr;
            if (cell < end_cell && cell_type(cell) == type_id::word)
                found = i > 0 ? known : bound_value(cell);
            if (found && !is_plain_word_value(cell_type(found)))
                return fetch_native_args_from_call(function, found, code, position + i, end, specs,
                                                   shape, i);
            return fetch_native_args_rest(function, code, position + i, end, specs, shape, i);
        }
        // One 16-byte copy: the value lies in code, a context or the stack
        // below its top, never in the slot it goes to.
        Cell* argument = stack::cover_slot();
        std::memcpy(static_cast<void*>(argument), value, sizeof(Cell));
        if (!accepts(specs + i, cell_type(argument))) fire_expect_arg(function, i, argument);
        known = next;
    }
    // Nothing ran since the caller found nothing tracing.
    run_native_entry(function, (shape & call_shape::refinements) ? all_off() : nullptr);
    return position + count;
}

} // namespace zep::interp::detail
