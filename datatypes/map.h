// map!: a dictionary kept as a block of alternating key and value cells
// beside a kind-1 hash table that finds a key's cell. Entries keep their
// insertion order; a removed entry keeps its cells in place with the value
// cell's header set to 0, is skipped everywhere, and is revived in place when
// its key is set again. The table's entry count is the number of live
// entries.
//
// A map cell: data1 the head index of the backing block (0), data2 the
// block's node, data3 the table.
#pragma once
#include <cstdint>

#include "runtime/cell.h"

namespace zep::map {

// True for the key types a map accepts (words, texts and scalars).
bool is_valid_key_type(uint8_t type);
// Brings a key to the form the map keeps: words become set-words (header
// exactly set-word!), texts a copy of their series from the head. Another
// type raises script invalid-path with the path (none when null) and the
// key's datatype. Allocates.
void normalize_key(Cell* key, const Cell* path);

// Turns a block cell into a map over it, indexing every pair (a later
// duplicate key updates the earlier pair and is cut out). Answers the cell.
// Allocates.
Cell* make_at(Cell* block, uint32_t size);
// Allocates.
Cell* push(const Cell* map);
// Live entries.
int32_t count(const Cell* map);

// Adds or replaces the pairs of a block, hash! or map! (case-sensitive keys
// with case_). Answers the map. Allocates.
Cell* extend(Cell* map, const Cell* spec, bool case_);
// Sets loop word i (a copy of its cell) to a value, for the loop that walks.
using SetLoopWord = void (*)(void* loop, int32_t i, const Cell* word, const Cell* value);
// Sets the loop words from the map's position (skipping removed pairs when
// a key is due; set-word keys as words; words past the end to none) and moves
// the position on; through set when given, else word::set. True when a word
// received a value. words and map are cells the collector rewrites (the
// loop's argument-stack cells): setting a word may collect. Allocates.
bool foreach_step(const Cell* words, Cell* map, int32_t word_count, SetLoopWord set = nullptr,
                  void* loop = nullptr);

// Writes the live pairs: the shared body of form and mold. Allocates.
int32_t serialize(const Cell* map, Cell* out, bool only, bool all, bool flat, int32_t limit,
                  bool indent, int32_t level, bool mold);

// Datatype.
// Allocates.
void init();
// Allocates.
Cell* make(Cell* result, const Cell* spec, uint8_t type);
// Allocates.
Cell* to(Cell* result, const Cell* spec, uint8_t type);
// Allocates.
Cell* reflect(Cell* value, const Cell* field);
// Allocates.
int32_t form(const Cell* value, Cell* out_string, int32_t part_limit);
// Allocates.
int32_t mold(const Cell* value, Cell* out_string, bool only, bool all, bool flat,
             int32_t part_limit, int32_t indent);
// Allocates.
Cell* eval_path(Cell* parent, const Cell* selector, const Cell* value, const Cell* path,
                bool case_);
// The value a path reads from the map for the selector, as eval_path reads
// it: null for a key that is missing or removed, which reads as none.
// Allocates nothing; valid until the next allocation.
const Cell* path_value(const Cell* map, const Cell* selector, bool case_);
// Allocates.
int compare(const Cell* a, const Cell* b, int code);
Cell* clear(Cell* map);
// Allocates.
Cell* copy(Cell* map, Cell* destination, const Cell* part, bool deep, const Cell* types);
// Allocates.
Cell* find(Cell* map, Cell* value, Cell* part, bool only, bool case_, bool same, bool any,
           Cell* with, Cell* skip, bool last, bool reverse, bool tail, bool match);
int32_t length(Cell* map);
// Sets the key's value; answers the value cell. The key and the value must
// be cells that stay put while it allocates (the action's arguments).
// Allocates.
Cell* put(Cell* map, Cell* key, Cell* value, bool case_);
// Allocates.
Cell* remove(Cell* map, Cell* part, Cell* key);
// Answers the key's value cell in the backing block (valid until the next
// allocation), or a pushed none. Allocates.
Cell* select(Cell* map, Cell* value, Cell* part, bool only, bool case_, bool same, bool any,
             Cell* with, Cell* skip, bool last, bool reverse);

} // namespace zep::map
