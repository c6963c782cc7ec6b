// do/trace: the tracer function, its event mask and the call protocol that
// reports one event to it.
#include "datatypes/function.h"
#include "datatypes/pair.h"
#include "datatypes/runtime_words.h"
#include "evaluator/call.h"
#include "evaluator/interp.h"
#include "evaluator/interp_internal.h"
#include "evaluator/library_code.h"
#include "runtime/gc_roots.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"

namespace zep::interp {

using namespace detail;

bool tracing = false;
uint32_t trace_mask = trace_bit::all_events;
int32_t tracer_locals = 0;

namespace {

// The code of the call whose body's event (reported without code) is being
// reported, or null.
const Cell* call_code = nullptr;

// Events whose ref argument is passed on (the others pass none).
constexpr uint32_t events_with_ref =
    trace_bit::set | trace_bit::epilog | trace_bit::prolog | trace_bit::return_ | trace_bit::call;

int event_number(uint32_t event) {
    int n = 0;
    while (n < 16 && (1u << n) != event) ++n;
    return n;
}

// The offset of a position in the code: -1 outside its head..tail.
int32_t offset_in(const Cell* code, int32_t position) {
    int32_t head = value::series_head(code);
    if (position < 0 || position < head || position > cell_count(code)) return -1;
    return position;
}

bool is_code_type(uint8_t type) {
    return type == type_id::block || type == type_id::paren || type == type_id::path ||
           type == type_id::lit_path || type == type_id::set_path || type == type_id::get_path;
}

// Whether the event comes from the own code of a library function, which
// runs as compiled code would: its body reports nothing (errors but). The
// call of a library function and its prolog and epilog belong to the code
// that calls it; the prolog and epilog of a function the user passed in (a
// comparator, an actor) are reported wherever it is called from.
bool is_library_event(uint32_t event, const Cell* code, const Cell* value) {
    if (event & (trace_bit::init | trace_bit::end | trace_bit::error)) return false;
    if (event & (trace_bit::prolog | trace_bit::epilog)) {
        if (value && cell_type(value) == type_id::function &&
            !(value->header & function::flag::library))
            return false;
        code = nullptr; // the body: the call is judged by its caller's code
    }
    if (!code || !is_code_type(cell_type(code)))
        code = call_code ? call_code : current_expression.code;
    return is_library_code(code);
}

} // namespace

Cell* tracer() {
    return &state_cells[state::tracer];
}

void trace_event(uint32_t event, const Cell* code, int32_t position, const Cell* ref,
                 const Cell* value) {
    if (!traces(event) || !state_cells || is_library_event(event, code, value)) return;
    stack::Frame* const saved_frames = stack::frames.top;
    Cell* const saved_top = stack::arguments.top;
    int32_t base_count = static_cast<int32_t>(stack::arguments.base - stack::arguments.begin);
    int32_t top_count = static_cast<int32_t>(saved_top - stack::arguments.begin);
    // Keep the current top cell: the value reported may be that cell.
    stack::cover_slot();
    const Cell* name = words::global_word(words::global::interp_callback);
    const Cell* function = tracer();
    stack::mark_func(name, function::context_of(function));
    // Pushing copies cells without allocating, so the given pointers stay
    // valid while the arguments are stacked.
    stack::push(&state_cells[state::event_words + event_number(event)]);
    if (code && is_code_type(cell_type(code))) {
        stack::push(code);
        value::set_integer(stack::push_slot(), offset_in(code, position));
    } else {
        value::set_none(stack::push_slot());
        value::set_integer(stack::push_slot(), -1);
    }
    if (value && value->header != 0)
        stack::push(value);
    else
        value::set_none(stack::push_slot());
    if (ref && (event & events_with_ref))
        stack::push(ref);
    else
        value::set_none(stack::push_slot());
    pair::push(base_count, top_count);
    if (tracer_locals > 0) function::init_locals(tracer_locals);
    tracing = false;
    // A return, exit, break or continue on its way out of the traced code
    // (the exit event of the block it leaves) is set aside while the tracer
    // runs: the tracer's own body would otherwise take it as its own.
    // The value is live only while its exit is pending.
    uint32_t pending = pending_exit;
    Cell kept[2] = {*function, pending_value};
    if (pending == 0) value::set_unset(&kept[1]);
    gc::Root root(kept, 2);
    clear_pending_exit();
    // A non-local exit out of the tracer passes on with tracing left off.
    call_function(&kept[0], name, 0);
    tracing = true;
    if (pending != 0) {
        pending_exit = pending;
        pending_value = kept[1];
    }
    stack::unwind_func_drop();
    stack::frames.top = saved_frames;
    stack::arguments.top = saved_top;
}

uint32_t trace_events_mask(const Cell* function) {
    if (cell_type(function) != type_id::function) return trace_bit::all_events;
    const Cell* body = function::body_cell(function);
    if (cell_type(body) != type_id::block) return trace_bit::all_events;
    int32_t head = clamped_index(body);
    if (head >= cell_count(body)) return trace_bit::all_events;
    const Cell* first = cell_at(body, head);
    if (cell_type(first) != type_id::block) return trace_bit::all_events;
    uint32_t mask = 0;
    int32_t count = cell_count(first);
    for (int32_t i = clamped_index(first); i < count; ++i) {
        const Cell* item = cell_at(first, i);
        if (cell_type(item) != type_id::word) continue;
        uint32_t symbol = symbol::resolve(value::word_symbol(item));
        for (int n = 0; n < 16; ++n) {
            const Cell* event_word = &state_cells[state::event_words + n];
            if (symbol::resolve(value::word_symbol(event_word)) == symbol) mask |= 1u << n;
        }
    }
    return mask;
}

void set_tracer(const Cell* function) {
    *tracer() = *function;
    trace_mask = trace_events_mask(function);
    tracer_locals = cell_type(function) == type_id::function
                        ? function::count_locals(function::spec_of(function), 0, false)
                        : 0;
    if (tracer_locals < 0) tracer_locals = 0;
}

void clear_tracer() {
    tracing = false;
    if (state_cells) value::set_unset(tracer());
    trace_mask = trace_bit::all_events;
    tracer_locals = 0;
}

void trace_init() {
    trace_event(trace_bit::init, nullptr, -1, nullptr, nullptr);
}
void trace_end() {
    trace_event(trace_bit::end, nullptr, -1, nullptr, nullptr);
}
void trace_throw(const Cell* value) {
    trace_event(trace_bit::throw_, nullptr, -1, nullptr, value);
}
void trace_catch(const Cell* value) {
    trace_event(trace_bit::catch_, nullptr, -1, nullptr, value);
}
void trace_call(const Cell* ref, const Cell* function) {
    trace_event(trace_bit::call, nullptr, -1, ref, function);
}
void trace_return(const Cell* ref, const Cell* result) {
    trace_event(trace_bit::return_, nullptr, -1, ref, result ? result : stack::base());
}

namespace {
// Judges the events reported while it lives by the code of a call.
class CallCode {
  public:
    explicit CallCode(const Cell* code) : saved_(call_code) { call_code = code; }
    ~CallCode() { call_code = saved_; }
    CallCode(const CallCode&) = delete;
    CallCode& operator=(const CallCode&) = delete;

  private:
    const Cell* saved_;
};
} // namespace

void trace_body_call(const Cell* code, const Cell* ref, const Cell* function) {
    CallCode judged(code);
    trace_event(trace_bit::call, nullptr, -1, ref, function);
}
void trace_body_return(const Cell* code, const Cell* ref) {
    CallCode judged(code);
    trace_return(ref);
}

} // namespace zep::interp
