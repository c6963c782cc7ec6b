// Runs a script as the executable does (booting from the library's source),
// with routines that stand in for the terminal:
//   _input text      the text's UTF-8 bytes arrive as terminal input and are
//                    parsed into keys and mouse events for the loop's hooks
//   _tick n          n loop cycles pass for the double-click counter
//   _advance ms      the timers advance by ms
//   _rows            the current window drawn: a block of one string per row
//                    (empty when no window is shown)
//   _resize c r      the console reports a new size
//   _redrawn?        whether a redraw was marked since the last ask
//   _screen          as _rows, every code point kept (covered cells as "_",
//                    masked ones as "*")
//   _cell x y        [code-point foreground background attributes] of a
//                    cell of the last frame drawn
//   _caret           where the focused caret put the cursor (a pair)
//   tree_input_probe SCRIPT
#include <chrono>
#include <string>

#include "boot/library_load.h"
#include "boot/routines/registry.h"
#include "boot/script.h"
#include "boot/startup.h"
#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/pair.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/catch.h"
#include "runtime/base/heap.h"
#include "runtime/base/platform.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/text_cell.h"
#include "runtime/text_load.h"
#include "runtime/value_make.h"
#include "tests/boot/startup_torture.h"
#include "view/terminal/cells.h"
#include "view/terminal/input.h"
#include "view/terminal/loop.h"
#include "view/terminal/renderer.h"
#include "view/terminal/routines.h"

using namespace zep;

