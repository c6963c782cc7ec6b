// Making floats and percents from other values, and random floats.
#include <cmath>
#include <cstring>
#include <string>

#include "datatypes/float.h"
#include "datatypes/float_errors.h"
#include "datatypes/float_partners.h"
#include "datatypes/string_buffer.h"
#include "datatypes/word.h"
#include "runtime/base/float_scan.h"
#include "runtime/base/raise.h"
#include "runtime/cell_ops.h"
#include "runtime/memory.h"
#include "runtime/type_sets.h"
#include "runtime/unicode/utf8.h"
#include "runtime/value_make.h"
#include "services/bytes/random.h"

namespace zep::float_ {

namespace {

// The cells of a block-like value from its head, and their count.
const Cell* block_cells(const Cell* block, uint32_t* count) {
    SeriesBuffer* b = node_buffer(value::series_node(block));
    uint32_t total = static_cast<uint32_t>((buffer_tail(b) - buffer_head(b)) / sizeof(Cell));
    int32_t head = value::series_head(block);
    // A negative head counts as 0, and a head past the tail counts as the tail, so the count is
    // never negative. For example, head 7 in a 5-cell buffer gives count 0 and a pointer at the
    // tail.
    uint32_t start = head < 0 ? 0 : static_cast<uint32_t>(head);
    if (start > total) start = total;
    *count = total - start;
    return reinterpret_cast<const Cell*>(buffer_head(b)) + start;
}

// The bytes of a binary from its head.
const unsigned char* binary_bytes(const Cell* binary, uint32_t* count) {
    SeriesBuffer* b = node_buffer(value::series_node(binary));
    uint32_t total = static_cast<uint32_t>(buffer_tail(b) - buffer_head(b));
    int32_t head = value::series_head(binary);
    uint32_t start = head < 0 ? 0 : static_cast<uint32_t>(head);
    if (start > total) start = total;
    *count = total - start;
    return buffer_head(b) + start;
}

// An empty text raises before any scan. The buffer's unit is passed along with the head address
// and the length, so the scanner reads the text in the width it is stored in. Any scan failure
// raises the same bad_to_arg error as the empty case.
double float_from_text(const Cell* spec, uint8_t type) {
    Cell text = *spec;
    uint32_t n = string::length(&text);
    if (n == 0) float_errors::bad_to_arg(type, spec);
    uint32_t unit = buffer_unit(node_buffer(value::series_node(&text)));
    bool failed = false;
    double x = number_scan::load_float(string::head_address(&text), n, unit, &failed);
    if (failed) float_errors::bad_to_arg(type, spec);
    return x;
}

// percent! from text: the text loads as one number.
double percent_from_text(const Cell* spec, uint8_t type) {
    // The text is scanned as one value. An integer!, float! or percent! result gives its number,
    // and any other scanned type raises. So text holding a word or a block fails even when the
    // scan itself succeeds.
    Cell loaded;
    if (!word::scan_text(spec, &loaded)) float_errors::bad_to_arg(type, spec);
    switch (cell_type(&loaded)) {
    case type_id::integer:
        return value::integer_of(&loaded);
    case type_id::float_:
    case type_id::percent:
        return get(&loaded);
    default:
        float_errors::bad_to_arg(type, spec);
    }
}

// Stores x in result under the requested type and returns result, so each branch of make can end
// in a single return.
Cell* become(Cell* result, uint8_t type, double x) {
    value::set_double(result, type, x);
    return result;
}

} // namespace

// Only integer! and float! elements are accepted. Anything else raises bad_to_arg naming float!,
// even when the caller is making a percent!.
double check_arg(const Cell* element) {
    switch (cell_type(element)) {
    case type_id::integer:
        return value::integer_of(element);
    case type_id::float_:
        return get(element);
    default:
        float_errors::bad_to_arg(type_id::float_, element);
    }
}

// This reads cells 0 and 1 without checking the count, so the caller must have checked that
// exactly two cells are present (make does). The exponent is truncated toward zero: [15 2.7] gives
// 15 * 10^2 = 1500.
double from_block(const Cell* block) {
    uint32_t count = 0;
    const Cell* cells = block_cells(block, &count);
    Cell mantissa = cells[0];
    Cell exponent = cells[1];
    double m = check_arg(&mantissa);
    double e = std::trunc(check_arg(&exponent));
    return m * std::pow(10.0, e);
}

// At most the first 8 bytes after the head are read, most significant first, and the bits are
// copied as the double. Fewer bytes fill only the low end: a single byte 01 gives bits 1, not 1.0.
// The bytes 3F F0 00 00 00 00 00 00 give 1.0.
double from_binary(const Cell* binary) {
    uint32_t count = 0;
    const unsigned char* bytes = binary_bytes(binary, &count);
    if (count > 8) count = 8;
    uint64_t bits = 0;
    for (uint32_t i = 0; i < count; ++i) bits = (bits << 8) | bytes[i];
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

double from_money(const Cell* money) {
    // The money hook may be unset. Without it, a money! spec raises bad_to_arg instead of
    // converting.
    if (!float_partners::money_to_float) float_errors::bad_to_arg(type_id::float_, money);
    return float_partners::money_to_float(money);
}

// List types are tried first and must hold exactly two cells (mantissa and exponent). String types
// come next, and percent! uses the value scanner rather than the float scanner. A float! or
// percent! spec is copied whole and only retyped, so its stored double is kept unchanged.
Cell* make(Cell* result, const Cell* spec, uint8_t type) {
    uint8_t spec_type = cell_type(spec);
    if (type_set::is_any_list(spec_type)) {
        uint32_t count = 0;
        block_cells(spec, &count);
        if (count != 2) float_errors::bad_to_arg(type, spec);
        return become(result, type, from_block(spec));
    }
    if (type_set::is_any_string(spec_type)) {
        double x =
            type == type_id::percent ? percent_from_text(spec, type) : float_from_text(spec, type);
        return become(result, type, x);
    }
    switch (spec_type) {
    case type_id::char_:
    case type_id::integer:
        return become(result, type, value::integer_of(spec));
    case type_id::float_:
    case type_id::percent: {
        value::copy_cell(spec, result);
        value::set_type(result, type);
        return result;
    }
    case type_id::time:
        return become(result, type, get(spec));
    case type_id::binary:
        return become(result, type, from_binary(spec));
    case type_id::money:
        return become(result, type, from_money(spec));
    default:
        float_errors::bad_to_arg(type, spec);
    }
}

Cell* to(Cell* result, const Cell* spec, uint8_t type) {
    return make(result, spec, type);
}

double random_double(double x, bool secure) {
    // The non-secure path scales a single draw: a draw of 2147483647 returns exactly x.
    if (!secure) return random::next() / 2147483647.0 * x;
    // The secure path combines two draws. r2 gives the coarse part and r1 / 2147483647 adds a
    // fraction below one step of r2, before both are scaled by x / 2^31. For example, r2 = 0 and
    // r1 = 2147483647 give x / 2147483648.
    double r1 = random::secure_next();
    double r2 = random::secure_next();
    return (r1 / 2147483647.0 + r2) * x / 2147483648.0;
}

// The fourth flag is ignored.
Cell* random(Cell* value, bool seed, bool secure, bool) {
    if (seed) {
        // With seed set, data2 XOR data3 seeds the generator and the value becomes unset!. Without
        // it, the value is replaced by a random double scaled by itself.
        random::seed(value->data2 ^ value->data3);
        value::set_unset(value);
        return value;
    }
    put(value, random_double(get(value), secure));
    return value;
}

} // namespace zep::float_
