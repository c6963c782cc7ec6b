// map! keys and entries: normalisation, lookup, adding, reviving and
// removing entries, and the actions that read or change them.
#include <cmath>
#include <cstring>

#include "datatypes/block.h"
#include "datatypes/cycles.h"
#include "datatypes/map.h"
#include "datatypes/map_internal.h"
#include "datatypes/registry.h"
#include "datatypes/runtime_words.h"
#include "datatypes/series.h"
#include "datatypes/word.h"
#include "runtime/base/raise.h"
#include "runtime/cell_ops.h"
#include "runtime/gc_roots.h"
#include "runtime/hash_map_keys.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/type_sets.h"
#include "runtime/value_make.h"

namespace zep::map {

using namespace detail;
using error::Category;

namespace {

bool is_word_key(uint8_t type) {
    return type >= type_id::word && type <= type_id::get_word;
}

bool is_text_key(uint8_t type) {
    return type_set::is_any_string(type) || type == type_id::binary;
}

Cell block_of(const Cell* map) {
    Cell block;
    value::set_series(&block, type_id::block, map->data2);
    return block;
}

Cell datatype_cell(uint8_t type) {
    Cell cell;
    value::set_datatype(&cell, type);
    return cell;
}

[[noreturn]] void bad_to(const Cell* spec) {
    Cell type = datatype_cell(type_id::map);
    error::fire(Category::script, "bad-to-arg", &type, spec);
}

// Refuses a key of a type the map does not accept, naming the path.
void check_key(const Cell* key, const Cell* path) {
    if (is_valid_key_type(cell_type(key))) return;
    Cell none;
    value::set_none(&none);
    Cell type = datatype_cell(cell_type(key));
    error::fire(Category::script, "invalid-path", path ? path : &none, &type);
}

// Indexes the key at key_index. A growth rehash counts every indexed key,
// removed ones too, as live: the count is corrected then.
void index_key(Cell* map, int32_t key_index) {
    Ref table = table_of(map);
    uint32_t buckets = hash::table_at(table)->buckets;
    hash::put_key(table, cells_of(map) + key_index);
    hash::Table* t = hash::table_at(table);
    if (t->buckets == buckets) return;
    uint32_t removed = 0;
    for (int32_t i = 0; i + 1 < total_cells(map); i += 2)
        if (is_removed(map, i)) ++removed;
    t->size -= removed;
}

// The stored key as find answers it: a set-word key as a word.
Cell* push_key(const Cell* map, int32_t key_index) {
    Cell* cell = stack::push(cells_of(map) + key_index);
    if (cell_type(cell) == type_id::set_word) value::set_type(cell, type_id::word);
    return cell;
}

Cell* push_none() {
    Cell* cell = stack::push_slot();
    value::set_none(cell);
    return cell;
}

// lookup for a string! key sought by its units whose quick lookup
// (hash::quick_string_item) found nothing: the table's probe, which
// allocates nothing and does not keep the key, and lookup when it finds a
// removed entry ignoring case. *entry gets the entry's key cell in the
// backing block, valid until the next allocation, or null.
[[gnu::always_inline]] inline int32_t find_probed(const Cell* map, const Cell* key,
                                                  const hash::ByteKey& k,
                                                  const hash::map_keys::UnitWords& w,
                                                  Cell** entry) {
    int32_t index = hash::probe_string_item(table_of(map), map->data2, key, k, w);
    *entry = index >= 0 ? cells_of(map) + index : nullptr;
    if (index < 0 || k.code != case_insensitive || (*entry)[1].header != 0) return index;
    index = lookup(map, key, k.code);
    *entry = index >= 0 ? cells_of(map) + index : nullptr;
    return index;
}

// select and put for keys other than one-byte string! keys, and put past
// its quick lookup: out of line and called last, so that put's quick
// lookup saves no registers.
[[gnu::noinline]] Cell* select_looked_up(const Cell* map, const Cell* key, int mode) {
    int32_t index = lookup(map, key, mode);
    if (index < 0 || is_removed(map, index)) return push_none();
    return cells_of(map) + index + 1;
}

// Sets an entry's value, reviving a removed one; answers the value.
Cell* put_at(const Cell* map, Cell* entry, Cell* value) {
    if (entry[1].header == 0) ++hash::table_at(table_of(map))->size;
    entry[1] = *value;
    return value;
}

Cell* put_new(Cell* map, Cell* key, Cell* value) {
    int32_t index = add_entry(map, key, nullptr);
    return put_at(map, cells_of(map) + index, value);
}

[[gnu::noinline]] Cell* put_probed(Cell* map, Cell* key, Cell* value, hash::ByteKey k) {
    Cell* entry;
    if (find_probed(map, key, k, {}, &entry) < 0) return put_new(map, key, value);
    return put_at(map, entry, value);
}

[[gnu::noinline]] Cell* put_looked_up(Cell* map, Cell* key, Cell* value) {
    int32_t index = lookup(map, key, case_sensitive);
    if (index < 0) return put_new(map, key, value);
    return put_at(map, cells_of(map) + index, value);
}

int mode_of(bool case_, bool same) {
    return same ? identity : case_ ? case_sensitive : case_insensitive;
}

bool is_field(const Cell* field, const char* name) {
    return word::is_any_word_type(cell_type(field)) &&
           symbol::resolve(value::word_symbol(field)) == symbol::resolve(symbol::make(name));
}

// The number of a make spec as a 32-bit count (math overflow when a float
// is out of range).
int32_t count_of(const Cell* spec) {
    if (cell_type(spec) == type_id::integer) return value::integer_of(spec);
    double d = value::double_of(spec);
    if (std::isnan(d) || d >= 2147483648.0 || d <= -2147483649.0)
        error::fire(Category::math, "overflow");
    return static_cast<int32_t>(d);
}

void normalize_hook(Cell* key) {
    normalize_key(key, nullptr);
}

} // namespace

namespace detail {

int32_t lookup(const Cell* map, const Cell* key, int mode) {
    if (cell_type(key) != type_id::string && !is_valid_key_type(cell_type(key))) return -1;
    Cell search = *key;
    int32_t index = hash::find_map_item(table_of(map), &search, mode);
    if (index < 0) return -1;
    if (mode != case_insensitive || !is_removed(map, index)) return index;
    // Keys differing only in case can stand side by side (put is
    // case-sensitive): a removed one must not hide a live one.
    if (type_set::is_any_word(cell_type(&search))) value::set_type(&search, type_id::set_word);
    int32_t cursor = -1, step = 0, live = -1;
    while (const Cell* other = hash::find_from(table_of(map), &search, &cursor, &step)) {
        int32_t at = static_cast<int32_t>(other - cells_of(map));
        if (!is_removed(map, at) && (live < 0 || at < live)) live = at;
    }
    return live >= 0 ? live : index;
}

int32_t add_entry(Cell* map, const Cell* key, const Cell* path) {
    check_key(key, path);
    Cell* copy = stack::push(key);
    normalize_key(copy, path);
    Cell block = block_of(map);
    block::append_value(&block, copy);
    Cell unset;
    value::set_unset(&unset);
    block::append_value(&block, &unset);
    stack::pop(1);
    int32_t index = total_cells(map) - 2;
    index_key(map, index);
    return index;
}

void set_value(Cell* map, int32_t key_index, const Cell* value) {
    if (is_removed(map, key_index)) ++hash::table_at(table_of(map))->size;
    cells_of(map)[key_index + 1] = *value;
}

} // namespace detail

bool is_valid_key_type(uint8_t type) {
    switch (type) {
    case type_id::char_:
    case type_id::integer:
    case type_id::float_:
    case type_id::refinement:
    case type_id::issue:
    case type_id::pair:
    case type_id::percent:
    case type_id::tuple:
    case type_id::time:
    case type_id::date:
    case type_id::money:
    case type_id::point2d:
    case type_id::point3d:
        return true;
    default:
        return is_word_key(type) || is_text_key(type);
    }
}

void normalize_key(Cell* key, const Cell* path) {
    uint8_t type = cell_type(key);
    check_key(key, path);
    if (is_word_key(type)) {
        key->header = type_id::set_word;
    } else if (is_text_key(type)) {
        int32_t head = value::series_head(key);
        uint32_t start = head < 0 ? 0 : static_cast<uint32_t>(head);
        // The key may lie in the map's block, which the copy can move.
        gc::RootPointer<Cell> follow(key);
        Ref copy = series::copy_range(key, start, UINT32_MAX);
        value::set_series(key, type, copy);
    }
}

Cell* make_at(Cell* block, uint32_t size) {
    Ref table = hash::make_table(size, block, hash::kind::map, 0);
    block->header = type_id::map;
    block->data1 = 0;
    block->data3 = table;
    return block;
}

Cell* push(const Cell* map) {
    return stack::push(map);
}

int32_t count(const Cell* map) {
    return static_cast<int32_t>(hash::table_at(table_of(map))->size);
}

namespace {

// make and to: `to` refuses a number.
Cell* build(Cell* result, const Cell* spec, bool is_to) {
    uint8_t spec_type = cell_type(spec);
    Cell made;
    uint32_t size;
    if (spec_type == type_id::integer || spec_type == type_id::float_) {
        if (is_to) bad_to(spec);
        int32_t n = count_of(spec);
        if (n < 0) error::fire(Category::script, "out-of-range", spec);
        // Two cells an entry: a count the arena can never hold is refused
        // before anything is made.
        uint64_t cells = uint64_t{static_cast<uint32_t>(n)} * 2;
        if (cells * sizeof(Cell) > memory::max_data_size || cells > (1u << 29))
            error::fire_named(Category::internal, "no-memory");
        size = static_cast<uint32_t>(cells);
        block::make_at(&made, static_cast<int32_t>(size));
    } else if (type_set::is_any_list(spec_type)) {
        Cell source = *spec;
        int32_t length = block::length(&source);
        if (length % 2 != 0) error::fire(Category::script, "invalid-arg", spec);
        Cell* first = block::head_cell(&source);
        for (int32_t i = 0; i < length; i += 2) check_key(first + i, nullptr);
        made = *block::copy_to_stack(&source, false, false);
        stack::pop(1);
        made.header = type_id::block;
        made.data3 = 0;
        Cell* cells = block::head_cell(&made);
        for (int32_t i = 0; i < length; ++i) value::clear_line_flag(&cells[i].header);
        size = static_cast<uint32_t>(length);
    } else if (spec_type == type_id::map) {
        Cell source = *spec;
        return copy(&source, result, nullptr, false, nullptr);
    } else {
        bad_to(spec);
    }
    if (size == 0) size = 2;
    Cell* slot = stack::push(&made);
    make_at(slot, size);
    *result = *slot;
    stack::pop(1);
    return result;
}

} // namespace

Cell* make(Cell* result, const Cell* spec, uint8_t) {
    return build(result, spec, false);
}

Cell* to(Cell* result, const Cell* spec, uint8_t) {
    return build(result, spec, true);
}

Cell* reflect(Cell* value, const Cell* field) {
    bool words = is_field(field, "words");
    bool values = is_field(field, "values");
    bool body = is_field(field, "body");
    if (!words && !values && !body) error::fire(Category::internal, "not-done");
    // Appending collects when the result grows: the map's block may be
    // renumbered then.
    Cell map = *value;
    gc::Root keep(&map);
    Cell* out = block::push_new(count(&map) * (body ? 2 : 1));
    for (int32_t i = 0; i + 1 < total_cells(&map); i += 2) {
        if (is_removed(&map, i)) continue;
        if (words || body) {
            Cell key = cells_of(&map)[i];
            if (words && cell_type(&key) == type_id::set_word) value::set_type(&key, type_id::word);
            if (body) key.header |= cell_flag_new_line;
            block::append_value(out, &key);
        }
        if (values || body) {
            Cell item = cells_of(&map)[i + 1];
            block::append_value(out, &item);
        }
    }
    return out;
}

Cell* eval_path(Cell* parent, const Cell* selector, const Cell* value, const Cell* path,
                bool case_) {
    if (!value) {
        const Cell* found = path_value(parent, selector, case_);
        return found ? stack::push(found) : push_none();
    }
    int32_t index = lookup(parent, selector, case_ ? case_sensitive : case_insensitive);
    Cell* kept = stack::push(value);
    if (index < 0) index = add_entry(parent, selector, path);
    set_value(parent, index, kept);
    return kept;
}

const Cell* path_value(const Cell* map, const Cell* selector, bool case_) {
    int32_t index = lookup(map, selector, case_ ? case_sensitive : case_insensitive);
    if (index < 0 || is_removed(map, index)) return nullptr;
    return cells_of(map) + index + 1;
}

Cell* put(Cell* map, Cell* key, Cell* value, bool) {
    // The key and the value are the action's arguments, frame cells that
    // stay put while the lookup and a new entry allocate; the value is the
    // answer.
    hash::ByteKey k;
    if (cell_type(key) != type_id::string || !hash::byte_key(key, case_sensitive, &k))
        return put_looked_up(map, key, value);
    if (Cell* entry = hash::quick_string_item(table_of(map), map->data2, k, {}))
        return put_at(map, entry, value);
    return put_probed(map, key, value, k);
}

Cell* remove(Cell* map, Cell* part, Cell* key) {
    (void)part;
    if (!series::is_given(key)) error::fire(Category::script, "missing-arg");
    int32_t index = lookup(map, key, case_sensitive);
    if (index >= 0 && !is_removed(map, index)) {
        cells_of(map)[index + 1].header = 0;
        --hash::table_at(table_of(map))->size;
    }
    return map;
}

Cell* find(Cell* map, Cell* value, Cell*, bool, bool case_, bool same, bool, Cell*, Cell*, bool,
           bool, bool, bool) {
    int32_t index = lookup(map, value, mode_of(case_, same));
    if (index < 0 || is_removed(map, index)) return push_none();
    return push_key(map, index);
}

Cell* select(Cell* map, Cell* value, Cell*, bool, bool case_, bool same, bool, Cell*, Cell*, bool,
             bool) {
    // The answer is the value cell in the backing block: the action copies
    // it into its result before anything allocates.
    int mode = mode_of(case_, same);
    hash::ByteKey k;
    if (cell_type(value) != type_id::string || !hash::byte_key(value, mode, &k))
        return select_looked_up(map, value, mode);
    hash::map_keys::UnitWords w = hash::key_words(k);
    Cell* entry = hash::quick_string_item(table_of(map), map->data2, k, w);
    if (entry && entry[1].header != 0) return entry + 1;
    // The probe stays inline: a lookup that misses the checks would
    // otherwise pay a call and a frame besides this one's.
    int32_t index = find_probed(map, value, k, w, &entry);
    if (index < 0 || entry[1].header == 0) return push_none();
    return entry + 1;
}

int32_t length(Cell* map) {
    return count(map);
}

Cell* clear(Cell* map) {
    hash::clear_all(table_of(map));
    return map;
}

Cell* copy(Cell* map, Cell* destination, const Cell*, bool deep, const Cell*) {
    // Copying the block collects when it is large: the source's block and
    // table may be renumbered then.
    Cell source = *map;
    gc::Root keep(&source);
    if (deep && cycles::find(source.data2)) {
        cycles::reset();
        error::fire(Category::internal, "no-cycle");
    }
    // The block copy enters the backing block (this map's node) on the cycle
    // stack itself: entering it here first made it meet its own node.
    Cell block = block_of(&source);
    Cell* copied = stack::push_slot();
    value::set_none(copied);
    block::copy(&block, copied, nullptr, deep, nullptr);
    Ref table = hash::copy_table(table_of(&source), copied->data2);
    Cell made = source;
    made.data1 = 0;
    made.data2 = copied->data2;
    made.data3 = table;
    stack::pop(1);
    *destination = made;
    return destination;
}

Cell* extend(Cell* map, const Cell* spec, bool case_) {
    // Adding entries collects now and then: a source map's block may be
    // renumbered then.
    Cell source = *spec;
    gc::Root keep(&source);
    bool from_map = cell_type(&source) == type_id::map;
    int32_t first = from_map ? 0 : value::series_head(&source);
    int32_t total = from_map ? total_cells(&source) : series::total_length(&source);
    if (first < 0) first = 0;
    if (!from_map && (total - first) % 2 != 0) error::fire(Category::script, "invalid-arg", spec);
    auto cell_at = [&](int32_t i) {
        return from_map ? cells_of(&source) + i : block::cell_at(&source, i);
    };
    for (int32_t i = first; i + 1 < total; i += 2) {
        if (from_map && is_removed(&source, i)) continue;
        check_key(cell_at(i), nullptr);
    }
    int mode = case_ ? case_sensitive : case_insensitive;
    for (int32_t i = first; i + 1 < total; i += 2) {
        if (from_map && is_removed(&source, i)) continue;
        Cell key = *cell_at(i);
        Cell* kept = stack::push(cell_at(i + 1));
        int32_t index = lookup(map, &key, mode);
        if (index < 0) index = add_entry(map, &key, nullptr);
        set_value(map, index, kept);
        stack::pop(1);
    }
    return map;
}

bool foreach_step(const Cell* words, Cell* map, int32_t word_count, SetLoopWord set, void* loop) {
    int32_t position = value::series_head(map);
    if (position < 0) position = 0;
    bool any = false;
    for (int32_t w = 0; w < word_count; ++w) {
        // The words block is read again for each word (setting one may run
        // a change handler); a block the body cut short has no word there.
        SeriesBuffer* wb = node_buffer(words->data2);
        int32_t at = value::series_head(words) + w;
        if (at < 0 || at >= static_cast<int32_t>((wb->tail - wb->head) / sizeof(Cell)))
            error::fire(Category::script, "invalid-arg", words);
        Cell* word = reinterpret_cast<Cell*>(buffer_head(wb)) + at;
        if (!is_word_key(cell_type(word))) error::fire(Category::script, "invalid-arg", word);
        Cell target = *word;
        SeriesBuffer* b = node_buffer(map->data2);
        const Cell* cells = reinterpret_cast<const Cell*>(buffer_head(b));
        int32_t total = static_cast<int32_t>((b->tail - b->head) / sizeof(Cell));
        if (position % 2 == 0)
            while (position + 1 < total && cells[position + 1].header == 0) position += 2;
        Cell item;
        if (position < total) {
            item = cells[position++];
            if (cell_type(&item) == type_id::set_word) value::set_type(&item, type_id::word);
            any = true;
        } else {
            value::set_none(&item);
        }
        if (set)
            set(loop, w, &target, &item);
        else
            word::set(&target, &item);
    }
    map->data1 = static_cast<uint32_t>(position);
    return any;
}

void init() {
    hash::normalize_map_key = &normalize_hook;
    datatype::SlotList slots;
    slots.set<action_slot::make>(&map::make)
        .set<action_slot::reflect>(&map::reflect)
        .set<action_slot::to>(&map::to)
        .set<action_slot::form>(&map::form)
        .set<action_slot::mold>(&map::mold)
        .set<action_slot::eval_path>(&map::eval_path)
        .set<action_slot::compare>(&map::compare)
        .set<action_slot::clear>(&map::clear)
        .set<action_slot::copy>(&map::copy)
        .set<action_slot::find>(&map::find)
        .set<action_slot::is_length>(&map::length)
        .set<action_slot::put>(&map::put)
        .set<action_slot::remove>(&map::remove)
        .set<action_slot::select>(&map::select);
    datatype::register_type(type_id::map, 0, "map!", slots);
}

} // namespace zep::map
