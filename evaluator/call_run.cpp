// Running a called function: the interpreted body of a function!, and the
// C++ body of a routine!.
#include <vector>

#include "datatypes/context.h"
#include "datatypes/function.h"
#include "datatypes/function_internal.h"
#include "datatypes/op.h"
#include "datatypes/routine.h"
#include "datatypes/runtime_words.h"
#include "datatypes/typeset.h"
#include "datatypes/word.h"
#include "evaluator/actions.h"
#include "evaluator/call.h"
#include "evaluator/call_integer_test.h"
#include "evaluator/call_internal.h"
#include "evaluator/call_native_args.h"
#include "evaluator/compiled/pure_functions.h"
#include "evaluator/interp.h"
#include "evaluator/interp_internal.h"
#include "evaluator/library_code.h"
#include "evaluator/natives.h"
#include "runtime/base/catch.h"
#include "runtime/base/raise.h"
#include "runtime/gc_roots.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"

namespace zep::interp {

using namespace detail;

namespace {

// system/state/callbacks/bits, or 0 when any step is missing.
uint32_t callback_bits() {
    const char* steps[] = {"system", "state", "callbacks", "bits"};
    Ref context = context::global;
    const Cell* value = nullptr;
    for (const char* name : steps) {
        if (!context) return 0;
        value = context::value_of_symbol(context, symbol::make(name));
        if (!value) return 0;
        context = cell_type(value) == type_id::object ? value->data1 : 0;
    }
    return cell_type(value) == type_id::integer ? static_cast<uint32_t>(value->data2) : 0;
}

// Puts the tracing flag back however the call ends.
struct TracingGuard {
    bool saved = tracing;
    ~TracingGuard() { tracing = saved; }
};

// Points the function's context at the current arguments base; answers the
// pointer it had.
inline uint32_t activate(const Cell* function) {
    Cell* header = context::header(function::context_of(function));
    uint32_t saved = header->data2;
    context::set_stack_values(header, stack::index_of(stack::base()));
    return saved;
}

inline void deactivate(const Cell* function, uint32_t saved) {
    context::header(function::context_of(function))->data2 = saved;
}

// Points a function context's values at the current arguments base for one
// activation and puts the previous pointer back however the body ends (the
// previous activation of a recursive function sees its own arguments again).
// The function is held on the interpreter's held stack, which the collector
// marks and rewrites: when a throw or an error ends the body, the stack cell
// that held the function may already be reused, and node compaction may
// have moved the context. A held cell costs less than a root entry.
class ActivationGuard {
  public:
    explicit ActivationGuard(const Cell* function) : held_(*function), saved_(activate(function)) {}
    ~ActivationGuard() { deactivate(held_.get(), saved_); }
    ActivationGuard(const ActivationGuard&) = delete;
    ActivationGuard& operator=(const ActivationGuard&) = delete;

  private:
    Held held_;
    uint32_t saved_;
};

// ActivationGuard for a call from code, which also holds the body for its
// run: one held pair instead of two held cells.
class CalledActivation {
  public:
    explicit CalledActivation(const Cell* function)
        : held_(*function, *function), saved_(activate(function)) {}
    ~CalledActivation() { deactivate(held_.get(), saved_); }
    CalledActivation(const CalledActivation&) = delete;
    CalledActivation& operator=(const CalledActivation&) = delete;
    // The held cell for the body.
    Cell* body() const { return held_.get(1); }

