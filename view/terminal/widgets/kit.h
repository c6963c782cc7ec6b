// What the widget types share: face fields read and written by position,
// word tests, text sources, and the calls into the library's TUI-helpers
// functions that build what check, radio, progress and text-list widgets
// show.
#pragma once
#include <cstdint>

#include "runtime/cell.h"
#include "view/terminal/face_paint.h"
#include "view/terminal/text_cells.h"
#include "view/terminal/widget.h"

namespace zep::tui::kit {

// Face fields besides those the face renderer reads (face_paint.h).
namespace field {
constexpr int data = 7, selected = 10, parent = 13, pane = 14;
} // namespace field

// Widget flags besides those of widget.h.
namespace flag {
constexpr uint32_t caret_option = 0x80000000; // a base naming another face's caret
} // namespace flag

// The face's field by position, or null when the face has fewer fields.
// Points into the face's values: valid until the next allocation.
Cell* face_field(const Cell* face, int index);
inline Cell* widget_field(const Widget* widget, int index) {
    return face_field(&widget->face, index);
}

bool is_type(const Cell* value, uint8_t type);
// A canonical symbol by name (finding may intern a name: allocates).
uint32_t canonical(const char* name);
// Whether the value is a word whose canonical symbol is `symbol`.
bool is_word(const Cell* value, uint32_t symbol);

// Calls TUI-helpers/<name> with the widget's face as its one argument.
// Errors raised by it go on as language errors. The result is pushed on
// the argument stack (none when the helper is missing): the caller pops
// it. Allocates.
Cell* call_helper(const Widget* widget, const char* name);

// Stores the string's node as the widget's ui text (nothing for a value
// that is no string).
void set_ui(Widget* widget, const Cell* string);

// Frees the type state a field or rich-text widget owns (before a
// constructor makes it again).
void free_type_state(Widget* widget);

// Whether the widget has the keyboard focus.
inline bool has_focus(const Widget* widget) {
    return widget && (widget->flags & widget_flag::focused);
}

} // namespace zep::tui::kit
