// Deleting, renaming and querying files, and the installation of the file
// and URL services into the datatypes' seams. The routines exists?,
// create-dir and write-stdout are the routines module's (boot/routines).
#include "datatypes/date.h"
#include "datatypes/file.h"
#include "datatypes/routine.h"
#include "datatypes/url.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"
#include "services/bytes/simple_io.h"
#include "services/io/file_io.h"

namespace zep::simple_io {

namespace {

bool delete_file(const Cell* file) {
    return delete_(file::to_local_cstring(file).c_str());
}

bool rename(const Cell* from, const Cell* to) {
    std::string source = file::to_local_cstring(from);
    return rename_file(source.c_str(), file::to_local_cstring(to).c_str());
}

// The date! of the file's last write (UTC), or false. A path spelt as a
// folder that names a file has none.
bool query_file(const Cell* file, Cell* result) {
    std::string path = file::to_local_cstring(file);
    FileTime time{};
    if (!query(path.c_str(), &time)) return false;
    if (!path.empty() && path.back() == '/' && !time.is_directory) return false;
    int32_t milliseconds = time.nanosecond / 1000000;
    date::make_from_fields(result, time.year, time.month, time.day, time.hour, time.minute,
                           time.second, milliseconds * 1000000);
    return true;
}

} // namespace

bool exists(const Cell* file) {
    return simple_io::exists(file::to_local_cstring(file).c_str());
}

bool create_dir(const Cell* file) {
    return simple_io::create_dir(file::to_local_cstring(file).c_str());
}

void install() {
    file::io::delete_file = delete_file;
    file::io::rename_file = rename;
    file::io::query = query_file;
    file::io::read_file = read_file;
    file::io::write_file = write_file;
    url::request = request_url;
}

} // namespace zep::simple_io
