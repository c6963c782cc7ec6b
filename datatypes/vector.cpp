// vector!: elements, construction, conversion, form and mold, comparison and
// the append/insert/change of values.
#include "datatypes/vector.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "datatypes/block.h"
#include "datatypes/block_internal.h"
#include "datatypes/float.h"
#include "datatypes/float_errors.h"
#include "datatypes/float_partners.h"
#include "datatypes/registry.h"
#include "datatypes/runtime_words.h"
#include "datatypes/series.h"
#include "datatypes/string_action_support.h"
#include "datatypes/string_buffer.h"
#include "datatypes/vector_internal.h"
#include "runtime/base/float_text.h"
#include "runtime/base/raise.h"
#include "runtime/gc_roots.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/unicode/utf8.h"
#include "runtime/value_make.h"

namespace zep::vector {

using string::support::fire_invalid_arg;
using string::support::fire_out_of_range;

// ---- Elements ------------------------------------------------------------------

bool is_element_type(uint8_t type) {
    // char! and integer! elements are stored as integers; float! and percent! elements are stored
    // as IEEE floats.
    return type == type_id::char_ || type == type_id::integer || type == type_id::float_ ||
           type == type_id::percent;
}

bool is_floating(uint32_t type) {
    return type == type_id::float_ || type == type_id::percent;
}

// This width is used when a spec names no bit size. mold also uses it to decide whether the short
// notation can be used.
uint32_t default_bits(uint8_t type) {
    return is_floating(type) ? 64 : 32;
}

// Floating elements may be 32 or 64 bits wide; char and integer elements may be 8, 16 or 32 bits
// wide.
bool is_valid_size(uint8_t type, uint32_t bits) {
    if (is_floating(type)) return bits == 32 || bits == 64;
    return bits == 8 || bits == 16 || bits == 32;
}

// Only integer! elements are sign-extended, so an 8-bit byte FF reads as -1 for integer! but as
// 255 for char!. memcpy avoids unaligned loads. Any unit other than 1 or 2 is read as 4 bytes.
int64_t read_integer(const unsigned char* p, uint32_t unit, uint32_t type) {
    bool is_signed = type == type_id::integer;
    switch (unit) {
    case 1:
        return is_signed ? int64_t{static_cast<int8_t>(*p)} : int64_t{*p};
    case 2: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return is_signed ? int64_t{static_cast<int16_t>(v)} : int64_t{v};
    }
    default: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return is_signed ? int64_t{static_cast<int32_t>(v)} : int64_t{v};
    }
    }
}

// A unit of 8 is a double; any other unit is read as a 4-byte float and widened.
double read_double(const unsigned char* p, uint32_t unit) {
    if (unit == 8) {
        double d;
        std::memcpy(&d, p, 8);
        return d;
    }
    float f;
    std::memcpy(&f, p, 4);
    return f;
}

double element_number(const unsigned char* p, uint32_t unit, uint32_t type) {
    return is_floating(type) ? read_double(p, unit)
                             : static_cast<double>(read_integer(p, unit, type));
}

// Integer ranges are signed: unit 1 accepts -128..127. Chars are unsigned: unit 1 takes 0..255 and
// unit 2 takes 0..65535, while unit 4 stops at 0x10FFFF, the largest code point, rather than at
// 2^32.
bool fits(int64_t v, uint32_t unit, uint32_t type) {
    if (type == type_id::integer) {
        int64_t limit = int64_t{1} << (unit * 8 - 1);
        return v >= -limit && v < limit;
    }
    if (v < 0) return false;
    return unit == 4 ? v <= 0x10FFFF : v < (int64_t{1} << (unit * 8));
}

// Only the low bits are stored, so the range must already have been checked by fits. For example,
// -1 in unit 2 is stored as FFFF.
void write_integer(unsigned char* p, uint32_t unit, int64_t v) {
    auto bits = static_cast<uint32_t>(v);
    if (unit == 1) {
        *p = static_cast<unsigned char>(bits);
    } else if (unit == 2) {
        auto half = static_cast<uint16_t>(bits);
        std::memcpy(p, &half, 2);
    } else {
        std::memcpy(p, &bits, 4);
    }
}

