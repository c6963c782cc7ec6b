// Reads keys from a terminal in raw mode, byte by byte through the key
// decoder. Bytes that arrive ahead of the key being read are kept for the
// next read, so that nothing typed ahead is lost.
#pragma once
#include <cstdint>

namespace zep::terminal {

// How long a lone Esc waits for the rest of a sequence, in milliseconds.
constexpr int escape_wait_ms = 40;

// The next key's code (see key_decoder.h), or -1 at end of input or on a
// read error.
int32_t read_key(int fd);

// Asks the terminal where its cursor is (a cursor position report) and
// answers the 0-based column, or -1 when no answer came in time. Keys that
// arrive before the answer are kept for read_key.
int cursor_column(int in_fd, int out_fd);

// Forgets the bytes kept for later reads.
void drop_pending_keys();

} // namespace zep::terminal
