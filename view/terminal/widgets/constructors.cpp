// The constructor of each face type that has its own widget.
#include "view/terminal/widget_types.h"
#include "view/terminal/widgets/kit.h"
#include "view/terminal/widgets/widgets.h"

namespace zep::tui {

// A linear search over the nine entries, each name made canonical on every call. A type that is
// not listed gives null, so it keeps the generic widget.
WidgetConstructor constructor_for(uint32_t type_symbol) {
    struct Entry {
        const char* name;
        WidgetConstructor make;
    };
    static constexpr Entry table[] = {
        {"field", make_field},       {"button", make_button},       {"base", make_base},
        {"progress", make_progress}, {"group-box", make_group_box}, {"check", make_check},
        {"radio", make_radio},       {"text-list", make_text_list}, {"rich-text", make_rich_text},
    };
    for (const Entry& entry : table)
        if (kit::canonical(entry.name) == type_symbol) return entry.make;
    return nullptr;
}

} // namespace zep::tui
