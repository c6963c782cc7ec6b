// The record of the source an executable was built from: the text of
// system/build/git's fields, made by the build (scripts/gen_build_record.py)
// and handed over by the entry point.
#pragma once

namespace zep::boot {

// Sets the record (empty: the build had no repository record). The first
// stage and the tests set none, and keep the library's own fields.
void set_build_record(const char* text);

// Makes system/build/git from the record and gives system/build/date the
// commit's date; with an empty record system/build/git becomes none. Does
// nothing when no record was set. Runs once the library is loaded.
// Allocates.
void store_build_record();

} // namespace zep::boot
