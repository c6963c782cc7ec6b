// The rich-text style interpreter: a rich-text face's data block (ranges
// as start x length pairs, each followed by its styles) applied to the
// styled runs of its text, one run per character.
#pragma once

#include "runtime/cell.h"
#include "view/terminal/cells.h"
#include "view/terminal/widget.h"

namespace zep::tui::draw {

// Reads `data` from its position in order; the current range is the whole
// text until a pair sets it (cut at the text's end). Tuples (or words
// holding one) colour the text, `backdrop` and a colour the background;
// `bold`, `italic`, `underline` and `strike` set their attribute (the last
// two, like `border`, take an optional tuple and lit-word, as does nothing
// else here); font sizes and names have no effect. Anything else raises
// script draw-invalid at its position. Allocates only to raise.
void text_style(tui::Widget* widget, tui::StyledRuns* runs, const Cell* data);

// Installs the interpreter as the rich-text widget's styler. Allocates.
void install_text_style();

} // namespace zep::tui::draw
