// The general evaluation of blocks and expressions: every kind of code
// value, traced or not, set-words and set-paths, operators that are not
// combined in place, and calls of function values met in code. The quick
// paths taken before it are in evaluator/interp_fast.cpp.
#include "evaluator/interp.h"

#include "datatypes/context.h"
#include "datatypes/error_value.h"
#include "datatypes/evaluation.h"
#include "datatypes/function.h"
#include "datatypes/native.h"
#include "datatypes/op.h"
#include "datatypes/registry.h"
#include "datatypes/runtime_words.h"
#include "datatypes/series.h"
#include "datatypes/stack_trace.h"
#include "datatypes/word.h"
#include "evaluator/call.h"
#include "evaluator/compiled/pure_functions.h"
#include "evaluator/interp_internal.h"
#include "evaluator/library_code.h"
#include "evaluator/natives.h"
#include "runtime/base/error_exit.h"
#include "runtime/base/platform.h"
#include "runtime/base/raise.h"
#include "runtime/collector.h"
#include "runtime/gc_roots.h"
#include "runtime/hashtable.h"
#include "runtime/hashtable_internal.h"
#include "runtime/root_block.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"

namespace zep::interp {

namespace detail {

Cell* state_cells = nullptr;
GlobalValues global_values;
LastContext last_context;

Cell* refresh_global_values() {
    global_values.moves = memory::buffer_moves;
    global_values.cells = node_cells(context::header(context::global)->data2);
    return global_values.cells;
}
const Cell* refresh_context_header(Ref ctx) {
    LastContext& last = last_context;
    if (last.moves != memory::buffer_moves) {
        last.moves = memory::buffer_moves;
        last.context[1] = 0;
    } else {
        last.context[1] = last.context[0];
        last.header[1] = last.header[0];
    }
    last.context[0] = ctx;
    last.header[0] = node_cells(ctx);
    return last.header[0];
}

const Cell* bound_self(const Cell* word, Ref ctx) {
    if (value::word_symbol(word) != words::symbol_of(words::symbol::self)) return nullptr;
    const Cell* header = context_header(ctx);
    if (((header->header & context::flag::kind_mask) >> context::flag::kind_shift) !=
        context::kind::object)
        return nullptr;
    // The owner cell follows the header (context::owner).
    return header + 1;
}

const char* native_stack_limit = nullptr;
HeldStack held_stack;
CurrentExpression current_expression;

// The held stack follows the state cells in their block; the block's tail
// ends at the state cells.
void init_held_stack(Ref node) {
    held_stack.begin = held_stack.top = node_cells(node) + state::count;
    held_stack.end = held_stack.begin + held_capacity;
}

void held_overflow() {
    error::fire(error::Category::internal, "stack-overflow");
}

void native_depth_exceeded() {
    error::fire(error::Category::internal, "stack-overflow");
}

void set_native_stack_limit() {
    // Stop well before the thread's stack ends: raising the error, the
    // handlers and the collector need room of their own.
    constexpr size_t reserve = size_t{1} << 20;
    // Code that set up no stack of its own (unit tests) gets its thread's.
    if (platform::stack_bounds().low == 0) platform::init_stack_bounds();
    platform::StackBounds bounds = platform::stack_bounds();
    if (bounds.low != 0 && bounds.size > 2 * reserve)
        native_stack_limit = reinterpret_cast<const char*>(bounds.low) + reserve;
}

Cell* object_field_slot(Ref context, int32_t index) {
    // As context::set_value does it when no handler fires. The header
    // (followed by the owner cell) comes from the lookup cache; nothing here
    // allocates.
    // An object without an on-set record (data3) has no handler to run.
    const Cell* header = context_header(context);
    const Cell* owner_cell = header + 1;
    if (cell_type(owner_cell) == type_id::object && owner_cell->data3 != 0 &&
        context::object_hooks.has_on_change && context::object_hooks.has_on_change(owner_cell))
        return nullptr;
    // The values grow with the words, so their count bounds the index
    // (values kept after the owner cell fill the rest of the context's
    // own buffer).
    auto at = static_cast<uint32_t>(index);
    const bool inline_values = (header->header & context::flag::values_inline) != 0;
    Cell* values = inline_values ? const_cast<Cell*>(header) + 2 : node_cells(header->data2);
    uint32_t count = inline_values ? node_cell_count(context) - 2 : node_cell_count(header->data2);
    if (at >= count) return nullptr;
    // The first fields' marks are header bits (context::mark_assigned).
    if (at < context::assigned_in_header) [[likely]]
        const_cast<Cell*>(header)->data3 |= 1u << at;
    else
        context::word_at(context, index)->header |= context::field_assigned;
    return values + index;
}

int32_t clamped_index(const Cell* series) {
    int32_t index = value::series_head(series);
    int32_t count = cell_count(series);
    if (index < 0) return 0;
    return index > count ? count : index;
}

} // namespace detail

using namespace detail;

namespace {

const Cell* body_word() {
    return words::global_word(words::global::body);
}

[[noreturn]] void fire_with(error::Category category, const char* id, const Cell* arg1,
                            const Cell* arg2 = nullptr) {
    Cell first = *arg1;
    Cell second = arg2 ? *arg2 : Cell{};
    error::fire(category, id, &first, arg2 ? &second : nullptr);
}

inline const Cell* result_cell(bool push) {
    return push ? stack::top() : stack::base();
}

// The naming word of a call: the path element or the cell before the
// position when it is a word!, else <anon>.
Cell name_of_call(const Cell* code, int32_t position, const Cell* path, int32_t path_element) {
    const Cell* candidate = nullptr;
    if (path)
        candidate = cell_at(path, path_element);
    else if (code && position >= 1 && position - 1 < cell_count(code))
        candidate = cell_at(code, position - 1);
    if (candidate && cell_type(candidate) == type_id::word) return *candidate;
    return *words::global_word(words::global::anon);
}

int32_t eval_set_word(const Cell* code, int32_t position, int32_t end, bool push) {
    Cell word = *cell_at(code, position);
    if (position + 1 >= end) fire_with(error::Category::script, "need-value", &word);
    mark_polling_native(&word);
    Cell* slot = stack::push(&word);
    if (traces(trace_bit::push)) trace_event(trace_bit::push, code, position, nullptr, slot);
    position = eval_expression(code, position + 1, end, false, true, false);
    finish_set_word(code, position, push);
    return position;
}

int32_t eval_set_path(const Cell* code, int32_t position, int32_t end, bool push) {
    Cell path = *cell_at(code, position);
    gc::Root root(&path);
    if (position + 1 >= end) fire_with(error::Category::script, "need-value", &path);
    mark_polling_native(words::global_word(words::global::set_path));
    position = eval_expression(code, position + 1, end, false, true, false);
    if (!is_exit_pending()) {
        if (traces(trace_bit::set))
            trace_event(trace_bit::set, code, position, &path, stack::base());
        eval_path(&path, code, position, end, true, false, false, false);
    }
    if (push)
        stack::unwind();
    else
        stack::unwind_last();
    return position;
}

// #system or #system-global before a block marks code that must be compiled.
bool is_system_issue(const Cell* code, int32_t position, int32_t end, const Cell* issue) {
    if (position + 1 >= end || cell_type(cell_at(code, position + 1)) != type_id::block)
        return false;
    uint32_t symbol = symbol::resolve(value::word_symbol(issue));
    return symbol == symbol::resolve(words::symbol_of(words::symbol::system)) ||
           symbol == symbol::resolve(words::symbol_of(words::symbol::system_global));
}

// The seam through which sort and the other series actions call a
// comparison function with two values.
void call_two(const Cell* function, const Cell* first, const Cell* second, Cell* result) {
    Cell* saved_top = stack::arguments.top;
    const Cell* arguments[2] = {first, second};
    call_with(function, arguments, 2, nullptr);
    *result = *stack::top();
    stack::arguments.top = saved_top;
}

} // namespace

int32_t detail::eval_assignment(const Cell* code, int32_t position, int32_t end, bool no_infix,
                                bool push) {
    if (!tracing) {
        const Cell* ahead = nullptr;
        int32_t next = eval_assignment_fast(code, position, end, no_infix, push, &ahead);
        if (next >= 0) return next;
    }
    Cell* const start_top = stack::arguments.top;
    int32_t next = eval_set_word(code, position, end, push);
    if (!no_infix && !is_exit_pending()) next = eval_infix(code, next, end, push, start_top);
    if (!push && traces(trace_bit::expr) && !is_exit_pending())
        trace_event(trace_bit::expr, code, next, nullptr, stack::base());
    return next;
}

namespace {

// The interpreter's roots outside any series: the value of a return or
// break on its way to its receiver (once it arrived, the cell is stale and
// no longer looked at), and the held cells up to the held stack's top.
void mark_roots() {
    if (is_exit_pending()) gc::mark_cells(&pending_value, &pending_value + 1);
    HeldCells held = held_cells();
    if (held.begin) gc::mark_cells(held.begin, held.top);
}

} // namespace

void init() {
    gc::add_mark_callback(mark_roots);
    global_values = GlobalValues{};
    last_context = LastContext{};
    current_expression = CurrentExpression{};
    Ref node = series::alloc_static(state::count + held_capacity, sizeof(Cell), 0);
    SeriesBuffer* b = node_buffer(node);
    b->tail = b->head + state::count * sizeof(Cell);
    state_cells = node_cells(node);
    for (uint32_t i = 0; i < state::count; ++i) value::set_unset(&state_cells[i]);
    static const char* const event_names[16] = {
        "init",  "end",  "prolog", "epilog", "enter", "exit",  "open",  "return",
        "fetch", "push", "set",    "call",   "error", "throw", "catch", "expr"};
    for (uint32_t i = 0; i < 16; ++i) {
        uint32_t symbol = symbol::make(event_names[i]);
        word::make_at_result(symbol, &state_cells[state::event_words + i]);
    }
    continue_symbol = symbol::make("continue");
    init_held_stack(node);
    pure::init();
    roots::hold(node);
    set_native_stack_limit();
    tracing = false;
    trace_mask = trace_bit::all_events;
    tracer_locals = 0;
    error::trace_hook = [](const Cell* error_value) {
        trace_event(trace_bit::error, nullptr, -1, nullptr, error_value);
    };
    evaluation::hooks.eval_block = &eval_block;
    evaluation::hooks.call_function = &call_function;
    evaluation::hooks.call_two = &call_two;
    stack::current_code = &current_code;
    stack::library_call_site = &library_call_site;
}

void forget() {
    pure::forget();
    state_cells = nullptr;
    global_values = GlobalValues{};
    last_context = LastContext{};
    held_stack = HeldStack{};
    current_expression = CurrentExpression{};
    tracing = false;
    error::trace_hook = nullptr;
    evaluation::hooks.eval_block = nullptr;
    evaluation::hooks.call_function = nullptr;
    evaluation::hooks.call_two = nullptr;
    stack::current_code = nullptr;
    stack::library_call_site = nullptr;
}

HeldCells held_cells() {
    return {detail::held_stack.begin, detail::held_stack.top};
}

bool current_code(Cell* out) {
    const CurrentExpression& current = current_expression;
    if (!current.code) return false;
    *out = *current.code;
    out->header = type_id::block;
    out->data1 = static_cast<uint32_t>(current.position);
    return true;
}

void detail::eval_block_framed(const Cell* block, bool chain, int32_t start) {
    Held locals(*block);
    const Cell* code = locals.get();
    int32_t head = clamped_index(code);
    int32_t tail = cell_count(code);
    mark_polling_frame(body_word(), stack::frame_header::eval);
    if (traces(trace_bit::enter)) trace_event(trace_bit::enter, code, head, nullptr, nullptr);
    if (head >= tail) {
        Cell unset;
        value::set_unset(&unset);
        stack::set_result_only(&unset);
    } else {
        ExpressionScope current(code);
        int32_t position = start < 0 ? head : start;
        // An expression found not plain that is an assignment goes straight
        // to its general path.
        bool assignment = start >= 0 && cell_type(cell_at(code, position)) == type_id::set_word;
        for (;;) {
            current.at(position);
            position = assignment ? eval_assignment(code, position, tail, false, false)
                                  : eval_expression(code, position, tail, false, false, false);
            assignment = false;
            if (is_exit_pending() || position >= tail) break;
            // A block cut while it runs ends at its new tail (a tail only
            // ever comes nearer).
            int32_t now = cell_count(code);
            if (now < tail) tail = now;
            if (position >= tail) break;
            stack::reset();
        }
    }
    if (traces(trace_bit::exit)) trace_event(trace_bit::exit, code, tail, nullptr, stack::base());
    if (chain)
        stack::unwind_last();
    else
        stack::unwind();
}

int32_t detail::eval_expression_full(const Cell* code, int32_t position, int32_t end, bool no_infix,
                                     bool push, bool functions_as_values) {
    Cell* const start_top = stack::arguments.top;
    if (position >= cell_count(code)) {
        // The code was cut below the position while it ran.
        Cell unset;
        value::set_unset(&unset);
        take_result(&unset, push);
        return end;
    }
    const Cell* value = cell_at(code, position);
    if (traces(trace_bit::fetch)) {
        trace_event(trace_bit::fetch, code, position, nullptr, value);
        value = cell_at(code, position);
    }
    switch (cell_type(value)) {
    case type_id::word: {
        const Cell* found = bound_value(value);
        if (!found) found = word::get(const_cast<Cell*>(value));
        switch (cell_type(found)) {
        case type_id::unset:
            fire_with(error::Category::script, "no-value", value);
        case type_id::function:
            if (!tracing) {
                int32_t next =
                    call_interpreted_from_code(found, value, code, position + 1, end, push);
                if (next >= 0) {
                    position = next;
                    break;
                }
            }
            position = eval_call(found, code, position + 1, end, push, value, nullptr, -1, false);
            break;
        case type_id::routine:
            if (!tracing) {
                position = call_routine_from_code(found, value, code, position + 1, end, push);
                break;
            }
            position = eval_call(found, code, position + 1, end, push, value, nullptr, -1, false);
            break;
        case type_id::native:
        case type_id::action:
            if (!tracing) {
                position = call_native_from_code(found, value, code, position + 1, end, push);
                break;
            }
            position = eval_call(found, code, position + 1, end, push, value, nullptr, -1, false);
            break;
        case type_id::op:
            fire_with(error::Category::script, "no-op-arg", value);
        default:
            if (traces(trace_bit::push)) {
                Cell copy = *found;
                gc::Root root(&copy);
                trace_event(trace_bit::push, code, position, nullptr, &copy);
                take_word_value(&copy, push);
            } else {
                take_word_value(found, push);
            }
            ++position;
            break;
        }
        break;
    }
    case type_id::paren: {
        Cell paren = *value;
        eval_paren(&paren, push);
        ++position;
        break;
    }
    case type_id::set_word:
        position = eval_set_word(code, position, end, push);
        break;
    case type_id::set_path:
        position = eval_set_path(code, position, end, push);
        break;
    case type_id::get_word: {
        const Cell* found = word::get(const_cast<Cell*>(value));
        take_result(found, push);
        if (traces(trace_bit::push))
            trace_event(trace_bit::push, code, position, nullptr, result_cell(push));
        ++position;
        break;
    }
    case type_id::lit_word: {
        Cell plain = *value;
        plain.header = type_id::word;
        take_result(&plain, push);
        if (traces(trace_bit::push))
            trace_event(trace_bit::push, code, position, nullptr, result_cell(push));
        ++position;
        break;
    }
    case type_id::path:
    case type_id::get_path: {
        Cell path = *value;
        gc::Root root(&path);
        bool get = cell_type(value) == type_id::get_path;
        int32_t at = position;
        position = eval_path(&path, code, position + 1, end, false, get, push, false);
        if (traces(trace_bit::push))
            trace_event(trace_bit::push, code, at, nullptr, result_cell(push));
        break;
    }
    case type_id::lit_path: {
        Cell path = *value;
        path.header = type_id::path;
        path.data3 = 0;
        take_result(&path, push);
        if (traces(trace_bit::push))
            trace_event(trace_bit::push, code, position, nullptr, result_cell(push));
        ++position;
        break;
    }
    case type_id::op:
        error::fire(error::Category::internal, "not-done");
    case type_id::native:
    case type_id::action:
    case type_id::function:
    case type_id::routine:
        if (functions_as_values) {
            take_result(value, push);
            ++position;
        } else {
            position = eval_call(value, code, position + 1, end, push,
                                 words::global_word(words::global::anon), nullptr, -1, false);
        }
        break;
    case type_id::issue:
        if (is_system_issue(code, position, end, value))
            error::fire(error::Category::internal, "zep-system");
        take_result(value, push);
        ++position;
        break;
    default:
        take_result(value, push);
        if (traces(trace_bit::push))
            trace_event(trace_bit::push, code, position, nullptr, result_cell(push));
        ++position;
        break;
    }
    if (!no_infix && !is_exit_pending())
        position = eval_infix(code, position, end, push, start_top);
    if (!push && traces(trace_bit::expr) && !is_exit_pending())
        trace_event(trace_bit::expr, code, position, nullptr, stack::base());
    return position;
}

int32_t detail::call_infix_operator(const Cell* found, const Cell* word, const Cell* code,
                                    int32_t position, int32_t end, bool push, Cell* start_top) {
    // [0] the operator retyped to the function it wraps, [1] its word.
    Cell locals[2] = {op::unwrap(found), *word};
    gc::Root root(locals, 2);
    if (traces(trace_bit::fetch))
        trace_event(trace_bit::fetch, code, position, nullptr, &locals[1]);
    // The left operand becomes the first cell of the operator's frame; it
    // stays the top cell until the frame is marked.
    if (!push && start_top != stack::base()) *start_top = *stack::base();
    stack::arguments.top = start_top + 1;
    check_native_depth();
    return call_stable(&locals[0], &locals[1], nullptr, code, position + 1, end, push, nullptr, -1);
}

int32_t eval_next(const Cell* code, int32_t position, int32_t end, bool push) {
    mark_polling_native(body_word());
    position = eval_expression(code, position, end, false, false, false);
    if (push)
        stack::unwind();
    else
        stack::unwind_last();
    return position;
}

int32_t do_next(const Cell* block) {
    Cell code = *block;
    gc::Root root(&code);
    int32_t index = clamped_index(&code);
    if (index >= cell_count(&code)) {
        Cell unset;
        value::set_unset(&unset);
        stack::set_last(&unset);
        return value::series_head(&code);
    }
    return eval_next(&code, index, cell_count(&code), false);
}

namespace detail {

int32_t call_stable(const Cell* fn, const Cell* name, Cell* result_slot, const Cell* code,
                    int32_t position, int32_t end, bool push, const Cell* path,
                    int32_t path_element) {
    bool infix = result_slot == nullptr;
    if (traces(trace_bit::open)) trace_event(trace_bit::open, code, position, nullptr, name);
    // Nothing allocates from here until the fetch covers the left operand
    // again: the frame starts at its cell.
    if (infix) --stack::arguments.top;
    // A path that ends at the function switches no refinement on: its
    // arguments come from the code as a word's would.
    bool refinements_in_path =
        path && (tracing || path_element + 1 <
                                static_cast<int32_t>(node_cell_count(value::series_node(path))));
    auto fetch = [&] {
        return refinements_in_path ? fetch_args(fn, code, position, end, path, path_element,
                                                fetch_mode::path, infix)
                                   : fetch_code_args(fn, code, position, end, infix);
    };
    switch (cell_type(fn)) {
    case type_id::native:
    case type_id::action:
        mark_polling_native(name);
        position = fetch();
        break;
    case type_id::routine:
        mark_polling_native(name);
        position = fetch();
        if (!is_exit_pending()) call_routine(fn, name);
        break;
    case type_id::function:
        stack::mark_interp_func(name);
        set_polls_exit();
        position = fetch();
        if (!is_exit_pending()) call_function_stable(fn, name, 0, code);
        break;
    default:
        runtime::error_exit(101, 0);
    }
    return end_call(code, position, push, name, result_slot);
}

} // namespace detail

int32_t eval_call(const Cell* function, const Cell* code, int32_t position, int32_t end, bool push,
                  const Cell* name, const Cell* path, int32_t path_element, bool infix) {
    check_native_depth();
    Cell name_cell = name ? *name : name_of_call(code, position, path, path_element);
    if (cell_type(&name_cell) != type_id::word)
        name_cell = *words::global_word(words::global::anon);
    if (infix) {
        // The left operand is the top cell (call_stable).
        Cell locals[2] = {*function, name_cell};
        gc::Root root(locals, 2);
        return call_stable(&locals[0], &locals[1], nullptr, code, position, end, push, path,
                           path_element);
    }
    // The name and the function sit on the stack while the call runs, so
    // both stay put whatever the call allocates; the function stays just
    // below the call's frame, where errors look for it. The name's cell
    // receives the result.
    Cell* result_slot = stack::push(&name_cell);
    const Cell* function_slot = stack::push(function);
    return call_stable(function_slot, result_slot, result_slot, code, position, end, push, path,
                       path_element);
}

} // namespace zep::interp
