// Helpers shared by the interpreter's modules (evaluation, paths, tracing).
#pragma once
#include <cstdint>

#include "datatypes/context.h"
#include "datatypes/native.h"
#include "datatypes/word.h"
#include "evaluator/call.h"
#include "evaluator/interp.h"
#include "evaluator/natives.h"
#include "runtime/cell.h"
#include "runtime/gc_roots.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::interp::detail {

// The interpreter's state cells, in a static block held by the root block
// (static buffers never move, so raw pointers into it stay valid).
namespace state {
enum : uint32_t { tracer = 0, event_words, count = event_words + 16 };
} // namespace state
extern Cell* state_cells;

// Cells the interpreter holds while it evaluates (the code value of a block
// under evaluation, an operator's function and word...): a stack after the
// state cells, in their static block held by the root block. Static buffers
// never move, and the collector marks the cells from begin up to the top
// (the block's own tail ends at the state cells), so a held cell is a
// stable root for as long as it is held at the cost of a few pointer moves
// (a gc::Root costs a call and a vector push).
struct HeldStack {
    Cell* begin = nullptr;
    Cell* top = nullptr;
    Cell* end = nullptr;
};
extern HeldStack held_stack;
// Room for several held cells per frame record: frames overflow first.
constexpr uint32_t held_capacity = 4 * stack::frame_records;
void init_held_stack(Ref state_node);
[[noreturn]] void held_overflow();

// Holds copies of one or two cells while it lives (scopes unwind in order).
class Held {
  public:
    explicit Held(const Cell& first) : Held(&first, nullptr) {}
    Held(const Cell& first, const Cell& second) : Held(&first, &second) {}
    ~Held() { held_stack.top = cells_; }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    Cell* get(uint32_t i = 0) const { return cells_ + i; }

  private:
    Held(const Cell* first, const Cell* second) : cells_(held_stack.top) {
        uint32_t count = second ? 2 : 1;
        if (cells_ + count > held_stack.end) held_overflow();
        // Written before the top covers them: a collection only ever sees
        // complete cells.
        cells_[0] = *first;
        if (second) cells_[1] = *second;
        held_stack.top = cells_ + count;
    }
    Cell* cells_;
};

// The expression under evaluation: the held code value of the innermost
// block or paren whose expressions are being evaluated and the expression's
// position in it (code null when none). An error raised meanwhile shows it
// as near.
struct CurrentExpression {
    const Cell* code = nullptr;
    int32_t position = 0;
};
extern CurrentExpression current_expression;

// Makes a held code value the current one while it lives (its position set
// with at); the enclosing one is current again however the evaluation ends,
// so an error caught further out does not leave the inner code current.
class ExpressionScope {
  public:
    explicit ExpressionScope(const Cell* code) : saved_(current_expression) {
        current_expression.code = code;
    }
    ~ExpressionScope() { current_expression = saved_; }
    ExpressionScope(const ExpressionScope&) = delete;
    ExpressionScope& operator=(const ExpressionScope&) = delete;
    void at(int32_t position) { current_expression.position = position; }

  private:
    CurrentExpression saved_;
};

// Raises internal stack-overflow when the native stack is nearly used up
// (deep recursion through blocks and calls); the limit is taken from the
// thread that runs interp::init.
extern const char* native_stack_limit;
[[noreturn]] void native_depth_exceeded();
inline void check_native_depth() {
    char here;
    if (&here < native_stack_limit) native_depth_exceeded();
}
void set_native_stack_limit();

// The cell at a position of a code value (valid until the next allocation).
inline Cell* cell_at(const Cell* code, int32_t position) {
    return node_cells(value::series_node(code)) + position;
}
// The number of cells from the code's buffer head to its tail.
inline int32_t cell_count(const Cell* code) {
    return static_cast<int32_t>(node_cell_count(value::series_node(code)));
}
// The cells of a code value from its buffer head, and how many there are
// up to the tail (valid until the next allocation).
struct CodeCells {
    const Cell* cells;
    int32_t count;
};
inline CodeCells code_cells(const Cell* code) {
    SeriesBuffer* b = node_buffer(value::series_node(code));
    const Cell* cells = reinterpret_cast<const Cell*>(buffer_head(b));
    return {cells, static_cast<int32_t>(reinterpret_cast<const Cell*>(buffer_tail(b)) - cells)};
}
// The value's index clamped to 0..tail.
int32_t clamped_index(const Cell* series);