  private:
    Held held_;
    uint32_t saved_;
};

bool is_return_or_exit(uint32_t code) {
    return code == catch_::code_return || code == catch_::code_exit;
}

// The epilog event of a body, the tracer run with the pending exit set aside.
void trace_epilog(const Cell& body, const Cell* name, const Cell* function) {
    uint32_t pending = pending_exit;
    Cell value[2] = {pending_value, body};
    gc::Root value_root(value, 2);
    pending_exit = 0;
    trace_event(trace_bit::epilog, &value[1], -1, name, function);
    pending_exit = pending;
    pending_value = value[0];
}

// After a body ran in its frame: a thrown code other than a return or exit
// goes on out; a return or exit, thrown or pending, leaves its value as the
// frame's result.
[[gnu::always_inline]] inline void end_body(uint32_t code) {
    if (code != 0) {
        clear_pending_exit();
        if (!is_return_or_exit(code)) catch_::throw_code(code);
        return;
    }
    if (is_return_or_exit(pending_exit)) {
        *stack::base() = pending_value;
        stack::keep_first();
        pending_exit = 0;
    }
}

} // namespace

namespace {

// The body runner on stable function and name cells; body is a stable cell
// holding the body, or null to read it from the function (a copy taken just
// before each use: the more block may move while the body runs). Inlined
// into each caller, as every call of a function runs it.
[[gnu::always_inline]] inline void run_body(const Cell* function, const Cell* body_cell,
                                            const Cell* name) {
    auto body_of = [&] { return body_cell ? *body_cell : *function::body_cell(function); };
    stack::Frame* frame = stack::top_frame();
    TracingGuard tracing_guard;
    uint32_t code = 0;
    {
        ActivationGuard activation(function);
        // The frame record stays in place (the frame stack never moves);
        // the bits are cleared again however the body ends.
        struct FrameBits {
            stack::Frame* frame;
            ~FrameBits() {
                if (frame)
                    frame->header &= ~(stack::frame_header::return_target | frame_polls_exit);
            }
        } bits{frame};
        if (frame) frame->header |= stack::frame_header::return_target | frame_polls_exit;
        if (function->header & function::flag::attributes) [[unlikely]] {
            if (function->header & function::flag::trace)
                tracing = cell_type(tracer()) == type_id::function;
            if (function->header & function::flag::no_trace) tracing = false;
        }
        if (traces(trace_bit::prolog)) {
            Cell body = body_of();
            gc::Root root(&body);
            trace_event(trace_bit::prolog, &body, -1, name, function);
        }
        // The body is evaluated in the function's frame (which polls for
        // exits and receives returns); it is copied before anything
        // allocates.
        Cell body = body_of();
        if (cell_type(&body) == type_id::block) {
            LibraryBodyScope library_body(function, name);
            code = catch_::receive(catch_::threshold_call, [&] { eval_block_in_frame(&body); });
        } else {
            value::set_none(stack::base());
            stack::keep_first();
        }
        if (traces(trace_bit::epilog)) trace_epilog(body_of(), name, function);
    }
    end_body(code);
}

// run_body for a call from code whose own frame is on top, started with
// nothing tracing, of a function with no attributes that is not the
// library's: the frame is known, and the prolog event and the attribute
// and library scopes have nothing to do. Inlined into its one caller.
[[gnu::always_inline]] inline void run_called_body(const Cell* function, const Cell* name) {
    stack::Frame* frame = stack::frames.top - 1;
    TracingGuard tracing_guard;
    uint32_t code = 0;
    {
        CalledActivation activation(function);
        // The bits are not cleared again: the caller ends the frame at once
        // (end_own_call), and a throw past it has already unrolled it.
        frame->header |= stack::frame_header::return_target | frame_polls_exit;
        Cell* body = activation.body();
        *body = *function::body_cell(function);
        if (cell_type(body) == type_id::block) {
            code = catch_::receive(catch_::threshold_call, [&] { eval_held_block_in_frame(body); });
        } else {
            value::set_none(stack::base());
            stack::keep_first();
        }
        // Tracing may have started in the body.
        if (traces(trace_bit::epilog)) trace_epilog(*function::body_cell(function), name, function);
    }
    end_body(code);
}

} // namespace

void call_function_stable(const Cell* function, const Cell* name, uint32_t trace_filter,
                          const Cell* code) {
    TracingGuard tracing_guard;
    if (tracing && trace_filter != 0 && (callback_bits() & trace_filter) == 0) tracing = false;
    if (traces(trace_bit::call)) trace_body_call(code, name, function);
    run_body(function, nullptr, name);
    if (traces(trace_bit::return_)) trace_body_return(code, name);
}

Cell* detail::push_call_checked(const Cell* word, const Cell* function, uint32_t header) {
    Cell* result_slot = stack::push(word);
    stack::push(function);
    mark_polling_frame(result_slot, header);
    return result_slot;
}

int32_t call_interpreted_from_code(const Cell* function, const Cell* word, const Cell* code,
                                   int32_t position, int32_t end, bool push) {
    if ((function->header & function::flag::attributes) != 0) return -1;
    check_native_depth();
    // The name's cell receives the result; the function sits just below the
    // call's frame, where errors look for it. Both are copied before
    // anything allocates.
    Cell* result_slot = push_call(word, function, stack::frame_header::interp_function);
    const Cell* fn = result_slot + 1;
    // The more block's cells stay put until something allocates.
    const Cell* cached = node_cells(function::more_of(fn)) + function::more::call_spec;
    if (!tracing && cell_type(cached) == type_id::block && (cached->data3 & call_shape::plain))
        position = fetch_plain_args(fn, false, code, position, end, false,
                                    node_cells(value::series_node(cached)), cached->data3);
    else
        position = fetch_code_args(fn, code, position, end, false);
    if (!is_exit_pending()) {
        // Whether the body has a compiled form is asked only now: nothing
        // is kept across the fetch.
        Cell value;
        if (!tracing && pure::enabled && !pure::is_refused(fn) &&
            pure::run(fn, stack::base(), &value)) {
            // Where the body's evaluation leaves its value.
            *stack::base() = value;
            stack::keep_first();
        } else if (!tracing && !(fn->header & function::flag::library)) {
            run_called_body(fn, result_slot);
        } else {
            if (traces(trace_bit::call)) trace_body_call(code, result_slot, fn);
            run_body(fn, nullptr, result_slot);
            if (traces(trace_bit::return_)) trace_body_return(code, result_slot);
        }
    }
    return end_own_call(code, position, push, result_slot);
}

namespace {

// A refinement a path switches on: its spec index, stack slot (a
// function's) and number (a native's), and the ordinal of its first
// argument.
struct PathRefinement {
    int32_t index;
    int32_t slot;
    int32_t number;
    int32_t ordinal;
};
constexpr int32_t max_path_refinements = 4;

// The refinements the path's elements after head name, in the path's order,
// each found as the general fetch finds it; false when an element is no
// word, names no refinement or one already named, or a refinement takes an
// argument that is not evaluated. Allocates nothing.
bool locate_path_refinements(const Cell* specs, int32_t spec_count, const Cell* path, int32_t head,
                             PathRefinement* found, int32_t* found_count) {
    Ref node = value::series_node(path);
    int32_t tail = function::detail::tail_of(node);
    if (tail - head - 1 > max_path_refinements || tail - head < 2) return false;
    symbol::Aliases aliases;
    int32_t count = 0;
    for (int32_t element = head + 1; element < tail; ++element) {
        const Cell* candidate = function::detail::cell_at(node, element);
        if (cell_type(candidate) != type_id::word) return false;
        uint32_t symbol = value::word_symbol(candidate);
        uint32_t wanted = aliases.resolve(symbol);
        int32_t slot = 0;
        int32_t number = 0;
        int32_t ordinal = 0;
        int32_t at = -1;
        for (int32_t i = 0; i < spec_count; ++i) {
            const Cell* e = specs + i;
            uint8_t type = cell_type(e);
            if (type == type_id::refinement) {
                uint32_t s = value::word_symbol(e);
                if (s == symbol || aliases.resolve(s) == wanted) {
                    at = i;
                    break;
                }
                ++slot;
                ++number;
            } else if (type == type_id::typeset &&
                       ((e->header & arg_mode::mask) >> arg_mode::shift) != arg_mode::return_type) {
                ++slot;
                ++ordinal;
            }
        }
        if (at < 0) return false;
        for (int32_t k = 0; k < count; ++k)
            if (found[k].index == at) return false;
        for (int32_t i = at + 1; i < spec_count && cell_type(specs + i) == type_id::typeset; ++i) {
            uint32_t mode = (specs[i].header & arg_mode::mask) >> arg_mode::shift;
            if (mode != arg_mode::evaluated && mode != arg_mode::return_type) return false;
        }
        found[count++] = {at, slot, number, ordinal};
    }
    *found_count = count;
    return true;
}

// The spec index, from i on, of the next argument of a refinement whose
// arguments start at i (its return types passed over), or -1 past the last.
// The spec is found again at each call: evaluating an argument may move it.
int32_t next_refinement_arg(const Cell* fn, int32_t i) {
    Ref spec = call_spec_of(fn);
    for (; i < static_cast<int32_t>(node_cell_count(spec)); ++i) {
        const Cell* types = node_cells(spec) + i;
        if (cell_type(types) != type_id::typeset) return -1;
        if (((types->header & arg_mode::mask) >> arg_mode::shift) != arg_mode::return_type)
            return i;
    }
    return -1;
}

} // namespace

int32_t call_refined_from_code(const Cell* function, const Cell* word, const Cell* path,
                               int32_t head, const Cell* code, int32_t position, int32_t end,
                               bool push) {
    if (tracing || !code || cell_type(function) != type_id::function ||
        (function->header & function::flag::attributes) != 0)
        return -1;
    const Cell* cached = node_cells(function::more_of(function)) + function::more::call_spec;
    if (cell_type(cached) != type_id::block || !(cached->data3 & call_shape::plain) ||
        !(cached->data3 & call_shape::refinements))
        return -1;
    uint32_t shape = cached->data3;
    Ref spec = value::series_node(cached);
    PathRefinement found[max_path_refinements];
    int32_t found_count = 0;
    if (!locate_path_refinements(node_cells(spec), static_cast<int32_t>(node_cell_count(spec)),
                                 path, head, found, &found_count))
        return -1;
    check_native_depth();
    // As call_interpreted_from_code: the name's cell receives the result,
    // the function sits just below the call's frame.
    Cell* result_slot = push_call(word, function, stack::frame_header::interp_function);
    const Cell* fn = result_slot + 1;
    Cell* frame_base = stack::base();
    position = fetch_plain_args(fn, false, code, position, end, false,
                                node_cells(value::series_node(cached)), shape);
    for (int32_t k = 0; k < found_count && !is_exit_pending(); ++k) {
        value::set_logic(frame_base + found[k].slot, true);
        int32_t slot = found[k].slot + 1;
        int32_t ordinal = found[k].ordinal;
        for (int32_t i = next_refinement_arg(fn, found[k].index + 1); i >= 0;
             i = next_refinement_arg(fn, i + 1)) {
            if (position >= end) fire_no_arg_of(fn, ordinal);
            position = fetch_evaluated_arg(code, position, end, false);
            if (is_exit_pending()) break;
            const Cell* types = node_cells(call_spec_of(fn)) + i;
            if (!accepts(types, stack::top_type())) fire_expect_arg(fn, ordinal, stack::top());
            frame_base[slot] = *stack::top();
            stack::pop(1);
            ++slot;
            ++ordinal;
        }
    }
    if (!is_exit_pending()) call_function_stable(fn, result_slot, 0, code);
    return end_own_call(code, position, push, result_slot);
}

int32_t call_refined_native_from_code(const Cell* function, const Cell* word, const Cell* path,
                                      int32_t head, const Cell* code, int32_t position, int32_t end,
                                      bool push) {
    if (tracing || !code || !is_native_like(cell_type(function))) return -1;
    const Cell* cached = call_spec_cache_cell(function);
    if (cell_type(cached) != type_id::block || !(cached->data3 & call_shape::plain) ||
        !(cached->data3 & call_shape::refinements) || (cached->data3 & call_shape::literal_bits))
        return -1;
    uint32_t shape = cached->data3;
    Ref spec = value::series_node(cached);
    auto spec_count = static_cast<int32_t>(node_cell_count(spec));
    const Cell* last = node_cells(spec) + spec_count - 1;
    if (spec_count == 0 || cell_type(last) != type_id::integer) return -1;
    int32_t refinement_count = value::integer_of(last);
    if (refinement_count <= 0 || refinement_count > call_shape::max_refinements) return -1;
    PathRefinement found[max_path_refinements];
    int32_t found_count = 0;
    if (!locate_path_refinements(node_cells(spec), spec_count, path, head, found, &found_count))
        return -1;
    check_native_depth();
    // As call_native_from_code, then the refinements' arguments follow the
    // leading ones in the path's order, each refinement's position noted.
    Cell* result_slot = push_call(word, function, stack::frame_header::interp_native);
    const Cell* fn = result_slot + 1;
    int32_t positions[call_shape::max_refinements];
    for (int32_t k = 0; k < refinement_count; ++k) positions[k] = -1;
    int32_t pushed = 0;
    auto take = [&](int32_t index, int32_t ordinal) {
        if (position >= end) fire_no_arg_of(fn, ordinal);
        position = fetch_evaluated_arg(code, position, end, false);
        if (is_exit_pending()) return false;
        // The spec's cells are found again after each evaluation.
        const Cell* types = node_cells(call_spec_of(fn)) + index;
        if (!accepts(types, stack::top_type())) fire_expect_arg(fn, ordinal, stack::top());
        ++pushed;
        return true;
    };
    bool taken = true;
    for (int32_t i = 0; taken && i < call_shape::arguments(shape); ++i) taken = take(i, i);
    for (int32_t k = 0; taken && k < found_count; ++k) {
        positions[found[k].number] = pushed;
        int32_t ordinal = found[k].ordinal;
        for (int32_t i = next_refinement_arg(fn, found[k].index + 1); taken && i >= 0;
             i = next_refinement_arg(fn, i + 1))
            taken = take(i, ordinal++);
    }
    if (taken) run_native_entry(fn, positions);
    return end_own_call(code, position, push, result_slot);
}

int32_t detail::fetch_native_args_rest(const Cell* function, const Cell* code, int32_t position,
                                       int32_t end, const Cell* specs, uint32_t shape, int32_t i) {
    return fetch_plain_args_loop<false>(function, true, code, position, end, false, specs, shape,
                                        i);
}

int32_t call_native_from_code(const Cell* function, const Cell* word, const Cell* code,
                              int32_t position, int32_t end, bool push) {
    check_native_depth();
    // The call spec is read before anything is pushed (nothing allocates
    // until the fetch): an integer test takes one argument, so a plain spec
    // of any other count needs no look at the index.
    const Cell* cached = call_spec_cache_cell(function);
    uint32_t shape = cached->data3;
    bool plain = cell_type(cached) == type_id::block && (shape & call_shape::plain);
    if ((!plain || call_shape::arguments(shape) == 1) && is_integer_test(function)) {
        // Nothing in it could fail or be traced: no frame is marked.
        CodeCells cells = code_cells(code);
        Cell* result = stack::arguments.top;
        int32_t next = eval_integer_test(function, cells, position,
                                         end < cells.count ? end : cells.count, result);
        if (next >= 0) {
            // Where the call leaves its result.
            stack::arguments.top = result + 1;
            if (!push) *stack::base() = *result;
            return next;
        }
    }
    Cell* result_slot = push_call(word, function, stack::frame_header::interp_native);
    const Cell* fn = result_slot + 1;
    // Either fetch runs the entry too.
    if (!tracing && plain) {
        const Cell* specs = node_cells(value::series_node(cached));
        position =
            (shape & call_shape::literal_bits)
                ? fetch_plain_args_with_literals(fn, true, code, position, end, false, specs, shape)
                : fetch_native_args(fn, code, position, end, specs, shape);
    } else {
        position = fetch_code_args(fn, code, position, end, false);
    }
    return end_own_call(code, position, push, result_slot);
}

int32_t call_routine_from_code(const Cell* routine, const Cell* word, const Cell* code,
                               int32_t position, int32_t end, bool push) {
    check_native_depth();
    // The stack layout and frame of the general call (eval_call).
    Cell* result_slot = push_call(word, routine, stack::frame_header::interp_native);
    const Cell* fn = result_slot + 1;
    const Cell* cached = call_spec_cache_cell(fn);
    if (!tracing && cell_type(cached) == type_id::block && (cached->data3 & call_shape::plain))
        position = fetch_plain_args(fn, false, code, position, end, false,
                                    node_cells(value::series_node(cached)), cached->data3);
    else
        position = fetch_code_args(fn, code, position, end, false);
    if (!is_exit_pending()) call_routine(fn, result_slot);
    return end_own_call(code, position, push, result_slot);
}

void call_function(const Cell* function, const Cell* name, uint32_t trace_filter) {
    Cell locals[2] = {*function, name ? *name : *words::global_word(words::global::anon)};
    gc::Root root(locals, 2);
    call_function_stable(&locals[0], &locals[1], trace_filter);
}

void run_function_body(const Cell* function, const Cell* body, const Cell* name) {
    Cell locals[3] = {*function, *body, *name};
    gc::Root root(locals, 3);
    run_body(&locals[0], &locals[1], &locals[2]);
}

void call_with(const Cell* function, const Cell* const* arguments, int32_t count, const Cell* name,
               int32_t read_index, Cell* read_back) {
    Cell locals[2] = {*function, name ? *name : *words::global_word(words::global::anon)};
    gc::Root root(locals, 2);
    if (cell_type(&locals[0]) == type_id::op) locals[0] = op::unwrap(&locals[0]);
    uint8_t type = cell_type(&locals[0]);
    bool native = is_native_like(type);
    if (!native && type != type_id::function && type != type_id::routine)
        error::fire(error::Category::script, "invalid-arg", &locals[0]);
    Ref spec = call_spec_of(&locals[0]);
    const Cell* cached = call_spec_cache_cell(&locals[0]);
    if (type == type_id::function && (cached->data3 & call_shape::plain) &&
        !(cached->data3 & call_shape::refinements)) {
        // A spec of leading arguments and /local slots: its summary says
        // how many of each, and nothing allocates until the body runs.
        uint32_t shape = cached->data3;
        const Cell* specs = node_cells(spec);
        stack::mark_interp_func(&locals[1]);
        Cell* frame_base = stack::base();
        int32_t arity = call_shape::arguments(shape);
        for (int32_t i = 0; i < arity; ++i) {
            if (i < count)
                stack::push(arguments[i]);
            else
                value::set_none(stack::push_slot());
            if (!accepts(specs + i, stack::top_type()))
                fire_expect_arg(&locals[0], i, stack::top());
        }
        if (int32_t local_count = call_shape::locals(shape)) function::init_locals(local_count);
        // Untraced, call_function_stable with no filter is the body alone.
        if (tracing)
            call_function_stable(&locals[0], &locals[1], 0);
        else
            run_body(&locals[0], nullptr, &locals[1]);
        int32_t given = count < arity ? count : arity;
        if (read_back && read_index > 0 && read_index < given) *read_back = frame_base[read_index];
        stack::unwind();
        return;
    }
    gc::RootRef spec_root(spec);
    if (type == type_id::function)
        stack::mark_interp_func(&locals[1]);
    else
        stack::mark_interp_native(&locals[1]);
    // The stack never moves: the call's argument slots stay at this address.
    Cell* frame_base = stack::base();
    int32_t given = 0;
    int32_t ordinal = 0;
    int32_t local_count = 0;
    int32_t refinement_count = 0;
    bool in_refinement = false;
    int32_t entries = static_cast<int32_t>(node_cell_count(spec));
    for (int32_t i = 0; i < entries; ++i) {
        Cell e = *spec_cell(spec, i);
        switch (cell_type(&e)) {
        case type_id::typeset:
            if (((e.header & arg_mode::mask) >> arg_mode::shift) == arg_mode::return_type) break;
            if (in_refinement) {
                if (!native) value::set_none(stack::push_slot());
                break;
            }
            if (given < count)
                stack::push(arguments[given++]);
            else
                value::set_none(stack::push_slot());
            if (!typeset::has_type(&e, stack::top_type()))
                fire_expect_arg(&locals[0], ordinal, stack::top());
            ++ordinal;
            break;
        case type_id::refinement:
            in_refinement = true;
            if (!native) value::set_logic(stack::push_slot(), false);
            break;
        case type_id::integer:
            if (native)
                refinement_count = value::integer_of(&e);
            else
                local_count = value::integer_of(&e);
            break;
        default:
            break;
        }
    }
    if (type == type_id::function) {
        function::init_locals(local_count);
        call_function(&locals[0], &locals[1], 0);
    } else if (type == type_id::routine) {
        call_routine(&locals[0], &locals[1]);
    } else {
        // Every refinement is off.
        std::vector<int32_t> many;
        const int32_t* positions = refinement_count > 0 ? all_off() : nullptr;
        if (refinement_count > call_shape::max_refinements) {
            many.assign(static_cast<size_t>(refinement_count), -1);
            positions = many.data();
        }
        int32_t index = static_cast<int32_t>(locals[0].data1);
        natives::Entry entry =
            type == type_id::action ? actions::entry_at(index) : natives::entry_at(index);
        if (!entry) error::fire(error::Category::internal, "not-done");
        if (locals[0].header & native::flag::unlike_entry) check_unlike_entry_call(&locals[0]);
        entry(false, positions);
    }
    if (read_back && read_index > 0 && read_index < given) *read_back = frame_base[read_index];
    stack::unwind();
}

void call_routine(const Cell* routine, const Cell* name) {
    if (!name) name = words::global_word(words::global::anon);
    const Cell* code_cell = function::more_cell(routine, function::more::code);
    const routine::CodeEntry* entry = cell_type(code_cell) == type_id::integer
                                          ? routine::code_at(value::integer_of(code_cell))
                                          : nullptr;
    if (!entry) error::fire(error::Category::internal, "not-done");
    Cell* base = stack::base();
    if (routine->header & routine::cell_arguments) {
        // The argument cells are stack cells, which never move; most
        // routines take a few, so their pointers sit in a local array.
        constexpr int32_t usual_count = 8;
        auto count = static_cast<int32_t>(stack::arguments.top - base);
        Cell* usual[usual_count];
        std::vector<Cell*> many;
        Cell** arguments = usual;
        if (count > usual_count) {
            many.resize(static_cast<size_t>(count));
            arguments = many.data();
        }
        for (int32_t i = 0; i < count; ++i) arguments[i] = base + i;
        stack::mark_native(words::global_word(words::global::body));
        const Cell* result = entry->cell_code ? entry->cell_code(arguments, count) : nullptr;
        Cell copy = result ? *result : *base;
        stack::unwind_drop();
        *stack::base() = copy;
        stack::keep_first();
        return;
    }
    Cell locals[2] = {*routine, *name};
    gc::Root root(locals, 2);
    if (!entry->machine_code) error::fire(error::Category::internal, "not-done");
    int32_t arity = routine::get_arity(&locals[0]);
    std::vector<routine::MachineValue> arguments(static_cast<size_t>(arity));
    // The spec index and stack slot of each word! argument, in spec order.
    std::vector<int32_t> spec_index;
    std::vector<int32_t> slot;
    {
        Ref spec = function::spec_of(&locals[0]);
        int32_t n = 0;
        for (int32_t i = 0; i < function::detail::tail_of(spec); ++i) {
            uint8_t t = cell_type(function::detail::cell_at(spec, i));
            if (t == type_id::word) {
                spec_index.push_back(i);
                slot.push_back(n);
            }
            if (function::detail::is_argument_type(t) || t == type_id::refinement) ++n;
        }
    }
    for (int32_t k = arity - 1; k >= 0; --k) {
        Ref spec = function::spec_of(&locals[0]);
        int32_t at = spec_index[static_cast<size_t>(k)];
        Cell* argument = stack::base() + slot[static_cast<size_t>(k)];
        Cell types;
        value::set_none(&types);
        if (at + 1 < function::detail::tail_of(spec))
            types = *function::detail::cell_at(spec, at + 1);
        Cell first;
        value::set_none(&first);
        if (cell_type(&types) == type_id::block &&
            value::series_head(&types) < function::detail::tail_of(value::series_node(&types)))
            first =
                *function::detail::cell_at(value::series_node(&types), value::series_head(&types));
        if (cell_type(&first) != type_id::word)
            error::fire(error::Category::script, "invalid-type-spec", &types);
        if (!symbol::is_any_type_word(&first)) {
            const Cell* named = word::get(&first);
            bool fits =
                cell_type(named) == type_id::typeset
                    ? typeset::has_type(named, cell_type(argument))
                    : cell_type(named) == type_id::datatype && named->data1 == cell_type(argument);
            if (!fits) {
                Cell args[3] = {locals[1], {}, {}};
                value::set_datatype(&args[1], cell_type(argument));
                value::set_word(&args[2], type_id::word, 0,
                                value::word_symbol(function::detail::cell_at(spec, at)));
                error::fire(error::Category::script, "expect-arg", &args[0], &args[1], &args[2]);
            }
        }
        routine::MachineValue& v = arguments[static_cast<size_t>(k)];
        switch (cell_type(argument)) {
        case type_id::logic:
            v.i32 = argument->data1 != 0 ? 1 : 0;
            break;
        case type_id::integer:
            v.i32 = value::integer_of(argument);
            break;
        case type_id::float_:
            v.f64 = value::double_of(argument);
            break;
        default:
            v.cell = argument;
            break;
        }
    }
    routine::MachineValue result = entry->machine_code(arguments.data(), arity);
    const Cell* return_cell = function::more_cell(&locals[0], function::more::second);
    int32_t return_type =
        cell_type(return_cell) == type_id::integer ? value::integer_of(return_cell) : 0;
    Cell* slot0 = stack::base();
    switch (return_type) {
    case type_id::logic:
        value::set_logic(slot0, result.i32 != 0);
        break;
    case type_id::integer:
        value::set_integer(slot0, result.i32);
        break;
    case type_id::float_:
        value::set_float(slot0, result.f64);
        break;
    default:
        return;
    }
    stack::keep_first();
}

} // namespace zep::interp
