// block!/compare: blocks compared cell by cell under a comparison code.
#include "datatypes/block.h"
#include "datatypes/block_internal.h"
#include "datatypes/cycles.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/word.h"
#include "runtime/base/raise.h"
#include "runtime/type_sets.h"

namespace zep::block {

namespace {

int order(int64_t a, int64_t b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// These codes ask only whether two values are equal, so blocks of different lengths can be settled
// without comparing their cells.
bool is_equality_code(int code) {
    switch (code) {
    case compare_code::equal:
    case compare_code::not_equal:
    case compare_code::strict_equal:
    case compare_code::word_equal:
    case compare_code::word_not_equal:
    case compare_code::find:
        return true;
    default:
        return false;
    }
}

// Cells from the head, a head past the tail counting as none.
int32_t length_from_head(const Cell* block) {
    int32_t n = series::total_length(block) - series::clamped_head(block);
    return n < 0 ? 0 : n;
}

} // namespace

// Different types are not comparable, except path! against lit-path! under word_equal or
// word_not_equal.
int compare(const Cell* a, const Cell* b, int code) {
    uint8_t ta = cell_type(a);
    uint8_t tb = cell_type(b);
    if (ta != tb) {
        bool paths = (ta == type_id::path && tb == type_id::lit_path) ||
                     (ta == type_id::lit_path && tb == type_id::path);
        if (!paths || (code != compare_code::word_equal && code != compare_code::word_not_equal))
            return compare_code::not_comparable;
    }
    return compare_blocks(a, b, code);
}

int compare_blocks(const Cell* a, const Cell* b, int code) {
    Cell first = *a;
    Cell second = *b;
    // The same node (data2) at the same head (data1) is equal without reading any cells.
    if (first.data2 == second.data2 && first.data1 == second.data1) return 0;
    // Under same, anything short of identity answers -1.
    if (code == compare_code::same) return -1;
    // The first node is already being compared higher up, so this is a cycle: 0 when the second is
    // also on that stack, else -1.
    if (cycles::find(first.data2)) return cycles::find(second.data2) ? 0 : -1;
    int32_t la = length_from_head(&first);
    int32_t lb = length_from_head(&second);
    if (la != lb && is_equality_code(code)) return 1;
    // With one side empty the lengths decide: 0 against 3 gives -1.
    if (la == 0 || lb == 0) return order(la, lb);
    int32_t ha = series::clamped_head(&first);
    int32_t hb = series::clamped_head(&second);
    // Both nodes are pushed so that nested comparisons can detect cycles; the drop(2) below pops
    // them again.
    cycles::push(first.data2);
    cycles::push_partner(second.data2);
    int result = 0;
    for (int32_t i = 0; i < la && i < lb && result == 0; ++i) {
        // Read again each time: a nested comparison may allocate.
        Cell x = detail::cells_of(&first)[ha + i];
        Cell y = detail::cells_of(&second)[hb + i];
        uint8_t tx = cell_type(&x);
        uint8_t ty = cell_type(&y);
        // Unless both cells are words or both are numbers, differing types are ordered by their
        // type ids.
        if (tx != ty && !(word::is_any_word_type(tx) && word::is_any_word_type(ty)) &&
            !(type_set::is_number(tx) && type_set::is_number(ty)))
            result = order(tx, ty);
        else
            result = actions::compare_values(&x, &y, code);
    }
    cycles::drop(2);
    // When every shared cell compares equal, the shorter block orders first: [1 2] against [1 2 3]
    // gives -1.
    return result != 0 ? result : order(la, lb);
}

} // namespace zep::block