// The global context's first value cell, found again whenever a buffer
// moved since (memory::buffer_moves): most words a program names are
// global, and the cached pointer spares the walk from the context's node to
// its values' buffer.
struct GlobalValues {
    // The buffer_moves count the pointer was found at; none matches at
    // first (the count would have to go round all 32 bits without a global
    // word looked up).
    uint32_t moves = UINT32_MAX;
    Cell* cells = nullptr;
};
extern GlobalValues global_values;
// The global context's value cells when ctx is the global context, else
// null.
Cell* refresh_global_values();
inline Cell* cached_global_values(Ref ctx) {
    if (ctx != context::global) return nullptr;
    if (memory::buffer_moves == global_values.moves) return global_values.cells;
    return refresh_global_values();
}

// The header cells of the last two other contexts words were looked up in,
// the latest first, kept while no buffer moves. Two, as a method's body
// reads its object's fields and its own arguments in turn.
struct LastContext {
    Ref context[2] = {0, 0};
    const Cell* header[2] = {nullptr, nullptr};
    uint32_t moves = 0;
};
extern LastContext last_context;
const Cell* refresh_context_header(Ref ctx);
[[gnu::always_inline]] inline const Cell* context_header(Ref ctx) {
    if (memory::buffer_moves == last_context.moves) {
        if (ctx == last_context.context[0]) return last_context.header[0];
        if (ctx == last_context.context[1]) return last_context.header[1];
    }
    return refresh_context_header(ctx);
}

// Whether the value is the native of return, exit, break or continue
// (which the natives table keeps together).
static_assert(natives::index::continue_ == natives::index::break_ + 1 &&
              natives::index::exit_ == natives::index::break_ + 2 &&
              natives::index::return_ == natives::index::break_ + 3);
inline bool is_exit_native(const Cell* value) {
    if (cell_type(value) != type_id::native) return false;
    int32_t index = native::index_of(value);
    return index >= natives::index::break_ && index <= natives::index::return_;
}
// `return` with a plain value, or `exit`, `break` or `continue` (no
// refinement), at position, found being the word's value (a native!):
// when every frame down to the receiver polls, the exit is made pending as
// the native would make it, without the native's call. Answers whether it
// was. Allocates nothing.
[[gnu::noinline]] bool take_exit_of(const Cell* found, const CodeCells& code, int32_t position);

// The value of a word bound with a resolved index, or null (unbound,
// unresolved, or a function context outside a call of its function): the
// interpreter's fast word lookup. Contexts only grow, by a word and its
// value together, so a resolved index stays valid.
// `self` bound to an object's context (it has no index there) stands for
// the object, as get_word_value answers; null for any other word.
[[gnu::noinline]] const Cell* bound_self(const Cell* word, Ref ctx);

[[gnu::always_inline]] inline const Cell* bound_value(const Cell* word) {
    Ref ctx = value::word_context(word);
    int32_t index = value::word_index(word);
    // Most words a program names are global: their test comes first.
    if (ctx == context::global && memory::buffer_moves == global_values.moves && index >= 0)
        return global_values.cells + index;
    if (!ctx) return nullptr;
    if (index < 0) return bound_self(word, ctx);
    // A global word whose cached cells are stale (a buffer moved).
    if (ctx == context::global) return refresh_global_values() + index;
    const Cell* header = context_header(ctx);
    const Cell* values;
    if (header->header & context::flag::values_on_stack) {
        if (!header->data2) return nullptr;
        values = stack::cell_at(header->data2 - 1);
    } else if (header->header & context::flag::values_inline) {
        values = header + 2;
    } else {
        values = node_cells(header->data2);
    }
    return values + index;
}

