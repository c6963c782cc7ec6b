// object!: class ids, field access, the constructors and the on-set record,
// and the datatype's registration.
#include "datatypes/object.h"

#include "datatypes/context.h"
#include "datatypes/function.h"
#include "datatypes/object_internal.h"
#include "datatypes/ownership.h"
#include "datatypes/registry.h"
#include "datatypes/runtime_words.h"
#include "runtime/base/raise.h"
#include "runtime/gc_roots.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"

namespace zep::object {

uint32_t path_mode = 0;

namespace {

// next_class_id increments before answering, so after a reset the first id handed out is
// first_class_id + 1.
int32_t class_counter = first_class_id;
// select_word answers a pointer to this shared const none when a word is absent; callers must not
// write through it.
const Cell none_cell = {type_id::none, 0, 0, 0};

Cell* record_cells(Ref record) {
    return node_cells(record);
}

} // namespace

// ---- Class ids and field access ------------------------------------------------

int32_t next_class_id() {
    return ++class_counter;
}

void reset_class_ids() {
    class_counter = first_class_id;
}

// Tests for an object! cell whose data2, its class id, equals class_id; is_field_of_class runs the
// same test.
bool is_word_of_class(const Cell* value, int32_t class_id) {
    return cell_type(value) == type_id::object && static_cast<int32_t>(value->data2) == class_id;
}

bool is_field_of_class(const Cell* value, int32_t class_id) {
    return is_word_of_class(value, class_id);
}

// Answers the word's index in the object's context, negative when absent, as select_word relies
// on.
int32_t find_word(const Cell* object, const Cell* word) {
    return context::find_symbol(object->data1, value::word_symbol(word), true);
}

const Cell* select_word(const Cell* object, const Cell* word) {
    int32_t index = find_word(object, word);
    if (index < 0) return &none_cell;
    return context::value_at(object->data1, index);
}

Cell* get_values(const Cell* object) {
    return context::values(object->data1);
}

uint32_t count_words(const Cell* object) {
    return context::word_count(object->data1);
}

void clear_new_line_marks(const Cell* block) {
    Ref node = value::series_node(block);
    uint32_t total = node_cell_count(node);
    int32_t head = value::series_head(block);
    // The head is clamped into 0..total, and the new-line flag is cleared only from there to the
    // tail.
    uint32_t start = head < 0 ? 0 : static_cast<uint32_t>(head) > total ? total : head;
    Cell* cells = node_cells(node);
    for (uint32_t i = start; i < total; ++i) cells[i].header &= ~cell_flag_new_line;
}

void clear_changed_marks(Ref context) {
    context::clear_assigned(context);
}

// ---- Constructors ----------------------------------------------------------------

Cell* make_empty(Cell* target, uint32_t slots) {
    // The context's owner cell is set to the object as well, so the context can reach its object;
    // class id and on-set record start at 0.
    Ref context = context::make_node(slots, false, true, 0, context::kind::object);
    Cell made;
    value::set_cell(&made, type_id::object, context, 0, 0);
    *context::owner(context) = made;
    *target = made;
    return target;
}

Cell* push(Ref context, int32_t class_id) {
    // An empty values buffer is grown if it lacks room for one cell per word, then filled with
    // unset; a buffer that already holds values is left as it is. The context is rooted because
    // expand allocates, and the owner cell is refreshed with the new class id before the push.
    gc::RootRef guard(context);
    SeriesBuffer* v = node_buffer(context::header(context)->data2);
    if (v->tail == v->head) {
        uint32_t words = context::word_count(context);
        if (uint64_t{words} * sizeof(Cell) > v->size)
            v = series::expand(v, uint64_t{words} * sizeof(Cell));
        auto* cells = reinterpret_cast<Cell*>(buffer_head(v));
        for (uint32_t i = 0; i < words; ++i) value::set_unset(&cells[i]);
        v->tail = v->head + words * sizeof(Cell);
    }
    Cell made;
    value::set_cell(&made, type_id::object, context, static_cast<uint32_t>(class_id), 0);
    *context::owner(context) = made;
    return stack::push(&made);
}

Ref make_on_set(int32_t on_change_index, int32_t on_change_slots, Ref on_change_spec,
                int32_t on_deep_index, int32_t on_deep_slots, Ref on_deep_spec) {
    // Builds a two-cell record, one block! cell per handler, with the handler's spec node in
    // data2. Its data1 packs the index in the high 16 bits and the slot count in the low 16: index
    // 3 with 5 slots gives 0x00030005, index -1 becomes 0xFFFF, and negative slots become 0. Both
    // specs are rooted because the allocation may collect.
    gc::RootRef spec1(on_change_spec);
    gc::RootRef spec2(on_deep_spec);
    Ref record = series::alloc_cells(2);
    SeriesBuffer* b = node_buffer(record);
    b->tail = b->head + 2 * sizeof(Cell);
    Cell* cells = record_cells(record);
    auto word2 = [](int32_t index, int32_t slots) {
        uint32_t i = index < 0 ? 0xFFFFu : static_cast<uint32_t>(index) & 0xFFFFu;
        return i << 16 | (static_cast<uint32_t>(slots < 0 ? 0 : slots) & 0xFFFFu);
    };
    value::set_cell(&cells[record_cell::on_change], type_id::block,
                    word2(on_change_index, on_change_slots), on_change_spec, 0);
    value::set_cell(&cells[record_cell::on_deep_change], type_id::block,
                    word2(on_deep_index, on_deep_slots), on_deep_spec, 0);
    return record;
}

namespace {

// The indexes of on-change* and on-deep-change* in the context (-1 when
// absent): a word list of up to scan_limit words is read once for both,
// which costs less than two probes of its table.
void find_handler_words(Ref context, int32_t index[2]) {
    // Over 32 words, each symbol is looked up in the table. Otherwise alias-resolved symbols are
    // compared in one pass, where the last match wins, and an empty list leaves both at -1.
    constexpr uint32_t scan_limit = 32;
    uint32_t symbols[2] = {words::symbol_of_global(words::global::on_change),
                           words::symbol_of_global(words::global::on_deep_change)};
    uint32_t count = context::word_count(context);
    if (count > scan_limit) {
        for (int k = 0; k < 2; ++k) index[k] = context::find_symbol(context, symbols[k], true);
        return;
    }
    index[0] = index[1] = -1;
    if (count == 0) return;
    const symbol::Aliases aliases;
    uint32_t sought[2] = {aliases.resolve(symbols[0]), aliases.resolve(symbols[1])};
    const Cell* words = context::word_at(context, 0);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t canonical = aliases.resolve(words[i].data2);
        for (int k = 0; k < 2; ++k)
            if (canonical == sought[k]) index[k] = static_cast<int32_t>(i);
    }
}

} // namespace

