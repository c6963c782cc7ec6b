/*
 * Switches a terminal into raw mode and back, keeping the saved mode and the restore bytes in
 * file-scope state so that restore_mode, the atexit hook and the ending-signal handlers all put
 * back the same thing. enter_raw_mode installs those guards on first use. A SIGWINCH handler only
 * raises a flag, which take_resized reads and clears.
 */
#include "services/terminal/tty.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace zep::terminal {

namespace {

struct termios saved_mode;
int raw_fd = -1;
volatile sig_atomic_t raw_on = 0;
volatile sig_atomic_t resized = 0;
bool guards_installed = false;
char restore_bytes[256];
// Zero means nothing to write; set_restore_sequence zeroes it before copying and sets it last, so
// a handler that fires mid-copy writes nothing.
volatile sig_atomic_t restore_length = 0;
int restore_fd = -1;

// Writes the restore sequence once; async-signal-safe.
void write_restore_sequence() {
    size_t length = static_cast<size_t>(restore_length);
    // Cleared before writing, so the bytes go out once even when restore_mode and a signal handler
    // both run.
    restore_length = 0;
    size_t done = 0;
    while (done < length) {
        ssize_t r = write(restore_fd, restore_bytes + done, length - done);
        if (r <= 0) break;
        done += static_cast<size_t>(r);
    }
}
bool resize_watched = false;

void on_resize(int) {
    resized = 1;
}

// SIGTERM, SIGHUP and SIGQUIT: the terminal back as it was, then the
// signal's own action.
void on_ending_signal(int signal) {
    restore_mode_from_signal();
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // The signal is blocked while its handler runs, so the raised one stays pending and takes its
    // default action once the handler returns.
    raise(signal);
}

void install_guards() {
    if (guards_installed) return;
    guards_installed = true;
    std::atexit(restore_mode);
    for (int signal : {SIGTERM, SIGHUP, SIGQUIT}) {
        struct sigaction old {};
        sigaction(signal, nullptr, &old);
        if (old.sa_handler == SIG_IGN) continue; // ignored stays ignored
        struct sigaction action {};
        action.sa_handler = on_ending_signal;
        sigfillset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK;
        sigaction(signal, &action, nullptr);
    }
}

} // namespace

bool is_terminal(int fd) {
    return isatty(fd) == 1;
}

bool enter_raw_mode(int fd) {
    struct termios mode;
    if (tcgetattr(fd, &mode) != 0) return false;
    install_guards();
    // The mode is saved only when raw mode is off, so a second call keeps the original mode rather
    // than the raw one.
    if (!raw_on) {
        saved_mode = mode;
        raw_fd = fd;
    }
    mode.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
    mode.c_cflag |= CS8;
    mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSADRAIN, &mode) != 0) return false;
    raw_on = 1;
    return true;
}

void set_restore_sequence(int out_fd, const char* bytes) {
    restore_length = 0;
    if (!bytes) return;
    size_t n = 0;
    while (bytes[n] && n < sizeof restore_bytes) ++n;
    std::memcpy(restore_bytes, bytes, n);
    restore_fd = out_fd;
    restore_length = static_cast<sig_atomic_t>(n);
}

void restore_mode() {
    write_restore_sequence();
    // The restore bytes are written even when raw mode was never entered.
    if (!raw_on) return;
    tcsetattr(raw_fd, TCSADRAIN, &saved_mode);
    raw_on = 0;
}

void restore_mode_from_signal() {
    write_restore_sequence();
    if (!raw_on) return;
    // TCSANOW, so a handler does not wait for output to drain.
    tcsetattr(raw_fd, TCSANOW, &saved_mode);
    raw_on = 0;
}

bool is_raw() {
    return raw_on != 0;
}

bool window_size(int fd, int& columns, int& rows) {
    struct winsize size {};
    // A zero width counts as unknown.
    if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return false;
    columns = size.ws_col;
    rows = size.ws_row;
    return true;
}

void watch_resize() {
    if (resize_watched) return;
    resize_watched = true;
    struct sigaction action {};
    action.sa_handler = on_resize;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0; // no SA_RESTART: a waiting read returns to see it
    sigaction(SIGWINCH, &action, nullptr);
}

bool take_resized() {
    // Cleared on read, so several resizes between calls give one true.
    if (!resized) return false;
    resized = 0;
    return true;
}

} // namespace zep::terminal
