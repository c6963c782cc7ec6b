// Runs a script as the executable does (booting from the library's source)
// with stand-ins for the renderer's loop hooks (the widget tree routes the
// input as it does in the executable):
//   gui_terminal_probe [--fullscreen] SCRIPT
// --fullscreen asks for the alternate screen, as a fullscreen window does.
// The first frame hides the cursor, as showing a window without a caret
// does; the frames draw a one-line UI, erased before runtime output and
// drawn again after it. A frame drawn while the script's global word `boom` is true raises
// an error there, which escapes the loop's cycle.
#include <cstring>

#include "boot/library_load.h"
#include "boot/script.h"
#include "boot/startup.h"
#include "datatypes/context.h"
#include "runtime/base/catch.h"
#include "runtime/base/heap.h"
#include "runtime/base/platform.h"
#include "runtime/base/raise.h"
#include "runtime/symbol.h"
#include "tests/boot/startup_torture.h"
#include "view/terminal/loop.h"
#include "view/terminal/routines.h"

namespace {

const char* script = nullptr;
bool fullscreen = false;

bool boom_set() {
    using namespace zep;
    int32_t index = context::find_symbol(context::global, symbol::make("boom"), true);
    if (index < 0) return false;
    Cell* value = context::values(context::global) + index;
    return cell_type(value) == type_id::logic && value->data1 != 0;
}

// A one-line inline UI: "[UI]" where the cursor is, drawn when marked,
// erased before runtime output.
bool drawn = false, marked = true;

void render_frame() {
    if (zep::gui::state.active) {
        zep::gui::show_cursor(false);
        if (marked && !drawn) zep::gui::write_sequence("[UI]", 4), drawn = true;
        marked = false;
    }
    if (boom_set()) zep::error::fire(zep::error::Category::script, "invalid-arg");
}

void erase_ui() {
    if (drawn) zep::gui::write_sequence("\r\x1b[K", 4);
    drawn = false;
}

void mark_redraw() {
    marked = true;
}

void run() {
    {
        zep::testing::StartupTorturePause paused;
        zep::boot::init_interpreter();
        zep::boot::bootstrap_library();
        zep::boot::load_library();
        zep::gui::install_routines();
        zep::gui::state.alternate_wanted = fullscreen;
        zep::gui::hooks.render_frame = render_frame;
        zep::gui::hooks.erase_ui = erase_ui;
        zep::gui::hooks.mark_redraw = mark_redraw;
    }
    zep::boot::script::run_file(script);
}

int run_interpreter(void*) {
    zep::catch_::run_outermost(run);
    zep::runtime::release_heap();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--fullscreen") == 0)
            fullscreen = true;
        else
            script = argv[i];
    }
    if (!script) return 2;
    zep::platform::init(argc, argv);
    return zep::platform::run_on_large_stack(run_interpreter, nullptr);
}
