// Path evaluation: the first word's value, then one eval-path action per
// further element; a function reached on the way is called with the rest
// of the path as its refinements.
#include "datatypes/context.h"
#include "datatypes/map.h"
#include "datatypes/object.h"
#include "datatypes/series.h"
#include "datatypes/word.h"
#include "evaluator/actions.h"
#include "evaluator/call.h"
#include "evaluator/interp.h"
#include "evaluator/interp_internal.h"
#include "evaluator/interp_plain.h"
#include "runtime/base/raise.h"
#include "runtime/gc_roots.h"
#include "runtime/hashtable.h"
#include "runtime/hashtable_internal.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"

namespace zep::interp {

using namespace detail;

namespace {

[[noreturn]] void fire_script(const char* id, const Cell* arg1, const Cell* arg2 = nullptr) {
    Cell first = *arg1;
    Cell second = arg2 ? *arg2 : Cell{};
    error::fire(error::Category::script, id, &first, arg2 ? &second : nullptr);
}

// Stack cells of a path walk, as offsets from the argument top at the start.
enum : int32_t { current_slot = 0, parent_slot, selector_slot, slot_count };

// Types whose whole value lives in the cell. A set through a path changes
// the walk's copy of such a value, so the changed copy has to be stored
// back into whatever holds it.
bool held_by_value(const Cell* value) {
    switch (cell_type(value)) {
    case type_id::date:
    case type_id::time:
    case type_id::pair:
    case type_id::tuple:
    case type_id::point2d:
    case type_id::point3d:
    case type_id::event:
        return true;
    default:
        return false;
    }
}

// The selector for an element: the element itself, a get-word's value, or
// a paren's result. Written into the selector slot; the stack is cut back
// to walk_top.
void select_element(const Cell* path, int32_t index, Cell* walk, Cell* walk_top) {
    const Cell* element = cell_at(path, index);
    switch (cell_type(element)) {
    case type_id::get_word:
        walk[selector_slot] = *word::get(const_cast<Cell*>(element));
        break;
    case type_id::paren: {
        Cell paren = *element;
        eval_block(&paren, false);
        walk[selector_slot] = *stack::top();
        stack::arguments.top = walk_top;
        break;
    }
    default:
        walk[selector_slot] = *element;
        break;
    }
}

// Stores a value changed by a set back into its holders, innermost first:
// `changed` was selected by step `step` of the walk (the first word's value
// is step 0). A holder that is itself held by value is stored in turn; the
// first word is set as a set-word would set it, and every other holder is
// set through its own path action, so an object fires on-change* and a
// block notifies its owner.
void store_back(Cell* changed, int32_t step, Cell* first_word, Cell* history,
                const Cell* first_parent, const Cell* path, int32_t head, bool case_) {
    Cell* const top = stack::arguments.top;
    for (; held_by_value(changed); --step) {
        if (step == 0) {
            word::set(first_word, changed);
            return;
        }
        Cell* holder = &history[2 * (step - 1)];
        const Cell* parent = step >= 2 ? &history[2 * (step - 2)] : first_parent;
        actions::dispatch_eval_path(holder, holder + 1, changed, path, head + step, case_, parent);
        stack::arguments.top = top;
        changed = holder;
    }
}

// Where the fields last read through paths were found: a field's index by
// the element's symbol as spelled, with the spelling of the word found
// there. An entry is only a guess, checked against the context's word at
// that index before use: a word list holds each canonical symbol once, so
// a word of that spelling there is the field, in whatever context. Guesses
// are kept by context and symbol (objects of other layouts apart) and by
// symbol alone (an object made just now, from the same prototype as the
// last one read, whose word list it shares).
struct FieldGuess {
    Ref context;
    uint32_t symbol;
    uint32_t word_symbol;
    int32_t index;
};
FieldGuess field_guesses[256];
FieldGuess symbol_guesses[64];

inline FieldGuess& symbol_guess_for(uint32_t symbol) {
    return symbol_guesses[(symbol * 0x9E3779B1u) >> 26];
}

// Whether the guess names a field of this word list (its record).
[[gnu::always_inline]] inline bool guess_holds(const FieldGuess& guess, uint32_t symbol,
                                               const hash::Table* words) {
    if (guess.symbol != symbol) return false;
    const SeriesBuffer* b = node_buffer(words->data);
    uint32_t index = static_cast<uint32_t>(guess.index);
    return index < (b->tail - b->head) / sizeof(Cell) &&
           value::word_symbol(reinterpret_cast<const Cell*>(arena::at<unsigned char>(b->head)) +
                              index) == guess.word_symbol;
}

// The index of the object's field named by a word, or -1 when it has none.
// Allocates nothing.
int32_t field_index(const Cell* object, const Cell* element) {
    Ref context = object->data1;
    uint32_t symbol = value::word_symbol(element);
    const hash::Table* words = hash::table_at(context::word_table(context));
    // The guess by spelling first: it holds for every object of one layout
    // (objects made from one prototype), the guess by context only for one
    // object.
    FieldGuess& by_symbol = symbol_guess_for(symbol);
    if (guess_holds(by_symbol, symbol, words)) return by_symbol.index;
    FieldGuess& guess = field_guesses[((context * 0x9E3779B1u) ^ (symbol * 0x85EBCA6Bu)) >> 24];
    if (guess.context == context && guess_holds(guess, symbol, words)) return guess.index;
    int32_t found = context::find_symbol(context, symbol, true);
    if (found >= 0) {
        guess = {context, symbol, value::word_symbol(context::word_at(context, found)), found};
        by_symbol = guess;
    }
    return found;
}

// Where a field named by a symbol as spelled was last found, kept while no
// buffer or node moves (memory::buffer_moves): its index in a word list,
// and its value cell in the context read. Nodes are numbered again and
// freed only by a collection, word lists never lose words and a context's
// values move only with a count of their own, so while the count holds the
// cell is the field's, and the index is the field's in every context
// naming that word list: the copies of one prototype share theirs, so a
// copy made just now finds its fields where the last one read had them.
// Values on the stack (a function's) move with calls and are never kept.
struct FieldAt {
    uint32_t symbol = UINT32_MAX; // none: no symbol has this id
    uint32_t moves = 0;
    Ref words = 0;
    Ref context = 0;
    const Cell* value = nullptr;
    int32_t index = 0;
};
FieldAt fields_at[64];

inline FieldAt& field_at_for(uint32_t symbol) {
    return fields_at[(symbol * 0x9E3779B1u) >> 26];
}

// find_field_cell's way when its entry misses: through field_index, the
// entry filled for the next read unless the values live on the stack.
// Allocates nothing.
[[gnu::noinline]] const Cell* find_field_cell_slow(const Cell* object, const Cell* element,
                                                   FieldAt& at) {
    int32_t index = field_index(object, element);
    if (index < 0) return nullptr;
    Ref context = object->data1;
    const Cell* values = context::values(context);
    if (!values) return nullptr;
    if (!(context::header(context)->header & context::flag::values_on_stack))
        at = {value::word_symbol(element),
              memory::buffer_moves,
              context::word_table(context),
              context,
              values + index,
              index};
    return values + index;
}

// The field's value cell; null when the object has no such field or no
// values. Allocates nothing.
[[gnu::always_inline]] inline const Cell* find_field_cell(const Cell* object, const Cell* element) {
    const Ref context = object->data1;
    const uint32_t symbol = value::word_symbol(element);
    FieldAt& at = field_at_for(symbol);
    if (at.symbol == symbol && at.moves == memory::buffer_moves) [[likely]] {
        if (at.context == context) return at.value;
        // Another context with that word list (words not made yet name
        // none, and values on the stack are not kept).
        const Cell* header = context::header(context);
        const uint32_t flags = header->header;
        if (header->data1 == at.words && !(flags & context::flag::values_on_stack)) {
            const Cell* values =
                flags & context::flag::values_inline ? header + 2 : node_cells(header->data2);
            at.context = context;
            at.value = values + at.index;
            return at.value;
        }
    }
    return find_field_cell_slow(object, element, at);
}

// The value of the object's field named by a word, read as the object's
// eval-path action reads it; null (nothing done) when the field is missing
// or unset, which the action reports. Allocates nothing.
[[gnu::always_inline]] inline const Cell* object_field(const Cell* object, const Cell* element) {
    const Cell* found = find_field_cell(object, element);
    return found && cell_type(found) != type_id::unset ? found : nullptr;
}

// Leaves a path's result where eval_path leaves it: pushed on the
// argument top as it was at the start, or stored as the only result.
void leave_result(const Cell* value, Cell* saved_top, bool push) {
    Cell result = *value;
    stack::arguments.top = saved_top;
    if (push)
        stack::push(&result);
    else
        stack::set_result_only(&result);
}

// A function! a path ends at, called as one named by that word (element)
// in code. -1 having done nothing when that call does not apply.
[[gnu::always_inline]] inline int32_t call_path_method(const Cell* function, const Cell* element,
                                                       const Cell* code, int32_t position,
                                                       int32_t end, bool push) {
    Cell* const saved_top = stack::arguments.top;
    int32_t after = call_interpreted_from_code(function, element, code, position, end, true);
    if (after < 0) return -1;
    // Pushed, the result is already where it goes: the call's name cell at
    // the start's top.
    if (!push || is_exit_pending()) leave_result(stack::top(), saved_top, push);
    return after;
}

// What a path's step reads from a block (by an integer) or a map (by a
// key), as their eval-path actions read it: none past either end of the
// block or for a key the map lacks. The selector is the element, or a
// get-word's value. Null, having done nothing, when the step needs the
// general walk (a paren, an unset get-word, a block's other selectors).
const Cell none_read = {type_id::none, 0, 0, 0};
[[gnu::always_inline]] inline const Cell* selected_element(const Cell* holder, uint8_t type,
                                                           const Cell* element) {
    const Cell* selector = element;
    if (cell_type(element) == type_id::get_word) {
        selector = bound_value(element);
        if (!selector || cell_type(selector) == type_id::unset) return nullptr;
    } else if (cell_type(element) == type_id::paren) {
        return nullptr;
    }
    if (type == type_id::block) {
        if (cell_type(selector) != type_id::integer) return nullptr;
        return series::pick(const_cast<Cell*>(holder), value::integer_of(selector), selector);
    }
    const Cell* found = map::path_value(holder, selector, false);
    return found ? found : &none_read;
}

// A read through objects' fields, blocks' elements picked by integers and
// maps' values, when nothing traces: each value is found in place and
// nothing is kept on the stack, since nothing on the way allocates or runs.
// elements are the path's cells, head the first word's index, with at least
// one element after it. A function the path ends at, named by a field's word, is
// called as one named by that word in code. Answers -1 having done nothing
// when the path needs the general walk (another kind of value or element,
// a missing or unset field, a function before the end or one called
// another way).
[[gnu::always_inline]] inline int32_t read_object_path(const Cell* current, const Cell* elements,
                                                       int32_t head, int32_t tail, const Cell* code,
                                                       int32_t position, int32_t end, bool get,
                                                       bool push) {
    // Nothing below allocates until the call, which copies what it needs.
    const Cell* element = elements + head + 1;
    const Cell* const last = elements + tail - 1;
    bool field = false;
    for (;; ++element) {
        const uint8_t type = cell_type(current);
        if (type == type_id::object) {
            if (cell_type(element) != type_id::word) return -1;
            current = object_field(current, element);
            field = true;
        } else if (type == type_id::block || type == type_id::map) {
            current = selected_element(current, type, element);
            field = false;
        } else {
            return -1;
        }
        if (!current) return -1;
        if (element == last) break;
        if (!get && is_function_type(cell_type(current))) return -1;
    }
    if (!get && is_function_type(cell_type(current)))
        return field && cell_type(current) == type_id::function
                   ? call_path_method(current, element, code, position, end, push)
                   : -1;
    leave_result(current, stack::arguments.top, push);
    return position;
}

// read_object_path out of line, for eval_path: the general path keeps its
// frame small (a set through a path goes through it too).
[[gnu::noinline]] int32_t read_object_path_out(const Cell* current, const Cell* path, int32_t head,
                                               int32_t tail, const Cell* code, int32_t position,
                                               int32_t end, bool get, bool push) {
    return read_object_path(current, code_cells(path).cells, head, tail, code, position, end, get,
                            push);
}

// The general walk of eval_path, from its first word on.
[[gnu::noinline]] int32_t walk_path(const Cell* path, int32_t head, int32_t tail, const Cell* code,
                                    int32_t position, int32_t end, bool set, bool get, bool push,
                                    bool get_any, bool case_) {
    Cell* const saved_top = stack::arguments.top;
    Cell first_word = *cell_at(path, head);
    gc::Root first_root(&first_word);
    // Read in place when the word is resolved, as a word in code is read.
    const Cell* found = bound_value(&first_word);
    if (!found) found = word::get(&first_word);
    if (is_function_type(cell_type(found))) {
        if (set) fire_script("invalid-path-set", path);
        if (get) fire_script("invalid-path-get", path);
        position = eval_call(found, code, position, end, push, &first_word, path, head, false);
        if (traces(trace_bit::exit))
            trace_event(trace_bit::exit, path, tail, nullptr, push ? stack::top() : stack::base());
        return position;
    }
    if (cell_type(found) == type_id::unset) fire_script("unset-path", path, &first_word);
    // The walk's cells live on the argument stack: they never move.
    Cell* walk = stack::push(found);
    Cell* parent_cell = stack::push_slot();
    value::set_none(parent_cell);
    bool has_parent = false;
    Ref first_context = value::word_context(&first_word);
    if (first_context && first_context != context::global &&
        cell_type(context::owner(first_context)) != type_id::object) {
        *parent_cell = *context::owner(first_context);
        has_parent = true;
    }
    value::set_none(stack::push_slot());
    // A set through more than one step also keeps the first parent and, for
    // every step but the last, the value the step selected from and its
    // selector (see store_back).
    const Cell* first_parent = nullptr;
    Cell* history = nullptr;
    if (set && tail - head > 2) {
        Cell* kept = stack::push(parent_cell);
        if (has_parent) first_parent = kept;
        history = stack::arguments.top;
        for (int32_t index = head + 2; index < tail; ++index) {
            stack::push_slot();
            stack::push_slot();
        }
    }
    Cell* const walk_top = stack::arguments.top;
    if (traces(trace_bit::push)) trace_event(trace_bit::push, path, head, nullptr, walk);
    for (int32_t index = head + 1; index < tail; ++index) {
        if (traces(trace_bit::fetch))
            trace_event(trace_bit::fetch, path, index, nullptr, cell_at(path, index));
        if (!set && !tracing && cell_type(walk) == type_id::object) {
            // A field named by a word: read in place.
            const Cell* element = cell_at(path, index);
            const Cell* field =
                cell_type(element) == type_id::word ? object_field(walk, element) : nullptr;
            if (field) {
                Cell next = *field;
                walk[parent_slot] = walk[current_slot];
                walk[current_slot] = next;
                has_parent = true;
                if (!get && is_function_type(cell_type(&next))) {
                    // A function the path ends at is called as one named by
                    // that word in code.
                    int32_t after = cell_type(&next) == type_id::function && index + 1 == tail
                                        ? call_interpreted_from_code(&walk[current_slot], element,
                                                                     code, position, end, true)
                                        : -1;
                    position = after >= 0 ? after
                                          : eval_call(&next, code, position, end, true, nullptr,
                                                      path, index, false);
                    walk[current_slot] = *stack::top();
                    break;
                }
                continue;
            }
        }
        select_element(path, index, walk, walk_top);
        if (traces(trace_bit::push))
            trace_event(trace_bit::push, path, index, nullptr, &walk[selector_slot]);
        if (cell_type(&walk[selector_slot]) == type_id::unset)
            fire_script("invalid-path", path, cell_at(path, index));
        bool last = index + 1 == tail;
        if (set && !last) {
            Cell* step = &history[2 * (index - head - 1)];
            step[0] = walk[current_slot];
            step[1] = walk[selector_slot];
        }
        const Cell* new_value = set && last ? stack::base() : nullptr;
        Cell* result =
            actions::dispatch_eval_path(walk, &walk[selector_slot], new_value, path, index, case_,
                                        has_parent ? &walk[parent_slot] : nullptr, get, get_any);
        Cell next = *result;
        walk[parent_slot] = walk[current_slot];
        walk[current_slot] = next;
        has_parent = true;
        stack::arguments.top = walk_top;
        if (!set && !get && is_function_type(cell_type(&next))) {
            position = eval_call(&next, code, position, end, true, nullptr, path, index, false);
            walk[current_slot] = *stack::top();
            break;
        }
    }
    // The last step changed the value it selected from in place: a value
    // held by value is only the walk's copy until it is stored back.
    if (set && tail - head >= 2)
        store_back(&walk[parent_slot], tail - head - 2, &first_word, history, first_parent, path,
                   head, case_);
    if (traces(trace_bit::exit)) trace_event(trace_bit::exit, path, tail, nullptr, walk);
    leave_result(&walk[current_slot], saved_top, push);
    return position;
}

// The cell a set through a path writes in a block by an integer selector
// (the element, or a get-word's value), as poke writes it, when nothing
// else would happen: the block has no owner to hear of it and the index
// lies within it. Null otherwise, having done nothing.
Cell* block_cell_to_set(const Cell* block, const Cell* element) {
    if (cell_type(block) != type_id::block || series::has_owner(block)) return nullptr;
    const Cell* selector = element;
    if (cell_type(element) == type_id::get_word) {
        selector = bound_value(element);
        if (!selector) return nullptr;
    }
    if (cell_type(selector) != type_id::integer) return nullptr;
    const int64_t n = value::integer_of(selector);
    const int64_t head = value::series_head(block);
    const int64_t at = n > 0 ? head + n - 1 : head + n;
    CodeCells cells = code_cells(block);
    if (n == 0 || at < 0 || at >= cells.count) return nullptr;
    return const_cast<Cell*>(cells.cells + at);
}

// The value a set through a path changes: the steps before the last
// (elements from head + 1 up to tail - 1) read in place from current, the
// first word's value, as a read reads them. Null when a step needs the
// general walk. Allocates nothing.
[[gnu::always_inline]] inline const Cell* set_path_holder(const Cell* current, const Cell* elements,
                                                          int32_t head, int32_t tail) {
    for (const Cell *element = elements + head + 1, *last = elements + tail - 1; element < last;
         ++element) {
        const uint8_t type = cell_type(current);
        if (type == type_id::object) {
            if (cell_type(element) != type_id::word) return nullptr;
            current = object_field(current, element);
        } else if (type == type_id::block || type == type_id::map) {
            current = selected_element(current, type, element);
        } else {
            return nullptr;
        }
        if (!current) return nullptr;
    }
    return current;
}

// A set through objects' fields, blocks' elements and maps' values, when
// nothing traces: the steps before the last read in place as a read does,
// the last sets an object's field as the object's eval-path action sets it
// (on-change* runs) or a block's element by an integer as poke does (the
// block, which has no owner, is the result, as that action gives it). The
// new value is the result slot's. Answers -1 having done nothing when the
// path needs the general walk.
int32_t set_object_path(const Cell* current, const Cell* path, int32_t head, int32_t tail,
                        int32_t position, bool push) {
    Cell* const saved_top = stack::arguments.top;
    const Cell* elements = code_cells(path).cells;
    current = set_path_holder(current, elements, head, tail);
    if (!current) return -1;
    const Cell* element = elements + tail - 1;
    if (cell_type(current) == type_id::block) {
        Cell* cell = block_cell_to_set(current, element);
        if (!cell) return -1;
        *cell = *stack::base();
        leave_result(current, saved_top, push);
        return position;
    }
    if (cell_type(current) != type_id::object || cell_type(element) != type_id::word) return -1;
    int32_t field = field_index(current, element);
    if (field < 0 || !object::is_settable_name(element)) return -1;
    Cell object = *current;
    leave_result(object::set_field_at(&object, field, stack::base()), saved_top, push);
    return position;
}

// A call through a path whose first word names the function: the short
// call of call_refined_from_code (or of call_refined_native_from_code)
// when it applies, else eval_call. Inlined into its two callers, both out
// of line, so that the other paths keep their registers.
[[gnu::always_inline]] inline int32_t call_path_function(const Cell* function, const Cell* first,
                                                         const Cell* path, int32_t head,
                                                         const Cell* code, int32_t position,
                                                         int32_t end, bool push) {
    int32_t next =
        cell_type(function) == type_id::function
            ? call_refined_from_code(function, first, path, head, code, position, end, push)
            : call_refined_native_from_code(function, first, path, head, code, position, end, push);
    if (next >= 0) return next;
    return eval_call(function, code, position, end, push, first, path, head, false);
}

// A call with refinements through a path met in code, its first word
// naming the function (its value, which nothing has moved): made as
// eval_path makes it, on a copy of the path.
[[gnu::noinline]] int32_t call_path_first(const Cell* function, const Cell* path_cell, int32_t head,
                                          int32_t tail, const Cell* code, int32_t position,
                                          int32_t end, bool push) {
    Cell path = *path_cell;
    gc::Root root(&path);
    position =
        call_path_function(function, cell_at(&path, head), &path, head, code, position, end, push);
    if (traces(trace_bit::exit))
        trace_event(trace_bit::exit, &path, tail, nullptr, push ? stack::top() : stack::base());
    return position;
}

// The general evaluation of a path met in code, on a copy of the path.
[[gnu::noinline]] int32_t eval_path_copy(const Cell* path_cell, const Cell* code, int32_t position,
                                         int32_t end, bool push) {
    Cell path = *path_cell;
    gc::Root root(&path);
    return eval_path(&path, code, position, end, false, false, push, false);
}

} // namespace

const Cell* detail::plain_path_value(const Cell* path) {
    if (tracing) return nullptr;
    CodeCells cells = code_cells(path);
    int32_t head = value::series_head(path);
    if (head < 0 || cells.count - head < 2) return nullptr;
    const Cell* element = cells.cells + head;
    if (cell_type(element) != type_id::word) return nullptr;
    const Cell* current = bound_value(element);
    for (const Cell* end = cells.cells + cells.count; current && ++element < end;) {
        if (cell_type(current) == type_id::block || cell_type(current) == type_id::map) {
            current = selected_element(current, cell_type(current), element);
            continue;
        }
        if (cell_type(current) != type_id::object || cell_type(element) != type_id::word)
            return nullptr;
        current = object_field(current, element);
    }
    return current && is_plain_word_value(cell_type(current)) ? current : nullptr;
}

int32_t detail::assign_path_plain(const Cell* cells, int32_t limit, int32_t position,
                                  PlainOutcome* out) {
    // An assignment in the value would be made before the path is walked.
    if (position + 1 >= limit || cell_type(cells + position + 1) == type_id::set_word) return -1;
    const Cell* path = cells + position;
    const int32_t head = value::series_head(path);
    CodeCells elements = code_cells(path);
    if (head < 0 || elements.count - head < 2 || cell_type(elements.cells + head) != type_id::word)
        return -1;
    const Cell* first = bound_value(elements.cells + head);
    if (!first || (cell_type(first) != type_id::block && elements.count - head == 2)) return -1;
    const Cell* holder = set_path_holder(first, elements.cells, head, elements.count);
    if (!holder) return -1;
    Cell* cell = block_cell_to_set(holder, elements.cells + elements.count - 1);
    if (!cell) return -1;
    // The value's outcome is its own: where a failed attempt stopped is no
    // news of the statement's.
    PlainOutcome value;
    value.stop_op = nullptr;
    int32_t next = eval_plain(cells, limit, position + 1, &value);
    if (next < 0) return -1;
    *cell = value.value;
    // The set-path's frame leaves the block as its result, as a set-word's
    // frame leaves its value.
    out->value = *holder;
    out->shape = PlainShape::assigned;
    return next;
}

int32_t detail::eval_path_in_code(const Cell* path_cell, const Cell* code, int32_t position,
                                  int32_t end, bool push) {
    int32_t head = value::series_head(path_cell);
    if (!tracing && head >= 0) {
        CodeCells cells = code_cells(path_cell);
        if (cells.count - head >= 2 && cell_type(cells.cells + head) == type_id::word) {
            if (const Cell* first_value = bound_value(cells.cells + head)) {
                // Fields and methods of objects, elements of blocks:
                // nothing is copied before the call, and a walk that needs
                // the general one has done nothing.
                if (cell_type(first_value) == type_id::object ||
                    cell_type(first_value) == type_id::block ||
                    cell_type(first_value) == type_id::map) {
                    int32_t after = read_object_path(first_value, cells.cells, head, cells.count,
                                                     code, position, end, false, push);
                    if (after >= 0) return after;
                } else if (is_function_type(cell_type(first_value))) {
                    return call_path_first(first_value, path_cell, head, cells.count, code,
                                           position, end, push);
                }
            }
        }
    }
    return eval_path_copy(path_cell, code, position, end, push);
}

int32_t eval_path(const Cell* path, const Cell* code, int32_t position, int32_t end, bool set,
                  bool get, bool push, bool get_any, bool case_) {
    int32_t head = clamped_index(path);
    int32_t tail = cell_count(path);
    if (head >= tail) fire_script("empty-path", path);
    if (traces(trace_bit::enter)) trace_event(trace_bit::enter, path, head, nullptr, nullptr);
    if (traces(trace_bit::fetch))
        trace_event(trace_bit::fetch, path, head, nullptr, cell_at(path, head));
    const Cell* first = cell_at(path, head);
    if (cell_type(first) != type_id::word) fire_script("word-first", path);
    // A function named by the first word (a call with refinements) needs no
    // walk: eval_call copies the function and its name before it allocates.
    const Cell* first_value = bound_value(first);
    if (first_value && !set && !get && is_function_type(cell_type(first_value))) {
        position = call_path_function(first_value, first, path, head, code, position, end, push);
        if (traces(trace_bit::exit))
            trace_event(trace_bit::exit, path, tail, nullptr, push ? stack::top() : stack::base());
        return position;
    }
    if (first_value && !tracing && tail - head >= 2) {
        int32_t after = set ? set_object_path(first_value, path, head, tail, position, push)
                            : read_object_path_out(first_value, path, head, tail, code, position,
                                                   end, get, push);
        if (after >= 0) return after;
    }
    return walk_path(path, head, tail, code, position, end, set, get, push, get_any, case_);
}

} // namespace zep::interp