void write_double(unsigned char* p, uint32_t unit, double d) {
    if (unit == 8) {
        std::memcpy(p, &d, 8);
    } else {
        // Narrowing to float can lose digits, or overflow to infinity for values beyond the float
        // range.
        auto f = static_cast<float>(d);
        std::memcpy(p, &f, 4);
    }
}

void read_element(const unsigned char* element, uint32_t unit, uint32_t type, Cell* out) {
    switch (type) {
    case type_id::char_:
        value::set_char(out, static_cast<uint32_t>(read_integer(element, unit, type)));
        break;
    case type_id::integer:
        value::set_integer(out, static_cast<int32_t>(read_integer(element, unit, type)));
        break;
    default:
        value::set_double(out, static_cast<uint8_t>(type), read_double(element, unit));
    }
}

Cell* push_element(const unsigned char* element, uint32_t unit, uint32_t type) {
    Cell value;
    read_element(element, unit, type, &value);
    Cell* slot = stack::push_slot();
    *slot = value;
    return slot;
}

// Besides an exact type match, the only value accepted is an integer going into a float or percent
// vector. A float into an integer vector, or a char into an integer vector, is refused.
bool accepts(uint32_t type, uint8_t value_type) {
    if (value_type == type) return true;
    return is_floating(type) && value_type == type_id::integer;
}

// Answers false for a type that accepts refuses, and the caller raises. An integer value that does
// not fit raises out-of-range. A char value's code point is taken from data2.
bool set_value(unsigned char* element, const Cell* value, uint32_t unit, uint32_t type) {
    uint8_t value_type = cell_type(value);
    if (!accepts(type, value_type)) return false;
    if (is_floating(type)) {
        double d = value_type == type_id::integer ? double(value::integer_of(value))
                                                  : value::double_of(value);
        write_double(element, unit, d);
        return true;
    }
    int64_t v =
        value_type == type_id::integer ? int64_t{value::integer_of(value)} : int64_t{value->data2};
    if (!fits(v, unit, type)) {
        // The raise takes a mutable cell, so a copy of the const value is passed.
        Cell copy = *value;
        fire_out_of_range(&copy);
    }
    write_integer(element, unit, v);
    return true;
}

// ---- Construction ----------------------------------------------------------------

Cell* make_at(Cell* cell, uint8_t element_type, uint32_t bits, uint32_t count) {
    // count * unit is computed in 64 bits so it cannot wrap before the size check. Elements are
    // zeroed and the tail is set to the full length. For example, make vector! 3 gives three zero
    // integers and a tail 12 bytes past head.
    uint32_t unit = bits / 8;
    if (uint64_t{count} * unit > memory::max_size_for(unit)) string::support::fire_no_memory();
    Ref node = series::alloc_unit(count, unit);
    SeriesBuffer* b = node_buffer(node);
    if (count) std::memset(buffer_head(b), 0, uint64_t{count} * unit);
    b->tail = b->head + count * unit;
    value::set_series(cell, type_id::vector, node, 0, element_type);
    return cell;
}

Cell* make_from_bytes(Cell* cell, uint8_t element_type, uint32_t unit, const std::string& bytes) {
    // Gathered bytes are always whole elements, since each value adds exactly unit bytes, so the
    // division leaves nothing over.
    auto count = static_cast<uint32_t>(bytes.size() / unit);
    make_at(cell, element_type, unit * 8, count);
    if (count) std::memcpy(buffer_head(node_buffer(cell->data2)), bytes.data(), bytes.size());
    return cell;
}

