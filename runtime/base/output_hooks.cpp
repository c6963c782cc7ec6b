/*
 * Two growable arrays of function pointers are kept on the tracked heap, one for value hooks and
 * one for buffer hooks. init_hooks must run before add_hooks or any firing, because reset
 * allocates each first array and the console writer is registered there as the first value hook.
 * Firing calls each hook in registration order.
 */
#include "runtime/base/output_hooks.h"

#include <cstdio>
#include <cstring>

#include "runtime/base/console_output.h"
#include "runtime/base/heap.h"

namespace zep::output {

TerminalHooks terminal_hooks{nullptr, nullptr, nullptr};

namespace {

constexpr size_t growth = 5;

template <class Hook> struct HookList {
    Hook* entries = nullptr;
    size_t count = 0;
    size_t capacity = 0;

    // Any earlier array is released and its hooks are dropped.
    void reset() {
        heap::free(entries);
        entries = static_cast<Hook*>(heap::alloc(growth * sizeof(Hook)));
        count = 0;
        capacity = growth;
    }

    void add(Hook hook) {
        // A full list is copied into a block five entries larger, so the sixth add moves five
        // entries into a block of ten.
        if (count == capacity) {
            auto* grown = static_cast<Hook*>(heap::alloc((capacity + growth) * sizeof(Hook)));
            if (count) std::memcpy(grown, entries, count * sizeof(Hook));
            heap::free(entries);
            entries = grown;
            capacity += growth;
        }
        entries[count++] = hook;
    }
};

HookList<ValueHook> value_hooks;
HookList<BufferHook> buffer_hooks;

} // namespace

void init_hooks() {
    value_hooks.reset();
    buffer_hooks.reset();
    value_hooks.add(console_writer);
}

void add_hooks(ValueHook value_hook, BufferHook buffer_hook) {
    if (value_hook) value_hooks.add(value_hook);
    if (buffer_hook) buffer_hooks.add(buffer_hook);
}

void fire_value_hooks(const TextView& text, bool new_line) {
    for (size_t i = 0; i < value_hooks.count; ++i) value_hooks.entries[i](text, new_line);
}

void fire_buffer_hooks(const char* buffer, size_t length, int flag) {
    for (size_t i = 0; i < buffer_hooks.count; ++i) buffer_hooks.entries[i](buffer, length, flag);
}

void console_writer(const TextView& text, bool new_line) {
    // The terminal owner's drawing is taken away before writing and resumed afterwards, whatever
    // the unit size.
    restore_terminal();
    switch (text.unit_size) {
    case 1:
    case 2:
    case 4:
        write_text(text.units, text.byte_length, text.unit_size, new_line);
        break;
    default: {
        char message[64];
        // The 64-byte buffer fits the message with any 32-bit size, so n is the full length
        // written.
        int n = std::snprintf(message, sizeof message, "Error: unknown string encoding: %u\n",
                              text.unit_size);
        write_bytes(message, static_cast<size_t>(n));
        break;
    }
    }
    resume_terminal();
}

} // namespace zep::output
