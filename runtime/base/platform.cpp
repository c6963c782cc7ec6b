#include "runtime/base/platform.h"

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/mman.h>
#include <unistd.h>

#include "runtime/base/console_output.h"
#include "runtime/base/heap.h"
#include "runtime/base/record.h"

// The executable's zero-filled data, as the linker bounds it.
extern "C" char __bss_start[], _end[];

// Where start-up's zero-filled data ends: the start-up order list places the
// objects start-up writes densely first in that data and this marker after
// them (the objects it touches only here and there follow it).
extern "C" {
[[gnu::used]] char zep_startup_zero_end[1];
}

namespace zep::platform {

bool input_ended = false;

namespace {

// Makes the pages of start-up's zero-filled data present in one call:
// start-up writes them (tables, module state), and one call costs less than a
// page fault for each of them. Without the order list (a link that does not
// apply it) the whole area is made present. A larger area (an instrumented
// build's) is left to fault as it is used. Runs before the static
// constructors, which write some of those pages.
[[gnu::constructor(101)]] void populate_zero_data() {
#ifdef MADV_POPULATE_WRITE
    constexpr uintptr_t page = 4096;
    constexpr uintptr_t most = uintptr_t{1} << 20;
    uintptr_t first = (reinterpret_cast<uintptr_t>(__bss_start) + page - 1) & ~(page - 1);
    uintptr_t last = reinterpret_cast<uintptr_t>(_end);
#ifdef ZEP_STARTUP_ORDERED
    uintptr_t marker = reinterpret_cast<uintptr_t>(zep_startup_zero_end);
    if (marker >= first && marker < last) last = (marker + page) & ~(page - 1);
#endif
    if (last > first && last - first <= most)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
#endif
}

} // namespace

void init(int argc, char** argv) {
    install_fault_handlers();
    reset_floating_point();
    std::signal(SIGPIPE, SIG_IGN);
    get_args(argc, argv);
}

void init_io() {
    console::check_mode();
}

void reset_floating_point() {
    std::fesetenv(FE_DFL_ENV);
}

namespace {

char* copy_to_heap(const char* text, size_t length) {
    auto* copy = static_cast<char*>(heap::alloc(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

bool needs_quotes(const char* arg) {
    return arg[0] == '\0' || std::strpbrk(arg, " \t") != nullptr;
}

} // namespace

void get_args(int argc, const char* const* argv) {
    if (!argv || argc < 0) argc = 0;
    auto** args = static_cast<char**>(heap::alloc((static_cast<size_t>(argc) + 1) * sizeof(char*)));
    int count = 0;
    for (; count < argc && argv[count]; ++count)
        args[count] = copy_to_heap(argv[count], std::strlen(argv[count]));
    args[count] = nullptr;
    runtime::record.arg_count = count;
    runtime::record.args = args;
    runtime::record.command_line = build_command_line(count, argv);
}

char* build_command_line(int argc, const char* const* argv) {
    size_t length = 0;
    for (int i = 0; i < argc && argv[i]; ++i) length += std::strlen(argv[i]) + 3;
    auto* line = static_cast<char*>(heap::alloc(length + 1));
    char* out = line;
    for (int i = 0; i < argc && argv[i]; ++i) {
        if (i > 0) *out++ = ' ';
        bool quote = needs_quotes(argv[i]);
        if (quote) *out++ = '"';
        size_t n = std::strlen(argv[i]);
        std::memcpy(out, argv[i], n);
        out += n;
        if (quote) *out++ = '"';
    }
    *out = '\0';
    return line;
}

void sleep(double seconds) {
    // Whole milliseconds, at least one, at most what a 32-bit millisecond
    // count holds (about 49 days).
    constexpr double max_ms = 4294967294.0;
    double ms = seconds * 1000.0;
    if (!(ms >= 1.0)) ms = 1.0;
    if (ms > max_ms) ms = max_ms;
    auto whole = static_cast<uint64_t>(ms);
    timespec wait{static_cast<time_t>(whole / 1000), static_cast<long>(whole % 1000) * 1000000};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

char* get_current_dir(size_t* length) {
    size_t size = 256;
    auto* buffer = static_cast<char*>(heap::alloc(size));
    while (!getcwd(buffer, size)) {
        if (errno != ERANGE || size >= (size_t{1} << 24)) {
            heap::free(buffer);
            if (length) *length = 0;
            return nullptr;
        }
        size *= 2;
        buffer = static_cast<char*>(heap::realloc(buffer, size));
    }
    if (length) *length = std::strlen(buffer);
    return buffer;
}

bool set_current_dir(const char* path) {
    return path && chdir(path) == 0;
}

char* get_env(const char* name) {
    const char* value = name ? std::getenv(name) : nullptr;
    return value ? copy_to_heap(value, std::strlen(value)) : nullptr;
}

bool set_env(const char* name, const char* value) {
    if (!name) return false;
    return value ? setenv(name, value, 1) == 0 : unsetenv(name) == 0;
}

void write_all(int fd, const void* data, size_t length) {
    auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
        ssize_t written = write(fd, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<size_t>(written);
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking descriptor: wait until it takes more.
            pollfd p{fd, POLLOUT, 0};
            if (poll(&p, 1, -1) < 0 && errno != EINTR) return;
        } else {
            return;
        }
    }
}

} // namespace zep::platform
