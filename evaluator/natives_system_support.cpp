/*
 * Turns argument cells into std::string copies of their bytes, names or local paths, and turns
 * bytes from outside back into new binary! or string! values. The type masks are what the other
 * natives pass to expect when their check flag is set. Every conversion back first goes through
 * outside_length, so oversized data raises no-memory before any series is made. Each result setter
 * pushes a fresh stack slot, sets it to none before the load allocates, then makes that slot the
 * native's only result.
 */
#include "evaluator/natives_system_support.h"

#include "datatypes/binary.h"
#include "datatypes/file.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/raise.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/type_sets.h"
#include "runtime/value_make.h"
#include "services/bytes/simple_io.h"

namespace zep::natives::system {

// Any-string types for expect. A native that names this mask must also handle every one of these
// types, not just string!.
const TypeMask any_string_types = mask_of(
    {type_id::string, type_id::file, type_id::url, type_id::tag, type_id::email, type_id::ref});
const TypeMask any_word_types = mask_of(
    {type_id::word, type_id::set_word, type_id::lit_word, type_id::get_word, type_id::refinement});
const TypeMask number_types = mask_of({type_id::integer, type_id::float_, type_id::percent});

// Only binary! is read raw, from its head pointer for length_at bytes. Every other type goes
// through string::utf8_of, so callers must pass binary! or some text.
std::string bytes_of(const Cell* value) {
    if (cell_type(value) == type_id::binary) {
        const unsigned char* head = binary::head_pointer(value);
        return std::string(reinterpret_cast<const char*>(head), binary::length_at(value));
    }
    return string::utf8_of(value);
}

std::string word_name(const Cell* word) {
    uint32_t symbol = value::word_symbol(word);
    return std::string(symbol::utf8_text(symbol), symbol::utf8_length(symbol));
}

// Any type that is not an any-string is read as a word, so the caller's type check must leave only
// any-strings and any-words.
std::string name_of(const Cell* value) {
    return type_set::is_any_string(cell_type(value)) ? string::utf8_of(value) : word_name(value);
}

// Only file! is rewritten into local form. A string! is taken as the path text unchanged.
std::string local_path_of(const Cell* value) {
    if (cell_type(value) == type_id::file) return file::to_local_cstring(value);
    return string::utf8_of(value);
}

std::string read_file_bytes(const Cell* file) {
    std::string path = file::to_local_cstring(file);
    int fd = simple_io::open(path.c_str(), simple_io::mode::read);
    if (fd < 0) error::fire(error::Category::access, "cannot-open", file);
    // Read once to the end, whatever size the system reports (pipes and
    // /proc files report none).
    std::string bytes;
    // A 64 KiB stack buffer. The loop appends chunks until read answers 0, so the file's reported
    // size is never used.
    char chunk[65536];
    for (;;) {
        int64_t n = simple_io::read(fd, chunk, sizeof chunk, -1);
        // The descriptor is closed before raising, because fire does not return here and would
        // leave it open.
        if (n < 0) {
            simple_io::close(fd);
            error::fire(error::Category::access, "cannot-open", file);
        }
        if (n == 0) break;
        bytes.append(chunk, static_cast<size_t>(n));
    }
    simple_io::close(fd);
    return bytes;
}

// The limit is the largest series with one-byte units. Checking it first makes the narrowing cast
// to uint32_t below exact.
uint32_t outside_length(const std::string& bytes) {
    if (bytes.size() > memory::max_size_for(1))
        error::fire_named(error::Category::internal, "no-memory");
    return static_cast<uint32_t>(bytes.size());
}

void load_string(const std::string& utf8, Cell* cell) {
    string::load_encoded(reinterpret_cast<const unsigned char*>(utf8.data()), outside_length(utf8),
                         cell, string::encoding::utf8);
}

// The slot is set to none before load_at so that it holds a defined value while the load
// allocates.
void set_binary_result(const std::string& bytes) {
    Cell* slot = stack::push_slot();
    value::set_none(slot);
    binary::load_at(reinterpret_cast<const unsigned char*>(bytes.data()), outside_length(bytes),
                    slot);
    stack::set_result_only(slot);
}

void set_string_result(const std::string& utf8) {
    Cell* slot = stack::push_slot();
    value::set_none(slot);
    load_string(utf8, slot);
    stack::set_result_only(slot);
}

} // namespace zep::natives::system
