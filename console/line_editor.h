// The line editor: reads one line for `ask`. On a terminal it switches to
// raw key input, draws prompt and line itself (wrapping at the window width,
// counting wide and zero-width characters), edits in place (cursor keys,
// deletion, history, completion with Tab) and ends on Enter. Tab with
// several candidates shows them on the line's row and goes on editing the
// completed line on the next row. When standard input is not a terminal it
// reads plain UTF-8 lines, without prompt or echo.
//
// Module state is global: one edit at a time, on the interpreter's thread.
#pragma once
#include <cstdint>

#include "runtime/cell.h"

namespace zep::terminal {

// Notes whether standard input is a terminal and, when it is, reads the
// window size (into system/console/size when the console object exists).
void init();

// Empties the line kept by completion while it shows candidates.
void init_globals();

// Installs the line and the history block of the next edit and switches
// the terminal to raw input.
void setup(const Cell* line, const Cell* history);

// Reads one line into the line installed by setup: through the editor on a
// terminal (the prompt drawn, every character echoed as "*" when hidden),
// else from redirected input. The line is left at its head. Allocates.
void edit(const Cell* prompt, bool hidden);

// Appends one line of redirected input to the string (the line feed is not
// stored; a carriage return is). Allocates.
void stdin_readline(Cell* line);

// True when the last edit ended with Ctrl-C, with Ctrl-D on an empty line or
// with the terminal gone: its line is then "q".
bool ended_by_quit_key();

// True once redirected standard input has reached its end.
bool is_input_at_end();

// Reads up to `count` bytes of standard input (a byte the line reader kept
// first); answers how many came (0 at the end or on an error).
int32_t read_stdin(unsigned char* destination, int32_t count);

// Display width of the text in cells, laid out from column 0 of a window
// `columns` wide, as the editor lays it out (exposed for tests).
int32_t measure_width(const char32_t* text, int32_t length, int32_t columns, bool hidden);

} // namespace zep::terminal
