// Routines over the process: its exit, its current directory, directories
// and files by path, the last-line-feed flag and raw standard output.
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "boot/routines/codes.h"
#include "datatypes/binary.h"
#include "datatypes/error.h"
#include "datatypes/file.h"
#include "datatypes/string_buffer.h"
#include "evaluator/actions.h"
#include "runtime/base/console_output.h"
#include "runtime/base/platform.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/text_cell.h"
#include "runtime/value_make.h"

namespace zep::boot::routines {

namespace {

// The path's platform form, or false when it holds a NUL (which no file name
// can hold) and so names nothing.
bool local_path(const Cell* path, std::string* out) {
    *out = string::utf8_of(path);
    return out->find('\0') == std::string::npos;
}

} // namespace

// Ends the process at once with the status; nothing is saved. Output is
// written as it is printed, so nothing waits in a buffer.
const Cell* quit_return(Cell* const* arguments, int32_t) {
    std::_Exit(value::integer_of(arguments[0]));
}

const Cell* is_last_lf(Cell* const*, int32_t) {
    return answer(output::is_last_lf());
}

// The current directory as a file! ending in "/".
const Cell* get_current_dir(Cell* const*, int32_t) {
    Cell* dir = file::get_current_dir();
    dir->header = (dir->header & ~0xFFu) | type_id::file;
    return dir;
}

const Cell* set_current_dir(Cell* const* arguments, int32_t) {
    std::string path;
    if (!local_path(arguments[0], &path) || !platform::set_current_dir(path.c_str()))
        error::fire(error::Category::access, "cannot-open", arguments[0]);
    return arguments[0];
}

const Cell* create_dir(Cell* const* arguments, int32_t) {
    std::string path;
    if (!local_path(arguments[0], &path) || ::mkdir(path.c_str(), 0777) != 0)
        error::fire(error::Category::access, "no-create", arguments[0]);
    return arguments[0];
}

// A missing file is false, never an error.
const Cell* exists(Cell* const* arguments, int32_t) {
    std::string path;
    struct stat info;
    return answer(local_path(arguments[0], &path) && ::stat(path.c_str(), &info) == 0);
}

// A binary! goes out as its bytes, any other value formed as UTF-8 text.
const Cell* write_stdout(Cell* const* arguments, int32_t) {
    const Cell* data = arguments[0];
    if (cell_type(data) == type_id::binary) {
        output::write_bytes(reinterpret_cast<const char*>(binary::head_pointer(data)),
                            binary::length_at(data));
        return data;
    }
    Cell* formed = stack::push_slot();
    value::set_none(formed);
    string::make_at(formed, 64);
    actions::dispatch_form(data, formed, INT32_MAX);
    unicode::TextRange text = unicode::text_range(formed);
    output::write_text(text.start, text.end() - text.start, text.unit, false);
    return arguments[0];
}

} // namespace zep::boot::routines
