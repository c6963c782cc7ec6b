// What the widget tree's own modules share (widget_tree.cpp, windows.cpp,
// routing.cpp) and the backend routines read.
#pragma once
#include <cstdint>

#include "view/terminal/widget.h"

namespace zep::tui {

// Canonical symbols of the words the tree compares with, made once when
// the tree is installed.
struct Names {
    uint32_t window = 0, field = 0, rich_text = 0, text_list = 0, screen = 0, done = 0;
    uint32_t drop_list = 0, drop_down = 0;
    uint32_t data = 0, remove = 0, take = 0, clear = 0, move = 0;
};
const Names& names();
void init_names();

// The widget with the keyboard focus, or null.
Widget* focused_widget();

// Counts the calls that set the focus (to the widget that has it
// already too): a click leaves the focus where its actors put it.
uint32_t focus_requests();

// A widget is being freed: the state that points at it lets go.
void forget_in_routing(const Widget* widget);
void forget_in_windows(const Widget* widget);

// Frees every widget still registered; their faces are shown no more
// (state none).
void free_all_widgets();

// Forgets the hovered and pressed widgets; with clicks also the double
// click under way.
void reset_routing(bool clicks);

} // namespace zep::tui
