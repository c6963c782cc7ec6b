// The interpreter's quick paths, taken before the general evaluation
// (evaluator/interp.cpp) when nothing traces: the common shapes of an
// expression (plain expressions, calls named by a word, parens, set-words),
// a block's or paren's leading plain expressions run without a frame,
// exits made pending without their native's call, and operators on numbers
// combined in place. Each gives exactly what the general path gives, or
// leaves the expression to it with nothing done.
#include "evaluator/interp.h"

#include <type_traits>

#include "datatypes/native.h"
#include "datatypes/op.h"
#include "datatypes/runtime_words.h"
#include "datatypes/word.h"
#include "evaluator/call.h"
#include "evaluator/call_conditional.h"
#include "evaluator/call_internal.h"
#include "evaluator/call_native_args.h"
#include "evaluator/fast_paths.h"
#include "evaluator/interp_internal.h"
#include "evaluator/interp_plain.h"
#include "evaluator/natives.h"
#include "runtime/gc_roots.h"
#include "runtime/stack.h"

namespace zep::interp {

using namespace detail;

namespace detail {

uint32_t continue_symbol = 0;

} // namespace detail

namespace {

// Leaves a plain expression's value where the general evaluation leaves it
// (start_top: the argument top when the expression began).
inline void store_plain(const PlainOutcome& plain, bool push, Cell* start_top) {
    switch (plain.shape) {
    case PlainShape::value:
        take_result(&plain.value, push);
        break;
    case PlainShape::word_value:
        take_word_value(&plain.value, push);
        break;
    case PlainShape::combined:
        // The left operand's cell holds the result (and so does the result
        // slot in result mode).
        if (push) {
            stack::push(&plain.value);
        } else {
            *start_top = plain.value;
            stack::arguments.top = start_top + 1;
            *stack::base() = plain.value;
        }
        break;
    case PlainShape::assigned:
        // As the set-word's frame leaves it.
        stack::arguments.top = start_top;
        stack::push(&plain.value);
        if (!push) *stack::base() = plain.value;
        break;
    }
}

// The code value's index clamped to 0..count (clamped_index without walking
// to the buffer again).
inline int32_t clamped_head(const Cell* code, const CodeCells& cells) {
    int32_t index = value::series_head(code);
    if (index < 0) return 0;
    return index > cells.count ? cells.count : index;
}

// What run_plain_expressions answers when it ended the code with a pending
// exit.
constexpr int32_t plain_exit_taken = -1;

// Whether the cell is the word `return`, `exit`, `break` or `continue`
// spelled as such (other spellings take the native's call): the cheap test
// before take_plain_exit.
inline bool names_exit(const Cell* cell) {
    if (cell_type(cell) != type_id::word) return false;
    uint32_t symbol = value::word_symbol(cell);
    return symbol == words::symbol_of(words::symbol::return_) ||
           symbol == words::symbol_of(words::symbol::exit) ||
           symbol == words::symbol_of(words::symbol::break_) || symbol == continue_symbol;
}

// Makes the exit pending when every frame from the top down to its
// receiver polls (the test the native makes below its own frame).
inline bool request_exit_here(uint32_t code) {
    if (!can_request_exit_here(code)) return false;
    value::set_unset(&pending_value);
    pending_exit = code;
    return true;
}

// request_exit_here for a break or continue: met in a loop's own body
// (the loop's frame on top, polling), it needs no walk.
inline bool request_loop_exit_here(uint32_t code) {
    const stack::Frame* top = stack::top_frame();
    if (!top || !(top->header & frame_polls_exit) || stack::type_of(top) != stack::frame_type::loop)
        return request_exit_here(code);
    value::set_unset(&pending_value);
    pending_exit = code;
    return true;
}

// The frame walk of can_request_exit_here for a return whose top frame is
// no receiver: every frame from it down to the first return target polls
// (the frames of the loops, try and catch a body runs in). Walked here
// rather than through the general walk's dispatch on the exit's kind.
[[gnu::noinline]] bool return_polled_below(const stack::Frame* frame) {
    for (;; --frame) {
        if (!(frame->header & frame_polls_exit)) return false;
        if (stack::is_return_target(frame)) return true;
        if (frame == stack::frames.begin) return false;
    }
}

// can_request_exit_here for a return.
inline bool return_polled_from_top() {
    const stack::Frame* top = stack::top_frame();
    if (!top) return false;
    // Most often the top frame is the receiver itself.
    constexpr uint32_t receiver = stack::frame_header::return_target | frame_polls_exit;
    return (top->header & receiver) == receiver || return_polled_below(top);
}

} // namespace

bool detail::take_exit_of(const Cell* found, const CodeCells& code, int32_t position) {
    switch (native::index_of(found)) {
    case natives::index::exit_:
        return request_exit_here(catch_::code_exit);
    case natives::index::break_:
        return request_loop_exit_here(catch_::code_break);
    case natives::index::continue_:
        return request_loop_exit_here(catch_::code_continue);
    case natives::index::return_:
        break;
    default:
        return false;
    }
    if (position + 1 >= code.count || !return_polled_from_top()) return false;
    // Tested before the value: an assignment in it must happen only when
    // the return is taken here.
    PlainOutcome value;
    if (eval_plain(code.cells, code.count, position + 1, &value) < 0) return false;
    pending_value = value.value;
    pending_exit = catch_::code_return;
    return true;
}

namespace {

// take_exit_of for the word at position, whatever its value.
inline bool take_plain_exit(const CodeCells& code, int32_t position) {
    const Cell* found = bound_value(code.cells + position);
    return found && cell_type(found) == type_id::native && take_exit_of(found, code, position);
}

// Whether a path's last element is an integer or a get-word.
inline bool ends_at_index(const Cell* path) {
    CodeCells elements = code_cells(path);
    if (elements.count < 2) return false;
    uint8_t type = cell_type(elements.cells + elements.count - 1);
    return type == type_id::integer || type == type_id::get_word;
}

// Runs a block's (or paren's) expressions from position while they are
// plain, keeping the last value in *last. Answers the position reached, or
// plain_exit_taken when a plain return, exit, break or continue ended the
// code.
[[gnu::always_inline]] inline int32_t run_plain_expressions(const CodeCells& code, int32_t position,
                                                            PlainOutcome* last) {
    while (position < code.count) {
        int32_t next = eval_plain(code.cells, code.count, position, last, false, true);
        if (next < 0) {
            // A statement that sets a block's element through a path
            // (assign_path_plain), tried only once the usual ones failed
            // and when the path ends at an integer or a get-word (one
            // ending at a word sets an object's field or a map's value).
            if (cell_type(code.cells + position) == type_id::set_path &&
                ends_at_index(code.cells + position) &&
                (next = assign_path_plain(code.cells, code.count, position, last)) >= 0) {
                position = next;
                continue;
            }
            return names_exit(code.cells + position) && take_plain_exit(code, position)
                       ? plain_exit_taken
                       : position;
        }
        position = next;
    }
    return position;
}

// What follows a value or a call taken as an expression, as the full
// evaluation ends it: the infix look-ahead and the expr trace event. ahead:
// as for eval_infix.
[[gnu::always_inline]] inline int32_t end_expression(const Cell* code, int32_t next, int32_t end,
                                                     bool no_infix, bool push, Cell* start_top,
                                                     const Cell** ahead = nullptr) {
    if (!no_infix && !is_exit_pending()) next = eval_infix(code, next, end, push, start_top, ahead);
    if (!push && traces(trace_bit::expr) && !is_exit_pending())
        trace_event(trace_bit::expr, code, next, nullptr, stack::base());
    return next;
}

// The expression at position (below code.count) when it is a call of a
// function, native or routine named by a word, made as eval_expression makes it
// when nothing traces; -1 with nothing done for any other expression.
// found is the word's value (not null). ahead: as for eval_infix.
[[gnu::always_inline]] inline int32_t eval_call_of(const Cell* found, const Cell* code_value,
                                                   const CodeCells& code, int32_t position,
                                                   int32_t end, bool no_infix, bool push,
                                                   const Cell** ahead = nullptr) {
    const Cell* word = code.cells + position;
    Cell* const start_top = stack::arguments.top;
    int32_t next;
    uint8_t type = cell_type(found);
    if (type == type_id::function)
        next = call_interpreted_from_code(found, word, code_value, position + 1, end, push);
    else if (type == type_id::native && native::index_of(found) <= natives::index::either &&
             (next = call_conditional(found, word, code_value, position + 1, end, push)) >= 0)
        ; // if, unless or either in their common shape
    else if (type == type_id::native && is_loop_index(native::index_of(found)) &&
             (next = call_loop(found, word, code_value, position + 1, end, push)) >= 0)
        ; // loop or repeat with a plain count and a literal body
    else if (type == type_id::native && is_receiver_index(native::index_of(found)) &&
             (next = call_receiver(found, word, code_value, position + 1, end, push)) >= 0)
        ; // try or catch with a literal block
    else if (type == type_id::native || type == type_id::action)
        next = call_native_from_code(found, word, code_value, position + 1, end, push);
    else if (type == type_id::routine)
        next = call_routine_from_code(found, word, code_value, position + 1, end, push);
    else
        return -1;
    if (next < 0) return -1;
    return end_expression(code_value, next, end, no_infix, push, start_top, ahead);
}
// A paren at position (below code.count), evaluated as eval_expression
// evaluates it when nothing traces.
[[gnu::always_inline]] inline int32_t eval_paren_at(const Cell* code_value, const CodeCells& code,
                                                    int32_t position, int32_t end, bool no_infix,
                                                    bool push) {
    Cell* const start_top = stack::arguments.top;
    Cell paren = code.cells[position];
    eval_paren(&paren, push);
    return end_expression(code_value, position + 1, end, no_infix, push, start_top);
}

// A path at position (below code.count), evaluated as the full evaluation
// evaluates it when nothing traces (a method call or a field read, mostly).
[[gnu::noinline]] int32_t eval_path_at(const Cell* code_value, const CodeCells& code,
                                       int32_t position, int32_t end, bool no_infix, bool push) {
    Cell* const start_top = stack::arguments.top;
    int32_t next = eval_path_in_code(code.cells + position, code_value, position + 1, end, push);
    if (traces(trace_bit::push))
        trace_event(trace_bit::push, code_value, position, nullptr,
                    push ? stack::top() : stack::base());
    return end_expression(code_value, next, end, no_infix, push, start_top);
}

// A word (at position, below code.count) whose value (found) is plain, or
// a value that evaluates to itself (found is then its cell), taken as an
// expression as eval_expression takes it when nothing traces: with the
// plain operators after it, else the value and the infix look-ahead. The
// word is not looked up again. Out of line: the callers' loops mostly meet
// calls.
[[gnu::noinline]] int32_t eval_plain_word_at(const Cell* found, const Cell* code_value,
                                             const CodeCells& code, int32_t position, int32_t end,
                                             bool no_infix, bool push) {
    int32_t limit = end < code.count ? end : code.count;
    if (position >= limit)
        return eval_expression_full(code_value, position, end, no_infix, push, false);
    Cell* const start_top = stack::arguments.top;
    PlainOutcome plain;
    int32_t next = finish_plain(code.cells, limit, position, found, nullptr, no_infix, &plain);
    if (next >= 0) {
        store_plain(plain, push, start_top);
        return next;
    }
    if (found == code.cells + position)
        take_result(found, push);
    else
        take_word_value(found, push);
    return end_expression(code_value, position + 1, end, no_infix, push, start_top);
}

// The plain expression at the top of the stack's room stopped at an
// operator whose right operand needs evaluating (stopped, from its plain
// attempt, with nothing run since): the left operand pushed as the general
// evaluation leaves it, then the infix evaluation from that operator, as
// eval_plain_word_at would go on after computing it all again. Out of
// line, as eval_plain_word_at.
[[gnu::noinline]] int32_t infix_after_stop(const PlainOutcome& stopped, const Cell* code_value,
                                           int32_t end) {
    Cell* const start_top = stack::arguments.top;
    stack::push(&stopped.value);
    return eval_infix_from(code_value, stopped.stop_position, end, true, start_top,
                           stopped.stop_op);
}

// A set-word (at position, below code.count) followed by its value: a
// word (found, its value, or null), a path or a paren. Evaluated as
// eval_assignment evaluates it: the set-word's frame, the value
// dispatched by its first cell's kind without the general dispatch, then
// the assignment. Tracing may start while the value is evaluated, so its
// events are tested as there. ahead (not null): as for eval_infix.
// stopped, when not null: the assignment's plain attempt, which stopped at
// an operator whose operand needs evaluating (its value a word with a
// plain value, nothing run since).
[[gnu::always_inline]] inline int32_t assign_of(const Cell* found, const Cell* code_value,
                                                const CodeCells& code, int32_t position,
                                                int32_t end, bool no_infix, bool push,
                                                const Cell** ahead,
                                                const PlainOutcome* stopped = nullptr) {
    Cell* const start_top = stack::arguments.top;
    // Nothing allocates before the word is copied onto the stack.
    if (stack::room_for_frame_after(0)) [[likely]] {
        // The frame's own check leaves room for the set-word's cell.
        stack::mark_frame_in_room(code.cells + position,
                                  stack::frame_header::interp_native | frame_polls_exit);
        stack::push_in_room(code.cells + position);
    } else {
        mark_polling_native(code.cells + position);
        stack::push(code.cells + position);
    }
    int32_t next;
    uint8_t type = cell_type(code.cells + position + 1);
    if (type == type_id::path) {
        next = eval_path_at(code_value, code, position + 1, end, false, true);
    } else if (type == type_id::paren) {
        next = eval_paren_at(code_value, code, position + 1, end, false, true);
    } else if (is_plain_word_value(cell_type(found))) {
        next = stopped
                   ? infix_after_stop(*stopped, code_value, end)
                   : eval_plain_word_at(found, code_value, code, position + 1, end, false, true);
    } else {
        next = eval_call_of(found, code_value, code, position + 1, end, false, true, ahead);
        if (next < 0) next = eval_expression(code_value, position + 1, end, false, true, false);
    }
    // The value's own look-ahead ran (an assignment's value takes its
    // operators): after a direct store it would find the same again, and
    // what it found for the next expression still holds.
    if (finish_set_word(code_value, next, push)) {
        if (!push && traces(trace_bit::expr))
            trace_event(trace_bit::expr, code_value, next, nullptr, stack::base());
        return next;
    }
    *ahead = nullptr;
    return end_expression(code_value, next, end, no_infix, push, start_top, ahead);
}

// assign_of for a set-word whose value starts with a word naming a function
// (found, its value, from the assignment's plain attempt): out of line, as
// the loops that dispatch through eval_call_or_paren keep their registers
// for calls.
[[gnu::noinline]] int32_t assign_call_at(const Cell* found, const Cell* code_value,
                                         const CodeCells& code, int32_t position, int32_t end,
                                         bool no_infix, bool push, const Cell** ahead) {
    return assign_of(found, code_value, code, position, end, no_infix, push, ahead);
}

// assign_of for a set-word whose value is a word with a plain value and
// whose plain attempt stopped at an operator (stopped): the value goes on
// from there. Out of line, as assign_call_at.
[[gnu::noinline]] int32_t assign_stopped_at(const PlainOutcome& stopped, const Cell* code_value,
                                            const CodeCells& code, int32_t position, int32_t end,
                                            const Cell** ahead) {
    const Cell* found = bound_value(code.cells + position + 1);
    return assign_of(found, code_value, code, position, end, false, true, ahead, &stopped);
}

// The expression at position (below code.count) when it is a call named by
// a word, a paren, a path or a plain value, evaluated as eval_expression
// evaluates it when nothing traces; -1 with nothing done for any other
// expression. known,
// when not null, is the value of the word at position, found by the
// look-ahead of the expression before with nothing run since; ahead: as
// for eval_infix.
[[gnu::always_inline]] inline int32_t eval_call_or_paren(const Cell* code_value,
                                                         const CodeCells& code, int32_t position,
                                                         int32_t end, bool no_infix, bool push,
                                                         const Cell* known = nullptr,
                                                         const Cell** ahead = nullptr) {
    const Cell* cell = code.cells + position;
    if (cell_type(cell) == type_id::paren)
        return eval_paren_at(code_value, code, position, end, no_infix, push);
    if (cell_type(cell) == type_id::path)
        return eval_path_at(code_value, code, position, end, no_infix, push);
    if (cell_type(cell) != type_id::word) {
        // A value that evaluates to itself (a function's last value after
        // its calls, mostly) is taken as a plain value.
        if (!is_self_evaluating(cell_type(cell))) return -1;
        return eval_plain_word_at(cell, code_value, code, position, end, no_infix, push);
    }
    const Cell* found = known ? known : bound_value(cell);
    if (!found) return -1;
    if (is_plain_word_value(cell_type(found)))
        return eval_plain_word_at(found, code_value, code, position, end, no_infix, push);
    return eval_call_of(found, code_value, code, position, end, no_infix, push, ahead);
}

} // namespace

// The call an argument starts with is made through the quick dispatch.
int32_t detail::fetch_native_args_from_call(const Cell* function, const Cell* found,
                                            const Cell* code, int32_t position, int32_t end,
                                            const Cell* specs, uint32_t shape, int32_t i) {
    uint32_t collections = memory::collections_done;
    int32_t next = eval_call_of(found, code, code_cells(code), position, end, false, true);
    if (next < 0) next = eval_expression(code, position, end, false, true, false);
    if (is_exit_pending()) return next;
    if (memory::collections_done != collections) specs = node_cells(call_spec_of(function));
    const Cell* argument = stack::arguments.top - 1;
    if (!accepts(specs + i, cell_type(argument))) fire_expect_arg(function, i, argument);
    if (i + 1 == call_shape::arguments(shape)) {
        // The last argument (`put m k either ...`): the entry runs as the
        // fetch loop would run it, without finding the code's cells again.
        if (traces(trace_bit::call)) trace_native_call(code, next, function);
        run_native_entry(function, (shape & call_shape::refinements) ? all_off() : nullptr);
        return next;
    }
    // The rest from the code as the call left it.
    return fetch_plain_args_loop<false>(function, true, code, next, end, false, specs, shape,
                                        i + 1);
}

int32_t detail::eval_assignment_fast(const Cell* code, int32_t position, int32_t end, bool no_infix,
                                     bool push, const Cell** ahead) {
    CodeCells cells = code_cells(code);
    int32_t limit = end < cells.count ? end : cells.count;
    if (position + 1 >= limit) return -1;
    const Cell* value = cells.cells + position + 1;
    const Cell* found = nullptr;
    if (cell_type(value) == type_id::word) {
        found = bound_value(value);
        if (!found) return -1;
    } else if (cell_type(value) != type_id::path && cell_type(value) != type_id::paren) {
        return -1;
    }
    return assign_of(found, code, cells, position, end, no_infix, push, ahead);
}

// Evaluates a paren; the result is pushed or stored. A traced paren runs
// as a block in its own frame (the tracer sees it enter and exit).
// Otherwise its expressions run in the enclosing frame, each pushing its
// value where the paren's value goes: a block's frame would show nowhere,
// as errors name the nearest function. Its leading plain expressions run
// first, without holding its code or making it the current expression.
namespace {

// Stands in for Held when the code is held already.
struct AlreadyHeld {
    explicit AlreadyHeld(const Cell&) {}
};

// eval_paren; code_held when paren is a cell that stays put and that the
// collector keeps up to date while the paren runs (the paren is then not
// held again).
template <bool code_held>
[[gnu::always_inline]] inline void eval_paren_in(const Cell* paren, bool push) {
    if (tracing) {
        // The block's own frame starts at the top: its result lands there
        // and, in result mode, in the result slot too.
        eval_block(paren, !push);
        return;
    }
    // A held block is a body whose call, loop or receiver has just checked
    // the native stack.
    if (!code_held) check_native_depth();
    CodeCells cells = code_cells(paren);
    int32_t position = clamped_head(paren, cells);
    // A call of a function named by a word (other than the exits, which may
    // be taken as plain) goes straight to the general loop: it is no plain
    // expression.
    const Cell* callee = nullptr;
    const Cell* found = nullptr; // the first word's value
    // The value of the word after a leading set-word whose value is no
    // plain expression, when it names a function: the assignment of a call.
    const Cell* assigned_callee = nullptr;
    if (position < cells.count && cell_type(cells.cells + position) == type_id::word) {
        found = bound_value(cells.cells + position);
        if (found && is_exit_native(found)) {
            // A leading exit whose receiver can take it pending needs
            // nothing more.
            if (take_exit_of(found, cells, position)) return;
        } else if (found && is_function_type(cell_type(found))) {
            callee = found;
        }
    }
    // A leading if or unless whose block does not run, or runs as plain
    // expressions or a pending exit, is taken like a plain expression:
    // nothing in it could fail or be traced. One whose block needs its
    // frame goes on from its analysis below.
    bool kept_if = false;
    if (callee && cell_type(callee) == type_id::native &&
        native::index_of(callee) <= natives::index::unless) {
        Cell value;
        int32_t next = skip_untaken_if(callee, cells, position + 1, &value);
        if (next == if_exit_taken) return;
        kept_if = next == if_block_runs;
        if (next >= 0) {
            callee = found = nullptr;
            position = next;
            if (position >= cells.count) {
                // The analysis found room for the call's cells.
                stack::push_in_room(&value);
                if (!push) *stack::base() = value;
                return;
            }
        }
    }
    // Where the plain attempt of the first expression that is not plain
    // stopped, when it stopped at an operator whose operand needs
    // evaluating (go_on_from_stop set).
    PlainOutcome stopped;
    bool go_on_from_stop = false;
    // Room for the value the first expression pushes.
    if (!callee && position < cells.count && stack::arguments.top + 1 < stack::arguments.end) {
        PlainOutcome last;
        last.assigned_value = nullptr;
        last.stop_op = nullptr;
        if (found && is_plain_word_value(cell_type(found))) {
            // A word with a plain value first: its lookup is not made twice.
            int32_t next =
                finish_plain(cells.cells, cells.count, position, found, nullptr, false, &last);
            if (next >= 0) position = run_plain_expressions(cells, next, &last);
        } else {
            position = run_plain_expressions(cells, position, &last);
        }
        if (position == plain_exit_taken) return;
        if (position >= cells.count) {
            stack::push(&last.value);
            if (!push) *stack::base() = last.value;
            return;
        }
        // Set only by the failed plain attempt of an assignment at position,
        // which looked its value's word up.
        assigned_callee = last.assigned_value;
        // An assignment's value goes on from the stop only when it starts
        // with a word (the quick assignment's own shape).
        if (last.stop_op && (cell_type(cells.cells + position) != type_id::set_word ||
                             cell_type(cells.cells + position + 1) == type_id::word)) {
            stopped = last;
            go_on_from_stop = true;
        }
    }
    // Nothing allocated since the cells were found: they stay valid.
    std::conditional_t<code_held, AlreadyHeld, Held> locals(*paren);
    const Cell* code = paren;
    if constexpr (!code_held) code = locals.get();
    int32_t tail = cells.count;
    Cell* const start_top = stack::arguments.top;
    if (position >= tail) {
        Cell unset;
        value::set_unset(&unset);
        stack::push(&unset);
    } else {
        ExpressionScope current(code);
        // The expression at position was found not plain: an assignment
        // goes straight to its general path.
        bool assignment = cell_type(cells.cells + position) == type_id::set_word;
        // The value of the word at position when the look-ahead that ended
        // the expression before found it (nothing ran since), else null.
        const Cell* ahead = nullptr;
        for (;;) {
            current.at(position);
            const Cell* known = ahead;
            ahead = nullptr;
            int32_t next;
            if (kept_if) {
                // Nothing ran or allocated since the analysis.
                next = run_kept_if(callee, cells.cells + position, code, true);
                next = end_expression(code, next, tail, false, true, start_top);
                kept_if = false;
                callee = nullptr;
            } else if (callee) {
                // Still the word's value: nothing ran since it was found.
                next = eval_call_of(callee, code, cells, position, tail, false, true, &ahead);
                callee = nullptr;
            } else if (tracing) {
                next = -1;
            } else if (go_on_from_stop) {
                // Nothing ran since the plain attempt stopped.
                next = assignment ? assign_stopped_at(stopped, code, cells, position, tail, &ahead)
                                  : infix_after_stop(stopped, code, tail);
                go_on_from_stop = false;
            } else if (assigned_callee) {
                // Still the word's value: nothing ran since it was found.
                next = assign_call_at(assigned_callee, code, cells, position, tail, false, true,
                                      &ahead);
                assigned_callee = nullptr;
            } else {
                // An assignment takes its fast path here, not through the
                // general one's own test of it.
                next = assignment ? eval_assignment_fast(code, position, tail, false, true, &ahead)
                                  : eval_call_or_paren(code, cells, position, tail, false, true,
                                                       known, &ahead);
            }
            if (next < 0)
                next = assignment ? eval_assignment(code, position, tail, false, true)
                                  : eval_expression(code, position, tail, false, true, false);
            position = next;
            assignment = false;
            if (is_exit_pending() || position >= tail) break;
            // A paren cut while it runs ends at its new tail (a tail only
            // ever comes nearer).
            cells = code_cells(code);
            if (cells.count < tail) tail = cells.count;
            if (position >= tail) break;
            stack::arguments.top = start_top;
        }
    }
    if (is_exit_pending()) return;
    if (!push) *stack::base() = *start_top;
    stack::arguments.top = start_top + 1;
}

} // namespace

void detail::eval_paren(const Cell* paren, bool push) {
    eval_paren_in<false>(paren, push);
}

void detail::eval_held_block_in_frame(const Cell* block) {
    eval_paren_in<true>(block, false);
}

// A block in the current frame is evaluated as a paren whose value goes
// into the frame's result slot.
void eval_block_in_frame(const Cell* block) {
    eval_paren(block, false);
}

// eval_paren's loop for a block it would find nothing to do ahead of: a
// copy of it rather than a part shared with eval_paren, whose code (the
// path of every paren and body) grew by a few instructions when it was
// split out. The block is a cell of the current frame, which the collector
// marks and rewrites and nothing writes while it runs: it is not held
// again.
void detail::eval_block_in_frame_general(const Cell* block, CodeCells cells, int32_t position) {
    // The conditional that runs it has just checked the native stack.
    const Cell* code = block;
    int32_t tail = cells.count;
    Cell* const start_top = stack::arguments.top;
    if (position >= tail) {
        Cell unset;
        value::set_unset(&unset);
        stack::push(&unset);
    } else {
        ExpressionScope current(code);
        for (;;) {
            current.at(position);
            // The first expression is no assignment, and the later ones
            // take their general path, as in eval_paren.
            int32_t next =
                tracing ? -1 : eval_call_or_paren(code, cells, position, tail, false, true);
            if (next < 0) next = eval_expression(code, position, tail, false, true, false);
            position = next;
            if (is_exit_pending() || position >= tail) break;
            // A block cut while it runs ends at its new tail.
            cells = code_cells(code);
            if (cells.count < tail) tail = cells.count;
            if (position >= tail) break;
            stack::arguments.top = start_top;
        }
    }
    if (is_exit_pending()) return;
    *stack::base() = *start_top;
    stack::arguments.top = start_top + 1;
}

int32_t detail::run_plain_branch(const CodeCells& code, int32_t position, const Cell* found,
                                 bool push) {
    PlainOutcome last;
    if (position >= code.count) {
        value::set_unset(&last.value); // an empty block's value
    } else {
        int32_t next =
            found ? finish_plain(code.cells, code.count, position, found, nullptr, false, &last)
                  : eval_plain(code.cells, code.count, position, &last);
        if (next < 0) return position;
        position = run_plain_expressions(code, next, &last);
        if (position == plain_exit_taken) return branch_done;
        if (position < code.count) return position;
    }
    // Where the call's frame would leave its result.
    Cell* result = stack::arguments.top;
    *result = last.value;
    stack::arguments.top = result + 1;
    if (!push) *stack::base() = last.value;
    return branch_done;
}

void detail::eval_block_in_frame_from(const Cell* block, int32_t start) {
    // The block from start: what runs and errors see of the code is its node
    // and positions, and the copy is held before anything allocates.
    Cell from;
    value::set_cell_under(&from, block->header, static_cast<uint32_t>(start), block->data2,
                          block->data3);
    eval_paren(&from, false);
}

namespace {

// True when a block's frame could be marked (stack::mark_frame would not
// raise stack-overflow).
inline bool frame_room() {
    return stack::frames.top < stack::frames.end &&
           stack::arguments.top + stack::overflow_slack < stack::arguments.end;
}

// Runs the block's leading plain expressions without its frame: nothing in
// them can fail or be traced, and a return or exit among them is only taken
// here when it can be made pending. Answers -1 when that ran the whole block
// (its value left as the frame leaves it, or the exit pending), else the
// position at which the general evaluation goes on.
int32_t run_plain_block(const Cell* block, bool chain) {
    CodeCells code = code_cells(block);
    int32_t head = clamped_head(block, code);
    if (head >= code.count || !frame_room()) return head;
    PlainOutcome last;
    int32_t position = run_plain_expressions(code, head, &last);
    if (position == plain_exit_taken) return -1;
    if (position < code.count) return position;
    Cell* result = stack::arguments.top;
    *result = last.value;
    stack::arguments.top = result + 1;
    if (chain) *stack::base() = last.value;
    return -1;
}

} // namespace

void eval_block(const Cell* block, bool chain) {
    check_native_depth();
    int32_t start = -1;
    if (!tracing) {
        start = run_plain_block(block, chain);
        if (start < 0) return;
    }
    eval_block_framed(block, chain, start);
}

// The common expressions first, with little set-up, when nothing traces:
// plain expressions (eval_plain), calls of functions and natives named by a
// word, set-words.
int32_t eval_expression(const Cell* code, int32_t position, int32_t end, bool no_infix, bool push,
                        bool functions_as_values) {
    if (!tracing) {
        CodeCells cells = code_cells(code);
        if (static_cast<uint32_t>(position) < static_cast<uint32_t>(cells.count)) {
            Cell* const start_top = stack::arguments.top;
            int32_t limit = end < cells.count ? end : cells.count;
            const Cell* value = cells.cells + position;
            uint8_t type = cell_type(value);
            PlainOutcome plain;
            int32_t next = -1;
            if (is_self_evaluating(type)) {
                if (position < limit) {
                    next = finish_plain(cells.cells, limit, position, value, nullptr, no_infix,
                                        &plain);
                    // An operator that is not plain follows: the value as
                    // the full evaluation takes it, then the look-ahead.
                    if (next < 0) {
                        take_result(value, push);
                        return end_expression(code, position + 1, end, no_infix, push, start_top);
                    }
                }
            } else if (type == type_id::word) {
                const Cell* found = bound_value(value);
                uint8_t found_type = found ? cell_type(found) : uint8_t{type_id::unset};
                if (is_plain_word_value(found_type) && position < limit) {
                    next = finish_plain(cells.cells, limit, position, found, nullptr, no_infix,
                                        &plain);
                    if (next >= 0) {
                        store_plain(plain, push, start_top);
                        return next;
                    }
                    take_word_value(found, push);
                    return end_expression(code, position + 1, end, no_infix, push, start_top);
                } else if (found) {
                    next = eval_call_of(found, code, cells, position, end, no_infix, push);
                    if (next >= 0) return next;
                }
                return eval_expression_full(code, position, end, no_infix, push,
                                            functions_as_values);
            } else if (type == type_id::paren) {
                return eval_paren_at(code, cells, position, end, no_infix, push);
            } else if (type == type_id::path) {
                return eval_path_at(code, cells, position, end, no_infix, push);
            } else if (type == type_id::set_word) {
                if (position < limit) next = assign_plain(cells.cells, limit, position, &plain);
                if (next < 0) return eval_assignment(code, position, end, no_infix, push);
            }
            if (next >= 0) {
                store_plain(plain, push, start_top);
                return next;
            }
        }
    }
    return eval_expression_full(code, position, end, no_infix, push, functions_as_values);
}

namespace {

// The fast code of an operator: a math code (compare false) for the
// actions add ... xor~, a comparison code (compare true) for the comparison
// natives; -1 for any other operator.
inline int fast_code_of(uint8_t wrapped, int32_t index, bool* compare) {
    *compare = wrapped == type_id::native;
    if (wrapped == type_id::action) return actions::math_code_of_action(index);
    if (wrapped == type_id::native) return actions::compare_code_of_native(index);
    return -1;
}

bool is_number_type(uint8_t type) {
    return type == type_id::integer || type == type_id::float_;
}

// left OP right for two numbers, the right one a plain copy: combined in
// place when number_infix can, else by the on-top fast paths, with the
// results and errors of the operator's action or native.
void infix_on_numbers(uint8_t wrapped, int32_t index, int fast, bool compare, const Cell* name_cell,
                      const Cell* right, bool push, Cell* start_top) {
    const Cell* left = push ? start_top : stack::base();
    Cell result;
    if (number_infix(wrapped, index, left, right, &result)) {
        // As the on-top fast paths leave it: the result at start_top and,
        // in result-slot mode, in the result slot too.
        *start_top = result;
        stack::arguments.top = start_top + 1;
        if (!push) *stack::base() = result;
        return;
    }
    // Numbers hold no references: plain copies are safe across the call.
    Cell right_copy = *right;
    Cell name = *name_cell;
    if (!push && start_top != stack::base()) *start_top = *stack::base();
    stack::arguments.top = start_top + 1;
    if (compare)
        actions::compare_op_on_top(fast, &name, &right_copy);
    else
        actions::math_op_on_top(fast, &name, &right_copy);
    if (!push) stack::set_last(start_top);
}

// An infix math or comparison operator whose left operand is a number and
// whose right operand needs evaluating (a paren, a call...): the operand is
// evaluated in the operator's frame as the general call would, then two
// numbers are combined in place when number_infix can and anything else goes to the operator's
// entry. Answers the position after the operand.
int32_t infix_on_evaluated_operand(const Cell* op_value, uint8_t wrapped, int32_t index,
                                   const Cell* code, const CodeCells& cells, int32_t position,
                                   int32_t end, bool push, Cell* start_top) {
    // [0] the operator (unwrapped only if its entry runs), [1] its word.
    Held held(*op_value, cells.cells[position]);
    if (!push && start_top != stack::base()) *start_top = *stack::base();
    stack::arguments.top = start_top;
    // The operand's evaluation checks the native stack before anything in
    // it could recurse. The room for the frame leaves room for the left
    // operand's cell, which is already in place.
    if (stack::room_for_frame_after(0)) [[likely]] {
        stack::mark_frame_in_room(held.get(1),
                                  stack::frame_header::interp_native | frame_polls_exit);
        stack::arguments.top = start_top + 1;
    } else {
        mark_polling_frame(held.get(1), stack::frame_header::interp_native);
        stack::cover_slot();
    }
    // Nothing allocated since the caller found the cells, and the operand's
    // position below their end.
    position = cell_type(cells.cells + position + 1) == type_id::paren
                   ? eval_paren_at(code, cells, position + 1, end, true, true)
                   : eval_expression(code, position + 1, end, true, true, false);
    if (!is_exit_pending()) {
        Cell* operands = stack::base();
        Cell result;
        if (number_infix(wrapped, index, operands, operands + 1, &result)) {
            *operands = result;
        } else {
            *held.get(0) = op::unwrap(held.get(0));
            run_infix_native(held.get(0));
        }
    }
    if (traces(trace_bit::return_)) [[unlikely]]
        return end_call(code, position, push, held.get(1), nullptr);
    // As end_call leaves it: the operator's frame is the top one (every
    // frame marked since has gone, an exit pending or not).
    const stack::Frame* frame = --stack::frames.top;
    Cell* result = stack::arguments.base;
    stack::arguments.base = stack::cell_at(frame->saved_base);
    stack::arguments.top = result + 1;
    if (!push) *stack::arguments.base = *result;
    return position;
}

} // namespace

namespace detail {

int32_t eval_infix_from(const Cell* code, int32_t position, int32_t end, bool push, Cell* start_top,
                        const Cell* first_found) {
    while (position < end) {
        // Found once per operator: anything may run in its operand.
        CodeCells cells = code_cells(code);
        if (position >= cells.count) break;
        const Cell* word = cells.cells + position;
        if (cell_type(word) != type_id::word) break;
        // The first word's value may come looked up already.
        const Cell* found = first_found ? first_found : bound_value(word);
        first_found = nullptr;
        if (!found || cell_type(found) != type_id::op) break;
        if (!tracing) {
            uint8_t wrapped = op::wrapped_type(found);
            int32_t index = native::index_of(found);
            bool compare;
            int fast = fast_code_of(wrapped, index, &compare);
            const Cell* left = push ? start_top : stack::base();
            if (fast >= 0 && is_number_type(cell_type(left)) && position + 1 < end &&
                position + 1 < cells.count) {
                const Cell* right = plain_operand(word + 1);
                if (right && is_number_type(cell_type(right))) {
                    infix_on_numbers(wrapped, index, fast, compare, word, right, push, start_top);
                    position += 2;
                    continue;
                }
                if (!right) {
                    position = infix_on_evaluated_operand(found, wrapped, index, code, cells,
                                                          position, end, push, start_top);
                    if (is_exit_pending()) break;
                    continue;
                }
            }
        }
        position = call_infix_operator(found, word, code, position, end, push, start_top);
        if (is_exit_pending()) break;
    }
    return position;
}

} // namespace detail

} // namespace zep::interp
