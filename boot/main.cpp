// Entry point of the zep executable. The process starts the platform layer,
// then runs the interpreter on a thread with a large stack under the
// outermost catch record; the main thread only waits for it.
//
// `zep FILE` runs the script and exits with status 0. Otherwise start-up
// hands over to the console's launch: the read-eval-print loop, after the
// script with `--catch`. An error that nothing catches is printed and ends
// the process with status -2.
#include <cstdlib>
#include <cstring>

#include "boot/build_record.h"
#include "boot/library_load.h"
#include "boot/library_payload.h"
#include "boot/library_text.h"
#include "boot/script.h"
#include "boot/startup.h"
#include "console/line_editor.h"
#include "console/line_editor_routines.h"
#include "runtime/base/catch.h"
#include "runtime/base/heap.h"
#include "runtime/base/output_hooks.h"
#include "runtime/base/platform.h"
#include "runtime/base/record.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "view/terminal/routines.h"

namespace {

// Where the script named on the command line stands among the arguments:
// the first argument after the options ("--" words; "--" alone ends them),
// or 0. 0 as well when "--catch" is among the options: the console runs the
// script then.
int script_argument() {
    const zep::runtime::Record& r = zep::runtime::record;
    for (int i = 1; i < r.arg_count; ++i) {
        const char* arg = r.args[i];
        if (std::strcmp(arg, "--catch") == 0) return 0;
        if (std::strcmp(arg, "--") == 0) return i + 1 < r.arg_count ? i + 1 : 0;
        if (std::strncmp(arg, "--", 2) != 0) return i;
    }
    return 0;
}

void run() {
    // The torture build collects at every allocation once the system is up:
    // start-up, the same at every run, is tortured only when asked, so that
    // a growing library does not multiply the time of every script test.
    zep::memory::torture_paused = std::getenv("ZEP_TORTURE_STARTUP") == nullptr;
    zep::boot::set_payload(zep::library::payload, zep::library::payload_size,
                           zep::library::payload_name_hashes, zep::library::payload_name_count);
    zep::boot::set_build_record(zep::library::build_record);
    zep::boot::init_interpreter();
    // The payload holds the terminal GUI's routines made: their code is
    // known before it is decoded.
    zep::gui::register_routine_codes();
    zep::boot::bootstrap_library();
    zep::boot::load_library();
    zep::terminal::install_routines();
    zep::gui::install_routines(zep::boot::payload_in_use());
    // The view engine's start (screens, metrics, default fonts) needs the
    // backend's routines in place. Its loaded code and result are dropped,
    // so scripts start on the stacks as they were.
    {
        zep::Cell* saved_top = zep::stack::arguments.top;
        zep::Cell* saved_base = zep::stack::arguments.base;
        zep::boot::script::run_text("system/view/platform/init");
        zep::stack::arguments.base = saved_base;
        zep::stack::arguments.top = saved_top;
    }
    zep::terminal::init();
    zep::memory::torture_paused = false;
    if (int script = script_argument()) {
        zep::boot::script::take_script_arguments(script);
        zep::boot::script::run_file(zep::runtime::record.args[script]);
    } else {
        zep::boot::script::run_text("cli-console-ctx/launch");
    }
}

// The process ends on the interpreter's stack: a terminal the GUI still
// holds (a window shown without waiting) is given back, exit runs the exit
// handlers (the terminal's mode given back) and flushes the streams, and the kernel
// takes the stack with the rest, where unmapping it first cost a call that
// walks and frees its pages on its own.
[[noreturn]] int run_interpreter(void*) {
    zep::catch_::run_outermost(run);
    zep::output::leave_terminal();
    zep::runtime::release_heap();
    std::exit(0);
}

} // namespace

int main(int argc, char** argv) {
    zep::platform::init(argc, argv);
    return zep::platform::run_on_large_stack(run_interpreter, nullptr);
}
