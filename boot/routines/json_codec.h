// The native halves of the JSON codec (library/json.zep wraps them):
// load-json* reads JSON text into values, to-json* writes values as JSON.
#pragma once
#include <cstdint>

#include "runtime/cell.h"

namespace zep::boot::routines {

// load-json* input [string!] out [block!]: true with the value as out's
// only value; false with out holding the line, the 1-based index, the
// column and the offset from the input's head of the place the reading
// stopped. Allocates.
const Cell* json_read(Cell* const* arguments, int32_t count);

// to-json* data indent [string! none!] ascii [logic!]: the JSON text as a
// new string!. Allocates.
const Cell* json_write(Cell* const* arguments, int32_t count);

} // namespace zep::boot::routines
