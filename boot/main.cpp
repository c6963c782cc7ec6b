// Entry point of the zep executable. The process starts the platform layer,
// then runs the interpreter on a thread with a large stack under the
// outermost catch record; the main thread only waits for it.
//
// Once the library is up, start-up hands over to the console's launch, which
// runs a script named on the command line or the read-eval-print loop. An
// error that nothing catches is printed and ends the process with status -2.
#include <cstdlib>

#include "boot/library_load.h"
#include "boot/library_payload.h"
#include "boot/library_text.h"
#include "boot/script.h"
#include "boot/startup.h"
#include "runtime/base/catch.h"
#include "runtime/base/heap.h"
#include "runtime/base/platform.h"
#include "runtime/base/record.h"
#include "runtime/memory.h"

namespace {

void run() {
    // The torture build collects at every allocation once the system is up:
    // start-up, the same at every run, is tortured only when asked, so that
    // a growing library does not multiply the time of every script test.
    zep::memory::torture_paused = std::getenv("ZEP_TORTURE_STARTUP") == nullptr;
    zep::boot::set_payload(zep::library::payload, zep::library::payload_size);
    zep::boot::init_interpreter();
    zep::boot::bootstrap_library();
    zep::boot::load_library();
    zep::memory::torture_paused = false;
    zep::boot::script::run_text("cli-console-ctx/launch");
}

int run_interpreter(void*) {
    zep::catch_::run_outermost(run);
    zep::runtime::release_heap();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    zep::platform::init(argc, argv);
    return zep::platform::run_on_large_stack(run_interpreter, nullptr);
}
