/*
 * Keeps the argument stack and the frame stack in two static blocks and works on them through raw
 * pointers held in the `arguments` and `frames` globals. Marking pushes a record and raises the
 * arguments base to the current top. Popping, unrolling and the non-local exits lower both stacks
 * again and restore the function contexts on the way. A copy of the records taken when an error is
 * thrown outlives the unwinding so traces can still count them. One collector callback, registered
 * when the blocks are made, marks the stacks' cells and every node the records name.
 */
#include "runtime/stack.h"

#include <vector>

#include "runtime/base/raise.h"
#include "runtime/cell_ops.h"
#include "runtime/collector.h"
#include "runtime/memory.h"
#include "runtime/value_make.h"

namespace zep::stack {

ArgumentStack arguments;
FrameStack frames;
Ref argument_block = 0;
Ref frame_block = 0;
// Set by throw_ at its first pass and cleared once a catch frame is found. An error fired during
// the walk can therefore still see the frame where the throw began.
Frame* throw_origin = nullptr;
FrameNames frame_names;
void (*overflow_hook)() = nullptr;

namespace {

// A context's values word (data2 of its header cell): the node of its values
// series, or, for a function context that keeps its values on this stack,
// the stack cell index + 1 of its first value while the function runs.
Cell* context_header(Ref context) {
    // The header cell is the first cell of the context's buffer.
    return arena::at<Cell>(node_buffer(context)->head);
}
uint32_t& values_word(Ref context) {
    return context_header(context)->data2;
}

void restore_context(const Frame* f) {
    // Puts back the values word saved by mark_func. While the function ran it may have held a
    // stack index (+1), which is meaningless once the frame is gone.
    if (f->function_context) values_word(f->function_context) = f->saved_values;
}

// A frame's own arguments base, for a frame below the top record: the record
// directly above it was marked while it was the top, so that record's saved
// base is this frame's base.
Cell* own_base_below_top(const Frame* f) {
    // Reads the popped record directly above f. Its memory is still intact because popping only
    // moves frames.top.
    return cell_at(f[1].saved_base);
}

Frame* series_begin_as_frames(Ref node) {
    return reinterpret_cast<Frame*>(buffer_data(node_buffer(node)));
}

// The records the error thrown last left on the frame stack, and that
// error's context node (0 when none).
std::vector<Frame> thrown_frames;
Ref thrown_error = 0;

void mark_thrown(MarkFn mark_block, MarkFn mark_context) {
    // No record was kept for an error, or forget_thrown dropped it, so there is nothing to mark.
    if (!thrown_error) return;
    mark_context(&thrown_error);
    for (Frame& f : thrown_frames) {
        if (!f.word_context) continue;
        if (is_self_frame(&f))
            mark_block(&f.word_context);
        else
            mark_context(&f.word_context);
    }
}

// The stacks' roots: both blocks as nodes only (their cells past the tops
// are stale), the argument cells up to the top and what the frame records
// name.
void mark_roots() {
    gc::mark_node(&argument_block);
    gc::mark_node(&frame_block);
    // Both pointers stay null until init has run, so the collector skips the cells and records
    // before then.
    if (arguments.begin) gc::mark_cells(arguments.begin, arguments.top);
    if (frames.begin) mark_gc(gc::mark_block, gc::mark_context);
}

} // namespace

void make_blocks() {
    argument_block = series::alloc_static(argument_cells, sizeof(Cell), 0);
    frame_block = series::alloc_static(frame_block_cells, sizeof(Cell), 0);
    // The callback is registered once per make_blocks. init calls make_blocks only while a block
    // node is still 0.
    gc::add_mark_callback(mark_roots);
}

void init() {
    if (!argument_block || !frame_block) make_blocks();
    SeriesBuffer* a = node_buffer(argument_block);
    arguments.begin = reinterpret_cast<Cell*>(buffer_data(a));
    arguments.end = arguments.begin + a->size / sizeof(Cell);
    arguments.top = arguments.base = arguments.begin;
    SeriesBuffer* f = node_buffer(frame_block);
    frames.begin = frames.top = series_begin_as_frames(frame_block);
    // The record count comes from the block's byte size divided by the 20-byte record. With
    // 16-byte cells, 15,000 cells give 12,000 records.
    frames.end = frames.begin + f->size / sizeof(Frame);
    throw_origin = nullptr;
    forget_thrown();
}

void forget_blocks() {
    argument_block = frame_block = 0;
    arguments = ArgumentStack{};
    frames = FrameStack{};
    throw_origin = nullptr;
}

void overflow() {
    // A full frame stack leaves the argument stack as it is.
    if (arguments.top + overflow_slack >= arguments.end) {
        // Example: top 19,997 cells above begin, slack 5. The top drops to 19,992, unless the base
        // is higher, in which case it stops at the base.
        Cell* lowered = static_cast<uint32_t>(arguments.top - arguments.begin) > overflow_slack
                            ? arguments.top - overflow_slack
                            : arguments.begin;
        arguments.top = lowered > arguments.base ? lowered : arguments.base;
    }
    if (overflow_hook) overflow_hook();
    // fire_named does not come back here, so overflow never returns.
    error::fire_named(error::Category::internal, "stack-overflow");
}

void reset_keep_error() {
    // An error! pushed last replaces whatever the result slot held. In every case the stack ends
    // one cell above the base.
    if (arguments.top > arguments.begin && cell_type(arguments.top - 1) == type_id::error)
        value::copy_cell(arguments.top - 1, arguments.base);
    arguments.top = arguments.base + 1;
}

// --- Marking ---------------------------------------------------------------------

void mark_func(const Cell* word, Ref function_context) {
    mark_frame(word, frame_header::function);
    Frame* f = frames.top - 1;
    f->function_context = function_context;
    // mark_frame has already pushed the record, or raised before writing anything, so frames.top -
    // 1 is the new function frame.
    f->saved_values = function_context ? values_word(function_context) : 0;
}

void mark_try(const Cell* word) {
    mark_frame(word, frame_header::try_);
}
void mark_barrier(const Cell* word) {
    mark_frame(word, frame_header::barrier);
}
void mark_catch(const Cell* word) {
    mark_frame(word, frame_header::catch_);
}

void set_flag(uint32_t flag) {
    if (Frame* f = top_frame()) {
        if (flag)
            f->header |= frame_header::return_target;
        else
            f->header &= ~frame_header::return_target;
    }
}

void set_top_bit() {
    if (Frame* f = top_frame()) f->header |= frame_header::interpreted;
}

Frame* mark_return_target() {
    if (frames.top - frames.begin < 2) return nullptr;
    Frame* f = frames.top - 2;
    // Answering null when the bit was already set means clear_return_target(null) does nothing. A
    // caller thus clears only a bit it set itself.
    if (is_return_target(f)) return nullptr;
    f->header |= frame_header::return_target;
    return f;
}

void clear_return_target(Frame* frame) {
    if (frame) frame->header &= ~frame_header::return_target;
}

void set_frame_top(Frame* frame) {
    frames.top = frame;
}

bool is_interpreted(const Frame* start, bool only_one) {
    // With start null, f is the top record. The first record tested is then the one below the top,
    // because the loop decrements before testing.
    const Frame* f = start ? start : top_frame();
    if (!f) return false;
    while (f > frames.begin) {
        --f;
        if (f->header & frame_header::interpreted) return true;
        if (only_one) return false;
    }
    return false;
}

// --- Popping ---------------------------------------------------------------------

namespace {

using detail::keep_result;
using detail::pop_record;

void keep_result_last(Frame* f) {
    // The innermost base is read before keep_result lowers the base to the caller's.
    Cell* result = arguments.base;
    keep_result(f);
    value::copy_cell(result, arguments.base);
}

void drop_all(Frame* f) {
    // The base and everything above it go, the result slot included.
    arguments.base = arguments.top = cell_at(f->saved_base);
}

} // namespace

void unwind_drop() {
    if (Frame* f = pop_record()) drop_all(f);
}
void unwind_func() {
    if (Frame* f = pop_record()) {
        restore_context(f);
        keep_result(f);
    }
}
void unwind_func_last() {
    if (Frame* f = pop_record()) {
        restore_context(f);
        keep_result_last(f);
    }
}
void unwind_func_drop() {
    if (Frame* f = pop_record()) {
        restore_context(f);
        drop_all(f);
    }
}

void unwind_to() {
    Frame* f = pop_record();
    if (!f) return;
    if (type_of(f) == frame_type::function) restore_context(f);
    // The popped frame's cells and its result slot are dropped; the base moves back to the
    // enclosing frame's.
    arguments.top = arguments.base;
    arguments.base = cell_at(f->saved_base);
    if (frames.top == frames.begin) arguments.base = arguments.top = arguments.begin;
}

// --- Unrolling -------------------------------------------------------------------

Frame* unroll(uint8_t type, bool keep) {
    Frame* const start_top = frames.top;
    Frame* f = nullptr;
    while (frames.top > frames.begin) {
        f = --frames.top;
        uint8_t t = type_of(f);
        if (t == frame_type::function) restore_context(f);
        if (t == type || t == frame_type::barrier) break;
    }
    if (keep && f) ++frames.top;
    if (frames.top == start_top) {
        arguments.top = arguments.base + 1;
    } else if (frames.top == frames.begin) {
        arguments.base = arguments.top = arguments.begin;
    } else {
        arguments.top = arguments.base + 1;
        arguments.base = cell_at(frames.top->saved_base);
    }
    if (!keep && f) ++frames.top;
    return f;
}

Frame* unroll_last(uint8_t type) {
    Frame* const start_top = frames.top;
    // The innermost result slot is captured before unroll moves the base.
    Cell* result = arguments.base;
    Frame* f = unroll(type, false);
    if (!f) return nullptr;
    // F's own base: the innermost base when F was the top record, else the
    // saved base of the record above it.
    Cell* own = f + 1 == start_top ? result : own_base_below_top(f);
    // The result is written at the received frame's own base, and both base and top then point at
    // that cell.
    value::copy_cell(result, own);
    arguments.base = arguments.top = own;
    return f;
}

Frame* unroll_loop(bool keep) {
    return unroll(frame_type::loop, keep);
}

// --- Non-local exits -------------------------------------------------------------

void throw_break(bool keep_value, bool is_continue) {
    const char* id = is_continue ? "continue" : "break";
    Frame* f = top_frame();
    // Only records below the top one are tested for being a loop. Meeting a barrier or the bottom
    // first raises a throw error named break or continue.
    for (;;) {
        if (!f) error::fire_named(error::Category::throw_, id);
        if (type_of(f) == frame_type::barrier) error::fire_named(error::Category::throw_, id);
        if (f == frames.begin) error::fire_named(error::Category::throw_, id);
        --f;
        if (type_of(f) == frame_type::loop) break;
    }
    // The value is copied out first, because the target base can lie below the current one and its
    // cell gets overwritten.
    Cell value = *arguments.base;
    // The loop record stays live; everything above it is dropped.
    frames.top = f + 1;
    Cell* own = own_base_below_top(f);
    arguments.base = arguments.top = own;
    if (keep_value && !is_continue)
        *own = value;
    else
        value::set_unset(own);
    catch_::throw_code(is_continue ? catch_::code_continue : catch_::code_break);
}

void throw_exit(bool is_return) {
    Frame* f = top_frame();
    for (;;) {
        if (!f || type_of(f) == frame_type::barrier || f == frames.begin)
            error::fire_named(error::Category::throw_, "return");
        --f;
        if (is_return_target(f)) break;
    }
    Cell value = *arguments.base;
    frames.top = f + 1;
    Cell* own = own_base_below_top(f);
    arguments.base = arguments.top = own;
    if (is_return)
        *own = value;
    else
        value::set_unset(own);
    catch_::throw_code(is_return ? catch_::code_return : catch_::code_exit);
}

void throw_(uint32_t code) {
    // Both cells are saved before the base moves down. They are then pushed as the catch frame's
    // first two cells.
    Cell thrown = arguments.base[0];
    Cell name = arguments.base[1];
    Frame* f = top_frame();
    if (!throw_origin) throw_origin = f;
    for (;;) {
        if (!f || type_of(f) == frame_type::barrier || f == frames.begin)
            error::fire(error::Category::throw_, "throw", &thrown);
        --f;
        if (type_of(f) == frame_type::catch_) break;
    }
    // The origin only names the caller of an error raised on the way; a
    // delivered throw must not leave it behind for a later error.
    throw_origin = nullptr;
    frames.top = f + 1;
    arguments.base = arguments.top = own_base_below_top(f);
    *push_slot() = thrown;
    *push_slot() = name;
    catch_::throw_code(code);
}

// --- Queries ---------------------------------------------------------------------

TraceSpan live_span() {
    return {frames.begin, frames.top};
}

TraceSpan trace_span(const Cell* error) {
    // Only an error! whose context node matches the one recorded by record_thrown gets the kept
    // copy.
    if (thrown_error && cell_type(error) == type_id::error && error->data1 == thrown_error)
        return {thrown_frames.data(), thrown_frames.data() + thrown_frames.size()};
    return live_span();
}

void record_thrown(const Cell* error) {
    // data1 is the error's context node; trace_span matches on it.
    thrown_frames.assign(frames.begin, frames.top);
    thrown_error = error->data1;
}

void forget_thrown() {
    thrown_frames.clear();
    thrown_error = 0;
}

void mark_gc(MarkFn mark_block, MarkFn mark_context) {
    for (Frame* f = frames.begin; f < frames.top; ++f) {
        if (f->word_context) {
            if (is_self_frame(f))
                mark_block(&f->word_context);
            else
                mark_context(&f->word_context);
        }
        if (f->function_context) {
            mark_context(&f->function_context);
            // When the context is flagged values-on-stack, saved_values is a stack index + 1
            // rather than a series node, so it must not be marked.
            if (f->saved_values &&
                !(context_header(f->function_context)->header & cell_flag_values_on_stack))
                mark_block(&f->saved_values);
        }
    }
    mark_thrown(mark_block, mark_context);
}

} // namespace zep::stack