// A negative head is read as 0, and a head past the tail is clamped there, giving count 0. data
// points at the first visible element.
View view_of(const Cell* vector) {
    SeriesBuffer* b = node_buffer(vector->data2);
    View v;
    v.unit = buffer_unit(b);
    v.type = vector->data3;
    uint32_t total = series::used_unit_count(b);
    int32_t head = value::series_head(vector);
    v.start = head < 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(head), total);
    v.count = total - v.start;
    v.data = buffer_head(b) + uint64_t{v.start} * v.unit;
    return v;
}

void append_element_bytes(std::string& out, const Cell* value, uint32_t unit, uint32_t type) {
    // Eight bytes hold the widest element, a 64-bit float.
    unsigned char element[8];
    if (!set_value(element, value, unit, type)) {
        Cell copy = *value;
        fire_invalid_arg(&copy);
    }
    out.append(reinterpret_cast<const char*>(element), unit);
}

void append_vector_bytes(std::string& out, const Cell* source, uint32_t unit, uint32_t type,
                         int64_t limit) {
    View v = view_of(source);
    uint32_t n = limit >= 0 ? static_cast<uint32_t>(std::min<int64_t>(limit, v.count)) : v.count;
    // With the same element type and width, the raw bytes are copied. Otherwise each element is
    // converted, which can raise: float elements going into an integer vector fail the accepts
    // test.
    if (v.type == type && v.unit == unit) {
        out.append(reinterpret_cast<const char*>(v.data), uint64_t{n} * unit);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) {
        Cell element;
        read_element(v.data + uint64_t{i} * v.unit, v.unit, v.type, &element);
        append_element_bytes(out, &element, unit, type);
    }
}

// The element bytes a value adds: one element, a block's elements in turn or
// another vector's elements; at most `limit` elements when limit >= 0.
namespace {

// The cell i places after a block's position.
const Cell* list_cell(const Cell* block, int32_t i) {
    int32_t head = value::series_head(block);
    return block::cell_at(block, (head < 0 ? 0 : head) + i);
}

} // namespace

// A vector or any-list adds its elements up to limit. Any other value adds one element unless
// limit is 0. A negative limit means no limit.
void gather(std::string& out, const Cell* value, uint32_t unit, uint32_t type, int64_t limit) {
    uint8_t value_type = cell_type(value);
    if (value_type == type_id::vector) {
        append_vector_bytes(out, value, unit, type, limit);
        return;
    }
    if (type_set::is_any_list(value_type)) {
        Cell list = *value;
        int32_t length = block::length(&list);
        int64_t n = limit >= 0 ? std::min<int64_t>(limit, length) : length;
        for (int64_t i = 0; i < n; ++i)
            append_element_bytes(out, list_cell(&list, static_cast<int32_t>(i)), unit, type);
        return;
    }
    if (limit == 0) return;
    append_element_bytes(out, value, unit, type);
}

