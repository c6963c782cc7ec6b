// file! actions: the notation, the platform form of a path, and the file
// actions, which hand their work to the file layer.
#include <climits>
#include <cstring>

#include "datatypes/file.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/string_buffer.h"
#include "datatypes/url.h"
#include "runtime/base/heap.h"
#include "runtime/base/platform.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/text_cell.h"
#include "runtime/text_load.h"
#include "runtime/unicode/units.h"
#include "runtime/unicode/utf8.h"
#include "runtime/value_make.h"

namespace zep::file {

namespace io {
// Each service pointer starts null. Until the file layer installs one, the matching action below
// raises internal not-done, so the action table can be registered before the services exist.
bool (*delete_file)(const Cell* file) = nullptr;
bool (*rename_file)(const Cell* from, const Cell* to) = nullptr;
bool (*query)(const Cell* file, Cell* result) = nullptr;
Cell* (*read_file)(const Cell* file, const Cell* part, const Cell* seek, bool binary, bool lines,
                   bool info) = nullptr;
Cell* (*write_file)(const Cell* file, const Cell* data, const Cell* part, const Cell* seek,
                    bool binary, bool append, bool lines) = nullptr;
} // namespace io

namespace {

using error::Category;

// Shared by every action whose service or refinement is not available. It raises internal not-done
// and never returns.
[[noreturn]] void not_done() {
    error::fire(Category::internal, "not-done");
}

// Takes a fresh stack slot and puts a logic! in it, so delete and rename answer the service's
// success as a value.
Cell* push_logic(bool flag) {
    Cell* cell = stack::push_slot();
    value::set_logic(cell, flag);
    return cell;
}

} // namespace

// Characters written without quotes. The lexer ends an unquoted file at a
// paren, a colon or an at sign, so those force the quoted form too.
bool is_plain_char(uint32_t cp) {
    if (cp == '(' || cp == ')' || cp == ':' || cp == '@') return false;
    if (cp >= 0xD800 && cp <= 0xDFFF) return false; // written as an escape in quotes
    // Every code point from 127 upward is written unquoted. Below that, the URL character test
    // decides.
    return cp >= 127 || url::is_url_char(cp);
}

Cell* load_at(const unsigned char* text, size_t length, Cell* cell) {
    // Each byte gives at most one four-byte code point, so this bound keeps the code point buffer
    // within the largest data size.
    if (length > memory::max_data_size / 4)
        error::fire_named(error::Category::internal, "no-memory");
    std::u32string cps;
    const unsigned char* p = text;
    const unsigned char* end = text + length;
    while (p < end) {
        // Decoding is bounded by the bytes left. A sequence cut short at the end therefore falls
        // to the stray-byte case below instead of reading past the end.
        unicode::Utf8Char c = unicode::decode_utf8_checked(p, static_cast<uint32_t>(end - p));
        // A byte of a name that is not UTF-8 becomes the code point that
        // names it again (see to_local_cstring).
        if (c.status != unicode::Utf8Char::ok)
            c = {unicode::Utf8Char::ok, 1, static_cast<int32_t>(stray_byte_base + *p)};
        cps.push_back(static_cast<uint32_t>(c.cp));
        // A stray byte has length 1, so decoding resumes at the next byte. For example, the bytes
        // 0xFF 0x41 give U+DCFF and then 'A'.
        p += c.length;
    }
    // The cell is sized as a string for the code point count and then relabelled file!, so a file!
    // keeps the string layout.
    string::make_at(cell, static_cast<uint32_t>(cps.size()));
    cell->header = type_id::file;
    url::append_code_points(cell, cps);
    return cell;
}

Cell* push(const Cell* value) {
    return stack::push(value);
}

Cell* get_current_dir() {
    size_t length = 0;
    char* dir = platform::get_current_dir(&length);
    if (!dir) error::fire(Category::access, "cannot-open");
    std::string text(dir, length);
    heap::free(dir);
    // The slash is added so a relative path can be appended straight after the directory; "/tmp"
    // becomes "/tmp/".
    if (text.empty() || text.back() != '/') text.push_back('/');
    Cell* cell = stack::push_slot();
    value::set_none(cell);
    load_at(reinterpret_cast<const unsigned char*>(text.data()), text.size(), cell);
    // load_at leaves the cell as file!, so it is relabelled string! because the directory is
    // answered as text.
    cell->header = type_id::string;
    return cell;
}

void to_local_path(const Cell* file, Cell* destination, bool with_current_dir) {
    std::u32string path = url::code_points_of(file);
    // A path not starting with "/" counts as relative, and so does an empty path, so an empty file
    // maps to the current directory itself.
    if (with_current_dir && (path.empty() || path[0] != '/')) {
        Cell* dir = get_current_dir();
        std::u32string prefix = url::code_points_of(dir);
        // The pushed directory is popped once its code points are copied, which leaves the stack
        // as the caller had it.
        stack::pop(1);
        url::append_code_points(destination, prefix);
    }
    url::append_code_points(destination, path);
}

std::string to_local_cstring(const Cell* file) {
    unicode::TextRange r = unicode::text_range(file);
    std::string text;
    text.reserve(r.length);
    unsigned char bytes[4];
    for (uint32_t i = 0; i < r.length; ++i) {
        uint32_t cp = unicode::read_unit(r.start + uint64_t{i} * r.unit, r.unit);
        if (cp == 0) error::fire(Category::script, "invalid-arg", file);
        // Only U+DC80 to U+DCFF go back to their single raw byte, undoing load_at; for example,
        // U+DCFF writes byte 0xFF. Every other code point is encoded as UTF-8.
        if (cp >= stray_byte_base + 0x80 && cp <= stray_byte_base + 0xFF) {
            text.push_back(static_cast<char>(cp - stray_byte_base));
            continue;
        }
        // encode_utf8 answers how many bytes it wrote (at most four), so only those bytes are
        // appended.
        text.append(reinterpret_cast<const char*>(bytes), unicode::encode_utf8(cp, bytes));
    }
    return text;
}

int32_t mold(const Cell* value, Cell* out_string, bool, bool, bool, int32_t part_limit, int32_t) {
    string::append_text(out_string, "%");
    // The "%" counts against the part limit.
    --part_limit;
    std::u32string text = url::code_points_of(value);
    if (text.empty()) {
        string::append_text(out_string, "\"\"");
        // An empty file molds as %"", and its two quote characters are charged to the limit.
        return part_limit - 2;
    }
    if (part_limit < 0) part_limit = 0;
    // The text is cut to the remaining limit before the quoting test, so only the characters kept
    // decide whether quotes are used.
    if (text.size() > static_cast<uint32_t>(part_limit)) text.resize(part_limit);
    bool quoted = false;
    for (char32_t cp : text)
        if (!is_plain_char(cp)) quoted = true;
    if (!quoted) {
        url::append_code_points(out_string, text);
        return part_limit - static_cast<int32_t>(text.size());
    }
    // Inside the quotes the lexer reads caret escapes: a quote, a caret or a
    // control character is written escaped so that the text loads back. The
    // quoted form ends at the first double quote, so one inside is written
    // by its code.
    uint32_t before = string::total_length(out_string);
    string::append_text(out_string, "\"");
    for (char32_t cp : text) {
        if (cp == '"') {
            string::append_text(out_string, "^(22)");
        } else {
            string::append_escaped_char(out_string, cp, false);
        }
    }
    string::append_text(out_string, "\"");
    return part_limit - static_cast<int32_t>(string::total_length(out_string) - before);
}

Cell* delete_(Cell* file) {
    if (!io::delete_file) not_done();
    return push_logic(io::delete_file(file));
}

Cell* rename(Cell* file, const Cell* to) {
    if (!io::rename_file) not_done();
    return push_logic(io::rename_file(file, to));
}

Cell* query(Cell* file) {
    if (!io::query) not_done();
    Cell* result = stack::push_slot();
    value::set_none(result);
    // When the service answers false, the result is set back to none, whatever the service wrote
    // into it.
    if (!io::query(file, result)) value::set_none(result);
    return result;
}

Cell* read(Cell* source, const Cell* part, const Cell* seek, bool binary, bool lines, bool info,
           const Cell* as) {
    // Giving /as raises not-done before the service is reached.
    if (series::is_given(as)) not_done();
    if (!io::read_file) not_done();
    Cell* result = io::read_file(source, part, seek, binary, lines, info);
    // A null answer from the service is a failure, raised as access cannot-open naming the source.
    if (!result) error::fire(Category::access, "cannot-open", source);
    return result;
}

Cell* write(Cell* destination, const Cell* data, bool binary, bool lines, bool, bool append,
            const Cell* part, const Cell* seek, const Cell* allow, const Cell* as) {
    // Giving /allow or /as raises not-done before the service is reached.
    if (series::is_given(allow) || series::is_given(as)) not_done();
    if (!io::write_file) not_done();
    Cell* result = io::write_file(destination, data, part, seek, binary, append, lines);
    if (!result) error::fire(Category::access, "cannot-open", destination);
    return result;
}

void init() {
    // The list starts from the inherited slots, so file! keeps the url! actions it does not set
    // here. The ones set to unsupported are refused for file!.
    datatype::SlotList slots(datatype::inherit);
    slots.set<action_slot::mold>(&file::mold)
        .set<action_slot::delete_>(&file::delete_)
        .set<action_slot::query>(&file::query)
        .set<action_slot::read>(&file::read)
        .set<action_slot::rename>(&file::rename)
        .set<action_slot::write>(&file::write)
        .set<action_slot::random>(datatype::unsupported)
        .set<action_slot::reflect>(datatype::unsupported)
        .set<action_slot::sort>(datatype::unsupported)
        .set<action_slot::trim>(datatype::unsupported)
        .set<action_slot::open>(datatype::unsupported);
    // file! is registered with url! as its parent; the inherited slots come from that type.
    datatype::register_type(type_id::file, type_id::url, "file!", slots);
}

} // namespace zep::file
