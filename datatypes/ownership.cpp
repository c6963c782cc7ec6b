/*
 * Keeps the global owner table that links a series to the object holding it, and reports changes
 * made to owned series. bind walks a value, flags each series it finds as owned and adds a record
 * of the series, the owner and the field word; unbind walks the same way and clears those flags
 * and records. check finds the record for a changed series and passes copies to the fire hook.
 * init must run before bind. check and owner_of answer that there is no owner while the table is
 * 0, and forget clears the table, the hook and the notifier together.
 */
#include "datatypes/ownership.h"

#include "datatypes/context.h"
#include "datatypes/cycles.h"
#include "runtime/base/raise.h"
#include "runtime/case_change.h"
#include "runtime/case_fold.h"
#include "runtime/collector.h"
#include "runtime/hashtable.h"
#include "runtime/symbol.h"
#include "runtime/type_sets.h"
#include "runtime/value_make.h"

namespace zep::ownership {

namespace {

// This is 0 until init and after forget. The collector is given the address of this variable, so
// it always sees the current table.
Ref owner_table = 0;
FireHook fire_hook = nullptr;
// The action words that check receives for a case change. init binds them in the global context.
Cell uppercase_word{};
Cell lowercase_word{};

// The series and contexts being walked by bind or unbind sit on the cycle
// stack: a block that contains itself, or an object that holds itself, is
// walked once, and too deep a nesting raises internal too-deep.
struct CycleEntry {
    explicit CycleEntry(Ref node) { cycles::push(node); }
    ~CycleEntry() { cycles::pop(); }
    CycleEntry(const CycleEntry&) = delete;
    CycleEntry& operator=(const CycleEntry&) = delete;
};

bool is_ownable(uint8_t type) {
    return type_set::is_series(type) || type == type_id::bitset;
}

// Walks the cells of a block-like series from `head`, unless it is already
// being walked.
// Every visit may allocate: the cell is found again from the node each time.
template <class Visit> void walk_cells(Ref node, int32_t head, Visit&& visit) {
    if (cycles::find(node)) return;
    CycleEntry entry(node);
    // The count is read again at each step, so the walk follows cells that a visit adds or
    // removes. A negative head starts the walk at 0.
    for (uint32_t i = head < 0 ? 0 : static_cast<uint32_t>(head); i < node_cell_count(node); ++i)
        visit(node_cells(node) + i);
}

// Walks the fields of an object's context with their words.
template <class Visit> void walk_fields(Ref context_node, Visit&& visit) {
    if (cycles::find(context_node)) return;
    CycleEntry entry(context_node);
    for (uint32_t i = 0; i < context::word_count(context_node); ++i) {
        // The values are fetched again for each field, because a visit may allocate. A context
        // without values ends the walk.
        Cell* values = context::values(context_node);
        if (!values) return;
        Cell word = context::word_of(context_node, static_cast<int32_t>(i));
        visit(&values[i], &word);
    }
}

bool has_owner_flag(Ref context_node) {
    return (context::header(context_node)->header & context_owner_flag) != 0;
}

// When the flag is already set, this returns without writing a record, so the series keeps the
// owner it had. An image! keeps its flag in the given cell, not in the buffer.
void record_owner(Cell* value, const Cell* owner, const Cell* word) {
    Ref node = value::series_node(value);
    SeriesBuffer* b = node_buffer(node);
    if (cell_type(value) == type_id::image) {
        if (value->header & image_owned_flag) return;
        value->header |= image_owned_flag;
    } else {
        if (b->flags & series_flag::owned) return;
        b->flags |= series_flag::owned;
    }
    // put_new may allocate: the record's cells are written from copies.
    Cell series = *value, owner_copy = *owner, word_copy = *word;
    Cell* record = hash::put_new(owner_table, node);
    record[0] = series;
    record[1] = owner_copy;
    record[2] = word_copy;
}

void drop_owner(Cell* value) {
    Ref node = value::series_node(value);
    if (cell_type(value) == type_id::image)
        value->header &= ~image_owned_flag;
    else
        node_buffer(node)->flags &= ~series_flag::owned;
    if (Cell* record = hash::find_key(owner_table, node)) {
        for (int i = 0; i < 3; ++i) value::set_unset(&record[i]);
        hash::remove_by_pointer(owner_table, node);
    }
}

void bind_value(Cell* value, const Cell* owner, const Cell* word) {
    uint8_t type = cell_type(value);
    if (is_ownable(type)) {
        Cell series = *value;
        record_owner(value, owner, word); // value may be stale from here on
        // The contents are walked through the copy taken before record_owner. The owner and word
        // passed down stay those of the outer field.
        if (type_set::is_block_like(type)) {
            walk_cells(value::series_node(&series), value::series_head(&series),
                       [&](Cell* item) { bind_value(item, owner, word); });
        }
        return;
    }
    // A nested object gets no record of its own: its fields are bound with their own words but
    // with the same owner. The object is skipped when its context has the owner flag, and a field
    // holding the owner itself is skipped too.
    if (type == type_id::object) {
        Ref context_node = value->data1;
        if (has_owner_flag(context_node)) return;
        Ref owner_context = owner->data1;
        walk_fields(context_node, [&](Cell* field, const Cell* field_word) {
            if (cell_type(field) == type_id::object && field->data1 == owner_context) return;
            bind_value(field, owner, field_word);
        });
    }
}

void unbind_value(Cell* value) {
    uint8_t type = cell_type(value);
    if (is_ownable(type)) {
        Cell series = *value;
        drop_owner(value);
        if (type_set::is_block_like(type)) {
            walk_cells(value::series_node(&series), value::series_head(&series),
                       [](Cell* item) { unbind_value(item); });
        }
        return;
    }
    // An object whose context has the owner flag is not walked, the same case bind skips.
    if (type == type_id::object && !has_owner_flag(value->data1)) {
        walk_fields(value->data1, [](Cell* field, const Cell*) { unbind_value(field); });
    }
}

void notify_case_change(const Cell* series, int direction, uint32_t index, uint32_t count) {
    // Any direction other than to_upper counts as lowercase. No new value is given, so the hook
    // receives none.
    const Cell* word = direction == case_::to_upper ? &uppercase_word : &lowercase_word;
    check(series, word, nullptr, static_cast<int32_t>(index), static_cast<int32_t>(count));
}

} // namespace

void init() {
    owner_table = hash::make_table(initial_entries, nullptr, hash::kind::owners, 3);
    value::set_word(&uppercase_word, type_id::word, context::global, symbol::make("uppercase"));
    value::set_word(&lowercase_word, type_id::word, context::global, symbol::make("lowercase"));
    case_::set_change_notifier(notify_case_change);
    gc::set_weak_table(&owner_table);
}

void forget() {
    gc::set_weak_table(nullptr);
    owner_table = 0;
    fire_hook = nullptr;
    case_::set_change_notifier(nullptr);
}

void bind(Cell* value, const Cell* owner, const Cell* word) {
    // owner and word are copied into locals before the walk, which allocates.
    Cell owner_copy = *owner, word_copy = *word;
    bind_value(value, &owner_copy, &word_copy);
}

void bind_flag(Cell* value, const Cell* owner, const Cell* word) {
    Cell owner_copy = *owner;
    bind(value, &owner_copy, word);
    // The flag is set after the walk. From then on, bind and unbind do not descend into this
    // owner's object when they reach it.
    context::header(owner_copy.data1)->header |= context_owner_flag;
}

void unbind(Cell* value) {
    unbind_value(value);
}

const Cell* owner_of(Ref node) {
    // The returned cell is inside the table record, at index 1.
    Cell* record = owner_table ? hash::find_key(owner_table, node) : nullptr;
    return record ? &record[1] : nullptr;
}

bool check(const Cell* series, const Cell* action, const Cell* new_value, int32_t index,
           int32_t part) {
    if (!owner_table) return false;
    uint8_t type = cell_type(series);
    // An object! is looked up by its context and needs no flag. An image! is tested by the flag in
    // its cell, and any other series by its buffer flag.
    Ref key = type == type_id::object ? series->data1 : value::series_node(series);
    if (type == type_id::image
            ? !(series->header & image_owned_flag)
            : type != type_id::object && !(node_buffer(key)->flags & series_flag::owned))
        return false;
    Cell* record = hash::find_key(owner_table, key);
    // A record whose owner cell has a data3 of 0 counts as having no owner to notify.
    if (!record || record[1].data3 == 0) return false;
    if (fire_hook) {
        // The handler runs code: everything it is given is a copy.
        Cell owner = record[1], word = record[2], value = *series, act = *action, fresh;
        if (new_value)
            fresh = *new_value;
        else
            value::set_none(&fresh);
        fire_hook(&owner, &word, &value, &act, &fresh, index, part);
    }
    return true;
}

Ref table() {
    return owner_table;
}

void sweep() {
    if (owner_table) hash::sweep_unmarked(owner_table);
}

void set_fire_hook(FireHook hook) {
    fire_hook = hook;
}

} // namespace zep::ownership

namespace zep::series {

uint32_t node_flags(const Cell* value) {
    return node_buffer(value::series_node(value))->flags;
}

} // namespace zep::series
