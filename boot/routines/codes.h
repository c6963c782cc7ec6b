// The code of each routine, one declaration per routine, grouped by the file
// that defines it. Each takes the argument cells in spec order and answers
// the result cell (routine::CellCode).
#pragma once
#include <cstdint>

#include "runtime/cell.h"

namespace zep::boot::routines {

// The logic! answer cells shared by the predicates.
const Cell* answer(bool flag);

// quiet.cpp
const Cell* set_quiet(Cell* const* arguments, int32_t count);
const Cell* set_slot_quiet(Cell* const* arguments, int32_t count);

// process.cpp
const Cell* quit_return(Cell* const* arguments, int32_t count);
const Cell* is_last_lf(Cell* const* arguments, int32_t count);
const Cell* get_current_dir(Cell* const* arguments, int32_t count);
const Cell* set_current_dir(Cell* const* arguments, int32_t count);

// os_info.cpp
const Cell* os_info(Cell* const* arguments, int32_t count);

// values.cpp
const Cell* shift_right(Cell* const* arguments, int32_t count);
const Cell* shift_left(Cell* const* arguments, int32_t count);
const Cell* shift_logical(Cell* const* arguments, int32_t count);
const Cell* as_color(Cell* const* arguments, int32_t count);
const Cell* as_ipv4(Cell* const* arguments, int32_t count);
const Cell* count_chars(Cell* const* arguments, int32_t count);

// stack_access.cpp
const Cell* stack_size(Cell* const* arguments, int32_t count);
const Cell* pick_stack(Cell* const* arguments, int32_t count);
const Cell* frame_index(Cell* const* arguments, int32_t count);
const Cell* collect_calls(Cell* const* arguments, int32_t count);
const Cell* is_tracing(Cell* const* arguments, int32_t count);
const Cell* is_interpreted(Cell* const* arguments, int32_t count);

// collector.cpp
const Cell* gc_active(Cell* const* arguments, int32_t count);
const Cell* gc_series_cycles(Cell* const* arguments, int32_t count);
const Cell* gc_nodes_cycles(Cell* const* arguments, int32_t count);

// script_files.cpp
const Cell* find_script_header(Cell* const* arguments, int32_t count);

// clipboard.cpp
const Cell* read_clipboard(Cell* const* arguments, int32_t count);
const Cell* write_clipboard(Cell* const* arguments, int32_t count);

} // namespace zep::boot::routines
