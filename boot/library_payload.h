// The library payload: the values the library's top level leaves behind,
// written in the compact binary format by the first-stage executable at build
// time and embedded in the final executable, which decodes them at start-up
// instead of evaluating the library. The files that run at every start
// (library::SourceFile::every_start) are carried as code and run after.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zep::boot {

// The payload the executable carries (its entry point sets it before
// start-up; the first stage and the tests have none), and the hashes of its
// symbol table's names made with it (or none: they are then computed).
void set_payload(const unsigned char* data, size_t size, const uint32_t* name_hashes = nullptr,
                 uint32_t name_hash_count = 0);

// Whether start-up boots from the payload: there is one and the
// environment does not ask for the source files.
bool payload_in_use();

// Evaluates the library files that run at every start (every_start true), or
// all the others, in load order. Allocates.
void run_library_files(bool every_start);

// Set by the first stage's entry point: makes the routines that a front end
// stores into the library's objects at every start without a payload (the
// terminal GUI's), so that the payload carries them made; null: none.
extern void (*make_front_end_routines)();

// Runs every library file but those of every start (from the embedded text
// or from the folder of ZEP_LIBRARY_DIR) and make_front_end_routines, then
// encodes one block: the global
// words in their order, the set-word and value of every global the library
// set (globals whose value start-up's C++ made are left out: it makes them
// again at every start; but routines, which start-up leaves to the payload,
// are written), and the code of the every-start files. Runs after
// bootstrap_library. Allocates.
void build_payload(std::vector<uint8_t>& out);

// Decodes the payload, stores its values into the global context (straight
// into the slots) and evaluates the every-start code; false (nothing done)
// when there is no payload or the environment asks for the source files. A
// payload without the magic ends the process with "Error: Not a Zepbin
// file!" and status 1. Allocates.
bool run_payload();

} // namespace zep::boot
