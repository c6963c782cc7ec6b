// The file layer (simple-io): reading and writing whole files, slices and
// lines, folder listings, queries, deletes and renames, over the primitives
// of services/bytes/simple_io.h; and the HTTP(S) client for url! values.
// install() puts them behind the seams that file! and url! own.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/cell.h"

namespace zep::simple_io {

// Installs the file and URL services into the datatypes' seams and registers
// the code of the routines exists?, create-dir and write-stdout by name.
void install();

// True when the text names a folder by its spelling: it ends in "/", is "."
// or "..", or ends in "/." or "/..".
bool is_dir_path(const std::string& path);

// read on a file!: a folder listing, or the file (or the part of it from
// seek) as a string!, a binary! or a block of lines, pushed on the argument
// stack; null when it cannot be read. part and seek are integer! or null.
// Allocates.
Cell* read_file(const Cell* file, const Cell* part, const Cell* seek, bool binary, bool lines,
                bool info);
// write on a file! (null: the process's standard output). Answers an unset!
// pushed on the argument stack, or null when the write failed (the old file
// then is untouched). Allocates.
Cell* write_file(const Cell* file, const Cell* data, const Cell* part, const Cell* seek,
                 bool binary, bool append, bool lines);
// The listing of a folder: a block! of file! names, folders ending in "/";
// access cannot-open with the path when the folder cannot be read. Allocates.
Cell* read_dir(const Cell* path);
// The bytes cut into lines at LF (a CR before the LF dropped; no empty last
// line after a final LF), as a block! of string! pushed on the stack. The
// bytes must not lie in managed memory. Allocates.
Cell* split_lines(const unsigned char* bytes, size_t count);

// The routines' primitives: whether a file or folder exists, making a folder,
// writing a value to standard output. Allocate.
bool exists(const Cell* file);
bool create_dir(const Cell* file);
void write_stdout(const Cell* data);

// One HTTP exchange (see url::RequestFn). Allocates.
bool request_url(const Cell* url, const Cell* method, const Cell* headers, const Cell* body,
                 bool binary, bool lines, bool info, Cell* result);
// The header map of a response's header lines ("Name: value" each, CR LF
// or LF ended), pushed on the stack: repeated names map to a block! of
// their values in arrival order. Allocates.
Cell* parse_headers(const std::string& text);

} // namespace zep::simple_io
