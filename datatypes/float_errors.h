// The catalogue errors that the number-like types (float!, percent!, pair!,
// tuple!) raise, with their arguments built from plain values. None returns.
#pragma once
#include <cstdint>

#include "runtime/cell.h"

namespace zep::float_errors {

// script invalid-type naming the datatype. Allocates.
[[noreturn]] void invalid_type(uint8_t type);
// script bad-to-arg: the target datatype and the spec. Allocates.
[[noreturn]] void bad_to_arg(uint8_t type, const Cell* spec);
// script not-related: the operation's word (or the caller when null) and
// the datatype. Allocates.
[[noreturn]] void not_related(const Cell* operation, uint8_t type);
// script cannot-use: the calling function and the datatype. Allocates.
[[noreturn]] void cannot_use(uint8_t type);
// script invalid-path: the path and the selector. Allocates.
[[noreturn]] void invalid_path(const Cell* path, const Cell* selector);
// script invalid-arg: the value. Allocates.
[[noreturn]] void invalid_arg(const Cell* value);
// script type-limit naming the datatype. Allocates.
[[noreturn]] void type_limit(uint8_t type);
// math overflow and math zero-divide. Allocates.
[[noreturn]] void overflow();
[[noreturn]] void zero_divide();

} // namespace zep::float_errors
