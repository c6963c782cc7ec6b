// Routines that read the evaluator's state: the argument stack, the call
// trace, the tracing and interpreter flags, and the collector's counters.
#include "boot/routines/codes.h"
#include "datatypes/block.h"
#include "datatypes/stack_trace.h"
#include "evaluator/interp.h"
#include "runtime/collector.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/type_sets.h"
#include "runtime/value_make.h"

namespace zep::boot::routines {

namespace {

const Cell* integer_answer(int64_t n) {
    Cell* result = stack::push_slot();
    value::set_integer(result, static_cast<int32_t>(n));
    return result;
}

} // namespace

// The cells now on the argument stack.
const Cell* stack_size(Cell* const*, int32_t) {
    return integer_answer(stack::arguments.top - stack::arguments.begin);
}

// The idx-th cell from the bottom, for 1 <= idx < the stack's size taken now
// (so the cell holding idx itself is out of range); else none.
const Cell* pick_stack(Cell* const* arguments, int32_t) {
    int64_t size = stack::arguments.top - stack::arguments.begin;
    int64_t index = value::integer_of(arguments[0]);
    if (index < 1 || index >= size) {
        Cell* none = stack::push_slot();
        value::set_none(none);
        return none;
    }
    Cell copy = stack::arguments.begin[index - 1];
    return stack::push(&copy);
}

// The cells between the bottom and the arguments base of the innermost
// function call (of the outermost frame at the top level). A frame's base
// is the one the frame above it saved; the top frame's is the current base.
const Cell* frame_index(Cell* const*, int32_t) {
    uint32_t base = stack::index_of(stack::arguments.base);
    for (stack::Frame* f = stack::frames.top; f > stack::frames.begin; --f) {
        if (stack::type_of(f - 1) == stack::frame_type::function) break;
        base = f[-1].saved_base;
    }
    return integer_answer(base);
}

// Appends the call trace, innermost first, without the frame of this
// routine's own call.
const Cell* collect_calls(Cell* const* arguments, int32_t) {
    Cell* blk = arguments[0];
    uint32_t own_name = symbol::make("collect-calls"); // before any buffer pointer
    int32_t first = value::series_head(blk) + block::length(blk);
    stack::collect_trace(blk);
    int32_t tail = value::series_head(blk) + block::length(blk);
    const Cell* name = block::cell_at(blk, first);
    if (tail - first >= 2 && type_set::is_any_word(cell_type(name)) &&
        value::word_symbol(name) == own_name) {
        for (int32_t i = first; i + 2 < tail; ++i)
            *block::cell_at(blk, i) = *block::cell_at(blk, i + 2);
        block::set_tail_index(blk, tail - 2);
    }
    return blk;
}

const Cell* is_tracing(Cell* const*, int32_t) {
    return answer(interp::tracing);
}

// Whether the calling function runs under the interpreter.
const Cell* is_interpreted(Cell* const*, int32_t) {
    return answer(stack::is_interpreted(stack::top_frame(), true));
}

const Cell* is_gc_active(Cell* const*, int32_t) {
    return answer(memory::collector_enabled);
}
const Cell* series_cycles(Cell* const*, int32_t) {
    return integer_answer(gc::collections());
}
const Cell* nodes_cycles(Cell* const*, int32_t) {
    return integer_answer(gc::node_compactions());
}

} // namespace zep::boot::routines
