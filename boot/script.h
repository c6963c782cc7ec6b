// Running a script: its text from a file, the search
// for its Zep header, loading and evaluation in the global context.
#pragma once
#include <cstddef>
#include <string_view>

#include "runtime/cell.h"

namespace zep::boot::script {

// Where a script's header starts: the first place where the word "Zep"
// stands (case-sensitively), optionally followed by "/System", then any
// number of spaces, tabs and line feeds, then "[". A carriage return between
// the word and the bracket stops the search there.
struct Header {
    bool found = false;
    bool system = false; // a Zep/System header
    size_t offset = 0;   // of the "Z"
};
Header find_header(std::string_view text);

// Loads the text into out (a cell that does not move: an argument-stack
// slot), its head past the header. Allocates.
Cell* load_text(std::string_view text, Cell* out);

// Loads the text and evaluates it. When the text holds a header, everything
// before it and the header itself (the word and its block) are skipped; a
// Zep/System header raises internal zep-system. Errors raised here or by the
// script travel as usual (uncaught, they end the process with status -2). Allocates.
void run_text(std::string_view text);

// A script run straight from the command line, the argument at
// script_index, sees only its own arguments, as one that the console's
// launch runs does: the options before it and its name are taken out of
// system/options/args and out of the text system/script/args, and
// system/options/script names it (absolute when the name holds a folder:
// the script runs in that folder). Allocates.
void take_script_arguments(int script_index);

// Reads the file and runs its text; access cannot-open with the file when it
// cannot be read. Allocates.
void run_file(const char* path);

} // namespace zep::boot::script
