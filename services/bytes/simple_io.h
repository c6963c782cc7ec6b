// The file system primitives: every system call of the file layer, on POSIX.
// Paths are NUL-terminated UTF-8 in the platform's form. Each call answers
// what the system answers, -1 (or false) standing for failure, and leaves
// errno as the failing call set it; none of them raises. The logic above
// (services/io/) decides what a failure means.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace zep::simple_io {

// Open modes, a bit set: read opens an existing file; write creates it anew
// (truncating) unless append or seek is also set, which open it in place
// (creating it when missing) and never truncate.
namespace mode {
constexpr uint32_t read = 1;
constexpr uint32_t write = 2;
constexpr uint32_t append = 4;
constexpr uint32_t seek = 8;
} // namespace mode

// A file descriptor, or -1. A folder opened for reading is refused (EISDIR).
int open(const char* path, uint32_t mode);
// The byte size of a regular file; 0 for anything whose size the system does
// not know (pipes, terminals, /proc files); -1 on failure.
int64_t size(int fd);
// Reads up to count bytes at offset (at the current position when offset is
// negative), retrying short reads until count bytes, the end or a failure:
// the bytes read, or -1 when nothing could be read because of a failure.
int64_t read(int fd, void* buffer, int64_t count, int64_t offset);
// Writes all count bytes at offset (at the current position when negative):
// count, or -1 on failure.
int64_t write(int fd, const void* bytes, int64_t count, int64_t offset);
// Closes the descriptor: false when the system reports a late write error.
bool close(int fd);

bool exists(const char* path);
bool is_directory(const char* path);
// A FIFO: opening one for reading waits until a writer opens it.
bool is_named_pipe(const char* path);
bool create_dir(const char* path);
// Removes an empty folder when the path names one, else the file.
bool delete_(const char* path);
bool rename_file(const char* from, const char* to);

// The last-write time (UTC calendar fields) of a path.
struct FileTime {
    int32_t year, month, day, hour, minute, second, nanosecond;
    bool is_directory;
};
bool query(const char* path, FileTime* out);

// The entries of a folder (never "." or ".."), in the system's order, each
// with whether it names a folder (a link to a folder counts as one). False
// when the folder cannot be read.
struct DirEntry {
    std::string name;
    bool is_directory;
};
bool list_dir(const char* path, std::vector<DirEntry>* out);

// Replacing a whole file safely: the new content goes to a temporary file in
// the target's folder (with the target's permissions) that is renamed over
// the target only when every byte was written, so a failure leaves the old
// file as it was. A link is followed to the file it names; a target that is
// not a regular file (a device, a pipe) is written in place.
struct Replacement {
    int fd = -1;
    std::string temporary; // empty when writing in place
    std::string target;
};
// Opens the replacement: false (errno set) when it cannot be made.
bool begin_replace(const char* path, Replacement* out);
// Closes and renames it over the target: false (and the temporary removed)
// when that fails.
bool commit_replace(Replacement* replacement);
// Closes and removes the temporary; the target is untouched.
void abandon_replace(Replacement* replacement);

} // namespace zep::simple_io
