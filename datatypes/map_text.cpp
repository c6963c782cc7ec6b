// map! text forms: the pairs molded one per line (or separated by spaces
// when flat), wrapped in "#[" and "]" by mold.
#include "datatypes/cycles.h"
#include "datatypes/map.h"
#include "datatypes/map_internal.h"
#include "datatypes/registry.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/raise.h"
#include "runtime/gc_roots.h"

namespace zep::map {

using namespace detail;

namespace {

// Looks up the mold action of the value's own type and calls it with only off, so nested values
// keep their brackets; a type without a mold slot raises script invalid-arg naming the value.
int32_t mold_cell(const Cell* value, Cell* out, bool all, bool flat, int32_t limit, int32_t level) {
    auto slot = actions::slot_as<MoldFn>(cell_type(value), action_slot::mold);
    if (!slot) error::fire(error::Category::script, "invalid-arg", value);
    return slot(value, out, false, all, flat, limit, level);
}

// Appends the text and charges one unit of the part limit per call, whatever the text's length.
int32_t write(Cell* out, const char* text, int32_t limit) {
    string::append_text(out, text);
    return limit - 1;
}

} // namespace

int32_t serialize(const Cell* map, Cell* out, bool only, bool all, bool flat, int32_t limit,
                  bool indent, int32_t level, bool mold) {
    // Molding collects when the text grows: the map's block may be
    // renumbered then.
    Cell subject = *map;
    gc::Root keep(&subject);
    if (count(&subject) == 0) return limit;
    const char* separator = flat ? " " : "\n";
    // Only a full mold (not form, flat or /only) takes indented mode: each pair then starts on its
    // own indented line and ends with a newline, instead of pairs joined by the separator.
    bool indented = !flat && indent && mold && !only;
    if (indented) limit = write(out, "\n", limit);
    bool first = true;
    // The bound is re-read through the rooted copy on each pass, since molding a pair can grow and
    // move the backing block; the i + 1 test skips a lone trailing cell.
    for (int32_t i = 0; i + 1 < total_cells(&subject); i += 2) {
        if (is_removed(&subject, i)) continue;
        if (!indented && !first) limit = write(out, separator, limit);
        first = false;
        if (indented) limit = mold::indent(out, level, limit);
        // Key and value are copied out before molding, because the pointer from cells_of is
        // invalid once molding allocates.
        Cell key = cells_of(&subject)[i];
        limit = mold_cell(&key, out, all, flat, limit, level);
        limit = write(out, " ", limit);
        Cell item = cells_of(&subject)[i + 1];
        limit = mold_cell(&item, out, all, flat, limit, level);
        if (indented) limit = write(out, separator, limit);
        // Stops once the part limit is spent, leaving later pairs unwritten.
        if (limit < 1) break;
    }
    return limit;
}

int32_t form(const Cell* value, Cell* out_string, int32_t part_limit) {
    if (cycles::detect(value, out_string, &part_limit, false)) return part_limit;
    // Pushing the block node lets cycles::detect recognise this map when it appears again inside
    // its own values.
    cycles::push(value->data2);
    part_limit = serialize(value, out_string, false, false, false, part_limit, false, 0, false);
    cycles::pop();
    return part_limit;
}

int32_t mold(const Cell* value, Cell* out_string, bool only, bool all, bool flat,
             int32_t part_limit, int32_t indent) {
    if (cycles::detect(value, out_string, &part_limit, true)) return part_limit;
    // The opening "#[" is charged two units: one by write and one here.
    if (!only) part_limit = write(out_string, "#[", part_limit) - 1;
    uint32_t before = string::total_length(out_string);
    cycles::push(value->data2);
    part_limit = serialize(value, out_string, only, all, flat, part_limit, true, indent + 1, true);
    cycles::pop();
    if (!only) {
        // The closing bracket gets its own indentation only for a nested, non-flat map that wrote
        // pairs; an empty map gives "#[]".
        bool wrote = string::total_length(out_string) != before;
        if (wrote && indent >= 1 && !flat)
            part_limit = mold::indent(out_string, indent, part_limit);
        part_limit = write(out_string, "]", part_limit);
    }
    return part_limit;
}

} // namespace zep::map
