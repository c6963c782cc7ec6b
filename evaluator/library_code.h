// The standard library's functions run as compiled code would: the tracer,
// the debugger and the profiler see their calls but not their bodies, and an
// error raised in a body shows the user's call of the function. A function
// the library made carries function::flag::library; while its body runs it
// is recorded here with the expression of the call that entered it. Code is
// the library's own when it is (deeply) part of the body of the innermost
// library function running: blocks the user handed over (a script run by
// do-file, the body given to collect, a comparator's body) are not.
#pragma once
#include <cstdint>

#include "datatypes/function.h"
#include "runtime/cell.h"

namespace zep::interp {

// Records the body of a library function while it runs (function and name
// are cells that stay in place meanwhile); anything else costs a bit test.
void enter_library_body(const Cell* function, const Cell* name);
void leave_library_body();
class LibraryBodyScope {
  public:
    LibraryBodyScope(const Cell* function, const Cell* name)
        : entered_((function->header & function::flag::library) != 0) {
        if (entered_) [[unlikely]]
            enter_library_body(function, name);
    }
    ~LibraryBodyScope() {
        if (entered_) [[unlikely]]
            leave_library_body();
    }
    LibraryBodyScope(const LibraryBodyScope&) = delete;
    LibraryBodyScope& operator=(const LibraryBodyScope&) = delete;

  private:
    bool entered_;
};

// Whether the code value (any block, paren or path) is the own code of the
// innermost library function whose body runs. Allocates nothing.
bool is_library_code(const Cell* code);

// When the expression under evaluation is the own code of a library
// function, writes the user's call that entered the library (its expression
// into near, none when it came from no code; the called word into where,
// left alone when the call had no word) and answers true. Allocates nothing.
bool library_call_site(Cell* near, Cell* where);

} // namespace zep::interp
