/*
 * Keeps the build record text handed over by set_build_record and, when store_build_record runs
 * after the library is loaded, turns it into the system/build/git object and copies its date into
 * system/build/date. A null record leaves both fields alone; an empty record sets system/build/git
 * to none.
 */
#include "boot/build_record.h"

#include "boot/routines/registry.h"
#include "datatypes/object.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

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
    // Nothing is stored when the system object has no such field.
    if (!git) return;
    if (!*record_text) {
        value::set_none(git);
        return;
    }
    // The cells pushed for the loaded spec and the made object are released by restoring this top
    // at the end.
    Cell* saved_top = stack::arguments.top;
    Cell* spec = routines::push_loaded(record_text);
    Cell* made = stack::push_slot();
    value::set_none(made);
    Cell* object = object::construct(made, spec, nullptr, true);
    // The fields are found again: making the object allocated.
    if ((git = routines::field_cell("system/build/git"))) *git = *object;
    const Cell* date = routines::field_cell("system/build/git/date");
    Cell* build_date = routines::field_cell("system/build/date");
    if (date && build_date) *build_date = *date;
    stack::arguments.top = saved_top;
}

} // namespace zep::boot
