// Pointer-keyed tables (kinds 3 and 4): records of a marker cell (header 2
// while live, 0 once removed; data1 the key node) and value cells, in a byte
// series; each bucket holds a record's byte offset. Also the collector hooks
// of every kind.
#include <cstring>
#include <vector>

#include "runtime/gc_state.h"
#include "runtime/hashtable.h"
#include "runtime/hashtable_internal.h"
#include "runtime/record_series.h"

namespace zep::hash {

using namespace detail;

namespace {

// Turns a record's byte offset, as stored in a bucket, into a pointer to that record's marker
// cell.
Cell* record_at(const Table* t, int32_t offset) {
    return reinterpret_cast<Cell*>(buffer_head(node_buffer(t->data)) + offset);
}

// Hashes the key node's number with mix_pointer, so a key is matched by node identity: a bucket
// matches when its record's marker holds the same node in data1.
Probe find_record(const Table* t, Ref key_node) {
    return probe(t, mix_pointer(key_node),
                 [&](int32_t offset) { return record_at(t, offset)->data1 == key_node; });
}

bool is_pointer_table(const Table* t) {
    return t->kind == kind::pointers || t->kind == kind::owners;
}

// A zero node counts as unmarked; otherwise the node's buffer must carry the collector's mark
// flag.
bool is_marked(Ref node) {
    return node != 0 && (node_buffer(node)->flags & series_flag::mark) != 0;
}

} // namespace

namespace detail {

// Compacts the records as it rehashes. Live records are counted, copied in order into a fresh byte
// series and indexed again by their new offsets; removed records are dropped. For example, a
// request of 20 gives 32 buckets with an upper bound of 25 (32 × 0.77 rounded).
void rehash_records(Ref table, uint32_t request) {
    HoldCompaction hold;
    Table* t = table_at(table);
    uint32_t unit = t->item_buckets;
    uint32_t live = 0;
    uint32_t used = data_bytes(t);
    for (uint32_t offset = 0; offset + unit <= used; offset += unit)
        if (record_at(t, static_cast<int32_t>(offset))->header == record_live) ++live;
    // At least one unit is allocated, so an empty table still gets a usable series.
    uint64_t bytes = uint64_t{live > 0 ? live : 1} * unit;
    uint32_t buckets = std::max<uint32_t>(next_pow2(request), 8);
    reset_buckets(table, buckets, static_cast<uint32_t>(buckets * 0.77 + 0.5));
    Ref fresh = series::alloc_bytes(static_cast<uint32_t>(bytes));
    // The record is read again after the allocations above.
    t = table_at(table);
    Ref old = t->data;
    t->data = fresh;
    SeriesBuffer* source = node_buffer(old);
    SeriesBuffer* target = node_buffer(fresh);
    uint32_t written = 0;
    for (uint32_t offset = 0; offset + unit <= used; offset += unit) {
        const unsigned char* record = buffer_head(source) + offset;
        if (reinterpret_cast<const Cell*>(record)->header != record_live) continue;
        std::memcpy(buffer_head(target) + written, record, unit);
        // The tail follows each copy, so the series ends at the last record written.
        target->tail = target->head + written + unit;
        Probe p = find_record(t, reinterpret_cast<const Cell*>(record)->data1);
        occupy(t, static_cast<uint32_t>(p.free_slot), static_cast<int32_t>(written));
        written += unit;
    }
    // A stamp of the next cycle's number makes refresh skip this table until another collection
    // runs.
    t->stamp = gc::cycle() + 1;
}

} // namespace detail

// Returns the value cells (the cells after the marker) of the key's record, creating the record if
// the key is absent; non-pointer tables give null.
Cell* put_new(Ref table, Ref key_node) {
    refresh(table);
    Table* t = table_at(table);
    if (!is_pointer_table(t)) return nullptr;
    Probe p = find_record(t, key_node);
    if (p.found >= 0) return record_at(t, key_entries(t)[p.found]) + 1;
    // The table grows before the record is appended, once occupied buckets reach the upper bound.
    if (t->occupied >= t->upper) {
        rehash_records(table, growth_request(t));
        t = table_at(table);
    }
    uint32_t unit = t->item_buckets;
    HoldCompaction hold;
    SeriesBuffer* b = node_buffer(t->data);
    // The new record starts at the current tail, so its offset is taken before the append.
    int32_t offset = static_cast<int32_t>(b->tail - b->head);
    auto* record = reinterpret_cast<Cell*>(series::alloc_tail_bytes(b, unit));
    record[0] = Cell{record_live, key_node, 0, 0};
    // Every value cell after the marker starts unset.
    for (uint32_t i = 1; i < unit / sizeof(Cell); ++i) record[i] = Cell{type_id::unset, 0, 0, 0};
    t = table_at(table);
    // The probe is repeated because a rehash above leaves the first probe's free slot stale.
    p = find_record(t, key_node);
    occupy(t, static_cast<uint32_t>(p.free_slot), offset);
    t->stamp = gc::cycle() + 1;
    return record_at(t, offset) + 1;
}

Cell* find_key(Ref table, Ref key_node) {
    refresh(table);
    Table* t = table_at(table);
    if (!is_pointer_table(t) || t->size == 0) return nullptr;
    Probe p = find_record(t, key_node);
    return p.found >= 0 ? record_at(t, key_entries(t)[p.found]) + 1 : nullptr;
}

// Vacates the bucket and zeroes the marker header, so marking, remapping and rehashing all skip
// the record. Its bytes stay until the next rehash_records, so the returned value cells can still
// be read.
Cell* remove_by_pointer(Ref table, Ref key_node) {
    refresh(table);
    Table* t = table_at(table);
    if (!is_pointer_table(t) || t->size == 0) return nullptr;
    Probe p = find_record(t, key_node);
    if (p.found < 0) return nullptr;
    Cell* record = record_at(t, key_entries(t)[p.found]);
    vacate(t, static_cast<uint32_t>(p.found));
    record->header = 0;
    return record + 1;
}

// Marks the table record and its arrays. Kinds 0–2 mark their data as a block, and kind 0 also
// marks each non-zero chain. Pointer kinds mark their record series, and every kind except the
// owner table marks its records at once.
void mark(Ref* table_field, const Marker& marker) {
    if (*table_field == 0) return;
    marker.mark_series(table_field);
    Ref table = *table_field;
    Table* t = table_at(table);
    marker.mark_series(&t->flags);
    marker.mark_series(&t->keys);
    if (!is_pointer_table(t)) {
        marker.mark_block(&t->data);
        if (t->kind == kind::map && t->chains) marker.mark_series(&t->chains);
        if (t->kind != kind::hash) return;
        marker.mark_series(&t->item_buckets);
        marker.mark_series(&t->chains);
        if (t->chains == 0) return; // a table being made
        SeriesBuffer* chains = node_buffer(t->chains);
        auto* entry = reinterpret_cast<Ref*>(buffer_head(chains));
        auto* last = reinterpret_cast<Ref*>(buffer_tail(chains));
        for (; entry < last; ++entry)
            if (*entry) marker.mark_series(entry);
        return;
    }
    marker.mark_series(&t->data);
    // The owner table is weak: its records are marked after the sweep.
    if (t->kind != kind::owners) mark_records(table, marker);
}

// Skips removed records and zero keys, then marks each live record's key node and its value cells.
void mark_records(Ref table, const Marker& marker) {
    Table* t = table_at(table);
    if (!is_pointer_table(t)) return;
    uint32_t unit = t->item_buckets;
    uint32_t used = data_bytes(t);
    for (uint32_t offset = 0; offset + unit <= used; offset += unit) {
        Cell* record = record_at(t, static_cast<int32_t>(offset));
        if (record->header != record_live || record->data1 == 0) continue;
        marker.mark_block(&record->data1);
        marker.mark_values(record + 1, record + unit / sizeof(Cell));
    }
}

// After nodes move, rewrites each live record's key node through moved. Owner tables also rewrite
// the node held in the record's third cell.
void remap_keys(Ref table, Ref (*moved)(Ref node)) {
    Table* t = table_at(table);
    if (!is_pointer_table(t)) return;
    uint32_t unit = t->item_buckets;
    uint32_t used = data_bytes(t);
    for (uint32_t offset = 0; offset + unit <= used; offset += unit) {
        Cell* record = record_at(t, static_cast<int32_t>(offset));
        if (record->header != record_live) continue;
        record->data1 = moved(record->data1);
        if (t->kind == kind::owners) record[2].data1 = moved(record[2].data1);
    }
}

// Walks the live buckets and vacates every record whose key node went unmarked. In an owner table,
// a record also dies when its third cell names a non-zero node that went unmarked.
void sweep_unmarked(Ref table) {
    Table* t = table_at(table);
    if (!is_pointer_table(t)) return;
    uint32_t* flags = flag_words(t);
    int32_t* keys = key_entries(t);
    for (uint32_t i = 0; i < t->buckets; ++i) {
        if (flag_of(flags, i) != flag_live) continue;
        Cell* record = record_at(t, keys[i]);
        bool dead = !is_marked(record->data1);
        if (!dead && t->kind == kind::owners) {
            Ref named = record[2].data1;
            dead = named != 0 && !is_marked(named);
        }
        if (!dead) continue;
        vacate(t, i);
        record->header = 0;
        // Zeroing the key as well keeps mark_records from touching the dead node.
        record->data1 = 0;
    }
}

} // namespace zep::hash
