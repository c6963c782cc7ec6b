// The workers behind make-view, update-view, destroy-view and
// on-change-facet: a face becomes a widget, its changed fields (the change
// mask in its state block) reach the widget, and a face tree gives its
// widgets back. Face arguments are rooted cells (on the argument stack).
#pragma once
#include <cstdint>

#include "runtime/cell.h"
#include "view/terminal/widget.h"

namespace zep::tui {

// The face flag bits of a `flags` facet: a word or a block of words; none,
// an empty block or any other value give 0. An unknown word, or a value in
// the block that is no word, raises script invalid-arg.
uint32_t face_flags(const Cell* facet);
// Finds the flag words' symbols; run once before any face_flags. Allocates.
void init_flag_words();

// Makes the widget of a face under a parent widget (null: a window or a
// widget without parent). Allocates.
Widget* make_view(Cell* face, Widget* parent);
// Applies the face's change mask to its widget and resets the mask; a face
// whose state is no block is left alone. Allocates.
void update_view(Cell* face);
// Destroys the widgets of a face and of its pane faces, and sets each face's
// state to none. Allocates.
void destroy_view(Cell* face);
// After a series edit of a face field. Allocates.
void update_facet(Cell* owner, const Cell* word, const Cell* value, const Cell* action,
                  int32_t index, int32_t part);

// Sets (or with none removes) the widget's rate timer from a `rate` value:
// an integer n > 0 fires every 1000 / n ms, a time t > 0 every t seconds;
// anything else raises script invalid-facet-type.
void set_rate(Widget* widget, const Cell* rate);
// Checks a rate value as set_rate would, without a widget.
void check_rate(const Cell* rate);

} // namespace zep::tui
