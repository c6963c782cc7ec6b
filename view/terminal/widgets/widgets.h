// The per-type widgets of the terminal backend. Each constructor fills the
// type's callbacks into a widget make-view has made (update: re-derive
// what is shown after face changes; render: paint into the cell buffer;
// event: react to keys and clicks) and answers the widget. The face stays
// the model: check, radio, progress and text-list widgets have the
// library's TUI-helpers functions build the text they show.
//
// Event callbacks take an event::Record and answer 0 (not consumed), so
// every event also goes on to the face's actors.
#pragma once
#include <cstdint>

#include "runtime/cell.h"
#include "view/terminal/widget.h"

namespace zep::tui {

// Constructors (they allocate: those with an update callback run it once).
Widget* make_base(Widget* widget);
Widget* make_field(Widget* widget);
Widget* make_button(Widget* widget);
Widget* make_progress(Widget* widget);
Widget* make_text_list(Widget* widget);
Widget* make_rich_text(Widget* widget);
Widget* make_group_box(Widget* widget);
Widget* make_check(Widget* widget);
Widget* make_radio(Widget* widget);

// The `caret` option of a base face: marks the base, gives the named face's
// widget a caret and, when that widget has the focus, puts the caret at
// (x, y).
void caret_option(Widget* widget, int x, int y);
// The update of a rich-text widget: one run per character of the face text
// on the face's background colour, then the face's data block applied by
// the rich-text style interpreter when one is installed.
int rich_text_layout(Widget* widget);
// Applies a rich-text face's data block to its runs; installed by the
// rich-text dialect, null until then.
using RichTextStyler = void (*)(Widget* widget, StyledRuns* runs);
extern RichTextStyler rich_text_styler;
// The group-box renderer: the face without its text, a border and the
// title on the top edge.
void draw_border(Widget* widget, int x, int y);

} // namespace zep::tui
