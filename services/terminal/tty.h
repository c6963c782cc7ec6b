// The terminal as a device: raw key-by-key input and its restoration, the
// window size and its changes. Shared by the line editor and the terminal
// GUI. Raw mode is set with TCSADRAIN, never with a flush, so that keys typed
// ahead are kept. Once raw mode has been entered, the saved mode is put back
// on every way out: restore_mode, process exit, the runtime error exit,
// fatal signals and SIGTERM, SIGHUP and SIGQUIT (whose handlers restore the
// terminal and then take the signal's default action).
#pragma once

namespace zep::terminal {

// True when the descriptor is a terminal.
bool is_terminal(int fd);

// Saves the terminal's mode and switches it to raw input: no echo, no line
// buffering, no signals from keys (Ctrl-C arrives as the character 3), no
// flow control and no CR to LF translation; output processing is kept.
// False when the descriptor is no terminal or the mode cannot be set.
bool enter_raw_mode(int fd);

// Puts the saved mode back when raw mode is on; otherwise does nothing.
void restore_mode();

// restore_mode for signal handlers and the error exit: async-signal-safe.
void restore_mode_from_signal();

bool is_raw();

// Bytes written to out_fd whenever the saved mode is put back on a way out
// (process exit, the runtime error exit, fatal and ending signals), before
// the mode: whatever took the terminal over (the terminal GUI) leaves its
// private modes this way. At most 255 bytes; a null text clears them.
// restore_mode writes them too.
void set_restore_sequence(int out_fd, const char* bytes);

// The window's width and height in character cells; false when unknown.
bool window_size(int fd, int& columns, int& rows);

// Installs the SIGWINCH handler (once). take_resized answers whether the
// window changed size since the last call.
void watch_resize();
bool take_resized();

} // namespace zep::terminal
