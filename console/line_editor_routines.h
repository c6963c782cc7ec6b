// The line editor's routines, reached from the language: the words
// _set-buffer-history, _read-input, _terminate-console, input-stdin and
// read-stdin.
#pragma once

namespace zep::terminal {

// Binds the routines to their global words (once the library is loaded).
// Allocates.
void install_routines();

} // namespace zep::terminal
