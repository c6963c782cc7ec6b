// Routines over the process: its exit, its current directory and the
// last-line-feed flag. (exists?, create-dir and write-stdout are the file
// layer's, services/io.)
#include <cstdlib>
#include <string>

#include "boot/routines/codes.h"
#include "datatypes/error.h"
#include "datatypes/file.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/console_output.h"
#include "runtime/base/output_hooks.h"
#include "runtime/base/platform.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"
#include "services/terminal/tty.h"

namespace zep::boot::routines {

namespace {

// The path's platform form (as the file layer makes it), or false when it
// holds a NUL (which no file name can hold) and so names nothing.
bool local_path(const Cell* path, std::string* out) {
    if (string::utf8_of(path).find('\0') != std::string::npos) return false;
    *out = file::to_local_cstring(path);
    return true;
}

} // namespace

// Ends the process at once with the status; nothing is saved. Output is
// written as it is printed, so nothing waits in a buffer. A terminal taken
// over (raw input, the GUI's modes) is given back first.
const Cell* quit_return(Cell* const* arguments, int32_t) {
    int status = value::integer_of(arguments[0]);
    output::leave_terminal();
    terminal::restore_mode_from_signal();
    std::_Exit(status);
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

} // namespace zep::boot::routines
