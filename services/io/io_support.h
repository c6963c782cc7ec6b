// Helpers shared by the file layer's modules.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/cell.h"
#include "services/bytes/simple_io.h"

namespace zep::simple_io {

// Closes a descriptor when the scope ends, also when an error unwinds it.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) close(fd);
    }
};

// An integer refinement argument's value, or -1 when it was not given;
// script invalid-refine-arg with the refinement's name and the value when it
// is not an integer!. Allocates (only to raise).
int64_t integer_arg(const Cell* argument, const char* refinement);
// internal no-memory: the data would not fit in one series.
[[noreturn]] void fire_too_large();
// The value's mold, as UTF-8. Allocates.
std::string molded(const Cell* value);

} // namespace zep::simple_io
