#include "runtime/base/platform.h"

#include <cerrno>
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

// The executable's zero-filled data, as the linker bounds it, and its first
// byte (the ELF header, where its read-only data begins).
extern "C" char __bss_start[], _end[];
extern "C" const char __ehdr_start[];

// Where start-up's part of the executable's zero-filled data, read-only data
// and code ends: the start-up order list places what start-up uses densely
// first in each and these markers after it (what it touches only here and
// there follows them).
extern "C" {
[[gnu::used]] char zep_startup_zero_end[1];
extern const char zep_startup_read_end[1];
[[gnu::used]] const char zep_startup_read_end[1] = {0};
[[gnu::used, gnu::noipa]] void zep_startup_code_end() {}
}

namespace zep::platform {

bool input_ended = false;

namespace {

#ifdef ZEP_STARTUP_ORDERED
constexpr bool startup_ordered = true;
#else
constexpr bool startup_ordered = false;
#endif

// Applies `advice` to the pages from `first` to `last` unless the range
// passes `most` bytes (markers out of place, an instrumented build).
void advise_range(uintptr_t first, uintptr_t last, uintptr_t most, int advice) {
    constexpr uintptr_t page = 4096;
    first &= ~(page - 1);
    last = (last + page - 1) & ~(page - 1);
    if (last > first && last - first <= most)
        madvise(reinterpret_cast<void*>(first), last - first, advice);
}

// Maps start-up's part of the executable's code and read-only data in one
// call each, and makes its part of the zero-filled data present in another:
// a page fault costs many times what mapping a page in such a call costs
// (the kernel maps a file's pages about 16 at a time at a fault), and
// start-up touches nearly every page of those parts. Without the order list
// (a link that does not apply it) only the zero-filled data is made present,
// all of it. Runs before the static constructors, which write some of those
// pages.
[[gnu::constructor(101)]] void populate_startup_pages() {
    constexpr uintptr_t zero_most = uintptr_t{1} << 20;
    constexpr uintptr_t read_most = uintptr_t{2} << 20;
    auto address = [](const void* p) { return reinterpret_cast<uintptr_t>(p); };
#ifdef MADV_POPULATE_READ
    if (startup_ordered) {
        advise_range(address(__ehdr_start), address(zep_startup_read_end) + 1, read_most,
                     MADV_POPULATE_READ);
        advise_range(address(reinterpret_cast<const void*>(&populate_startup_pages)),
                     address(reinterpret_cast<const void*>(&zep_startup_code_end)), read_most,
                     MADV_POPULATE_READ);
    }
#endif
#ifdef MADV_POPULATE_WRITE
    uintptr_t last = address(_end);
    if (startup_ordered && address(zep_startup_zero_end) >= address(__bss_start) &&
        address(zep_startup_zero_end) < last)
        last = address(zep_startup_zero_end) + 1;
    // The first page may hold the end of the initialised data: it is left
    // to the writes that need it.
    advise_range(address(__bss_start) + 4095, last, zero_most, MADV_POPULATE_WRITE);
    // The C heap: start-up's allocations write most pages of the part the
    // first allocation makes (the break raised by malloc's padding, 132 KiB).
    // A first allocation makes it here and its pages present in one call;
    // the range is skipped when the block does not lie just below the break
    // (malloc fell back to mapping its own).
    constexpr uintptr_t heap_most = uintptr_t{256} << 10;
    if (void* probe = std::malloc(1)) {
        advise_range(address(probe), address(sbrk(0)), heap_most, MADV_POPULATE_WRITE);
        std::free(probe);
    }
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
    // The x87 unit's initial state; SSE: every exception masked, its flags
    // clear, round to nearest, no flush-to-zero.
    const unsigned int sse_default = 0x1f80;
    asm volatile("fninit\n\tldmxcsr %0" : : "m"(sse_default));
}

void save_floating_point(FloatingPointState* state) {
    // fnstenv masks the x87 exceptions once it has stored them: fldenv puts
    // them back.
    asm volatile("fnstenv %0\n\tfldenv %0\n\tstmxcsr %1" : "=m"(state->x87), "=m"(state->sse));
}

void restore_floating_point(const FloatingPointState& state) {
    asm volatile("fldenv %0\n\tldmxcsr %1" : : "m"(state.x87), "m"(state.sse));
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
