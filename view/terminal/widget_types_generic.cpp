// Until the per-type widgets exist, every face type keeps the generic
// widget.
#include "view/terminal/widget_types.h"

namespace zep::tui {

WidgetConstructor constructor_for(uint32_t) {
    return nullptr;
}

} // namespace zep::tui
