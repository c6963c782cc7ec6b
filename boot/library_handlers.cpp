#include "boot/library_handlers.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <sys/stat.h>

#include "datatypes/context.h"
#include "datatypes/error.h"
#include "datatypes/file.h"
#include "datatypes/float.h"
#include "datatypes/logic.h"
#include "datatypes/routine.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/heap.h"
#include "runtime/base/platform.h"
#include "runtime/base/raise.h"
#include "runtime/base/record.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"
#include "services/lexer.h"

namespace zep::boot {

namespace {

// float-switch field on?: pretty? switches pretty printing, full? full
// support; other words change nothing.
const Cell* float_switch(Cell* const* arguments, int32_t) {
    const Cell* field = arguments[0];
    bool on = logic::is_truthy(arguments[1]);
    if (cell_type(field) == type_id::word) {
        uint32_t name = symbol::resolve(value::word_symbol(field));
        if (name == symbol::resolve(symbol::make("pretty?"))) float_::is_pretty_print = on;
        if (name == symbol::resolve(symbol::make("full?"))) float_::has_full_support = on;
    }
    return arguments[1];
}

// The value of a field reached through object fields from a global word.
Cell* field_value(std::initializer_list<const char*> steps) {
    Cell* value = nullptr;
    Ref context = context::global;
    for (const char* step : steps) {
        if (value) {
            if (cell_type(value) != type_id::object) return nullptr;
            context = value->data1;
        }
        value = context::value_of_symbol(context, symbol::make(step));
        if (!value) return nullptr;
    }
    return value;
}

// ---- Directory routines (until the routines module has them) ----------------

[[noreturn]] void fire_with(const char* id, error::Category category, const Cell* argument) {
    Cell copy = *argument;
    error::fire(category, id, &copy);
}

const Cell* get_current_dir_routine(Cell* const*, int32_t) {
    size_t length = 0;
    char* text = platform::get_current_dir(&length);
    std::string path(text ? text : "");
    if (text) heap::free(text);
    if (path.empty() || path.back() != '/') path += '/';
    Cell* result = stack::push_slot();
    return file::load_at(reinterpret_cast<const unsigned char*>(path.data()), path.size(), result);
}

const Cell* set_current_dir_routine(Cell* const* arguments, int32_t) {
    std::string path = file::to_local_cstring(arguments[0]);
    if (!platform::set_current_dir(path.c_str()))
        fire_with("cannot-open", error::Category::access, arguments[0]);
    return arguments[0];
}

const Cell* create_dir_routine(Cell* const* arguments, int32_t) {
    std::string path = file::to_local_cstring(arguments[0]);
    if (::mkdir(path.c_str(), 0777) != 0)
        fire_with("no-create", error::Category::access, arguments[0]);
    return arguments[0];
}

const Cell* exists_routine(Cell* const* arguments, int32_t) {
    std::string path = file::to_local_cstring(arguments[0]);
    struct stat info {};
    Cell* result = stack::push_slot();
    value::set_logic(result, ::stat(path.c_str(), &info) == 0);
    return result;
}

// Defines the routine under its global word.
void define_routine(const char* name, const char* spec_text, routine::CellCode code_fn) {
    Cell* saved_top = stack::arguments.top;
    int32_t code = routine::find_code(name);
    if (code == 0) code = routine::register_cell_code(name, code_fn);
    Cell* spec = stack::push_slot();
    value::set_none(spec);
    lexer::transcode(spec, reinterpret_cast<const uint8_t*>(spec_text),
                     static_cast<uint32_t>(std::strlen(spec_text)), lexer::Options{});
    Cell* body = stack::push_slot();
    value::set_none(body);
    Cell made = *routine::push(spec, body, code, -1, true);
    context::set_global(symbol::make(name), &made);
    stack::arguments.top = saved_top;
}

} // namespace

void make_handler_routines() {
    define_routine("get-current-dir", "{Returns the platform's current directory for the process}",
                   get_current_dir_routine);
    define_routine("set-current-dir", "{Sets the platform's current process directory} path [file!]",
                   set_current_dir_routine);
    define_routine("create-dir", "{Create the given directory} path [file!]", create_dir_routine);
    define_routine("exists?", "{Returns TRUE if the file exists} path [file!] return: [logic!]",
                   exists_routine);
    define_routine("float-switch", "field [word!] on? [any-type!]", float_switch);
}

void store_command_line() {
    const char* line = runtime::record.command_line ? runtime::record.command_line : "";
    Cell* saved_top = stack::arguments.top;
    Cell* text = string::load(reinterpret_cast<const unsigned char*>(line),
                              static_cast<uint32_t>(std::strlen(line)), string::encoding::utf8);
    Cell* target = field_value({"system", "script", "args"});
    if (target) *target = *text;
    stack::arguments.top = saved_top;
}

} // namespace zep::boot
