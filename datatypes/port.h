// port!: an object of the fields spec, scheme, actor, awake, state, data and
// extra (system/standard/port), made from the parts of a URL. Its actions
// from append (25) on go to the actor: a handle! in the actor field
// designates a table of native entry points; a port whose actor has no
// entry for an action, or no table at all, refuses it with access
// no-port-action.
#pragma once
#include <cstdint>

#include "runtime/cell.h"

namespace zep::port {

// The field order of a port object.
namespace field {
enum : int32_t { spec = 0, scheme, actor, awake, state, data, extra };
} // namespace field

// make and to: the spec is the object url-parser/parse-url answers; its
// scheme must be registered in system/schemes (access no-scheme when the
// object names none, unknown-scheme when it is not registered). The port
// gets the spec, the scheme object and the scheme's actor and awake. Allocates.
Cell* make(Cell* result, const Cell* spec, uint8_t type);

// Registers port! (parent object!). Allocates.
void init();

} // namespace zep::port
