// block!: the array of cells that holds code and data alike. A block value
// is a series value (datatypes/series.h) whose buffer has 16-byte units,
// each a cell; a cell's header bit 30 is its new-line marker, which only
// mold reads. paren!, hash! and the path types inherit these slots; a
// hash! keeps its index table (runtime/hashtable.h) in the value's extra
// word, and every operation here that changes or searches a hash! keeps
// that table in step.
//
// The routines clamp: a head index past the tail is first reset to the tail.
// Collector safety: routines that allocate re-derive cell addresses from
// the node afterwards; callers must do the same with addresses they hold.
#pragma once
#include <cstdint>

#include "runtime/cell.h"

namespace zep::block {

// ---- Routines ----------------------------------------------------------------

// Cells from the head to the tail.
int32_t length(Cell* block);
// Advances the head by one unless at the tail; true when it is then at the tail.
bool next_at_tail(Cell* block);
// The head cell (the head index clamped to the tail first).
Cell* head_cell(Cell* block);
Cell* tail_cell(const Cell* block);
bool is_at_tail(const Cell* block);
// The cell at an index counted from the buffer's first cell.
Cell* cell_at(const Cell* block, int32_t index);
// Cuts the tail back to the head, or to an index from the first cell.
void set_tail_at(Cell* block);
void set_tail_index(Cell* block, int32_t index);
// Appends a copy of the value at the tail; answers the new cell. When the
// block moves meanwhile (the buffer grows or the index is kept, and node
// compaction renumbers it), a caller's plain copy of the block cell that
// still names the old node is pointed at the new one. Allocates.
Cell* append_value(const Cell* block, const Cell* value);
// Drops the last cell (when any) and clamps the head index.
void remove_last(Cell* block);
// Pushes a new block holding copies of the cells from the head (room for at
// least one cell). deep copies nested block! values recursively; all_types
// also paren! and the path types. The result has the source's type. Allocates.
Cell* copy_to_stack(const Cell* block, bool deep, bool all_types);
// Walks the cells with a step and replaces by its copy each series, map!,
// bitset!, object! or error! cell whose type the datatype! or typeset!
// names; with deep, nested blocks are walked the same way. Allocates.
void find_typed(Cell* block, const Cell* types, int32_t step, bool deep);
// Inserts a copy of the value at the head (or appends it); answers the cell.
// The caller's cell follows the block as append_value's does. Allocates.
Cell* insert_value(Cell* block, const Cell* value, bool append);
// The cell after the first word-type cell with the symbol (exactly, or
// through symbol aliases), or the shared none value when absent or last.
Cell* find_word(Cell* block, uint32_t symbol, bool exact);

// Making blocks (a negative n gives 1). Allocates.
Cell* make_at(Cell* cell, int32_t n);
// make_at with a type id of the block family. Allocates.
Cell* make_at_with(Cell* cell, int32_t n, uint8_t type);
// In a new tail cell of a parent block, or of the runtime's root block when
// the parent is null. Allocates.
Cell* make_in(const Cell* parent, int32_t n);
Cell* make_in_or_root(const Cell* parent, int32_t n);
// On the argument stack (0 treated as 1); a copy of a block cell. Allocates.
Cell* push_new(int32_t n);
Cell* push(const Cell* block);

// ---- block! actions --------------------------------------------------------------

// Seams installed by other modules (null until then): vector! fills a block
// with its elements; the lexer loads a string! into a block of values.
extern void (*vector_to_block)(const Cell* vector, Cell* destination);
extern bool (*load_text)(const Cell* text, Cell* destination);

// Allocates.
Cell* make(Cell* result, const Cell* spec, uint8_t type);
Cell* to(Cell* result, const Cell* spec, uint8_t type);
int32_t form(const Cell* value, Cell* out_string, int32_t part_limit);
int32_t mold(const Cell* value, Cell* out_string, bool only, bool all, bool flat,
             int32_t part_limit, int32_t indent);
// Allocates.
int compare(const Cell* a, const Cell* b, int code);
// The comparison of two block values of any block type, as compare answers.
// Allocates.
int compare_blocks(const Cell* a, const Cell* b, int code);
// Path access (value null: get): the result cell.
// Allocates.
Cell* eval_path(Cell* parent, const Cell* selector, const Cell* value, const Cell* path,
                bool case_);
// Allocates.
Cell* copy(Cell* series, Cell* destination, const Cell* part, bool deep, const Cell* types);
// Allocates.
Cell* find(Cell* series, Cell* value, Cell* part, bool only, bool case_, bool same, bool any,
           Cell* with, Cell* skip, bool last, bool reverse, bool tail, bool match);
// Allocates.
Cell* select(Cell* series, Cell* value, Cell* part, bool only, bool case_, bool same, bool any,
             Cell* with, Cell* skip, bool last, bool reverse);
// series, key and value must be rooted cells for the whole call (the
// action's arguments): put works on them across the owner's handler.
// Allocates.
Cell* put(Cell* series, Cell* key, Cell* value, bool case_);

// Editing (append and insert are one routine: append flag 1 or 0). Allocates.
Cell* append(Cell* series, const Cell* value, int32_t part, bool only, int32_t dup, bool append);
// The notify flag is ignored: change always notifies an owner.
// Allocates.
Cell* change(Cell* series, const Cell* value, int32_t part, bool only, int32_t dup,
             bool notify = true);
// Allocates.
Cell* take(Cell* series, Cell* part, bool deep, bool last);
// Allocates.
Cell* swap(Cell* series, Cell* other);
// trim drops every none! from the head on; its refinements have no effect
// on blocks. Allocates.
Cell* trim(Cell* series, bool head = false, bool tail = false, bool auto_ = false,
           bool lines = false, bool all = false, const Cell* with = nullptr);

// Sorting: sort flags bit 0 reverse, bit 1 whole records, bits 2 up the
// record size (whole records) or the offset of the compared cell. Allocates.
Cell* sort(Cell* series, bool case_, const Cell* skip, const Cell* compare, const Cell* part,
           bool all, bool reverse, bool stable);
int sort_compare(const Cell* a, const Cell* b, int code, int32_t flags);
int sort_compare_with(const Cell* a, const Cell* b, const Cell* function, int32_t flags);
// sort/compare with a function! calls it through evaluation::hooks.call_two.

// The set operations behind unique (8), union (9), intersect (10),
// exclude (11) and difference (12): the series in the current call's first
// two argument cells; the result is a new series written into the first.
namespace set_op {
enum : int { unique = 8, union_ = 9, intersect = 10, exclude = 11, difference = 12 };
}
// Allocates.
Cell* set_operation(bool case_, const Cell* skip, int op);

// Registers block! (type 5, parent series!). Allocates.
void init();

// Appends an unset! cell at the block's tail (expanding when full). Allocates.
Cell* alloc_tail_cell(const Cell* block);

} // namespace zep::block
