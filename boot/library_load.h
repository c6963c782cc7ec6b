// The library's top level: the language source under library/, evaluated
// from source at start-up once the runtime is initialised. It builds the
// typeset words, the natives' and actions' words, the operators, the system
// object and the error catalogue.
//
// Before the source can run, a few values must exist that the language
// cannot make for itself; `bootstrap` makes them from C++ and nothing more:
// - the word `make` (the make action, with a bare spec; actions.zep makes it
//   again with its full spec), because every other definition starts with
//   a make;
// - datatype words for the types whose registration is not built yet, so
//   that the typesets can name them (their rows stay empty: every action on
//   such a value raises script expect-arg);
// - every routine bound to a global word (boot/routines/), which the
//   library's handlers and definitions use; the routines of system fields
//   are stored once the library has made the system object.
#pragma once
#include <string>
#include <string_view>

#include "boot/library_text.h"

namespace zep::boot {

// The environment variable naming a folder to read the library's .zep files
// from instead of the text embedded at build time (for development).
constexpr const char* library_dir_variable = "ZEP_LIBRARY_DIR";

// The text of a library file: from the folder the environment variable
// names when it is set (access cannot-open when the file cannot be read),
// else the copy embedded at build time. Allocates.
std::string_view library_file_text(const library::SourceFile& file, std::string* storage);

// Makes the values above. Runs once, after init_interpreter. Allocates.
void bootstrap_library();

// Runs the library's top level: the payload built into the executable (the
// values the library leaves behind, then the every-start files), or, when
// there is none or the environment variable is set, every library file from
// source in load order, the every-start files last. Then hands the runtime what
// it reads from the system object: errors are made from
// system/catalog/errors and system/standard/error from then on, and date!
// mold takes its month names from system/locale/months.
// An error raised here has nothing to receive it: it is printed and the
// process ends with status -2. Allocates.
void load_library();

// Makes the routines of object fields (system/state, the codec records)
// and stores them: start-up without a payload, and the first stage before
// it writes the payload. Allocates.
void make_field_routines();

} // namespace zep::boot
