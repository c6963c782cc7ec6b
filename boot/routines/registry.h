// The library's routines: C++ functions registered by name and bound at
// start-up, as routine! values, to global words or to fields of the system
// object. Each group of routines lives in its own file of this folder; the
// table in registry.cpp lists them all in their start-up order.
#pragma once
#include <string_view>

#include "datatypes/routine.h"
#include "runtime/cell.h"

namespace zep::boot::routines {

struct Definition {
    const char* name;       // the global word, and the name the code is registered under
    const char* spec;       // the spec block's text
    routine::CellCode code; // null: the code is registered under the name by the
                            // layer that owns it (the file layer's exists?,
                            // create-dir and write-stdout)
    const char* field;      // "system/state/interpreted?": stored there once the library
                            // has made the object; null: bound to the global word
};

// Pushes the block that the text loads to. Allocates.
Cell* push_loaded(const char* text);

// Pushes the routine! value of the definition, registering its code under
// its name on first use; internal not-here when a definition without code
// finds none registered. Allocates.
Cell* push_routine(const Definition& r);

// Binds every routine of a global word (before the library's source runs,
// which calls some of them). Allocates.
void make_global_routines();

// Registers the code of every routine under its name and adds the word of
// those bound to a global word to the global context (unset) where
// make_global_routines would, without making the routines (the payload
// makes them). Allocates.
void register_codes();

// Stores the routines of object fields. Runs once the library's source has
// made the system object (in the first stage: before the payload is
// written, which then carries them). Allocates.
void store_field_routines();

// Makes system/words: the object over the global context, stored as that
// context's owner and in the field words of system. Allocates.
void store_words_object();

// The field's value cell, reached from a global word through object fields
// ("system/state/GC"). Null when a step is missing or is no object.
Cell* field_cell(std::string_view path);

} // namespace zep::boot::routines
