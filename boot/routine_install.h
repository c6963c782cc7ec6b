// Routines that start-up stores into fields of the system object once the
// library's top level has made the objects.
#pragma once
#include "datatypes/routine.h"
#include "runtime/cell.h"

namespace zep::boot {

// A routine! of the cell code registered under the name (registered on first
// use), with the spec loaded from text. Allocates.
Cell make_routine(const char* name, const char* spec, routine::CellCode code);

// The value cell of a field of an object held in another object's field:
// object_field(system, "state") and so on. Null when the field is missing or
// the holder is not an object. Valid until the next allocation. Allocates.
Cell* object_field(const Cell* object, const char* field);

// The global word system's value when it is an object, else null. Allocates.
Cell* system_object();

// Installs the routines of system/state/GC and of the zepbin codec record;
// internal not-here when a field they go to is missing. Allocates.
void install_system_routines();

} // namespace zep::boot