// The value a path through objects and blocks reads, when nothing traces
// and the walk ends at a plain value (as plain_value for a word): each step
// an object's field that is set, or a block's element picked by an integer
// (or a get-word's integer). Null when the path needs its evaluation.
// Valid until the next allocation; allocates nothing.
[[gnu::noinline]] const Cell* plain_path_value(const Cell* path);
// A path met in code (path_cell, in the code at position - 1) evaluated as
// eval_path evaluates it, neither set nor get: when nothing traces, a path
// through objects is walked without a copy of the path, and a function
// named by the first word is called without the walk's set-up. Allocates.
int32_t eval_path_in_code(const Cell* path_cell, const Cell* code, int32_t position, int32_t end,
                          bool push);

// The slot of field index of an object context whose owner has no change
// handler, its word marked assigned as word::set marks it, for a write that
// must follow at once; null when the assignment must go through word::set.
Cell* object_field_slot(Ref context, int32_t index);

// The value slot an assignment to the word may write directly (an object
// field's word marked assigned), or null when it must go through word::set
// (unbound or unresolved words, a function context outside a call, an
// object whose change handler must fire). The caller writes the slot at
// once: nothing may run in between.
[[gnu::always_inline]] inline Cell* plain_slot(const Cell* word) {
    Ref ctx = value::word_context(word);
    int32_t index = value::word_index(word);
    if (!ctx || index < 0) return nullptr;
    if (Cell* global = cached_global_values(ctx)) return global + index;
    const Cell* header = context_header(ctx);
    if (header->header & context::flag::values_on_stack) {
        if (!header->data2) return nullptr;
        return stack::cell_at(header->data2 - 1) + index;
    }
    if (((header->header & context::flag::kind_mask) >> context::flag::kind_shift) ==
        context::kind::object)
        return object_field_slot(ctx, index);
    return node_cells(header->data2) + index;
}

// Ends an assignment whose value the expression ending at next left above
// the set-word on the stack: the set event traced, the value stored (an
// unset value or a guarded word through word::set, which raises), and the
// set-word's cells dropped, its value kept as the result when push.
// Answers true when nothing but a direct store ran (no exit pending, no set
// event traced) and the value is no op!: the word after the expression
// then means what the value's own infix look-ahead found it to mean (only
// the assigned word changed, and it holds no operator now).
[[gnu::always_inline]] inline bool finish_set_word(const Cell* code, int32_t next, bool push) {
    bool stored = false;
    if (!is_exit_pending()) {
        bool traced = traces(trace_bit::set);
        if (traced) trace_event(trace_bit::set, code, next, stack::base(), stack::base() + 1);
        Cell* assigned = stack::base() + 1;
        uint8_t type = cell_type(assigned);
        Cell* slot = type == type_id::unset ? nullptr : plain_slot(stack::base());
        if (slot) {
            *slot = *assigned;
            *stack::base() = *assigned;
            stored = !traced && type != type_id::op;
        } else {
            word::set_checked();
        }
    }
    if (push)
        stack::unwind();
    else
        stack::unwind_last();
    return stored;
}

constexpr uint64_t type_bit(uint8_t type) {
    return uint64_t{1} << type;
}
// Types a code cell evaluates to itself as (the other ones are words,
// paths, parens, functions and issues, which the full evaluation handles).
constexpr uint64_t not_self_evaluating =
    type_bit(type_id::paren) | type_bit(type_id::word) | type_bit(type_id::set_word) |
    type_bit(type_id::lit_word) | type_bit(type_id::get_word) | type_bit(type_id::issue) |
    type_bit(type_id::native) | type_bit(type_id::action) | type_bit(type_id::op) |
    type_bit(type_id::function) | type_bit(type_id::path) | type_bit(type_id::lit_path) |
    type_bit(type_id::set_path) | type_bit(type_id::get_path) | type_bit(type_id::routine);
// Values a word stands for plainly (unset! raises, functions are called).
constexpr uint64_t not_plain_word_value = type_bit(type_id::unset) | type_bit(type_id::native) |
                                          type_bit(type_id::action) | type_bit(type_id::op) |
                                          type_bit(type_id::function) | type_bit(type_id::routine);

