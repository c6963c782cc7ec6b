// Writing values to files (replacing, appending, at a position; as text,
// bytes or lines) and to standard output.
#include <algorithm>

#include "datatypes/binary.h"
#include "datatypes/block.h"
#include "datatypes/file.h"
#include "datatypes/series.h"
#include "datatypes/string_buffer.h"
#include "runtime/stack.h"
#include "runtime/type_sets.h"
#include "runtime/value_make.h"
#include "services/bytes/simple_io.h"
#include "services/io/file_io.h"
#include "services/io/io_support.h"

namespace zep::simple_io {

namespace {

// The first `count` characters of UTF-8 text (all of it when shorter).
void keep_characters(std::string& text, int64_t count) {
    size_t at = 0;
    for (int64_t seen = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == count) break;
    }
    text.resize(at);
}

// The bytes write stores for a value: a string! as UTF-8 from its position,
// a binary! as its bytes, any other value molded; part (when not negative)
// keeps that many characters or bytes.
std::string to_bytes(const Cell* value, int64_t part) {
    uint8_t type = cell_type(value);
    std::string bytes;
    if (type == type_id::binary) {
        const unsigned char* head = binary::head_pointer(value);
        bytes.assign(reinterpret_cast<const char*>(head), binary::length_at(value));
        if (part >= 0 && static_cast<uint64_t>(part) < bytes.size()) bytes.resize(part);
        return bytes;
    }
    bytes = type == type_id::string ? string::utf8_of(value) : molded(value);
    if (part >= 0) keep_characters(bytes, part);
    return bytes;
}

// The bytes of a block written as lines: each value's bytes and LF.
std::string lines_of(const Cell* data) {
    std::string bytes;
    if (!type_set::is_block_like(cell_type(data))) return to_bytes(data, -1) + "\n";
    Cell* block = stack::push(data);
    int32_t count = block::length(block);
    int32_t start = static_cast<int32_t>(block::head_cell(block) - block::cell_at(block, 0));
    for (int32_t i = 0; i < count; ++i) {
        Cell item = *block::cell_at(block, start + i);
        bytes += to_bytes(&item, -1);
        bytes += '\n';
    }
    stack::pop(1);
    return bytes;
}

// The bytes to write, or a binary! written straight from its buffer (the
// common case of large data: no copy). The view is valid until the next
// allocation.
struct Payload {
    std::string owned;
    const Cell* binary = nullptr;
    int64_t part = -1;

    const char* data() const {
        return binary ? reinterpret_cast<const char*>(binary::head_pointer(binary)) : owned.data();
    }
    int64_t size() const {
        if (!binary) return static_cast<int64_t>(owned.size());
        int64_t n = binary::length_at(binary);
        return part >= 0 && part < n ? part : n;
    }
};

bool write_to(const std::string& path, const Payload& payload, int64_t seek, bool append) {
    if (append || seek >= 0) {
        int fd = open(path.c_str(), mode::write | (append ? mode::append : mode::seek));
        if (fd < 0) return false;
        bool ok = write(fd, payload.data(), payload.size(), append ? -1 : seek) >= 0;
        return close(fd) && ok;
    }
    Replacement replacement;
    if (!begin_replace(path.c_str(), &replacement)) return false;
    if (write(replacement.fd, payload.data(), payload.size(), -1) < 0) {
        abandon_replace(&replacement);
        return false;
    }
    return commit_replace(&replacement);
}

Cell* push_unset() {
    Cell* cell = stack::push_slot();
    value::set_unset(cell);
    return cell;
}

} // namespace

Cell* write_file(const Cell* file, const Cell* data, const Cell* part_arg, const Cell* seek_arg,
                 bool, bool append, bool lines) {
    int64_t part = integer_arg(part_arg, "part");
    int64_t seek = integer_arg(seek_arg, "seek");
    // A part of 0 or less writes nothing, and leaves the file as it was.
    if (part_arg && series::is_given(part_arg) && part <= 0) return push_unset();
    std::string path = file ? file::to_local_cstring(file) : std::string();
    if (file && is_dir_path(path)) return nullptr;
    Payload payload;
    if (lines) {
        payload.owned = lines_of(data);
    } else if (cell_type(data) == type_id::binary) {
        payload.binary = data;
        payload.part = part;
    } else {
        payload.owned = to_bytes(data, part);
    }
    if (!file) {
        // Standard output: a closed or failing output is ignored, as for print.
        write(1, payload.data(), payload.size(), -1);
        return push_unset();
    }
    if (!write_to(path, payload, seek, append)) return nullptr;
    return push_unset();
}

void write_stdout(const Cell* data) {
    write_file(nullptr, data, nullptr, nullptr, false, false, false);
    stack::pop(1);
}

} // namespace zep::simple_io
