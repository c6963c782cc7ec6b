// make and to integer!: from text, characters, numbers, times, dates,
// issues, binaries and money.
#include <cstring>

#include "datatypes/date.h"
#include "datatypes/integer.h"
#include "datatypes/integer_support.h"
#include "datatypes/money.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/integer_scan.h"
#include "runtime/base/raise.h"
#include "runtime/memory.h"
#include "runtime/symbol.h"
#include "runtime/type_sets.h"

namespace zep::integer {

namespace {

constexpr uint32_t max_hex_digits = 8;

int32_t from_text(const Cell* spec) {
    Cell text = *spec; // head_address clamps the head index in the cell it gets
    const unsigned char* head = string::head_address(&text);
    uint32_t unit = buffer_unit(node_buffer(value::series_node(&text)));
    bool error = false;
    int32_t n = number_scan::load_integer(head, string::length(&text), unit, &error);
    if (error) scalar::raise_bad_to_arg(type_id::integer, spec);
    return n;
}

// Truncation toward zero of a double that must fit.
int32_t from_double(double x) {
    if (is_double_out_of_range(x)) scalar::raise_type_limit(type_id::integer);
    return static_cast<int32_t>(x);
}

int hex_digit(uint32_t c) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    return -1;
}

[[noreturn]] void invalid_issue(const Cell* issue) {
    Cell copy = *issue;
    error::fire(error::Category::script, "invalid-data", &copy);
}

} // namespace

int32_t from_symbol_text(const Cell* issue) {
    const char* text = symbol::utf8_text(value::word_symbol(issue));
    size_t length = std::strlen(text);
    // Every digit is one ASCII byte, so any byte from 0x80 up (a character
    // beyond ASCII) is refused like any other non-digit.
    if (length == 0 || length > max_hex_digits) invalid_issue(issue);
    uint32_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        int digit = hex_digit(static_cast<unsigned char>(text[i]));
        if (digit < 0) invalid_issue(issue);
        n = (n << 4) | static_cast<uint32_t>(digit);
    }
    return static_cast<int32_t>(n);
}

int32_t from_binary(const Cell* binary) {
    SeriesBuffer* buffer = node_buffer(value::series_node(binary));
    const unsigned char* head = buffer_head(buffer);
    const unsigned char* tail = buffer_tail(buffer);
    int32_t index = value::series_head(binary);
    uint32_t n = 0;
    if (index >= 0 && index < tail - head) {
        const unsigned char* p = head + index;
        for (int i = 0; i < 4 && p < tail; ++i, ++p) n = (n << 8) | *p;
    }
    return static_cast<int32_t>(n);
}

namespace {

// The integer a value converts to; any text is read as an integer literal.
int32_t from_value(const Cell* spec) {
    uint8_t type = cell_type(spec);
    if (type_set::is_any_string(type)) return from_text(spec);
    switch (type) {
    case type_id::integer:
        return get(spec);
    case type_id::char_:
        return static_cast<int32_t>(spec->data2);
    case type_id::float_:
    case type_id::percent:
        return from_double(value::double_of(spec));
    case type_id::time:
        // Seconds rounded half up; a time beyond the 32-bit range is refused
        // like a float.
        return from_double(value::double_of(spec) + 0.5);
    case type_id::issue:
        return from_symbol_text(spec);
    case type_id::binary:
        return from_binary(spec);
    case type_id::money:
        return money::to_integer(spec);
    case type_id::date:
        return date::to_epoch_seconds(spec);
    default:
        scalar::raise_bad_to_arg(type_id::integer, spec);
    }
}

} // namespace

Cell* make(Cell* result, const Cell* spec, uint8_t type) {
    if (cell_type(spec) == type_id::logic) return make_at(result, spec->data1 == 1 ? 1 : 0);
    return to(result, spec, type);
}

Cell* to(Cell* result, const Cell* spec, uint8_t) {
    value::set_integer(result, from_value(spec));
    return result;
}

} // namespace zep::integer