// The two sets above as flags per type id: one load and a test instead of
// a range check and a shift, as every code cell is classified.
namespace code_class {
enum : uint8_t { evaluated = 1, not_plain = 2 };
struct Table {
    uint8_t flags[256];
};
constexpr Table make_table() {
    Table t{};
    for (int type = 0; type < 64; ++type) {
        if (not_self_evaluating & type_bit(static_cast<uint8_t>(type))) t.flags[type] |= evaluated;
        if (not_plain_word_value & type_bit(static_cast<uint8_t>(type))) t.flags[type] |= not_plain;
    }
    return t;
}
inline constexpr Table table = make_table();
} // namespace code_class

// A code cell that evaluates to itself.
inline bool is_self_evaluating(uint8_t type) {
    return (code_class::table.flags[type] & code_class::evaluated) == 0;
}
// A word's value that the word stands for plainly.
inline bool is_plain_word_value(uint8_t type) {
    return (code_class::table.flags[type] & code_class::not_plain) == 0;
}

[[gnu::always_inline]] inline bool is_function_type(uint8_t type) {
    return type == type_id::native || type == type_id::action || type == type_id::function ||
           type == type_id::routine;
}

// Ends a call from code whose frame is on top: the frame goes (its result
// pushed, or also stored in the result slot without push), the return
// trace event runs, and result_slot receives the result (null for an infix
// call: its result takes the left operand's cell). Answers position. Allocates
// (only the tracer of the return event).
inline int32_t end_call(const Cell* code, int32_t position, bool push, const Cell* name,
                        Cell* result_slot) {
    // Unwinding may write the result over the name's cell (it is the result
    // slot), so the return event reports a copy taken before.
    bool report = traces(trace_bit::return_);
    Cell reported_name;
    if (report) reported_name = *name;
    if (push)
        stack::unwind();
    else
        stack::unwind_last();
    if (is_exit_pending()) return position;
    if (report) {
        gc::Root root(&reported_name);
        trace_event(trace_bit::return_, code, position, &reported_name, stack::top());
    }
    if (result_slot) {
        *result_slot = *stack::top();
        stack::arguments.top = result_slot + 1;
    }
    return position;
}

// A call whose function and name cells do not move while it runs (stack
// cells or rooted); result_slot is the cell that receives the result, or
// null for an infix call (the left operand is the top cell, kept covered
// until the frame is marked on it, and the frame's first cell). Allocates.
int32_t call_stable(const Cell* fn, const Cell* name, Cell* result_slot, const Cell* code,
                    int32_t position, int32_t end, bool push, const Cell* path,
                    int32_t path_element);

// --- Shared by the general evaluation (interp.cpp) and its quick paths
// (interp_fast.cpp) ---------------------------------------------------------------

// Marks a frame that keeps the pending-exit promise (see evaluator/call.h).
inline void mark_polling_native(const Cell* word) {
    stack::mark_interp_native(word);
    set_polls_exit();
}

// Stores a value as the expression's result.
inline void take_result(const Cell* value, bool push) {
    if (push)
        stack::push(value);
    else
        stack::set_result_only(value);
}

// The value of a word (a word's value is stored with set_last in result
// mode: the top stays where it is).
inline void take_word_value(const Cell* value, bool push) {
    if (push)
        stack::push(value);
    else
        stack::set_last(value);
}

// The symbol of `continue` (the runtime word table has the other three).
extern uint32_t continue_symbol;

// The general evaluation of the expression at position, eval_expression's
// arguments (every kind of code value, traced or not). Allocates.
[[gnu::noinline]] int32_t eval_expression_full(const Cell* code, int32_t position, int32_t end,
                                               bool no_infix, bool push, bool functions_as_values);
// A set-word's expression whose value is not plain, ended as the full
// evaluation ends it. Allocates.
int32_t eval_assignment(const Cell* code, int32_t position, int32_t end, bool no_infix, bool push);
// A set-word at position whose value starts with a bound word, a path or
// a paren, evaluated as eval_assignment evaluates it when nothing traces,
// the value dispatched by its first cell without the general dispatch; -1
// with nothing done for any other value. Allocates.
// ahead: as for eval_infix (the value of the word the next expression
// starts with, when the assignment's end found it; never null).
int32_t eval_assignment_fast(const Cell* code, int32_t position, int32_t end, bool no_infix,
                             bool push, const Cell** ahead);
