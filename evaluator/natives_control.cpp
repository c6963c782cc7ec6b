// The conditionals: if unless either any all switch case, and the
// registration of every native of the control group.
#include "evaluator/natives_control.h"

#include "datatypes/registry.h"
#include "datatypes/runtime_words.h"
#include "evaluator/interp.h"
#include "evaluator/natives.h"
#include "evaluator/natives_control_support.h"
#include "evaluator/natives_loops.h"
#include "runtime/base/raise.h"
#include "runtime/memory.h"
#include "runtime/value_make.h"

namespace zep::natives {

using namespace control;

namespace {

constexpr TypeMask block_only = mask_of({type_id::block});

// The none is made in a local cell and installed through set_result_only, the same path the other
// results here take.
void set_none_result() {
    Cell none;
    value::set_none(&none);
    stack::set_result_only(&none);
}

// Evaluates the block held in a stable cell into the current result slot,
// in the native's frame.
void eval_into_result(const Cell* block) {
    interp::eval_block_in_frame(block);
}

// The last cell index to evaluate up to: the end taken at the start, pulled
// back when the block shrank meanwhile.
int32_t current_end(const Cell* code, int32_t end) {
    // Example: an end of 10 taken at the start with a block now 6 cells long gives 6, so
    // evaluation never reads past the live tail.
    int32_t tail = tail_index(code);
    return end < tail ? end : tail;
}

} // namespace

void if_(bool check, const int32_t*) {
    // Only the block is type-checked; the condition may be any value, and a falsy one gives none.
    if (check) expect("if", arg(1), block_only, "then-blk");
    poll_exits(check);
    if (!is_truthy(arg(0))) {
        set_none_result();
        return;
    }
    eval_into_result(arg(1));
}

void unless(bool check, const int32_t*) {
    if (check) expect("unless", arg(1), block_only, "then-blk");
    poll_exits(check);
    if (is_truthy(arg(0))) {
        set_none_result();
        return;
    }
    eval_into_result(arg(1));
}

void either(bool check, const int32_t*) {
    if (check) {
        expect("either", arg(1), block_only, "true-blk");
        expect("either", arg(2), block_only, "false-blk");
    }
    poll_exits(check);
    // Unlike if and unless, the condition goes through is_true_checked, and exactly one of the two
    // blocks is evaluated.
    eval_into_result(is_true_checked(arg(0)) ? arg(1) : arg(2));
}

void any(bool check, const int32_t*) {
    if (check) expect("any", arg(0), block_only, "conds");
    poll_exits(check);
    // The block stays in a stack cell of its own: the result slot is reused.
    Cell* code = stack::push(arg(0));
    int32_t position = head_index(code);
    int32_t end = tail_index(code);
    while (position < current_end(code, end)) {
        // eval_next evaluates one expression into stack::base() and returns the position after it;
        // the end is taken again each step in case the block changed.
        position = interp::eval_next(code, position, current_end(code, end), false);
        // An exit, such as break or return, stops the scan at once.
        if (interp::is_exit_pending()) return;
        if (is_truthy(stack::base())) {
            // The first truthy value becomes the result; later expressions are not evaluated.
            stack::keep_first();
            return;
        }
    }
    set_none_result();
}

void all(bool check, const int32_t*) {
    if (check) expect("all", arg(0), block_only, "conds");
    poll_exits(check);
    Cell* code = stack::push(arg(0));
    int32_t position = head_index(code);
    int32_t end = tail_index(code);
    // An empty block gives none rather than true.
    if (position >= end) {
        set_none_result();
        return;
    }
    while (position < current_end(code, end)) {
        position = interp::eval_next(code, position, current_end(code, end), false);
        if (interp::is_exit_pending()) return;
        if (!is_truthy(stack::base())) {
            set_none_result();
            return;
        }
    }
    // Every value was truthy: the result is the last one evaluated.
    stack::keep_first();
}

void switch_(bool check, const int32_t* refinements) {
    Cell* default_case = refinement_arg(refinements, 0);
    if (check) {
        expect("switch", arg(1), block_only, "cases");
        expect("switch", default_case, block_only, "case");
    }
    poll_exits(check);
    const Cell* searched = arg(0);
    const Cell* cases = arg(1);
    int32_t end = tail_index(cases);
    int32_t found = -1;
    // A block! searched value is never looked for, so it always takes the default, or none without
    // one.
    if (cell_type(searched) != type_id::block) {
        // Each cell is compared with the searched value only when its type matches, using equal
        // comparison; both the starting end and the live tail bound the scan.
        for (int32_t i = head_index(cases); i < end && i < tail_index(cases); ++i) {
            const Cell* candidate = node_cells(value::series_node(cases)) + i;
            if (cell_type(candidate) == cell_type(searched) &&
                actions::compare_values(searched, candidate, compare_code::equal) == 0) {
                found = i;
                break;
            }
        }
    }
    Cell chosen;
    if (found < 0) {
        if (!default_case) {
            set_none_result();
            return;
        }
        chosen = *default_case;
    } else {
        // Values that share a block fall through to the first block after them.
        int32_t tail = tail_index(cases);
        const Cell* cells = node_cells(value::series_node(cases));
        int32_t i = found + 1;
        while (i < tail && cell_type(cells + i) != type_id::block) ++i;
        // A match with no block after it gives none even when a default was given. Example: switch
        // 3 [1 [a] 3] gives none.
        if (i >= tail) {
            set_none_result();
            return;
        }
        chosen = cells[i];
    }
    // The chosen block is copied into a local cell before the stack is cut back, then pushed so
    // the evaluation reads it from a stack cell.
    stack::keep_first();
    eval_into_result(stack::push(&chosen));
}

void case_(bool check, const int32_t* refinements) {
    if (check) expect("case", arg(0), block_only, "cases");
    poll_exits(check);
    // The /all refinement: keep evaluating the actions of every true condition instead of stopping
    // at the first.
    bool all_cases = has_refinement(refinements, 0);
    Cell* code = arg(0);
    int32_t position = head_index(code);
    int32_t end = tail_index(code);
    if (position >= end) {
        set_none_result();
        return;
    }
    Cell name = words::symbol_words[words::symbol_word::case_];
    stack::mark_native(&name);
    interp::set_polls_exit();
    bool matched = false;
    while (position < current_end(code, end)) {
        matched = false;
        position = interp::eval_next(code, position, current_end(code, end), false);
        if (interp::is_exit_pending()) {
            stack::unwind();
            return;
        }
        // A condition as the last value of the block, with no action after it, raises script
        // need-value naming case.
        if (position >= current_end(code, end))
            error::fire(error::Category::script, "need-value", &name);
        if (!is_true_checked(stack::base())) {
            ++position; // the action after a false condition is skipped unevaluated
            continue;
        }
        const Cell* action = node_cells(value::series_node(code)) + position;
        // A block action is evaluated as a whole; any other action is evaluated as one expression
        // from its position.
        if (cell_type(action) == type_id::block) {
            Cell block = *action;
            stack::keep_first();
            eval_into_result(stack::push(&block));
            ++position;
        } else {
            position = interp::eval_next(code, position, current_end(code, end), false);
        }
        if (interp::is_exit_pending()) {
            stack::unwind();
            return;
        }
        // Without /all, the first true condition's action gives the result.
        if (!all_cases) {
            stack::unwind_last();
            return;
        }
        matched = true;
    }
    stack::unwind_last();
    if (!matched) set_none_result();
}

// Registers the whole control group, including the loops, do, reduce, compose, try, the exits,
// catch and apply, not only the conditionals of this file.
void register_control() {
    set_entry(index::if_, if_);
    set_entry(index::unless, unless);
    set_entry(index::either, either);
    set_entry(index::any, any);
    set_entry(index::all, all);
    set_entry(index::while_, while_);
    set_entry(index::until, until);
    set_entry(index::loop, loop);
    set_entry(index::repeat, repeat);
    set_entry(index::forever, forever);
    set_entry(index::foreach, foreach);
    set_entry(index::forall, forall);
    set_entry(index::remove_each, remove_each);
    set_entry(index::switch_, switch_);
    set_entry(index::case_, case_);
    set_entry(index::do_, do_);
    set_entry(index::reduce, reduce);
    set_entry(index::compose, compose);
    set_entry(index::try_, try_);
    set_entry(index::break_, break_);
    set_entry(index::continue_, continue_);
    set_entry(index::exit_, exit_);
    set_entry(index::return_, return_);
    set_entry(index::throw_, throw_);
    set_entry(index::catch_, catch_);
    set_entry(index::apply, apply);
}

} // namespace zep::natives
