#include "services/terminal/key_reader.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

#include "services/terminal/key_decoder.h"

namespace zep::terminal {

namespace {

constexpr int report_wait_ms = 250;

unsigned char pending[256];
size_t pending_count = 0;

void consume(size_t n) {
    std::memmove(pending, pending + n, pending_count - n);
    pending_count -= n;
}

// Waits up to `ms` for input; true when some is ready.
bool wait_readable(int fd, int ms) {
    struct pollfd p {
        fd, POLLIN, 0
    };
    for (;;) {
        int r = poll(&p, 1, ms);
        if (r > 0) return true;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

// Reads what is available into the pending bytes; false at end of input or
// on an error.
bool fill(int fd) {
    if (pending_count == sizeof pending) return true;
    for (;;) {
        ssize_t r = read(fd, pending + pending_count, sizeof pending - pending_count);
        if (r > 0) {
            pending_count += static_cast<size_t>(r);
            return true;
        }
        if (r < 0 && errno == EINTR) continue;
        return false;
    }
}

// Finds a cursor position report (ESC [ row ; column R) in the pending
// bytes; answers the column and removes the report, or -1.
int take_report() {
    for (size_t i = 0; i + 1 < pending_count; ++i) {
        if (pending[i] != 0x1B || pending[i + 1] != '[') continue;
        size_t j = i + 2;
        int row = 0, column = 0;
        bool row_digits = false, column_digits = false;
        while (j < pending_count && pending[j] >= '0' && pending[j] <= '9' && row < 100000)
            row = row * 10 + (pending[j++] - '0'), row_digits = true;
        if (j >= pending_count || pending[j] != ';' || !row_digits) continue;
        ++j;
        while (j < pending_count && pending[j] >= '0' && pending[j] <= '9' && column < 100000)
            column = column * 10 + (pending[j++] - '0'), column_digits = true;
        if (j >= pending_count || pending[j] != 'R' || !column_digits) continue;
        std::memmove(pending + i, pending + j + 1, pending_count - j - 1);
        pending_count -= j + 1 - i;
        return column > 0 ? column - 1 : 0;
    }
    return -1;
}

} // namespace

int32_t read_key(int fd) {
    for (;;) {
        if (pending_count > 0) {
            DecodedKey k = decode_key(pending, pending_count);
            if (k.length > 0) {
                consume(k.length);
                return k.code;
            }
            // A key begun: wait a moment for the rest of it.
            if (pending_count == sizeof pending || !wait_readable(fd, escape_wait_ms)) {
                k = decode_incomplete(pending, pending_count);
                consume(k.length);
                return k.code;
            }
        }
        if (!fill(fd)) {
            if (pending_count == 0) return -1;
            DecodedKey k = decode_incomplete(pending, pending_count);
            consume(k.length);
            return k.code;
        }
    }
}

int cursor_column(int in_fd, int out_fd) {
    static const char query[] = "\x1b[6n";
    if (write(out_fd, query, sizeof query - 1) != static_cast<ssize_t>(sizeof query - 1)) return -1;
    for (int waited = 0; waited < report_wait_ms; waited += 10) {
        int column = take_report();
        if (column >= 0) return column;
        if (!wait_readable(in_fd, 10)) continue;
        if (!fill(in_fd)) return -1;
    }
    return take_report();
}

void drop_pending_keys() {
    pending_count = 0;
}

} // namespace zep::terminal