namespace {

[[noreturn]] void fire_make(uint8_t type, const Cell* spec) {
    Cell datatype;
    value::set_datatype(&datatype, type);
    Cell copy = *spec;
    error::fire_make_error(&datatype, &copy);
}

// The element type a word or datatype value names, or 0.
uint8_t named_element_type(const Cell* value, const uint32_t symbols[4]) {
    // A datatype value counts only if it names one of the four element types. A word is matched by
    // its resolved symbol against symbols, whose order must match the types array below.
    uint8_t type = cell_type(value);
    if (type == type_id::datatype) {
        auto named = static_cast<uint8_t>(value->data1);
        return is_element_type(named) ? named : 0;
    }
    if (type != type_id::word) return 0;
    static constexpr uint8_t types[4] = {type_id::char_, type_id::integer, type_id::float_,
                                         type_id::percent};
    uint32_t symbol = symbol::resolve(value::word_symbol(value));
    for (int i = 0; i < 4; ++i)
        if (symbol == symbols[i]) return types[i];
    return 0;
}

// [type bits (count | [values])], [type (count | [values])], or a block of
// values whose first decides the element type (integer! 32 when empty).
Cell* make_from_block(Cell* result, const Cell* spec, uint8_t make_type) {
    uint32_t symbols[4] = {
        symbol::resolve(symbol::make("char!")), symbol::resolve(symbol::make("integer!")),
        symbol::resolve(symbol::make("float!")), symbol::resolve(symbol::make("percent!"))};
    Cell source = *spec;
    int32_t length = block::length(&source);
    // An empty spec gives an empty integer! vector of 32 bits.
    if (length == 0) return make_at(result, type_id::integer, 32, 0);
    const Cell* first = list_cell(&source, 0);
    uint8_t element_type = named_element_type(first, symbols);
    std::string bytes;
    // The first value is not a type name, so its own type decides the element type, at the default
    // width. [1.5 2] gives a 64-bit float vector holding 1.5 and 2.0, since integers are accepted
    // into float vectors.
    if (element_type == 0) {
        element_type = cell_type(first);
        if (!is_element_type(element_type)) fire_make(make_type, spec);
        uint32_t unit = default_bits(element_type) / 8;
        gather(bytes, &source, unit, element_type, -1);
        return make_from_bytes(result, element_type, unit, bytes);
    }
    int32_t at = 1;
    uint32_t bits = default_bits(element_type);
    // The integer is read as bits only when another value follows it. So [integer! 3] makes 3
    // elements, while [integer! 16 3] makes 3 elements of 16 bits.
    if (at < length && cell_type(list_cell(&source, at)) == type_id::integer && at + 1 < length) {
        int32_t given = value::integer_of(list_cell(&source, at));
        // Negative values are refused before the cast, which would otherwise turn them into huge
        // unsigned sizes.
        if (given < 0 || !is_valid_size(element_type, static_cast<uint32_t>(given)))
            fire_make(make_type, spec);
        bits = static_cast<uint32_t>(given);
        ++at;
    }
    uint32_t unit = bits / 8;
    // [float! 32] on its own gives an empty vector of that width.
    if (at == length) return make_at(result, element_type, bits, 0);
    // Exactly one value, a count or the contents, must remain after the type and bits.
    if (at + 1 != length) fire_make(make_type, spec);
    Cell contents = *list_cell(&source, at);
    if (cell_type(&contents) == type_id::integer) {
        int32_t count = value::integer_of(&contents);
        if (count < 0) fire_out_of_range(&contents);
        return make_at(result, element_type, bits, static_cast<uint32_t>(count));
    }
    // The contents must be a block or a vector; anything else, such as a paren or a string, raises
    // a make error.
    if (cell_type(&contents) != type_id::block && cell_type(&contents) != type_id::vector)
        fire_make(make_type, spec);
    gather(bytes, &contents, unit, element_type, -1);
    return make_from_bytes(result, element_type, unit, bytes);
}

} // namespace

Cell* make(Cell* result, const Cell* spec, uint8_t type) {
    switch (cell_type(spec)) {
    case type_id::integer:
    case type_id::float_: {
        double n = cell_type(spec) == type_id::integer ? double(value::integer_of(spec))
                                                       : value::double_of(spec);
        // n must lie in the int32 range. NaN fails every comparison and also goes to overflow. The
        // cast truncates, so make vector! 2.9 gives 2 elements.
        if (!(n > -2147483649.0 && n < 2147483648.0)) float_errors::overflow();
        if (n < 0) fire_out_of_range(spec);
        return make_at(result, type_id::integer, 32, static_cast<uint32_t>(n));
    }
    default:
        return to(result, spec, type);
    }
}

Cell* to(Cell* result, const Cell* spec, uint8_t type) {
    switch (cell_type(spec)) {
    case type_id::block:
    case type_id::paren:
    case type_id::hash:
        return make_from_block(result, spec, type);
    case type_id::vector: {
        View v = view_of(spec);
        std::string bytes(reinterpret_cast<const char*>(v.data), uint64_t{v.count} * v.unit);
        // Only the elements from the position onward are copied, keeping type and width. A vector
        // at position 2 of 5 gives 3 elements.
        return make_from_bytes(result, static_cast<uint8_t>(v.type), v.unit, bytes);
    }
    default:
        // An integer spec raises a make error here, since only make takes a count; other types go
        // to bad_to_arg.
        if (cell_type(spec) == type_id::integer) fire_make(type, spec);
        float_errors::bad_to_arg(type, spec);
    }
}

