#include "boot/build_record.h"

#include <cstring>

#include "boot/routines/registry.h"
#include "datatypes/object.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"
#include "services/lexer.h"

namespace zep::boot {

namespace {

const char* record_text = nullptr;

} // namespace

void set_build_record(const char* text) {
    record_text = text;
}

void store_build_record() {
    if (!record_text) return;
    Cell* git = routines::field_cell("system/build/git");
    if (!git) return;
    if (!*record_text) {
        value::set_none(git);
        return;
    }
    Cell* saved_top = stack::arguments.top;
    Cell* spec = stack::push_slot();
    value::set_none(spec);
    lexer::transcode(spec, reinterpret_cast<const uint8_t*>(record_text),
                     static_cast<uint32_t>(std::strlen(record_text)), lexer::Options{});
    Cell* made = stack::push_slot();
    value::set_none(made);
    object::construct(made, spec, nullptr, true);
    // The fields are found again: making the object allocated.
    if ((git = routines::field_cell("system/build/git"))) *git = *made;
    const Cell* date = routines::field_cell("system/build/git/date");
    Cell* build_date = routines::field_cell("system/build/date");
    if (date && build_date) *build_date = *date;
    stack::arguments.top = saved_top;
}

} // namespace zep::boot
