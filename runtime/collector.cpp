// The order of a collection, its switches and counters, and the mark- and
// remap-callback tables.
#include "runtime/collector.h"

#include <atomic>
#include <vector>

#include "runtime/collector_internal.h"
#include "runtime/gc_roots.h"
#include "runtime/gc_state.h"
#include "runtime/handles.h"
#include "runtime/hashtable.h"
#include "runtime/memory.h"
#include "runtime/root_block.h"

namespace zep::gc {

namespace {

// Raised by detail::count_node_compaction, read by node_compactions, and set back to 0 only by
// init_stats.
uint32_t compactions_done = 0;
MarkCallback callbacks[mark_callback_capacity] = {};
// The table's high-water mark: it never shrinks on removal, so entries below it may be null.
uint32_t callback_cursor = 0;
RemapCallback remap_callbacks[remap_callback_capacity] = {};
// Remap callbacks are never removed, so every entry below remap_cursor is set and is called
// without a null check.
uint32_t remap_cursor = 0;

// The collecting state is fenced on both sides.
void set_running(bool on) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    running = on;
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void collect_hook() {
    collect_if_enabled();
}

} // namespace

uint32_t collect() {
    // A collection is never re-entered: a nested request gets the current count and nothing else
    // happens.
    if (running) return memory::collections_done;
    set_running(true);
    // buffer_moves is bumped here and again at the end, so a value read before a collection never
    // equals one read after it (barring wraparound).
    ++memory::buffer_moves;
#ifdef ZEP_GC_TORTURE
    detail::check_free_chains("before the collection");
#endif
    if (!compaction_held) detail::compact_node_frames();
    // The interior-pointer list starts empty, so only pointers recorded during this collection are
    // fixed; it is emptied again once compaction has used it.
    memory::record.interior_pointers_end = memory::record.interior_pointers;
    detail::mark_roots();
    if (detail::nodes_moved) detail::run_remap_callbacks();
    if (detail::weak_table && *detail::weak_table) {
        // Keys are remapped before the sweep, so the sweep sees each key at its node's current
        // address.
        if (detail::nodes_moved) hash::remap_keys(*detail::weak_table, detail::moved_to);
        hash::sweep_unmarked(*detail::weak_table);
    }
    detail::mark_weak_survivors();
    handles::sweep();
    // Must come before compact_series_frames: fix_interiors finds entries with lower_bound, which
    // needs them sorted by address.
    detail::sort_interiors();
    detail::compact_series_frames();
#ifdef ZEP_GC_TORTURE
    detail::evacuate_all();
#endif
    memory::sweep_big_series();
    memory::release_queued_nodes();
    memory::free_node_frames();
    memory::allow_growth_after_collection();
    // Cleared so that the next collection remaps only if it moves nodes itself.
    detail::nodes_moved = false;
    detail::clear_static_marks();
    memory::record.interior_pointers_end = memory::record.interior_pointers;
#ifdef ZEP_GC_TORTURE
    detail::check_free_chains("after the collection");
#endif
    ++memory::collections_done;
    ++memory::buffer_moves;
    set_running(false);
    return memory::collections_done;
}

void collect_if_enabled() {
    if (memory::collector_enabled && !running) collect();
}

uint32_t recycle() {
    return collect();
}

bool is_active() {
    return running;
}

void init_stats() {
    memory::collections_done = 0;
    compactions_done = 0;
    for (MarkCallback& c : callbacks) c = nullptr;
    callback_cursor = 0;
    for (RemapCallback& c : remap_callbacks) c = nullptr;
    remap_cursor = 0;
    detail::weak_table = nullptr;
}

void enable() {
    memory::start_collection = collect_hook;
    memory::collector_enabled = true;
}

uint32_t collections() {
    return memory::collections_done;
}

uint32_t node_compactions() {
    return compactions_done;
}

void add_mark_callback(MarkCallback callback) {
    // The scan covers null holes too, so a removed callback added again takes a new slot past the
    // cursor.
    for (uint32_t i = 0; i < callback_cursor; ++i)
        if (callbacks[i] == callback) return;
    // Past the capacity, a new callback is dropped without notice.
    if (callback_cursor < mark_callback_capacity) callbacks[callback_cursor++] = callback;
}

void remove_mark_callback(MarkCallback callback) {
    for (uint32_t i = 0; i < callback_cursor; ++i) {
        // The slot becomes a null hole; later callbacks keep their places and their call order.
        if (callbacks[i] == callback) {
            callbacks[i] = nullptr;
            return;
        }
    }
}

void add_remap_callback(RemapCallback callback) {
    for (uint32_t i = 0; i < remap_cursor; ++i)
        if (remap_callbacks[i] == callback) return;
    if (remap_cursor < remap_callback_capacity) remap_callbacks[remap_cursor++] = callback;
}

void set_weak_table(Ref* table_field) {
    detail::weak_table = table_field;
}

namespace detail {

Ref* weak_table = nullptr;

void run_mark_callbacks() {
    for (uint32_t i = 0; i < callback_cursor; ++i) {
        if (callbacks[i]) callbacks[i]();
        drain();
    }
}

void run_remap_callbacks() {
    for (uint32_t i = 0; i < remap_cursor; ++i) remap_callbacks[i](moved_to);
}

void count_node_compaction() {
    ++compactions_done;
}

} // namespace detail

} // namespace zep::gc
