/*
 * Ends the process on a runtime error, by one of two routes that share error_message for the text
 * and print nothing for code 0. error_exit, for ordinary code, leaves the terminal, prints through
 * the typed printer, releases the tracked heap and flushes stdio. error_exit_from_signal, for
 * fault handlers, builds the report in a fixed buffer and hands it to platform::write_all before
 * leaving with _exit.
 */
#include "runtime/base/error_exit.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "runtime/base/heap.h"
#include "runtime/base/output_hooks.h"
#include "runtime/base/platform.h"
#include "runtime/base/print.h"
#include "services/terminal/tty.h"

namespace zep::runtime {

const char* error_message(uint32_t code) {
    static const char* const processor[] = {
        nullptr,
        "access violation",
        "invalid alignment",
        "breakpoint",
        "single step",
        "bounds exceeded",
        "float denormal operan",
        "float divide by zero",
        "float inexact result",
        "float invalid operation",
        "float overflow",
        "float stack check",
        "float underflow",
        "integer divide by zero",
        "integer overflow",
        "privileged instruction",
        "invalid virtual address",
        "illegal instruction",
        "non-continuable exception",
        "stack error or overflow",
        "invalid disposition",
        "guard page",
        "invalid handle",
    };
    // Slot 0 of the table is null, so codes 1 to 22 index it directly; code 0 and codes above 22
    // go to the switch.
    if (code >= 1 && code <= 22) return processor[code];
    switch (code) {
    case 94:
        return "out of memory";
    case 95:
        return "no CATCH for THROW";
    case 98:
        return "assertion failed";
    case 99:
        return "unknown error";
    case 100:
        return "no value matched in CASE";
    case 101:
        return "no value matched in SWITCH";
    default:
        return "unknown error code!";
    }
}

void error_exit(uint32_t code, uintptr_t address) {
    // The terminal first, so that the report lands on the normal screen.
    output::leave_terminal();
    terminal::restore_mode_from_signal();
    if (code != 0) {
        using namespace print::item;
        print::text({text("\n*** Runtime Error "), integer(static_cast<int32_t>(code)), text(": "),
                     text(error_message(code)), text("\n*** at: "), address_of(address),
                     text("h\n")});
    }
    // The heap is released only after the report is printed, and fflush(nullptr) is needed because
    // _Exit skips the usual stdio flushing at exit.
    release_heap();
    std::fflush(nullptr);
    std::_Exit(static_cast<int>(code));
}

namespace {

// Appends text to a fixed buffer without overrunning it.
struct SignalSafeText {
    // The report is capped at 160 bytes: each add stops writing once the buffer is full.
    char bytes[160];
    size_t length = 0;

    void add(const char* text) {
        while (*text && length < sizeof bytes) bytes[length++] = *text++;
    }
    // Ten digits cover any uint32_t. They are made least significant first and copied back in
    // reverse, and the do loop makes 0 come out as a single '0'.
    void add_decimal(uint32_t value) {
        char digits[10];
        int n = 0;
        do digits[n++] = static_cast<char>('0' + value % 10);
        while ((value /= 10) != 0);
        while (n > 0 && length < sizeof bytes) bytes[length++] = digits[--n];
    }
    // Always eight digits with leading zeros, top nibble first: 0x1A2B becomes 00001A2B. Only the
    // low 32 bits of the address reach it.
    void add_hex8(uint32_t value) {
        for (int shift = 28; shift >= 0 && length < sizeof bytes; shift -= 4)
            bytes[length++] = "0123456789ABCDEF"[(value >> shift) & 0xF];
    }
};

} // namespace

void error_exit_from_signal(uint32_t code, uintptr_t address) {
    terminal::restore_mode_from_signal();
    if (code != 0) {
        SignalSafeText report;
        report.add("\n*** Runtime Error ");
        report.add_decimal(code);
        report.add(": ");
        report.add(error_message(code));
        report.add("\n*** at: ");
        report.add_hex8(static_cast<uint32_t>(address));
        report.add("h\n");
        platform::write_all(STDOUT_FILENO, report.bytes, report.length);
    }
    // _exit, which is async-signal-safe, leaves stdio buffers unflushed and leaves the heap to the
    // process exit.
    _exit(static_cast<int>(code));
}

} // namespace zep::runtime
