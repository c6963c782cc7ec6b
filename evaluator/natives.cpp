#include "evaluator/natives.h"

#include "datatypes/evaluation.h"
#include "evaluator/native_specs.h"

#include "runtime/base/raise.h"
#include "runtime/memory.h"
#include "runtime/root_block.h"
#include "runtime/value_make.h"

namespace zep::natives {

Entry table[table_capacity + 1] = {};
int32_t next_index = 1;

namespace {
// The print scratch block's cell index in the root block (0: not made).
uint32_t scratch_index = 0;
} // namespace

void not_done(bool, const int32_t*) {
    error::fire(error::Category::internal, "not-done");
}

void register_table(int32_t count, const Entry* entries) {
    for (int32_t i = 0; i < count && next_index <= table_capacity; ++i) {
        table[next_index++] = entries[i];
    }
}

void set_entry(int32_t index, Entry entry) {
    if (index >= 1 && index <= table_capacity) table[index] = entry;
}

void register_all() {
    next_index = 1;
    Entry fillers[native_count];
    for (Entry& e : fillers) e = &not_done;
    register_table(native_count, fillers);
    register_groups();
}

void register_() {
    evaluation::hooks.note_native_made = &interp::note_native_made;
    evaluation::hooks.is_native_index_made = &interp::is_native_index_made;
    evaluation::hooks.forget_native_specs = &interp::forget_native_specs;
    for (Entry& e : table) e = nullptr;
    Cell scratch;
    value::set_series(&scratch, type_id::block, series::alloc_cells(print_scratch_cells));
    scratch_index = roots::length();
    roots::append(&scratch);
    register_all();
}

void forget() {
    scratch_index = 0;
    // The recorded specs name nodes of this core: the next start (which
    // registers native! before the hook is set again) must not find them.
    interp::forget_native_specs();
    evaluation::hooks.note_native_made = nullptr;
    evaluation::hooks.is_native_index_made = nullptr;
    evaluation::hooks.forget_native_specs = nullptr;
}

Cell* print_scratch() {
    if (scratch_index == 0 || !roots::block) return nullptr;
    return node_cells(roots::block) + scratch_index;
}

} // namespace zep::natives