namespace {

const char* script = nullptr;

void forward_key(int32_t code, bool special) {
    if (gui::hooks.key) gui::hooks.key(code, special);
}
void forward_mouse(const gui::input::MouseEvent& e) {
    if (gui::hooks.mouse) gui::hooks.mouse(e);
}
void ignore_report(int32_t, int32_t) {}
const gui::input::Handler handler{forward_key, forward_mouse, ignore_report};

int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

const Cell* feed_input(Cell* const* arguments, int32_t) {
    unicode::TextRange r = unicode::text_range(arguments[0]);
    std::string bytes;
    for (uint32_t i = 0; i < r.length; ++i) {
        uint32_t cp = unicode::read_unit(r.start + (i << unicode::unit_shift(r.unit)), r.unit);
        if (cp < 0x80) {
            bytes.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            bytes.push_back(static_cast<char>(0xC0 | cp >> 6));
            bytes.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            bytes.push_back(static_cast<char>(0xE0 | cp >> 12));
            bytes.push_back(static_cast<char>(0x80 | (cp >> 6 & 0x3F)));
            bytes.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    gui::input::append(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    // A lone Esc waits for its time-out: a late clock takes it as it stands.
    gui::input::parse(handler, now_ms());
    if (gui::input::buffered() > 0) gui::input::parse(handler, now_ms() + 1000);
    return arguments[0];
}

const Cell* tick(Cell* const* arguments, int32_t) {
    for (int32_t i = 0; i < value::integer_of(arguments[0]); ++i)
        if (gui::hooks.tick) gui::hooks.tick();
    return arguments[0];
}

const Cell* advance(Cell* const* arguments, int32_t) {
    gui::advance_timers(value::integer_of(arguments[0]));
    return arguments[0];
}

const Cell* rows(Cell* const*, int32_t) {
    FILE* null = std::fopen("/dev/null", "w");
    tui::mark_redraw();
    tui::forget_previous_frame();
    // A frame after forgetting the previous one is written whole: nothing
    // written means no window is shown.
    size_t written = tui::render(fileno(null));
    std::fclose(null);
    Cell* result = block::push_new(8);
    for (int y = 0; written > 0 && y < tui::cell_buffer.height; ++y) {
        std::string line;
        for (int x = 0; x < tui::cell_buffer.width; ++x) {
            uint32_t cp = tui::cell_at(x, y)->code_point;
            line.push_back(cp == 0 ? ' ' : cp < 128 ? static_cast<char>(cp) : '?');
        }
        Ref node = unicode::load_utf8_new(reinterpret_cast<const unsigned char*>(line.data()),
                                          static_cast<uint32_t>(line.size()));
        Cell* text = stack::push_slot(); // rooted before the block grows
        value::set_series(text, type_id::string, node);
        block::append_value(result, text);
        stack::pop(1);
    }
    return result;
}

const Cell* screen(Cell* const*, int32_t) {
    FILE* null = std::fopen("/dev/null", "w");
    tui::mark_redraw();
    tui::forget_previous_frame();
    size_t written = tui::render(fileno(null));
    std::fclose(null);
    Cell* result = block::push_new(8);
    for (int y = 0; written > 0 && y < tui::cell_buffer.height; ++y) {
        Cell* text = stack::push_slot(); // rooted before the block grows
        string::make_at_unit(text, static_cast<uint32_t>(tui::cell_buffer.width), 4);
        for (int x = 0; x < tui::cell_buffer.width; ++x) {
            const tui::TuiCell* c = tui::cell_at(x, y);
            uint32_t cp = c->attributes & tui::attr::covered  ? '_'
                          : c->attributes & tui::attr::masked ? '*'
                          : c->code_point == 0                ? ' '
                                                              : c->code_point;
            string::append_char(node_buffer(value::series_node(text)), cp);
        }
        block::append_value(result, text);
        stack::pop(1);
    }
    return result;
}

const Cell* cell(Cell* const* arguments, int32_t) {
    int32_t x = value::integer_of(arguments[0]), y = value::integer_of(arguments[1]);
    Cell* result = block::push_new(4);
    if (x < 0 || y < 0 || x >= tui::cell_buffer.width || y >= tui::cell_buffer.height)
        return result;
    tui::TuiCell c = *tui::cell_at(x, y);
    for (uint32_t word : {c.code_point, c.foreground, c.background, c.attributes}) {
        Cell item;
        value::set_integer(&item, static_cast<int32_t>(word));
        block::append_value(result, &item);
    }
    return result;
}

const Cell* caret(Cell* const*, int32_t) {
    Cell* result = stack::push_slot();
    pair::make_in(result, tui::render_state.caret_column, tui::render_state.caret_row);
    return result;
}

const Cell* resize(Cell* const* arguments, int32_t) {
    if (gui::hooks.resize)
        gui::hooks.resize(value::integer_of(arguments[0]), value::integer_of(arguments[1]));
    return arguments[0];
}

const Cell* redrawn(Cell* const*, int32_t) {
    Cell* result = stack::push_slot();
    value::set_logic(result, tui::render_state.redraw);
    tui::render_state.redraw = false;
    return result;
}

constexpr boot::routines::Definition test_routines[] = {
    {"_input", "text [string!]", feed_input, nullptr},
    {"_tick", "n [integer!]", tick, nullptr},
    {"_advance", "ms [integer!]", advance, nullptr},
    {"_rows", "", rows, nullptr},
    {"_resize", "columns [integer!] rows [integer!]", resize, nullptr},
    {"_redrawn?", "", redrawn, nullptr},
    {"_screen", "", screen, nullptr},
    {"_cell", "x [integer!] y [integer!]", cell, nullptr},
    {"_caret", "", caret, nullptr},
};

void run() {
    {
        testing::StartupTorturePause paused;
        boot::init_interpreter();
        boot::bootstrap_library();
        boot::load_library();
        gui::install_routines();
        for (const boot::routines::Definition& d : test_routines) {
            Cell* saved_top = stack::arguments.top;
            Cell* made = boot::routines::push_routine(d);
            context::set_global(symbol::make(d.name), made);
            stack::arguments.top = saved_top;
        }
    }
    boot::script::run_file(script);
}

int run_interpreter(void*) {
    catch_::run_outermost(run);
    runtime::release_heap();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    script = argv[1];
    platform::init(argc, argv);
    return platform::run_on_large_stack(run_interpreter, nullptr);
}