void to_block(const Cell* vector, Cell* destination) {
    // Making and growing the block may collect and renumber the vector's node.
    Cell source = *vector;
    gc::Root keep(&source);
    // The count is fixed before the block is made, which sizes the block for every element.
    uint32_t count = view_of(&source).count;
    block::make_at(destination, static_cast<int32_t>(count));
    for (uint32_t i = 0; i < count; ++i) {
        View v = view_of(&source); // the block's growth may have moved the buffer
        Cell element;
        read_element(v.data + uint64_t{i} * v.unit, v.unit, v.type, &element);
        block::append_value(destination, &element);
    }
}

// ---- Form and mold ---------------------------------------------------------------

namespace {

// The default covers percent!, since is_element_type allows only four element types.
const char* type_name(uint32_t type) {
    switch (type) {
    case type_id::char_:
        return "char!";
    case type_id::integer:
        return "integer!";
    case type_id::float_:
        return "float!";
    default:
        return "percent!";
    }
}

// The element texts are gathered as code points, so a char element beyond
// ASCII reaches the output text as one character.
using Text = std::u32string;

// Each byte is widened as unsigned so that bytes above 127 never become negative code points.
void append_ascii(Text& out, const char* text) {
    while (*text) out += static_cast<char32_t>(static_cast<unsigned char>(*text++));
}

// The molded text of a float or percent element: the fewest digits that read
// back to the element at its width (the form's rounded texts would load as a
// different value, or as infinity near the largest doubles).
std::string round_trip_text(double x, uint32_t unit, bool percent) {
    // Infinite and NaN values take form_float's text, since digits cannot round-trip them.
    if (!std::isfinite(x)) return float_::form_float(x, float_::kind::float_);
    int shift = percent ? 2 : 0;
    // The digit count grows until the text parses back to the element. For 32-bit elements both
    // sides are compared as floats, so fewer digits suffice. Percent texts are made with a shift
    // of 2 and read back with -2, then "%" is appended. The loop returns at the first match, at 0
    // digits, or at max_digits.
    for (int digits = unit == 4 ? 1 : 0; digits <= float_::max_digits; ++digits) {
        std::string text = percent ? float_::form_fixed(x, digits, false, shift)
                                   : std::string(float_::form(x, digits, true));
        double back = float_::from_text(text.data(), text.data() + text.size(), -shift);
        bool same = unit == 4 ? static_cast<float>(back) == static_cast<float>(x) : back == x;
        if (same || digits == 0 || digits == float_::max_digits) return percent ? text + "%" : text;
    }
    return {};
}

// One element's text; chars as themselves (form) or in #"" notation (mold).
void append_element_text(Text& out, const View& v, uint32_t i, bool molded) {
    const unsigned char* p = v.data + uint64_t{i} * v.unit;
    switch (v.type) {
    case type_id::char_: {
        auto cp = static_cast<uint32_t>(read_integer(p, v.unit, v.type));
        if (!molded) {
            out += static_cast<char32_t>(cp);
            return;
        }
        out += U"#\"";
        // Quote and caret get a caret prefix; control characters and DEL become ^(XX). A tab molds
        // as #"^(09)".
        if (cp == '"' || cp == '^') {
            out += U'^';
            out += static_cast<char32_t>(cp);
        } else if (cp < 0x20 || cp == 0x7F) {
            char escaped[16];
            std::snprintf(escaped, sizeof escaped, "^(%02X)", cp);
            append_ascii(out, escaped);
        } else {
            out += static_cast<char32_t>(cp);
        }
        out += U'"';
        return;
    }
    case type_id::integer:
        append_ascii(out, std::to_string(read_integer(p, v.unit, v.type)).c_str());
        return;
    case type_id::float_:
        if (molded) {
            append_ascii(out, round_trip_text(read_double(p, v.unit), v.unit, false).c_str());
            return;
        }
        // 32-bit float elements use the vector32 form kind; 64-bit ones use the plain float kind.
        append_ascii(out, float_::form_float(read_double(p, v.unit), v.unit == 4
                                                                         ? float_::kind::vector32
                                                                         : float_::kind::float_));
        return;
    default:
        // Percent texts show the fraction times 100.
        if (molded) {
            append_ascii(out, round_trip_text(read_double(p, v.unit), v.unit, true).c_str());
            return;
        }
        // 0.5 is formed from 50 with the percent kind; 32-bit elements use percent32.
        append_ascii(
            out, float_::form_float(read_double(p, v.unit) * 100.0,
                                    v.unit == 4 ? float_::kind::percent32 : float_::kind::percent));
    }
}

// A negative limit is read as 0, so nothing is written. The answer is the limit left: 10 minus a
// 4-character text gives 6. The buffer is fetched anew for each character, since append_char may
// move it.
int32_t write_text(Cell* out_string, const Text& text, int32_t part_limit) {
    int64_t limit = part_limit < 0 ? 0 : part_limit;
    size_t n = std::min<size_t>(text.size(), static_cast<size_t>(limit));
    for (size_t i = 0; i < n; ++i) string::append_char(node_buffer(out_string->data2), text[i]);
    return static_cast<int32_t>(limit - static_cast<int64_t>(n));
}

} // namespace

