// Shared helpers of the hash table modules: raw access to the flag, key and
// data arrays, the probe loop and sizing. Pointers answered here are valid
// until the next allocation.
#pragma once
#include <cstdint>

#include "runtime/cell.h"
#include "runtime/gc_state.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"

namespace zep::hash::detail {

constexpr uint32_t flag_empty = 2;
constexpr uint32_t flag_deleted = 1;
constexpr uint32_t flag_live = 0;
constexpr uint32_t not_indexed = 0xFFFFFFFFu;
constexpr uint32_t record_live = 2;

// Holds node compaction while it lives. The table code keeps a table's node
// number in plain locals across the allocations that grow or rebuild it, and
// callers keep theirs across a put that may grow the table: a collection in
// those allocations must not renumber nodes (it still moves buffers, which
// are always reached through their node). Made only where something is
// allocated, so a lookup or a put into room pays nothing.
class HoldCompaction {
  public:
    HoldCompaction() : held_(gc::compaction_held) { gc::compaction_held = true; }
    ~HoldCompaction() { gc::compaction_held = held_; }
    HoldCompaction(const HoldCompaction&) = delete;
    HoldCompaction& operator=(const HoldCompaction&) = delete;

  private:
    bool held_;
};

inline uint32_t* flag_words(const Table* t) {
    return reinterpret_cast<uint32_t*>(buffer_head(node_buffer(t->flags)));
}
inline int32_t* key_entries(const Table* t) {
    return reinterpret_cast<int32_t*>(buffer_head(node_buffer(t->keys)));
}
inline Cell* data_cells(const Table* t) {
    return reinterpret_cast<Cell*>(buffer_head(node_buffer(t->data)));
}
// Kind 1: the hash stored for each bucket's key (see Table::chains).
inline uint32_t* stored_hashes(const Table* t) {
    return reinterpret_cast<uint32_t*>(buffer_head(node_buffer(t->chains)));
}
inline uint32_t data_bytes(const Table* t) {
    SeriesBuffer* b = node_buffer(t->data);
    return b->tail - b->head;
}
inline uint32_t item_count(const Table* t) {
    return data_bytes(t) / sizeof(Cell);
}
inline uint32_t flag_of(const uint32_t* flags, uint32_t bucket) {
    return (flags[bucket >> 4] >> ((bucket & 15) * 2)) & 3;
}
inline void set_flag(uint32_t* flags, uint32_t bucket, uint32_t value) {
    uint32_t shift = (bucket & 15) * 2;
    flags[bucket >> 4] = (flags[bucket >> 4] & ~(3u << shift)) | (value << shift);
}

// The smallest power of two at or above n (n itself when it is one; 1 for 0). Allocates.
uint32_t next_pow2(uint64_t n);
// Buckets for a table made for n entries. Allocates.
uint32_t buckets_for(uint32_t n);
// A byte array of `bytes` (tail at its end) filled with `byte`; answers its node. Allocates.
Ref make_array(uint64_t bytes, uint8_t byte);
// A byte series of this length whose bytes are left as found. Allocates.
Ref make_unfilled_array(uint64_t bytes);
// Bytes of a flag array for a bucket count (whole 32-bit words).
inline uint64_t flag_bytes(uint32_t buckets) {
    return ((uint64_t{buckets} + 15) / 16) * 4;
}
// Fresh flag and key arrays (and a kind-1 table's stored hashes) for a
// bucket count; occupied and size are reset. Allocates.
void reset_buckets(Ref table, uint32_t buckets, uint32_t upper);

// Where a probe ended: the bucket holding the key, or -1 and the bucket an
// insertion takes (-1 when none is free).
struct Probe {
    int64_t found;
    int64_t free_slot;
};

// Probes from the hash; `matches(entry)` is asked for each live bucket
// (with `hashes`, only for those whose stored hash is the hash).
template <class Match>
Probe probe(const Table* t, uint32_t hash, Match matches, const uint32_t* hashes = nullptr) {
    const uint32_t* flags = flag_words(t);
    const int32_t* keys = key_entries(t);
    uint32_t mask = t->buckets - 1;
    uint32_t i = hash & mask;
    int64_t deleted = -1;
    for (uint32_t step = 1; step <= t->buckets; ++step) {
        uint32_t f = flag_of(flags, i);
        if (f == flag_empty) return {-1, deleted >= 0 ? deleted : int64_t{i}};
        if (f == flag_live) {
            if ((!hashes || hashes[i] == hash) && matches(keys[i])) return {int64_t{i}, -1};
        } else if (deleted < 0) {
            deleted = i;
        }
        i = (i + step) & mask;
    }
    return {-1, deleted};
}

// A kind-2 table's copies share its flag and key arrays (the words'
// positions are the same) until one of them adds a word: own_index gives
// the table arrays of its own first. Allocates.
inline bool index_shared(const Table* t) {
    return t->kind == kind::symbols && (t->item_buckets & 1) != 0;
}
void own_index(Ref table);

// Counts the bucket changes made here (a bucket taken or vacated, fresh or
// cleared flag arrays), which are all a map's table ever sees: a map
// lookup remembered while it holds would walk the same buckets.
extern uint64_t bucket_edits;

// Marks a free bucket live with an entry; counts it. Inline: interning and
// bulk word adds take a bucket for every name.
inline void occupy(Table* t, uint32_t bucket, int32_t entry) {
    uint32_t* flags = flag_words(t);
    if (flag_of(flags, bucket) == flag_empty) ++t->occupied;
    set_flag(flags, bucket, flag_live);
    key_entries(t)[bucket] = entry;
    ++t->size;
    ++bucket_edits;
}
// Marks a live bucket deleted; uncounts it.
void vacate(Table* t, uint32_t bucket);

// True when a value's hash depends on a node address.
bool is_identity_type(uint8_t type);
// Rehashes a table whose keys were hashed before the last collection. Allocates.
void refresh(Ref table);
// Grows kinds 1-2 to next_pow2(request) buckets, reinserting every key. Allocates.
void rehash_keys(Ref table, uint32_t request);
// Kinds 3-4: rebuilds the record series into next_pow2(request) buckets. Allocates.
void rehash_records(Ref table, uint32_t request);
// The bucket request when a table is full.
uint32_t growth_request(const Table* t);

// Kind 0 internals shared with index shifting.
uint32_t* item_bucket_entries(const Table* t);
uint32_t item_bucket_count(const Table* t);
Ref chain_node(const Table* t, uint32_t chain);
// Ensures the item-bucket table covers item `item`. Allocates.
void cover_item(Ref table, uint32_t item);

} // namespace zep::hash::detail
