// if, unless and either called from code in their common shape: literal
// blocks after the condition. The arguments are taken without the fetch
// loop and the entry's choice is made here, with the frame, stack layout,
// results and errors of the general call. A plain condition is evaluated
// before anything is marked, and an if or unless whose block is not run
// then marks no frame: nothing in the call could fail or be traced. Any
// other condition is evaluated in the call's frame, as the fetch loop
// evaluates it. try and catch with a literal block are called the same
// way, without the fetch loop.
#include "evaluator/call_conditional.h"
#include "datatypes/native.h"
#include "evaluator/call.h"
#include "evaluator/call_integer_test.h"
#include "evaluator/call_internal.h"
#include "evaluator/interp.h"
#include "evaluator/interp_internal.h"
#include "evaluator/interp_plain.h"
#include "evaluator/natives.h"
#include "evaluator/natives_control_support.h"
#include "evaluator/natives_loops.h"
#include "runtime/stack.h"

namespace zep::interp::detail {

namespace {

// The number of blocks if, unless (1) or either (2) takes.
inline int32_t blocks_of(int32_t index) {
    return index == natives::index::either ? 2 : 1;
}

inline bool blocks_accepted(const Cell* specs, int32_t blocks) {
    return accepts(specs + 1, type_id::block) &&
           (blocks == 1 || accepts(specs + 2, type_id::block));
}

// The last spec of if, unless and either (by native index) found to be the
// common one, by the node of the native's two-cell block (which holds the
// cached spec), and where its cells were while no buffer moved: a native's
// call spec never changes once built, so the walk to it and the tests need
// not be made again.
struct KnownSpec {
    uint32_t data3 = 0; // 0: none
    uint32_t moves = 0;
    // The condition's types take every type but unset!: a plain value,
    // never unset!, needs no type test.
    bool any_condition = false;
    const Cell* specs = nullptr;
};
KnownSpec known_specs[natives::index::either + 1];

// Whether the argument's types take every type but unset! (every id a value
// can have, from datatype! to event!).
inline bool accepts_all_set(const Cell* types) {
    for (uint32_t type = type_id::datatype; type <= type_id::event; ++type)
        if (type != type_id::unset && !accepts(types, static_cast<uint8_t>(type))) return false;
    return true;
}

// The call spec's cells when it is the one the entry expects (the
// condition and the blocks as plain evaluated arguments, no refinement,
// the blocks accepted as such); null otherwise. *any_condition: the
// condition needs no type test (KnownSpec).
inline const Cell* common_spec(const Cell* function, int32_t blocks, uint32_t* shape,
                               bool* any_condition) {
    *shape = call_shape::plain | static_cast<uint32_t>(1 + blocks);
    KnownSpec& known = known_specs[native::index_of(function)];
    if (known.data3 == function->data3 && known.moves == memory::buffer_moves) {
        *any_condition = known.any_condition;
        return known.specs;
    }
    const Cell* cached = call_spec_cache_cell(function);
    if (cell_type(cached) != type_id::block || cached->data3 != *shape) return nullptr;
    const Cell* specs = node_cells(value::series_node(cached));
    if (!blocks_accepted(specs, blocks)) return nullptr;
    *any_condition = accepts_all_set(specs);
    known = {function->data3, memory::buffer_moves, *any_condition, specs};
    return specs;
}

// Whether the code holds the blocks as literals from first, below limit,
// and no operator follows the last (it would take the block as its left
// operand).
inline bool literal_blocks(const CodeCells& cells, int32_t first, int32_t blocks, int32_t limit) {
    int32_t after = first + blocks;
    if (after > limit) return false;
    for (int32_t i = first; i < after; ++i)
        if (cell_type(cells.cells + i) != type_id::block) return false;
    if (after < limit && cell_type(cells.cells + after) == type_id::word) {
        const Cell* next = bound_value(cells.cells + after);
        if (!next || cell_type(next) == type_id::op) return false;
    }
    return true;
}

// The block to run by its argument index (1 or 2), or 0 for none, for a
// condition of the truth given.
inline int32_t chosen_by_truth(int32_t index, bool truth) {
    if (index == natives::index::either) return truth ? 1 : 2;
    return truth == (index == natives::index::if_) ? 1 : 0;
}

// chosen_by_truth for a condition that is not unset!.
inline int32_t chosen_block(int32_t index, const Cell* condition) {
    return chosen_by_truth(index, is_true(condition));
}

// With the frame marked and the condition pushed: pushes the blocks (from
// first in the code's cells) and runs the chosen one in the frame, or
// leaves none as the entry does. Answers the position after the blocks.
// start: the chosen block's position to go on from, its leading plain
// expressions having run before the frame was marked; branch_in_frame from
// its head, branch_general from its head without the analysis of it.
// chosen_cells and chosen_head: the chosen block's cells and clamped head,
// found before the frame was marked, for branch_general. in_room: the
// room for the blocks was checked with the frame's.
template <bool in_room = false>
inline int32_t run_chosen(const Cell* code, const CodeCells& cells, int32_t first, int32_t blocks,
                          int32_t chosen, bool push, Cell* result_slot,
                          int32_t start = branch_in_frame, const CodeCells* chosen_cells = nullptr,
                          int32_t chosen_head = 0) {
    // Copied before anything allocates.
    for (int32_t i = first; i < first + blocks; ++i) {
        if (in_room)
            stack::push_in_room(cells.cells + i);
        else
            stack::push(cells.cells + i);
    }
    if (chosen == 0) {
        Cell none;
        value::set_none(&none);
        stack::set_result_only(&none);
    } else if (start >= 0) {
        eval_block_in_frame_from(stack::base() + chosen, start);
    } else if (start == branch_general) {
        // Pushing allocates nothing: the block's cells are where they were.
        eval_block_in_frame_general(stack::base() + chosen, *chosen_cells, chosen_head);
    } else {
        eval_block_in_frame(stack::base() + chosen);
    }
    return end_own_call(code, first + blocks, push, result_slot);
}

// The condition is no plain expression: the frame is marked and the
// condition evaluated in it, as the fetch loop would. Literal blocks then
// take the short way; anything else goes on with the fetch loop from the
// first block, which runs the entry.
[[gnu::noinline]] int32_t call_with_evaluated_condition(const Cell* function, const Cell* word,
                                                        const Cell* code, int32_t position,
                                                        int32_t end, bool push, int32_t index,
                                                        uint32_t shape) {
    int32_t blocks = blocks_of(index);
    Cell* result_slot = stack::push(word);
    const Cell* fn = stack::push(function); // just below the frame, where errors look for it
    mark_polling_frame(result_slot, stack::frame_header::interp_native);
    position = eval_expression(code, position, end, false, true, false);
    if (is_exit_pending()) return end_call(code, position, push, result_slot, result_slot);
    // Anything may have run: the spec's and the code's cells are found again.
    const Cell* specs = node_cells(call_spec_of(fn));
    const Cell* condition = stack::arguments.top - 1;
    if (!accepts(specs, cell_type(condition))) fire_expect_arg(fn, 0, condition);
    CodeCells cells = code_cells(code);
    int32_t limit = end < cells.count ? end : cells.count;
    // An unset! condition is left to the entry, which decides what it means.
    if (tracing || cell_type(condition) == type_id::unset ||
        !literal_blocks(cells, position, blocks, limit) || !blocks_accepted(specs, blocks)) {
        position =
            fetch_plain_args_loop<false>(fn, true, code, position, end, false, specs, shape, 1);
        return end_call(code, position, push, result_slot, result_slot);
    }
    return run_chosen(code, cells, position, blocks, chosen_block(index, condition), push,
                      result_slot);
}

// A conditional whose condition is plain, analysed before anything runs.
struct PlainConditional {
    PlainOutcome condition;
    int32_t first;  // the first block's position
    int32_t after;  // the position after the blocks
    int32_t chosen; // the block run, by its argument index; 0 for none
};

// A comparison of two integers (the operator's wrapped type and index): its
// outcome in *truth. False for any other operator.
[[gnu::always_inline]] inline bool integer_comparison(uint8_t wrapped, int32_t index, int32_t a,
                                                      int32_t b, bool* truth) {
    if (wrapped != type_id::native) return false;
    switch (index) {
    case natives::index::is_equal:
    case natives::index::is_strict_equal:
        *truth = a == b;
        return true;
    case natives::index::is_not_equal:
        *truth = a != b;
        return true;
    case natives::index::is_lesser:
        *truth = a < b;
        return true;
    case natives::index::is_greater:
        *truth = a > b;
        return true;
    case natives::index::is_lesser_or_equal:
        *truth = a <= b;
        return true;
    case natives::index::is_greater_or_equal:
        *truth = a >= b;
        return true;
    default:
        return false;
    }
}

// How plain_condition leaves the condition: its value computed, or a
// comparison whose logic! value is made only when something reads it (the
// chosen block's frame, a type test).
enum class ConditionValue : uint8_t { computed, truth_only };

// The condition at position (below limit) when it is plain, computed into
// *out, and its truth into *truth: a plain expression, or an integer test
// of a plain integer. A leading word is looked up once for both. Answers
// the position after it, or -1 having done nothing.
// The most common conditions, a value alone or an operator combining two
// numbers, are taken without the general loop over operators, which goes on
// only when another operator follows; a comparison of two integers gives
// its truth at once.
[[gnu::always_inline]] inline int32_t plain_condition(const CodeCells& cells, int32_t position,
                                                      int32_t limit, PlainOutcome* out, bool* truth,
                                                      ConditionValue* made) {
    *made = ConditionValue::computed;
    const Cell* cell = cells.cells + position;
    uint8_t type = cell_type(cell);
    const Cell* first;
    int32_t next;
    if (type == type_id::word) {
        first = bound_value(cell);
        if (!first) return -1;
        if (!is_plain_word_value(cell_type(first))) {
            if (!is_integer_test(first)) return -1;
            *made = ConditionValue::truth_only;
            return integer_test_truth(first, cells, position + 1, limit, truth);
        }
    } else if (is_self_evaluating(type)) {
        first = cell;
    } else {
        // An assignment is never tried as plain: it would be made again by
        // the evaluation that follows a failed attempt.
        if (type == type_id::set_word) return -1;
        next = eval_plain(cells.cells, limit, position, out);
        if (next >= 0) *truth = is_true(&out->value);
        return next;
    }
    next = position + 1;
    const Cell* op_value;
    if (next >= limit || cell_type(cells.cells + next) != type_id::word ||
        !(op_value = bound_value(cells.cells + next)) || cell_type(op_value) != type_id::op) {
        out->value = *first;
        *truth = is_true(first);
        return next;
    }
    if (next + 1 >= limit) return -1;
    const Cell* right = plain_operand(cells.cells + next + 1);
    if (!right) return -1;
    uint8_t wrapped = op::wrapped_type(op_value);
    int32_t op_index = native::index_of(op_value);
    next += 2;
    bool more = next < limit && cell_type(cells.cells + next) == type_id::word;
    if (!more && cell_type(first) == type_id::integer && cell_type(right) == type_id::integer &&
        integer_comparison(wrapped, op_index, value::integer_of(first), value::integer_of(right),
                           truth)) {
        *made = ConditionValue::truth_only;
        return next;
    }
    if (!number_infix(wrapped, op_index, first, right, &out->value)) return -1;
    if (more) {
        out->shape = PlainShape::combined;
        next = combine_plain_operators(cells.cells, limit, next, out);
    }
    *truth = is_true(&out->value);
    return next;
}

// What analyse_plain found.
enum class Analysis { plain, evaluated, other };

// The conditional's arguments at position when the condition is plain
// (computed into out, nothing else done) and literal blocks follow, with
// the checks the general call would make first: Analysis::plain. A
// condition that is not plain: Analysis::evaluated. Any other shape:
// Analysis::other.
template <int32_t blocks>
[[gnu::always_inline]] inline Analysis
analyse_plain(int32_t index, const Cell* specs, bool any_condition, const CodeCells& cells,
              int32_t position, int32_t limit, PlainConditional* out) {
    if (position >= limit) return Analysis::other;
    bool truth;
    ConditionValue made;
    int32_t first = plain_condition(cells, position, limit, &out->condition, &truth, &made);
    if (first < 0) return Analysis::evaluated;
    // common_spec found the blocks accepted.
    if (!literal_blocks(cells, first, blocks, limit)) return Analysis::other;
    // Room for what the general call pushes and marks, which would
    // overflow there.
    if (stack::frames.top >= stack::frames.end ||
        stack::arguments.top + 3 + blocks + stack::overflow_slack >= stack::arguments.end)
        return Analysis::other;
    // A plain value is never unset!.
    int32_t chosen = chosen_by_truth(index, truth);
    if (made == ConditionValue::truth_only && (chosen != 0 || !any_condition))
        value::set_logic(&out->condition.value, truth);
    if (!any_condition && !accepts(specs, cell_type(&out->condition.value))) return Analysis::other;
    out->first = first;
    out->after = first + blocks;
    out->chosen = chosen;
    return Analysis::plain;
}

// Leaves none where the call leaves its result: no block runs.
inline int32_t give_none(int32_t after, bool push) {
    Cell* result_slot = stack::arguments.top;
    value::set_none(result_slot);
    stack::arguments.top = result_slot + 1;
    if (!push) *stack::base() = *result_slot;
    return after;
}

// The chosen block's leading plain expressions run before the conditional's
// frame is marked (run_plain_branch); a block that starts with anything
// else (a call, a paren, a path) is left whole to the frame, which runs it
// without looking at its head again: branch_general. For if and unless
// (blocks 1), whose block is often a bare exit in a loop, a leading exit
// that can be made pending at once is taken (take_exit_of): nothing in the
// block runs, branch_done; any other exit, and a leading if or unless, is
// left to the frame's own analysis: branch_in_frame.
// code and head: the block's cells and its clamped head.
template <int32_t blocks>
[[gnu::always_inline]] inline int32_t plain_branch_start(const CodeCells& code, int32_t head,
                                                         bool push) {
    const Cell* found = nullptr;
    if (head < code.count) {
        const Cell* first = code.cells + head;
        uint8_t type = cell_type(first);
        if (type == type_id::word) {
            found = bound_value(first);
            if (!found) return branch_general;
            if (!is_plain_word_value(cell_type(found))) {
                // An exit or an if the block starts with takes the
                // analysis of the general entry.
                if (is_exit_native(found))
                    return blocks == 1 && take_exit_of(found, code, head) ? branch_done
                                                                          : branch_in_frame;
                if (cell_type(found) == type_id::native &&
                    native::index_of(found) <= natives::index::unless)
                    return branch_in_frame;
                return branch_general;
            }
        } else if (!is_self_evaluating(type) && type != type_id::set_word) {
            return branch_general;
        }
    }
    return run_plain_branch(code, head, found, push);
}

// Where the chosen block of an analysed conditional goes on
// (plain_branch_start), its leading plain expressions having run.
struct ChosenBlock {
    CodeCells cells;
    int32_t head;  // the block's clamped head
    int32_t start; // plain_branch_start's answer
};

template <int32_t blocks>
[[gnu::always_inline]] inline ChosenBlock start_chosen_at(const CodeCells& cells, int32_t position,
                                                          bool push) {
    const Cell* block = cells.cells + position;
    ChosenBlock chosen{code_cells(block), value::series_head(block), 0};
    if (chosen.head < 0) chosen.head = 0;
    if (chosen.head > chosen.cells.count) chosen.head = chosen.cells.count;
    chosen.start = plain_branch_start<blocks>(chosen.cells, chosen.head, push);
    return chosen;
}

template <int32_t blocks>
[[gnu::always_inline]] inline ChosenBlock start_chosen(const PlainConditional& known,
                                                       const CodeCells& cells, bool push) {
    return start_chosen_at<blocks>(cells, known.first + known.chosen - 1, push);
}

// Marks the analysed conditional's frame and runs its chosen block in it
// from where start_chosen left it, with the stack layout of the general
// call. Nothing allocated since the cells were found. in_room: nothing was
// pushed and no frame marked since the analysis found room for the call's
// cells and frame, which are then written without further checks.
template <int32_t blocks, bool in_room>
[[gnu::always_inline]] inline int32_t
run_chosen_in_frame(const PlainConditional& known, const ChosenBlock& chosen, const Cell* function,
                    const Cell* word, const Cell* code, const CodeCells& cells, bool push) {
    Cell* result_slot;
    if (in_room) {
        // As push_call leaves them: the function just below the frame,
        // where errors look for it.
        uint32_t name_bits = (value::word_symbol(word) & 0xFFFF) << 8;
        Ref word_context = value::word_context(word);
        result_slot = stack::push_in_room(word);
        stack::push_in_room(function);
        stack::mark_frame_in_room(name_bits, word_context,
                                  stack::frame_header::interp_native | frame_polls_exit);
        stack::push_in_room(&known.condition.value);
    } else {
        result_slot = stack::push(word);
        stack::push(function); // just below the frame, where errors look for it
        mark_polling_frame(result_slot, stack::frame_header::interp_native);
        stack::push(&known.condition.value);
    }
    return run_chosen<in_room>(code, cells, known.first, blocks, known.chosen, push, result_slot,
                               chosen.start, &chosen.cells, chosen.head);
}

// Runs an analysed conditional whose block runs, with the frame and stack
// layout of the general call. The block's leading plain expressions run
// before the frame is marked (nothing in them could fail or be traced, and
// the room the frame needs was checked): a block that is plain to its end,
// as a recursion's base case often is, or an if's block that starts with an
// exit taken at once, needs no frame.
template <int32_t blocks>
[[gnu::always_inline]] inline int32_t run_known(const PlainConditional& known, const Cell* function,
                                                const Cell* word, const Cell* code,
                                                const CodeCells& cells, bool push) {
    ChosenBlock chosen = start_chosen<blocks>(known, cells, push);
    if (chosen.start == branch_done) return known.after;
    // The analysis found room, and the block's plain expressions pushed
    // nothing when they did not run it to its end.
    return run_chosen_in_frame<blocks, true>(known, chosen, function, word, code, cells, push);
}

// The if or unless skip_untaken_if analysed last, whose block goes on in
// its frame, and where it goes on (plain_branch_start's answer).
PlainConditional kept_if;
int32_t kept_start;

// An integer operand: an integer! in the code, or a word whose value is
// one; null for anything else.
[[gnu::always_inline]] inline const Cell* integer_operand(const Cell* cell) {
    const Cell* value = cell_type(cell) == type_id::word ? bound_value(cell) : cell;
    return value && cell_type(value) == type_id::integer ? value : nullptr;
}

// Whether the if or unless (function, of that index) has the usual spec,
// last found so, whose condition takes any value: screened_condition's
// answer needs no other check.
[[gnu::always_inline]] inline bool screened_spec(const Cell* function, int32_t index) {
    const KnownSpec& known = known_specs[index];
    return known.data3 == function->data3 && known.moves == memory::buffer_moves &&
           known.any_condition;
}

// The commonest conditions of an if or unless, a comparison of two
// integers (`i = 7`, its left operand a word) and an integer test (`even?
// i`), each followed by the block, read with each cell looked at once: the
// block's position, the condition's truth in *truth, when the condition at
// position (below limit) has one of these shapes, no operator follows the
// block (it would take the block as its left operand) and there is room
// for what the general call pushes and marks. -1 having done nothing for
// anything else, which the analysis takes (a plain condition changes
// nothing, so reading it twice is harmless).
[[gnu::always_inline]] inline int32_t screened_condition(const CodeCells& cells, int32_t position,
                                                         int32_t limit, bool* truth) {
    const Cell* at = cells.cells + position;
    if (position + 2 >= limit || cell_type(at) != type_id::word) return -1;
    const Cell* first = bound_value(at);
    if (!first) return -1;
    int32_t block;
    if (cell_type(first) == type_id::integer) {
        // A word, an operator, an operand, the block.
        block = position + 3;
        const Cell* op_value;
        const Cell* right;
        if (block >= limit || cell_type(at + 3) != type_id::block ||
            cell_type(at + 1) != type_id::word || !(op_value = bound_value(at + 1)) ||
            cell_type(op_value) != type_id::op || !(right = integer_operand(at + 2)) ||
            !integer_comparison(op::wrapped_type(op_value), native::index_of(op_value),
                                value::integer_of(first), value::integer_of(right), truth))
            return -1;
    } else {
        // A test, its argument, the block.
        block = position + 2;
        const Cell* argument;
        if (cell_type(at + 2) != type_id::block || !is_integer_test(first) ||
            !is_known_test(first) || !(argument = integer_operand(at + 1)))
            return -1;
        *truth = integer_test(first, value::integer_of(argument));
    }
    int32_t after = block + 1;
    if (after < limit && cell_type(cells.cells + after) == type_id::word) {
        const Cell* next = bound_value(cells.cells + after);
        if (!next || cell_type(next) == type_id::op) return -1;
    }
    if (stack::frames.top >= stack::frames.end ||
        stack::arguments.top + 4 + stack::overflow_slack >= stack::arguments.end)
        return -1;
    return block;
}

// call_conditional for the entries taking the given number of blocks.
template <int32_t blocks>
[[gnu::always_inline]] inline int32_t
call_conditional_of(int32_t index, const Cell* function, const Cell* word, const Cell* code,
                    int32_t position, int32_t end, bool push) {
    // As the general call, which checks the native stack first.
    check_native_depth();
    uint32_t shape;
    bool any_condition;
    const Cell* specs = common_spec(function, blocks, &shape, &any_condition);
    if (!specs) return -1;
    CodeCells cells = code_cells(code);
    int32_t limit = end < cells.count ? end : cells.count;
    PlainConditional known;
    if constexpr (blocks == 1) {
        bool truth;
        int32_t block;
        // common_spec found the spec the usual one.
        if (any_condition && (block = screened_condition(cells, position, limit, &truth)) >= 0) {
            if (truth != (index == natives::index::if_)) return give_none(block + 1, push);
            value::set_logic(&known.condition.value, truth);
            known.first = block;
            known.after = block + 1;
            known.chosen = 1;
            return run_known<1>(known, function, word, code, cells, push);
        }
    }
    switch (analyse_plain<blocks>(index, specs, any_condition, cells, position, limit, &known)) {
    case Analysis::evaluated:
        return call_with_evaluated_condition(function, word, code, position, end, push, index,
                                             shape);
    case Analysis::other:
        return -1;
    case Analysis::plain:
        break;
    }
    if (known.chosen == 0) return give_none(known.after, push);
    return run_known<blocks>(known, function, word, code, cells, push);
}

// try and catch whose call spec was last found to be the usual one (a
// block argument, then only refinements), by the node of their two-cell
// block while no buffer moves, as for KnownSpec.
struct KnownReceiver {
    uint32_t data3 = 0;
    uint32_t moves = UINT32_MAX;
};
KnownReceiver known_try;
KnownReceiver known_catch;

inline bool usual_receiver_spec(const Cell* function, KnownReceiver& known) {
    if (known.data3 == function->data3 && known.moves == memory::buffer_moves) return true;
    const Cell* cached = call_spec_cache_cell(function);
    if (cell_type(cached) != type_id::block ||
        cached->data3 != (call_shape::plain | call_shape::refinements | 1u) ||
        !accepts(node_cells(value::series_node(cached)), type_id::block))
        return false;
    known = {function->data3, memory::buffer_moves};
    return true;
}

// loop and repeat whose call spec was last found to be the usual one, with
// where its cells were, as for KnownSpec.
struct KnownLoop {
    uint32_t data3 = 0;
    uint32_t moves = UINT32_MAX;
    const Cell* specs = nullptr;
    // The spec takes repeat's word as a word!, the body as a block! and
    // the count as an integer!: such arguments need no type test.
    bool usual_types = false;
};
KnownLoop known_loop;
KnownLoop known_repeat;

// The usual shapes: loop's count and body evaluated; repeat's word taken
// literally, then its count and body evaluated. No refinement.
constexpr uint32_t loop_shape = call_shape::plain | 2u;
constexpr uint32_t repeat_shape = call_shape::plain | (1u << call_shape::literal_shift) | 3u;

inline const Cell* usual_loop_spec(const Cell* function, KnownLoop& known, uint32_t shape) {
    if (known.data3 == function->data3 && known.moves == memory::buffer_moves) return known.specs;
    const Cell* cached = call_spec_cache_cell(function);
    if (cell_type(cached) != type_id::block || cached->data3 != shape) return nullptr;
    const Cell* specs = node_cells(value::series_node(cached));
    const Cell* count = shape == repeat_shape ? specs + 1 : specs;
    bool usual_types = (shape != repeat_shape || accepts(specs, type_id::word)) &&
                       accepts(count, type_id::integer) && accepts(count + 1, type_id::block);
    known = {function->data3, memory::buffer_moves, specs, usual_types};
    return specs;
}

// plain_count for a count that is not a value or a word alone: out of
// line, as most counts are.
[[gnu::noinline]] int32_t plain_count_expression(const CodeCells& cells, int32_t position,
                                                 int32_t limit, Cell* out) {
    PlainOutcome plain;
    int32_t next = eval_plain(cells.cells, limit, position, &plain);
    if (next >= 0) *out = plain.value;
    return next;
}

// A loop's count at position (below limit) when it is a plain expression
// other than an assignment (which the general call would make again after
// a failed attempt), into *out, as the fetch takes it: the position after
// it, or -1 having done nothing. A value or a word with a plain value and
// no word after it (which could be an operator) is read at once.
[[gnu::always_inline]] inline int32_t plain_count(const CodeCells& cells, int32_t position,
                                                  int32_t limit, Cell* out) {
    const Cell* cell = cells.cells + position;
    uint8_t type = cell_type(cell);
    const Cell* value = cell;
    if (type == type_id::word) {
        value = bound_value(cell);
        if (!value || !is_plain_word_value(cell_type(value))) return -1;
    } else if (!is_self_evaluating(type)) {
        if (type == type_id::set_word) return -1;
        return plain_count_expression(cells, position, limit, out);
    }
    if (position + 1 < limit && cell_type(cell + 1) == type_id::word)
        return plain_count_expression(cells, position, limit, out);
    *out = *value;
    return position + 1;
}

// call_loop for loop (repeat: false) or repeat.
template <bool repeat>
[[gnu::always_inline]] inline int32_t call_loop_of(const Cell* function, const Cell* word,
                                                   const Cell* code, int32_t position, int32_t end,
                                                   bool push) {
    check_native_depth();
    if (function->header & native::flag::unlike_entry) return -1;
    KnownLoop& known = repeat ? known_repeat : known_loop;
    const Cell* specs = usual_loop_spec(function, known, repeat ? repeat_shape : loop_shape);
    if (!specs) return -1;
    bool usual_types = known.usual_types;
    CodeCells cells = code_cells(code);
    int32_t limit = end < cells.count ? end : cells.count;
    const Cell* counter_word = nullptr;
    if constexpr (repeat) {
        // A paren, get-word or get-path would be evaluated: the general
        // call takes those.
        if (position >= limit) return -1;
        counter_word = cells.cells + position;
        if (cell_type(counter_word) != type_id::word ||
            (!usual_types && !accepts(specs, type_id::word)))
            return -1;
        ++position;
    }
    constexpr int32_t count_arg = repeat ? 1 : 0;
    if (position >= limit) return -1;
    Cell count;
    int32_t body = plain_count(cells, position, limit, &count);
    if (body < 0 || !literal_blocks(cells, body, 1, limit)) return -1;
    if ((!usual_types || cell_type(&count) != type_id::integer) &&
        (!accepts(specs + count_arg, cell_type(&count)) ||
         !accepts(specs + count_arg + 1, type_id::block)))
        return -1;
    // Nothing allocates until the arguments are pushed: the code's cells
    // stay where they are. A marked frame leaves room for them (the
    // overflow slack).
    Cell* result_slot = push_call(word, function, stack::frame_header::interp_native);
    if constexpr (repeat) stack::push_in_room(counter_word);
    stack::push_in_room(&count);
    stack::push_in_room(cells.cells + body);
    // An integer! count runs the passes at once, the frame left polling
    // exits as the entry marks it; a float! count takes the entry, which
    // truncates it.
    if (cell_type(&count) == type_id::integer) {
        if constexpr (repeat)
            natives::repeat_of_integer();
        else
            natives::loop_of_integer();
    } else {
        stack::frames.top[-1].header &= ~frame_polls_exit;
        if constexpr (repeat)
            natives::repeat(false, nullptr);
        else
            natives::loop(false, nullptr);
    }
    return end_own_call(code, body + 1, push, result_slot);
}

} // namespace

int32_t call_loop(const Cell* function, const Cell* word, const Cell* code, int32_t position,
                  int32_t end, bool push) {
    if (native::index_of(function) == natives::index::repeat)
        return call_loop_of<true>(function, word, code, position, end, push);
    return call_loop_of<false>(function, word, code, position, end, push);
}

int32_t call_receiver(const Cell* function, const Cell* word, const Cell* code, int32_t position,
                      int32_t end, bool push) {
    check_native_depth();
    KnownReceiver& known =
        native::index_of(function) == natives::index::try_ ? known_try : known_catch;
    if ((function->header & native::flag::unlike_entry) || !usual_receiver_spec(function, known))
        return -1;
    CodeCells cells = code_cells(code);
    int32_t limit = end < cells.count ? end : cells.count;
    if (!literal_blocks(cells, position, 1, limit)) return -1;
    // The frame is marked polling exits, as the entry marks it again after
    // the call's fetch.
    Cell* result_slot = push_call(word, function, stack::frame_header::interp_native);
    // Copied before anything allocates, into the room a marked frame leaves
    // (the overflow slack).
    stack::push_in_room(cells.cells + position);
    if (&known == &known_try)
        natives::control::run_try(false, false);
    else
        natives::control::run_catch(nullptr);
    return end_own_call(code, position + 1, push, result_slot);
}

int32_t call_conditional(const Cell* function, const Cell* word, const Cell* code, int32_t position,
                         int32_t end, bool push) {
    int32_t index = native::index_of(function);
    if (index == natives::index::either)
        return call_conditional_of<2>(index, function, word, code, position, end, push);
    if (index == natives::index::if_ || index == natives::index::unless)
        return call_conditional_of<1>(index, function, word, code, position, end, push);
    return -1;
}

namespace {

// skip_untaken_if for an analysed if or unless whose block runs: its
// leading plain expressions run now, as the call would run them before
// marking its frame, and the result is pushed where the call leaves it.
// condition: the condition's value; block: the block's position.
[[gnu::noinline]] int32_t skip_taken_if(const Cell& condition, int32_t block,
                                        const CodeCells& cells, Cell* value) {
    // The caller holds its code before a block that needs the frame goes
    // on: without room for it, nothing runs here, so its overflow comes
    // before anything in the block.
    if (held_stack.top >= held_stack.end) return -1;
    ChosenBlock chosen = start_chosen_at<1>(cells, block, true);
    if (chosen.start == branch_done) {
        if (is_exit_pending()) return if_exit_taken;
        *value = *--stack::arguments.top;
        return block + 1;
    }
    kept_if.condition.value = condition;
    kept_if.first = block;
    kept_if.after = block + 1;
    kept_if.chosen = 1;
    kept_start = chosen.start;
    return if_block_runs;
}

// skip_untaken_if for any condition analyse_plain takes.
[[gnu::noinline]] int32_t skip_if_analysed(const Cell* function, int32_t index,
                                           const CodeCells& cells, int32_t position, Cell* value) {
    uint32_t shape;
    bool any_condition;
    const Cell* specs = common_spec(function, 1, &shape, &any_condition);
    PlainConditional known;
    if (!specs || analyse_plain<1>(index, specs, any_condition, cells, position, cells.count,
                                   &known) != Analysis::plain)
        return -1;
    if (known.chosen == 0) {
        value::set_none(value);
        return known.after;
    }
    return skip_taken_if(known.condition.value, known.first, cells, value);
}

} // namespace

int32_t skip_untaken_if(const Cell* function, const CodeCells& cells, int32_t position,
                        Cell* value) {
    int32_t index = native::index_of(function);
    if (index != natives::index::if_ && index != natives::index::unless) return -1;
    bool truth;
    int32_t block;
    if (!screened_spec(function, index) ||
        (block = screened_condition(cells, position, cells.count, &truth)) < 0)
        return skip_if_analysed(function, index, cells, position, value);
    if (truth != (index == natives::index::if_)) {
        value::set_none(value);
        return block + 1;
    }
    Cell condition;
    value::set_logic(&condition, truth);
    return skip_taken_if(condition, block, cells, value);
}

int32_t run_kept_if(const Cell* function, const Cell* word, const Cell* code, bool push) {
    CodeCells cells = code_cells(code);
    const Cell* block = cells.cells + kept_if.first;
    ChosenBlock chosen{code_cells(block), value::series_head(block), kept_start};
    if (chosen.head < 0) chosen.head = 0;
    if (chosen.head > chosen.cells.count) chosen.head = chosen.cells.count;
    return run_chosen_in_frame<1, false>(kept_if, chosen, function, word, code, cells, push);
}

} // namespace zep::interp::detail