// Elements are separated by single spaces. Building stops once the text passes the limit, since
// write_text cuts it there anyway.
int32_t form(const Cell* value, Cell* out_string, int32_t part_limit) {
    View v = view_of(value);
    Text text;
    for (uint32_t i = 0; i < v.count; ++i) {
        if (i) text += ' ';
        append_element_text(text, v, i, false);
        if (static_cast<int64_t>(text.size()) > part_limit) break;
    }
    return write_text(out_string, text, part_limit);
}

// A 16-bit integer vector holding 1 and 2 molds as "make vector! [integer! 16 [1 2]]"; a plain one
// molds as "make vector! [1 2]".
int32_t mold(const Cell* value, Cell* out_string, bool, bool, bool, int32_t part_limit, int32_t) {
    View v = view_of(value);
    // The short notation loads back as the same vector only for the default
    // element sizes, and for an empty vector only when it holds integers.
    bool plain = v.unit * 8 == default_bits(static_cast<uint8_t>(v.type)) &&
                 (v.count > 0 || v.type == type_id::integer);
    Text text;
    append_ascii(text, "make vector! [");
    if (!plain) {
        append_ascii(text, type_name(v.type));
        text += U' ';
        append_ascii(text, std::to_string(v.unit * 8).c_str());
        append_ascii(text, " [");
    }
    for (uint32_t i = 0; i < v.count; ++i) {
        if (i) text += ' ';
        append_element_text(text, v, i, true);
        if (static_cast<int64_t>(text.size()) > part_limit) break;
    }
    append_ascii(text, plain ? "]" : "]]");
    return write_text(out_string, text, part_limit);
}

// ---- Comparison ----------------------------------------------------------------