// A block in its eval frame, from position start (-1: from its head). Allocates.
[[gnu::noinline]] void eval_block_framed(const Cell* block, bool chain, int32_t start);
// Evaluates a paren; the result is pushed or stored (see interp_fast.cpp). Allocates.
void eval_paren(const Cell* paren, bool push);
// eval_block_in_frame for a block cell that is held already (on the held
// stack or the argument stack): the cell stays put and the collector keeps
// it up to date while the block runs. Allocates.
void eval_held_block_in_frame(const Cell* block);
// The chosen block of a conditional whose frame is not marked yet, whose
// cells are code from position (its clamped head): its leading plain
// expressions run (nothing in them can fail, allocate or be traced, so the
// frame would show nowhere). found is the first word's plain value, or null
// for any other first cell. Answers branch_done when they ran the whole
// block, its value left where the call leaves its result (pushed, and also
// stored in the result slot unless push), or when a plain exit was made
// pending; else the position of the first other expression, from which the
// block goes on in the marked frame (eval_block_in_frame_from). Allocates
// nothing.
constexpr int32_t branch_done = -1;
constexpr int32_t branch_in_frame = -2;
// What plain_branch_start answers when the block's first cell starts no
// plain expression, exit, if or unless (a call, a paren, a path): the block
// runs from its head through eval_block_in_frame_general.
constexpr int32_t branch_general = -3;
int32_t run_plain_branch(const CodeCells& code, int32_t position, const Cell* found, bool push);
// eval_block_in_frame from position start of the block, the expressions
// before it having run (run_plain_branch). Allocates.
void eval_block_in_frame_from(const Cell* block, int32_t start);
// eval_block_in_frame, untraced, for a block whose first cell was found to
// start no plain expression, exit, if or unless (branch_general): its
// expressions run one by one without eval_paren's analysis of its head.
// cells and position: the block's cells and clamped head, found with that
// analysis (nothing allocated since). block is a cell of the current
// frame, below the top (a conditional's argument): the collector keeps it
// up to date and nothing writes it while the block runs. Allocates.
void eval_block_in_frame_general(const Cell* block, CodeCells cells, int32_t position);
// An operator (found, the value of word at position) that is not combined
// in place: called with its left operand as the first cell of its frame.
// Answers the position after its right operand. Allocates.
int32_t call_infix_operator(const Cell* found, const Cell* word, const Cell* code, int32_t position,
                            int32_t end, bool push, Cell* start_top);

// The infix look-ahead; start_top is the argument top when the expression
// began. The inline test spares the call when no word, or a word of a value
// other than an operator, follows (most expressions are followed by the
// next one); found, when given, is the value of the word at position.
// ahead, when given, receives the value of a word found to be no operator
// (the next expression starts with it; left as it is otherwise), for a
// block's loop that goes on from there with nothing run in between.
// Allocates.
int32_t eval_infix_from(const Cell* code, int32_t position, int32_t end, bool push, Cell* start_top,
                        const Cell* found = nullptr);
[[gnu::always_inline]] inline int32_t eval_infix(const Cell* code, int32_t position, int32_t end,
                                                 bool push, Cell* start_top,
                                                 const Cell** ahead = nullptr) {
    if (position >= end) return position;
    SeriesBuffer* b = node_buffer(value::series_node(code));
    const Cell* head = reinterpret_cast<const Cell*>(buffer_head(b));
    if (head + position >= reinterpret_cast<const Cell*>(buffer_tail(b)) ||
        cell_type(head + position) != type_id::word)
        return position;
    // A word of a value other than an operator starts the next expression.
    const Cell* found = bound_value(head + position);
    if (found && cell_type(found) != type_id::op) {
        if (ahead) *ahead = found;
        return position;
    }
    return eval_infix_from(code, position, end, push, start_top, found);
}

} // namespace zep::interp::detail
