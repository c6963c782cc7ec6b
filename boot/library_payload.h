// The library payload: every library file, loaded and written in the
// compact binary format by the first-stage executable at build time, and
// embedded in the final executable, which decodes it at start-up instead of
// scanning the source text.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zep::boot {

// The payload the executable carries (its entry point sets it before
// start-up; the first stage and the tests have none).
void set_payload(const unsigned char* data, size_t size);

// Loads every library file (in load order, from the embedded text or from
// the folder of ZEP_LIBRARY_DIR), each as one block without its header, and
// encodes the blocks as the payload. Allocates.
void build_payload(std::vector<uint8_t>& out);

// Decodes the payload into the root block and evaluates its blocks in
// order; false (nothing done) when there is no payload or the environment
// asks for the source files. A payload without the magic ends the process
// with "Error: Not a Zepbin file!" and status 1. Allocates.
bool run_payload();

} // namespace zep::boot
