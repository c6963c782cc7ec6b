// The per-type widget constructors: make-view looks the face's type up here
// after making a generic widget; a type with no constructor keeps the
// generic one (the generic renderer, no update, no events).
#pragma once
#include <cstdint>

#include "view/terminal/widget.h"

namespace zep::tui {

using WidgetConstructor = Widget* (*)(Widget* widget);

// The constructor for the canonical symbol of a face type, or null.
WidgetConstructor constructor_for(uint32_t type_symbol);

} // namespace zep::tui
