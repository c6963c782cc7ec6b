// Calling functions of the standard library (written in the language) from
// natives and hooks: do-file, the preprocessor, the URL parser.
#pragma once
#include <cstdint>

#include "runtime/cell.h"

namespace zep::natives {

// The value of a library function named by a word of the global context,
// or of a field of a global object; script no-value naming the word when it
// is not a function!. Allocates.
Cell library_function(const char* object_name, const char* name);

// Calls a library function with positional arguments (it has no
// refinements) inside a native frame and a function frame named like it;
// the result goes into the current result slot. Allocates.
void call_library(const Cell* function, const char* name, const Cell* const* arguments,
                  int32_t count);

} // namespace zep::natives
