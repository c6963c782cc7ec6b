/*
 * Builds, inspects, prints and compares function! values. push copies the spec from its head and
 * deep-copies a block body, then push_made roots everything. When no context is given, push_made
 * makes one from the spec words, builds the five-cell more block, pushes the new cell, stores the
 * cell in the context's owner and binds the body. adopt skips the copies when both series are
 * already at their heads, and make_unread builds a value whose spec and body are read later. init
 * registers make, reflect, form, mold and compare as the type's actions.
 */
#include "datatypes/function.h"

#include <cstring>

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/function_internal.h"
#include "datatypes/registry.h"
#include "datatypes/string_buffer.h"
#include "datatypes/word.h"
#include "runtime/base/raise.h"
#include "runtime/cell_ops.h"
#include "runtime/gc_roots.h"
#include "runtime/stack.h"

namespace zep::function {

namespace detail {

Cell copy_from_head(const Cell* block) {
    Cell source = *block;
    int32_t head = head_of(&source);
    // A block already at its head is shared as it is, with data1 cleared. Otherwise data1 is set
    // to the head, and a shallow copy from there becomes the new series.
    if (head == 0) {
        source.data1 = 0;
        return source;
    }
    source.data1 = static_cast<uint32_t>(head);
    Cell copy;
    copy_block(&source, false, &copy);
    return copy;
}

void copy_block(const Cell* block, bool deep, Cell* out) {
    // copy_to_stack leaves its result on the argument stack. The cell is taken out before the pop,
    // because the freed slot may be reused.
    Cell made = *block::copy_to_stack(block, deep, deep);
    stack::pop(1);
    *out = made;
}

int32_t mold_block(const Cell* block, Cell* out_string, int32_t part_limit, bool flat) {
    Cell b = *block;
    // Molding allocates, so the local copy is rooted for the length of the call.
    gc::Root root(&b);
    return block::mold(&b, out_string, false, false, flat, part_limit, 0);
}

int32_t write(Cell* out_string, const char* text, int32_t part_limit) {
    string::append_text(out_string, text);
    // The remaining part limit drops by the text's length and may go negative. Callers thread the
    // returned value into the next write.
    return part_limit - static_cast<int32_t>(std::strlen(text));
}

void fire_bad_def(const Cell* value) {
    error::fire(error::Category::script, "bad-func-def", value);
}

void fire_not_done() {
    error::fire(error::Category::internal, "not-done");
}

// Values of different types never compare. For the listed codes, order comes from data3 (the more
// block node) or data1, so two copies of one function! compare 0, while separately made functions
// compare unequal. Other codes answer not_comparable.
int compare_words(const Cell* a, const Cell* b, int code, bool by_more_block) {
    if (cell_type(a) != cell_type(b)) return compare_code::not_comparable;
    switch (code) {
    case compare_code::equal:
    case compare_code::not_equal:
    case compare_code::strict_equal:
    case compare_code::sort:
    case compare_code::case_sort:
    case compare_code::same:
    case compare_code::find: {
        uint32_t x = by_more_block ? a->data3 : a->data1;
        uint32_t y = by_more_block ? b->data3 : b->data1;
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default:
        return compare_code::not_comparable;
    }
}

} // namespace detail

using namespace detail;

// Stays null until a loader is set. spec_of and body_cell test it before reading anything unread.
BodyLoader load_body = nullptr;
bool making_library = false;

namespace {

bool is_field(const Cell* field, words::symbol::Id id) {
    return word::is_any_word_type(cell_type(field)) && is_symbol(field, id);
}

// The more block's cells of a new function!: body copy, call spec, code
// (unset!), wrapped op, second value.
Cell make_more_block(const Cell* body_copy, const Cell* second) {
    // Made with room for its cells, which are written in place: nothing
    // allocates after the block is made.
    Cell more;
    block::make_at(&more, more::cells);
    Cell cells[more::cells];
    cells[more::body] = *body_copy;
    value::set_unset(&cells[more::call_spec]);
    value::set_unset(&cells[more::code]);
    value::set_unset(&cells[more::wrapped]);
    // Only an integer! second is kept; null, none! or any other type leaves the cell unset!.
    if (second && cell_type(second) == type_id::integer)
        cells[more::second] = *second;
    else
        value::set_unset(&cells[more::second]);
    SeriesBuffer* b = node_buffer(value::series_node(&more));
    std::memcpy(buffer_head(b), cells, sizeof cells);
    // The tail is set to exactly five cells, so the block reads as full without a per-cell append.
    b->tail = b->head + static_cast<uint32_t>(sizeof cells);
    return more;
}

} // namespace

namespace {

// The function! cell from its own spec and body (copies already made, or
// fresh series nothing else holds), pushed on the argument stack.
Cell* push_made(Cell* spec_copy, Cell* body_copy, bool has_body, Ref context, const Cell* second,
                uint32_t flags) {
    // Making the context and the more block both allocate, so every input is rooted first. second
    // is copied to a rooted local so the value stays reachable even when the caller's pointer
    // would not.
    gc::Root spec_root(spec_copy);
    gc::Root body_root(body_copy);
    Cell second_copy;
    value::set_unset(&second_copy);
    if (second) second_copy = *second;
    gc::Root second_root(&second_copy);

    // A context of 0 means the function gets its own context made from the spec words. A supplied
    // context is used as it stands.
    bool own_context = context == 0;
    if (own_context)
        context = context::make_from_words(spec_copy, true, false, context::kind::function);
    gc::RootRef context_root(context);
    Cell more = make_more_block(body_copy, &second_copy);
    Cell* made = stack::push_slot();
    value::set_cell(made, type_id::function, context, value::series_node(spec_copy),
                    value::series_node(&more));
    made->header |= flags & (flag::attributes | flag::library);
    if (making_library) made->header |= flag::library;
    *context::owner(context) = *made;
    // Binding is done only for a context made here. A supplied context leaves the body's existing
    // bindings alone, and a none! body has nothing to bind.
    if (own_context && has_body) context::bind_deep(body_copy, context, false);
    return made;
}

} // namespace

Cell* push(const Cell* spec, const Cell* body, Ref context, const Cell* second, uint32_t flags) {
    Cell spec_copy = copy_from_head(spec);
    gc::Root spec_root(&spec_copy);
    Cell body_copy;
    value::set_none(&body_copy);
    bool has_body = body && cell_type(body) == type_id::block;
    if (has_body) {
        // data1 is set to the head so that copy_block starts from there. The rooted copy keeps the
        // source series alive while the deep copy allocates.
        Cell clamped = *body;
        clamped.data1 = static_cast<uint32_t>(head_of(&clamped));
        gc::Root clamped_root(&clamped);
        copy_block(&clamped, true, &body_copy);
    }
    return push_made(&spec_copy, &body_copy, has_body, context, second, flags);
}

Cell* adopt(const Cell* spec, const Cell* body, Ref context, const Cell* second, uint32_t flags) {
    bool has_body = body && cell_type(body) == type_id::block;
    // Either series not at its head falls back to push, which copies it, so an adopted series is
    // always used from index 0.
    if (head_of(spec) != 0 || (has_body && head_of(body) != 0))
        return push(spec, body, context, second, flags);
    Cell spec_own = *spec;
    spec_own.data1 = 0;
    Cell body_own;
    value::set_none(&body_own);
    if (has_body) body_own = *body;
    return push_made(&spec_own, &body_own, has_body, context, second, flags);
}

Cell make_unread(Ref context, const Cell* second, uint32_t flags, int32_t place) {
    gc::RootRef keep_context(context);
    Cell spec;
    // The spec block has room for one cell but is left empty for the loader to fill. The body cell
    // carries the place, and nothing is bound or pushed here.
    block::make_at(&spec, 1);
    gc::Root spec_root(&spec);
    Cell body;
    value::set_integer(&body, place);
    Cell more = make_more_block(&body, second);
    Cell made;
    value::set_cell(&made, type_id::function, context, value::series_node(&spec),
                    value::series_node(&more));
    made.header |= flags & (flag::attributes | flag::library);
    if (making_library) made.header |= flag::library;
    *context::owner(context) = made;
    return made;
}

int32_t count_locals(Ref spec, int32_t start, bool required) {
    int32_t tail = tail_of(spec);
    // Counting starts at the first /local marker at or after start. It counts the marker plus
    // every word! after it, including words past other cell types. For example, [a /local b c]
    // from 0 gives 3.
    for (int32_t i = start < 0 ? 0 : start; i < tail; ++i) {
        if (!is_local(cell_at(spec, i))) continue;
        int32_t n = 1;
        for (int32_t j = i + 1; j < tail; ++j)
            if (cell_type(cell_at(spec, j)) == type_id::word) ++n;
        return n;
    }
    return required ? -1 : 0;
}

void init_locals(int32_t n) {
    if (n <= 0) return;
    // The first slot is the /local refinement's flag, which is false; the remaining n - 1 slots
    // are none!.
    value::set_logic(stack::push_slot(), false);
    for (int32_t i = 1; i < n; ++i) value::set_none(stack::push_slot());
}

Cell* arg_word_at(int32_t n, Cell* out) {
    value::copy_cell(words::global_word(words::global::anon), out);
    const stack::Frame* frame = stack::top_frame();
    // With no frame or a negative n, the answer is the <anon> word.
    if (!frame || n < 0) return out;
    // The caller: the value of the word that named the current frame, or
    // else the value pushed just below the frame (an anonymous call).
    Cell name;
    words::word_for_frame(&name, stack::symbol_of(frame), frame->word_context);
    const Cell* caller = word::get(&name);
    auto is_caller_type = [](const Cell* c) {
        uint8_t type = cell_type(c);
        return type == type_id::native || type == type_id::action || type == type_id::function ||
               type == type_id::routine || type == type_id::op;
    };
    if (!is_caller_type(caller)) {
        Cell* base = stack::base();
        if (base <= stack::arguments.begin || !is_caller_type(base - 1)) return out;
        caller = base - 1;
    }
    Ref spec = spec_of(caller);
    for (int32_t i = 0; i < tail_of(spec); ++i) {
        const Cell* c = cell_at(spec, i);
        uint8_t t = cell_type(c);
        // Only argument-typed cells and refinements take part in the count, and each match uses up
        // one of n. A count past the last one leaves <anon> in out.
        if (!is_argument_type(t) && t != type_id::refinement) continue;
        if (n-- == 0) {
            value::set_word(out, type_id::word, 0, value::word_symbol(c));
            return out;
        }
    }
    return out;
}

Cell* make(Cell* result, const Cell* spec, uint8_t) {
    Cell argument = *spec;
    gc::Root argument_root(&argument);
    if (cell_type(&argument) != type_id::block) fire_bad_def(&argument);
    Ref node = value::series_node(&argument);
    int32_t head = head_of(&argument);
    // The argument needs at least two cells from its head, and the first must be a block. The spec
    // grammar is checked before the body's type, so spec errors are raised first.
    if (tail_of(node) - head < 2 || cell_type(cell_at(node, head)) != type_id::block)
        fire_bad_def(&argument);
    Cell fn_spec = *cell_at(node, head);
    Cell body = *cell_at(node, head + 1);
    gc::Root roots[] = {gc::Root(&fn_spec), gc::Root(&body)};
    uint32_t flags = check_spec(&fn_spec);
    if (cell_type(&body) != type_id::block) fire_bad_def(&argument);
    // push leaves the new function on the stack. It is copied out and then popped.
    Cell made = *push(&fn_spec, &body, 0, nullptr, flags);
    stack::pop(1);
    *result = made;
    return result;
}

Cell* reflect(Cell* value, const Cell* field) {
    if (is_field(field, words::symbol::spec)) {
        // The answer is the spec series itself, not a copy. A spec that was not read yet is read
        // first.
        value::set_series(value, type_id::block, spec_of(value));
        return value;
    }
    if (is_field(field, words::symbol::body)) {
        Cell body = *body_cell(value);
        // A block body is answered as a shallow copy; a none! body is answered as it is.
        if (cell_type(&body) == type_id::block)
            copy_block(&body, false, value);
        else
            *value = body;
        return value;
    }
    if (is_field(field, words::symbol::words)) {
        Cell words_block;
        value::set_series(&words_block, type_id::block, context::word_block(context_of(value)));
        // The context's word block is copied, so the answer can be changed without touching the
        // context.
        copy_block(&words_block, false, value);
        return value;
    }
    // Any other field raises internal not-done.
    fire_not_done();
}

int32_t form(const Cell*, Cell* out_string, int32_t part_limit) {
    // Every function! forms to the same fixed text, regardless of its spec or body.
    return write(out_string, "?function?", part_limit);
}

// A flat mold keeps the spec and the body on one line.
int32_t mold(const Cell* value, Cell* out_string, bool, bool, bool flat, int32_t part_limit,
             int32_t) {
    Cell fn = *value;
    gc::Root root(&fn);
    part_limit = write(out_string, "func ", part_limit);
    Cell spec;
    value::set_series(&spec, type_id::block, spec_of(&fn));
    part_limit = mold_block(&spec, out_string, part_limit, flat);
    Cell body = *body_cell(&fn);
    // The output is "func ", then the molded spec, then the molded body or " none". The part limit
    // is threaded through each step.
    if (cell_type(&body) == type_id::block) return mold_block(&body, out_string, part_limit, flat);
    return write(out_string, " none", part_limit);
}

int compare(const Cell* a, const Cell* b, int code) {
    // Comparison goes by data3, the more block node, which every copy of one function! shares.
    return compare_words(a, b, code, true);
}

void init() {
    datatype::SlotList slots;
    slots.set<action_slot::make>(&make);
    slots.set<action_slot::reflect>(&reflect);
    slots.set<action_slot::form>(&form);
    slots.set<action_slot::mold>(&mold);
    slots.set<action_slot::compare>(&compare);
    // function! is registered with context! as its parent, with five action slots filled.
    datatype::register_type(type_id::function, type_id::context, "function!", slots);
}

} // namespace zep::function