int compare(const Cell* a, const Cell* b, int code) {
    // Against a non-vector, every equality-style code answers 1 (not equal); any ordering code
    // answers not_comparable.
    if (cell_type(b) != type_id::vector) {
        if (code == compare_code::strict_equal || code == compare_code::same ||
            code == compare_code::find || code == compare_code::equal ||
            code == compare_code::not_equal)
            return 1;
        return compare_code::not_comparable;
    }
    // same means the same node at the same position.
    if (code == compare_code::same) return a->data2 == b->data2 && a->data1 == b->data1 ? 0 : 1;
    View va = view_of(a);
    View vb = view_of(b);
    // Only strict equality requires matching type and width. Otherwise elements are compared as
    // doubles, so integer [1 2] equals float [1.0 2.0], and a shorter common prefix sorts first:
    // [1 2] < [1 2 3].
    if (code == compare_code::strict_equal && (va.type != vb.type || va.unit != vb.unit)) return 1;
    uint32_t n = std::min(va.count, vb.count);
    for (uint32_t i = 0; i < n; ++i) {
        double x = element_number(va.data + uint64_t{i} * va.unit, va.unit, va.type);
        double y = element_number(vb.data + uint64_t{i} * vb.unit, vb.unit, vb.type);
        if (x != y) return x < y ? -1 : 1;
    }
    return (va.count > vb.count) - (va.count < vb.count);
}

// ---- Append, insert, change ------------------------------------------------------

namespace {

// Replaces `removed` elements at `at` with `dup` copies of the bytes; answers
// the elements added. Allocates.
uint32_t splice(Cell* series, uint32_t at, uint32_t removed, const std::string& bytes,
                int32_t dup) {
    // at and removed count elements, while sizes here are bytes. A negative dup adds no copies.
    SeriesBuffer* b = node_buffer(series->data2);
    uint32_t unit = buffer_unit(b);
    uint64_t copies = dup < 0 ? 0 : static_cast<uint64_t>(dup);
    uint64_t added = bytes.size() * copies;
    uint64_t total = b->tail - b->head;
    uint64_t new_total = total - uint64_t{removed} * unit + added;
    if (new_total > memory::max_size_for(unit)) string::support::fire_no_memory();
    // The buffer grows only when the new tail would pass its end. The grown size is picked from
    // the new total and twice the current size.
    if (uint64_t{b->head} + new_total > arena::ref(buffer_end(b)))
        b = series::expand(b, memory::grown_size(new_total, uint64_t{b->size} * 2, unit));
    unsigned char* base = buffer_head(b);
    uint64_t from = uint64_t{at} * unit;
    uint64_t after = from + uint64_t{removed} * unit;
    // The bytes after the removed range move to their new place before the copies are written; the
    // ranges can overlap, hence memmove. For example, with five int32 elements, at 1, removed 2,
    // and 4 bytes times dup 3: 8 bytes move from offset 12 to 16, and the new total is 24.
    std::memmove(base + from + added, base + after, total - after);
    unsigned char* out = base + from;
    for (uint64_t d = 0; d < copies; ++d) {
        if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
        out += bytes.size();
    }
    b->tail = b->head + static_cast<Ref>(new_total);
    // This is the count of elements added, not the net change in length.
    return static_cast<uint32_t>(added / unit);
}

// The value is converted to the series' element type and width, so a bad value raises before the
// series changes.
std::string addition_of(const Cell* series, const Cell* value, int32_t part) {
    SeriesBuffer* b = node_buffer(series->data2);
    std::string bytes;
    gather(bytes, value, buffer_unit(b), series->data3, part);
    return bytes;
}

Cell* insert_or_append(Cell* series, const Cell* value, int32_t part, int32_t dup,
                       bool append_mode) {
    // where is a function because the handler may change the series between calls.
    auto where = [&] {
        return append_mode ? view_of(series).start + view_of(series).count : view_of(series).start;
    };
    // Every element is checked before the owner hears of the change.
    std::string bytes = dup >= 1 ? addition_of(series, value, part) : std::string();
    uint32_t at = where();
    bool owned = series::notify(series,
                                append_mode ? words::global_word(words::global::append)
                                            : &words::symbol_words[words::symbol_word::insert],
                                value, static_cast<int32_t>(at), 0);
    if (owned) at = where(); // the owner's handler may have changed the series
    // With dup below 1 nothing is spliced, but both notifications are still sent with a count of
    // 0.
    uint32_t count = dup >= 1 ? splice(series, at, 0, bytes, dup) : 0;
    string::support::notify(series, append_mode ? words::global::appended : words::global::inserted,
                            value, static_cast<int32_t>(at), static_cast<int32_t>(count));
    // An append that added nothing leaves the series where it was.
    if (!append_mode)
        series->data1 = at + count;
    else if (count > 0)
        series->data1 = 0;
    return series;
}

} // namespace

