// The native reader of the CSV codec (library/csv.zep wraps it).
#pragma once
#include <cstdint>

#include "runtime/cell.h"

namespace zep::boot::routines {

// load-csv* data [string!] delimiter [char! string!] quote [char!]
// trim? header? ignore-empty? strict? [logic!]: the block of lines (each a
// block of strings; with header? the header line first); none when strict?
// and a line's length differs from the first's; false when header? and no
// header line with data after it is there; the line number (integer!) where
// a quoted value is followed by something other than a delimiter or a line
// end. Allocates.
const Cell* csv_read(Cell* const* arguments, int32_t count);

} // namespace zep::boot::routines
