/*
 * Holds the shared exception slot, the two throwers that carry a code as Unwind, and the handlers
 * that end the process for codes or exceptions no receiver takes.
 */
#include "runtime/base/catch.h"

#include "runtime/base/error_exit.h"

namespace zep::catch_ {

uint32_t exception_slot = 0;

void unwind() {
    throw Unwind{exception_slot};
}

void throw_code(uint32_t code) {
    exception_slot = code;
    throw Unwind{code};
}

void on_uncaught_throw(uint32_t code) {
    // A quiet-exit code goes to error_exit with 0; any other uncaught code becomes runtime error
    // 95, reported with this handler's own address.
    if (code == code_quiet_exit) runtime::error_exit(0, 0);
    runtime::error_exit(95, reinterpret_cast<uintptr_t>(&on_uncaught_throw));
}

void on_foreign_exception(bool out_of_memory) {
    runtime::error_exit(out_of_memory ? 94 : 99,
                        reinterpret_cast<uintptr_t>(&on_foreign_exception));
}

} // namespace zep::catch_