Cell* append(Cell* series, const Cell* value, int32_t part, bool, int32_t dup, bool) {
    return insert_or_append(series, value, part, dup, true);
}

Cell* insert(Cell* series, const Cell* value, int32_t part, bool, int32_t dup, bool) {
    return insert_or_append(series, value, part, dup, false);
}

Cell* change(Cell* series, const Cell* value, int32_t part, bool, int32_t dup, bool) {
    // No part limit is given here, because for change part counts the elements removed rather than
    // the values taken.
    std::string bytes = dup >= 1 ? addition_of(series, value, -1) : std::string();
    uint32_t head = view_of(series).start;
    string::support::notify(series, words::global::change, value, static_cast<int32_t>(head), 0);
    View v = view_of(series); // the owner's handler may have changed the series
    head = v.start;
    // Without part, as many elements are removed as are written, capped at the elements left.
    // Changing [1 2 3 4] at its head with [7 8] replaces 1 and 2.
    uint64_t written = dup < 1 ? 0 : bytes.size() / v.unit * static_cast<uint64_t>(dup);
    uint64_t removed = part >= 0 ? static_cast<uint64_t>(part) : written;
    if (removed > v.count) removed = v.count;
    uint32_t count = dup < 1 ? 0 : splice(series, head, static_cast<uint32_t>(removed), bytes, dup);
    string::support::notify(series, words::global::changed, value, static_cast<int32_t>(head),
                            static_cast<int32_t>(count));
    // The position ends just past the written elements.
    series->data1 = head + count;
    return series;
}

// ---- Registration ----------------------------------------------------------------

void init() {
    // These slots reuse string!'s action for the same slot.
    auto from_string = [](int slot) {
        datatype::SlotWord word;
        word.operation = actions::slot_of(type_id::string, static_cast<uint32_t>(slot));
        return word;
    };
    datatype::SlotList slots(datatype::inherit);
    slots.set<action_slot::make>(&make)
        .set<action_slot::to>(&to)
        .set<action_slot::form>(&form)
        .set<action_slot::mold>(&mold)
        .set<action_slot::compare>(&compare)
        .set<action_slot::eval_path>(from_string(action_slot::eval_path))
        .set<action_slot::add>(&add)
        .set<action_slot::subtract>(&subtract)
        .set<action_slot::multiply>(&multiply)
        .set<action_slot::divide>(&divide)
        .set<action_slot::remainder>(&remainder)
        .set<action_slot::and_>(&and_)
        .set<action_slot::or_>(&or_)
        .set<action_slot::xor_>(&xor_)
        .set<action_slot::complement>(&complement)
        .set<action_slot::append>(datatype::operation(static_cast<AppendFn>(&append)))
        .set<action_slot::insert>(datatype::operation(static_cast<AppendFn>(&insert)))
        .set<action_slot::change>(datatype::operation(static_cast<AppendFn>(&change)))
        .set<action_slot::find>(from_string(action_slot::find))
        .set<action_slot::select>(from_string(action_slot::select))
        .set<action_slot::sort>(from_string(action_slot::sort))
        .set<action_slot::swap>(from_string(action_slot::swap))
        .set<action_slot::take>(from_string(action_slot::take))
        .set<action_slot::trim>(datatype::unsupported);
    datatype::register_type(type_id::vector, type_id::series, "vector!", slots);
    // Hooks that let series, block and float-partner code reach the vector helpers.
    series::vector_push_element = &push_element;
    series::vector_set_value = &set_value;
    block::vector_to_block = &to_block;
    float_partners::vector_do_math = &do_math;
}

} // namespace zep::vector
