// Reading files (whole, a part, from a position; as text, bytes or lines)
// and listing folders.
#include <algorithm>
#include <cstring>
#include <memory>

#include "datatypes/binary.h"
#include "datatypes/block.h"
#include "datatypes/file.h"
#include "datatypes/string_buffer.h"
#include "datatypes/url.h"
#include "runtime/base/raise.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/unicode/utf8.h"
#include "runtime/value_make.h"
#include "services/bytes/simple_io.h"
#include "services/io/file_io.h"
#include "services/io/io_support.h"

namespace zep::simple_io {

namespace {

// The starting capacity of read_stream's buffer, which doubles each time it fills.
constexpr int64_t chunk_size = 65536;

// The bytes of a file, read into memory outside the managed heap.
struct Bytes {
    std::unique_ptr<unsigned char[]> data;
    int64_t length = 0;
};

// Reads a file whose size the system does not know (a pipe, a /proc file)
// once, to its end (or to `limit` bytes when that is not negative: an
// endless device read in part), into a growing buffer.
bool read_stream(int fd, int64_t limit, Bytes* out) {
    int64_t capacity = chunk_size;
    out->data.reset(new unsigned char[capacity]);
    out->length = 0;
    for (;;) {
        // Grows only when full: 64 KiB, then 128 KiB, then 256 KiB. It gives up with
        // fire_too_large once capacity reaches memory::max_length.
        if (out->length == capacity) {
            if (capacity >= static_cast<int64_t>(memory::max_length)) fire_too_large();
            int64_t grown = capacity * 2;
            std::unique_ptr<unsigned char[]> bigger(new unsigned char[grown]);
            std::memcpy(bigger.get(), out->data.get(), out->length);
            out->data = std::move(bigger);
            capacity = grown;
        }
        int64_t room = capacity - out->length;
        // Room is clipped to what the limit still allows. Example: with a limit of 100000, after
        // 65536 bytes the capacity doubles to 131072 and room becomes 34464.
        if (limit >= 0 && limit - out->length < room) room = limit - out->length;
        // Reaching the limit ends the read without another system read. A limit of 0 reads
        // nothing.
        if (room == 0) return true;
        int64_t n = read(fd, out->data.get() + out->length, room, -1);
        if (n < 0) return false;
        // A read of 0 marks the end of the stream.
        if (n == 0) return true;
        out->length += n;
    }
}

// The empty result of a read. /binary wins over /lines, as in every read.
Cell* push_empty(bool binary, bool lines) {
    // Both results end up pushed on the stack. The empty block reserves 0 cells.
    if (lines && !binary) return block::push_new(0);
    Cell* cell = stack::push_slot();
    value::set_none(cell);
    if (binary) return binary::make_at(cell, 0);
    return string::make_at(cell, 0);
}

Cell* push_converted(const unsigned char* bytes, int64_t length, bool binary, bool lines) {
    if (lines && !binary) return split_lines(bytes, static_cast<size_t>(length));
    Cell* cell = stack::push_slot();
    value::set_none(cell);
    // Callers check length against the memory limits first, so the 32-bit cast keeps the value.
    if (binary) return binary::load_at(bytes, static_cast<uint32_t>(length), cell);
    return string::load_encoded(bytes, static_cast<uint32_t>(length), cell, string::encoding::utf8);
}

} // namespace

bool is_dir_path(const std::string& path) {
    size_t n = path.size();
    if (n == 0) return false;
    // Examples: "a/.." and "." are folders. "a/..." (three dots) and "a.b" are not.
    if (path.back() == '/') return true;
    auto dots_from = [&](size_t start) {
        for (size_t i = start; i < n; ++i)
            if (path[i] != '.') return false;
        return n - start == 1 || n - start == 2;
    };
    size_t slash = path.rfind('/');
    return dots_from(slash == std::string::npos ? 0 : slash + 1);
}

// Counts lines in a first pass so the block is made once at its final size, then loads each line.
// Example: "a\r\nb\n" gives "a" and "b", with no empty third line. "a\nb" also gives two lines.
Cell* split_lines(const unsigned char* bytes, size_t count) {
    size_t lines = 0;
    for (const unsigned char* p = bytes; p < bytes + count;) {
        const void* lf = std::memchr(p, '\n', static_cast<size_t>(bytes + count - p));
        ++lines;
        if (!lf) break;
        p = static_cast<const unsigned char*>(lf) + 1;
    }
    // Keeps lines times sizeof(Cell) within memory::max_length before the block is made.
    if (lines > memory::max_length / sizeof(Cell)) fire_too_large();
    Cell* block = block::push_new(static_cast<int32_t>(lines));
    const unsigned char* end = bytes + count;
    for (const unsigned char* p = bytes; p < end;) {
        const unsigned char* lf =
            static_cast<const unsigned char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const unsigned char* stop = lf ? lf : end;
        size_t length = static_cast<size_t>(stop - p);
        // A CR is dropped only before an LF. A final line without an LF keeps a trailing CR.
        if (lf && length > 0 && stop[-1] == '\r') --length;
        string::load_in(p, static_cast<uint32_t>(length), block, string::encoding::utf8);
        if (!lf) break;
        p = lf + 1;
    }
    return block;
}

Cell* read_dir(const Cell* path) {
    std::string local = file::to_local_cstring(path);
    // "." and "a/.." become "./" and "a/../" before listing.
    if (!local.empty() && local.back() == '.') local.push_back('/');
    std::vector<DirEntry> entries;
    if (!list_dir(local.c_str(), &entries))
        error::fire(error::Category::access, "cannot-open", path);
    Cell* block = block::push_new(static_cast<int32_t>(entries.size()));
    // One slot, reused for every name; it is popped at the end, leaving the block on top.
    Cell* name = stack::push_slot();
    for (const DirEntry& entry : entries) {
        value::set_none(name);
        const std::string local = entry.is_directory ? entry.name + "/" : entry.name;
        file::load_at(reinterpret_cast<const unsigned char*>(local.data()), local.size(), name);
        block::append_value(block, name);
    }
    stack::pop(1);
    return block;
}

Cell* read_file(const Cell* file, const Cell* part_arg, const Cell* seek_arg, bool binary,
                bool lines, bool) {
    std::string path = file::to_local_cstring(file);
    // A folder spelling lists the folder, ignoring part, seek and the other refinements.
    if (is_dir_path(path)) return read_dir(file);
    int64_t part = integer_arg(part_arg, "part");
    // A negative part means no limit. A seek of 0 or less starts at the first byte.
    int64_t seek = integer_arg(seek_arg, "seek");
    int fd = open(path.c_str(), mode::read);
    if (fd < 0) return nullptr;
    // Closes the descriptor on every return below.
    FdCloser closer{fd};
    int64_t size = simple_io::size(fd);
    if (size < 0) return nullptr;
    // A size of 0 also covers an empty regular file. Reading it to the end then yields nothing and
    // the empty value.
    if (size == 0) {
        // Unknown size: read once to the end, then cut the slice asked for.
        Bytes bytes;
        // Example: seek 10 with part 5 reads at most 15 bytes, then keeps bytes 10 to 14.
        int64_t limit = part >= 0 ? std::max<int64_t>(seek, 0) + part : -1;
        if (!read_stream(fd, limit, &bytes)) return nullptr;
        // A seek past the bytes read leaves a length of 0, so the result is the empty value.
        int64_t from = seek > 0 ? std::min(seek, bytes.length) : 0;
        int64_t length = bytes.length - from;
        if (part >= 0 && part < length) length = part;
        if (length == 0) return push_empty(binary, lines);
        if (length > static_cast<int64_t>(memory::max_length)) fire_too_large();
        return push_converted(bytes.data.get() + from, length, binary, lines);
    }
    int64_t from = seek > 0 ? seek : 0;
    // A seek at or past the size gives the empty value, not an error.
    int64_t length = from >= size ? 0 : size - from;
    if (part >= 0 && part < length) length = part;
    if (length == 0) return push_empty(binary, lines);
    if (length > static_cast<int64_t>(memory::max_size_for(1))) fire_too_large();
    if (binary) {
        // Straight into the new binary's buffer: nothing allocates meanwhile.
        Cell* cell = stack::push_slot();
        value::set_none(cell);
        binary::make_at(cell, static_cast<uint32_t>(length));
        SeriesBuffer* b = node_buffer(value::series_node(cell));
        int64_t n = read(fd, buffer_head(b), length, from);
        if (n < 0) return nullptr;
        // tail follows the bytes actually read, which may be fewer than length.
        b->tail = b->head + static_cast<uint32_t>(n);
        return cell;
    }
    Bytes bytes;
    bytes.data.reset(new unsigned char[length]);
    int64_t n = read(fd, bytes.data.get(), length, from);
    if (n < 0) return nullptr;
    // A read that returns no bytes gives the empty value, as a zero length does.
    if (n == 0) return push_empty(binary, lines);
    return push_converted(bytes.data.get(), n, binary, lines);
}

} // namespace zep::simple_io
