// The frame stack as errors and tools see it: carrying an error value to
// its receiver, the caller's word, the call trace of an error and the call
// list the library collects.
#include <vector>

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/error_value.h"
#include "datatypes/runtime_words.h"
#include "datatypes/stack_trace.h"
#include "datatypes/string_buffer.h"
#include "datatypes/word.h"
#include "runtime/cell_ops.h"
#include "runtime/gc_roots.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::stack {

namespace {

// The value of the frame's name in its word context (null when none).
const Cell* name_value(const Frame* f) {
    Ref ctx = f->word_context && !is_self_frame(f) ? f->word_context : context::global;
    int32_t index = context::find_symbol(ctx, symbol_of(f), false);
    return index < 0 ? nullptr : context::value_at(ctx, index);
}

bool is_traced(const Frame* f, int32_t level) {
    if (is_anonymous(f)) return false;
    if (level > 1) return true;
    const Cell* value = name_value(f);
    return value && cell_type(value) == type_id::function;
}

} // namespace

CurrentCodeHook current_code = nullptr;
LibraryCallHook library_call_site = nullptr;

void throw_error(const Cell* error_value) {
    Cell error = *error_value;
    Frame* received = nullptr;
    if (frames.top > frames.begin) {
        if (cell_type(&error) == type_id::error) {
            Cell caller;
            get_caller(&caller);
            // Raised in a library function's own code, it shows the user's
            // call of the function instead, as compiled code would.
            Cell code;
            bool in_library = library_call_site && library_call_site(&code, &caller);
            error::set_where(&error, &caller);
            // The code near the failure: the expression the interpreter was
            // evaluating when the error was raised.
            Cell* near = error::field_of(&error, error::field::near);
            if (cell_type(near) == type_id::none &&
                (in_library || (current_code && current_code(&code))))
                *near = code;
            error::set_stack_frame(&error, static_cast<int32_t>(frames.top - frames.begin));
            record_thrown(&error);
        }
        Cell* saved_top = arguments.top;
        Frame* f = unroll(frame_type::try_, false);
        --frames.top; // F goes as well
        arguments.top = saved_top;
        uint8_t t = type_of(f);
        if (t == frame_type::try_ || t == frame_type::barrier) received = f;
    }
    if (!received) {
        // Nothing receives it: the stacks are done with, and reporting it
        // needs room (the argument stack may be the one that overflowed).
        arguments.top = arguments.base + 1;
        value::copy_cell(&error, arguments.base);
        error::report_uncaught(arguments.base);
    }
    *push_slot() = error;
    catch_::throw_code(catch_::code_error);
}

void get_caller(Cell* out) {
    const Frame* start = throw_origin && throw_origin < frames.top ? throw_origin : top_frame();
    throw_origin = nullptr;
    if (start) {
        for (const Frame* f = start;; --f) {
            if (!is_anonymous(f)) {
                words::word_for_frame(out, symbol_of(f), f->word_context);
                return;
            }
            if (f == frames.begin) break;
        }
    }
    value::copy_cell(words::global_word(words::global::not_found), out);
}

void trace_words(int32_t level, Cell* block, TraceSpan span) {
    for (const Frame* f = span.begin; f < span.end; ++f) {
        if (!is_traced(f, level)) continue;
        // Rooted: growing the block may move the word's context node.
        gc::RootedCell word;
        words::word_for_frame(word.get(), symbol_of(f), f->word_context);
        Cell* tail = block::alloc_tail_cell(block);
        *tail = *word;
    }
}

int32_t trace_positions(int32_t level, const Cell* stack_field, Cell* output, int32_t limit,
                        TraceSpan span) {
    int32_t position = value::integer_of(stack_field);
    int32_t count = static_cast<int32_t>(span.end - span.begin);
    if (position > count) position = count;
    for (int32_t i = 0; i < position; ++i) {
        const Frame* f = span.begin + i;
        if (!is_traced(f, level)) continue;
        Cell word;
        value::set_word(&word, type_id::word, 0, symbol_of(f));
        limit = word::form(&word, output, limit);
        string::append_text(output, " ");
        --limit;
    }
    return limit;
}

void collect_trace(Cell* block) {
    if (frames.top - frames.begin < 2) return;
    for (const Frame* f = frames.top - 1; f > frames.begin; --f) {
        if (is_anonymous(f)) continue;
        Ref ctx = f->function_context ? f->function_context : context::global;
        gc::RootedCell word;
        Cell position;
        context::get_word_or_global(ctx, symbol_of(f), word.get());
        value::set_integer(&position, static_cast<int32_t>(f->saved_base));
        Cell* tail = block::alloc_tail_cell(block);
        *tail = *word;
        tail = block::alloc_tail_cell(block);
        *tail = position;
    }
}

} // namespace zep::stack