Ref init_on_set(Ref context) {
    // A word list found without handler words carries the mark, which its
    // copies (objects made from a prototype) take along until a word is
    // added: they need not look again.
    Ref words = context::word_table(context);
    // Answers 0, with no record, when the list carries the mark or holds neither handler word.
    // Each handler found must be a function! or routine!, else bad-field-set fires with its word
    // and type. A handler with an unread spec keeps 0 slots and no spec node in the record.
    if (hash::word_list_marked(words)) return 0;
    gc::RootRef guard(context);
    int32_t index[2];
    find_handler_words(context, index);
    if (index[0] < 0 && index[1] < 0) {
        hash::mark_word_list(context::word_table(context));
        return 0;
    }
    int32_t slots[2] = {0, 0};
    Ref specs[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        if (index[k] < 0) continue;
        Cell handler = *context::value_at(context, index[k]);
        uint8_t t = cell_type(&handler);
        if (t != type_id::function && t != type_id::routine) {
            Cell word = context::word_of(context, index[k]);
            Cell type;
            value::set_datatype(&type, t);
            error::fire(error::Category::script, "bad-field-set", &word, &type);
        }
        // A handler whose spec is not read yet counts its slots at its first
        // call (the record's spec differs from the function's).
        if (function::is_spec_unread(&handler)) continue;
        specs[k] = handler.data2;
        slots[k] = detail::local_slots(handler.data2);
    }
    return make_on_set(index[0], slots[0], specs[0], index[1], slots[1], specs[1]);
}

namespace {

// Every field's series becomes owned by the object under the field's word.
void bind_fields(const Cell* object_cell) {
    // The object is kept on the stack while fields are bound, and the context is read again
    // through that copy for each field. Each field is bound under its word and then written back.
    Cell* object = stack::push(object_cell);
    Ref context = object->data1;
    uint32_t count = context::word_count(context);
    for (uint32_t i = 0; i < count; ++i) {
        Cell* field = stack::push(context::value_at(object->data1, static_cast<int32_t>(i)));
        Cell* word = stack::push_slot();
        *word = context::word_of(object->data1, static_cast<int32_t>(i));
        ownership::bind_flag(field, object, word);
        *context::value_at(object->data1, static_cast<int32_t>(i)) = *field;
        stack::pop(2);
    }
    stack::pop(1);
}

} // namespace

void install_on_set(Cell* object) {
    // A word list marked as holding no handler words needs no record.
    if (hash::word_list_marked(context::word_table(object->data1))) {
        object->data3 = 0;
        *context::owner(object->data1) = *object;
        return;
    }
    Cell* held = stack::push(object);
    Ref record = init_on_set(held->data1);
    held->data3 = record;
    *context::owner(held->data1) = *held;
    if (has_on_deep_change(held)) bind_fields(held);
    *object = *held;
    stack::pop(1);
}

bool has_on_change(const Cell* object) {
    // A record of 0 means neither handler; otherwise the packed word is tested against no_handler.
    Ref record = object->data3;
    return record && record_cells(record)[record_cell::on_change].data1 < no_handler;
}

bool has_on_deep_change(const Cell* object) {
    Ref record = object->data3;
    return record && record_cells(record)[record_cell::on_deep_change].data1 < no_handler;
}

// ---- Registration -------------------------------------------------------------------

void init() {
    datatype::SlotList slots;
    slots.set<action_slot::make>(&make)
        .set<action_slot::reflect>(&reflect)
        .set<action_slot::form>(&form)
        .set<action_slot::mold>(&mold)
        .set<action_slot::eval_path>(&eval_path)
        .set<action_slot::compare>(&compare)
        .set<action_slot::copy>(&copy)
        .set<action_slot::put>(&put)
        .set<action_slot::select>(&select)
        .set<action_slot::modify>(&modify);
    datatype::register_type(type_id::object, type_id::context, "object!", slots);
    // Gives context code the object's on-change check and call through object_hooks, and ownership
    // code the on-deep-change firing.
    context::object_hooks = {&detail::hook_has_on_change, &detail::hook_call_on_change};
    ownership::set_fire_hook(&fire_on_deep_change);
}

} // namespace zep::object
