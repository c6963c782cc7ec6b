// The collector's routines, the fields of system/state/GC.
#include "runtime/collector.h"
#include "boot/routines/codes.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::boot::routines {

// system/state/GC/active?: whether the collector is switched on.
const Cell* gc_active(Cell* const*, int32_t) {
    Cell* result = stack::push_slot();
    value::set_logic(result, memory::collector_enabled);
    return result;
}

// system/state/GC/series-cycles: collections run so far.
const Cell* gc_series_cycles(Cell* const*, int32_t) {
    Cell* result = stack::push_slot();
    value::set_integer(result, static_cast<int32_t>(gc::collections()));
    return result;
}

// system/state/GC/nodes-cycles: collections that compacted the nodes.
const Cell* gc_nodes_cycles(Cell* const*, int32_t) {
    Cell* result = stack::push_slot();
    value::set_integer(result, static_cast<int32_t>(gc::node_compactions()));
    return result;
}

} // namespace zep::boot::routines
