// The backend's record of a face that has been made: its box in cells
// relative to its parent, its look derived from the face (image cells, ui
// text) and its callbacks. The painters read it; the widget tree owns it.
#pragma once
#include <cstdint>

#include "runtime/cell.h"
#include "view/terminal/cells.h"

namespace zep::tui {

struct Widget;
using UpdateCallback = int (*)(Widget*);
using RenderCallback = void (*)(Widget*, int x, int y);
using EventCallback = int (*)(Widget*, void* event);

struct Widget {
    uint32_t type;  // canonical symbol of the face's type word
    uint32_t flags; // widget_flag:: bits
    float x0, y0, x1, y1;
    Widget* parent;          // null for a window
    StyledRuns* image_cells; // made from the face image, or null
    Ref ui;                  // node of the ui text lines, or 0
    void* type_state;        // per type (rich-text: a RichTextState)
    UpdateCallback update;
    RenderCallback render;
    EventCallback event;
    Cell face; // the face object (kept alive by the backend's mark callback)
};

// The owned type state of a rich-text widget starts with its styled runs.
struct RichTextState {
    StyledRuns* runs;
};

// A field's type state: characters before the caret, cells before the
// caret, cells of the whole text.
struct FieldState {
    int32_t caret_index;
    int32_t caret_column;
    int32_t text_width;
    // The text the caret stands in (its series node and head): another one
    // is a text the program put in the field. The widget tree marks the
    // node, so that it stays that text's node while the collector moves
    // nodes, and is never taken by another text.
    Ref text_node;
    int32_t text_head;
};

namespace widget_flag {
constexpr uint32_t integer_size = 0x10000; // face size was a pair!
constexpr uint32_t hidden = 0x20000;
constexpr uint32_t disabled = 0x40000;
constexpr uint32_t all_over = 0x100000; // motion events without a button
constexpr uint32_t caret = 0x200000;
constexpr uint32_t focusable = 0x400000;
constexpr uint32_t left_pressed = 0x1000000; // the pointer left it while pressed
constexpr uint32_t focused = 0x2000000;
constexpr uint32_t password = 0x10000000;
constexpr uint32_t fullscreen = 0x40000000;
} // namespace widget_flag

inline int widget_width(const Widget* w) {
    return static_cast<int>(w->x1 - w->x0);
}
inline int widget_height(const Widget* w) {
    return static_cast<int>(w->y1 - w->y0);
}

} // namespace zep::tui
