// The library's language source, embedded at build time from library/*.zep
// by scripts/gen_library_text.py, in load order.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zep::library {

struct SourceFile {
    const char* name; // file name in library/, e.g. "system.zep"
    const char* text; // UTF-8 source
    uint32_t length;  // bytes of text
    bool every_start; // runs at every start, after the others (not in the payload's values)
};

extern const SourceFile files[];
extern const uint32_t file_count;

// The payload (boot/library_payload.h), in the final executable only:
// generated from the first stage's output by the same script.
extern const unsigned char payload[];
extern const uint32_t payload_size;
// The name hash of each name of the payload's symbol table, in table order
// (hash::name_hash), so that start-up interns them without hashing.
extern const uint32_t payload_name_hashes[];
extern const uint32_t payload_name_count;

} // namespace zep::library
