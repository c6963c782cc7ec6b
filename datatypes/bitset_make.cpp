// make bitset! and to bitset!.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "datatypes/bitset.h"
#include "datatypes/bitset_internal.h"
#include "datatypes/runtime_words.h"
#include "runtime/base/raise.h"
#include "runtime/gc_roots.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"

namespace zep::bitset {

namespace {

// The bytes of a binary! from its head to its tail.
struct Bytes {
    // The binary's series node, read again after any allocation because collection may renumber
    // it.
    Ref node;
    uint32_t start;
    uint32_t count;
};

// The head is clamped into 0..total bytes, so a negative head reads from the first byte and a head
// past the tail gives a count of 0 (total 10, head 12: start 10, count 0).
Bytes bytes_of(const Cell* binary) {
    SeriesBuffer* b = node_buffer(value::series_node(binary));
    uint32_t total = b->tail - b->head;
    uint32_t start =
        std::min<uint32_t>(static_cast<uint32_t>(std::max(value::series_head(binary), 0)), total);
    return {value::series_node(binary), start, total - start};
}

// Copies the binary's bytes into a new bitset of the same length; complemented inverts each byte
// and sets the bitset's complement flag.
Cell* from_binary(Cell* result, const Cell* binary, bool complemented) {
    Bytes bytes = bytes_of(binary);
    gc::RootRef keep(bytes.node); // the allocation may renumber it
    Cell made;
    make_at(&made, bytes.count, 0, complemented);
    unsigned char* to = get_data(&made);
    // The source address is taken only after make_at, because that allocation may move the buffer.
    const unsigned char* from = buffer_head(node_buffer(bytes.node)) + bytes.start;
    for (uint32_t i = 0; i < bytes.count; ++i)
        to[i] = complemented ? static_cast<uint8_t>(~from[i]) : from[i];
    *result = made;
    return result;
}

// The bytes for a size in bits: rounded up to whole bytes.
Cell* from_size(Cell* result, const Cell* spec) {
    int64_t n;
    if (cell_type(spec) == type_id::integer) {
        n = value::integer_of(spec);
    } else {
        double d = value::double_of(spec);
        // The range check runs before the cast to int64_t, so NaN and out-of-range floats raise an
        // error instead of converting.
        if (std::isnan(d) || d >= 2147483648.0 || d <= -2147483649.0)
            error::fire(error::Category::script, "out-of-range", spec);
        n = static_cast<int64_t>(d);
    }
    if (n < 0) error::fire(error::Category::script, "out-of-range", spec);
    // Bits round up to whole bytes: 9 gives (9+7)/8 = 2 bytes, 8 gives 1 and 0 gives 0. A float
    // such as -0.5 truncates to 0 and passes the check.
    return make_at(result, static_cast<uint32_t>((n + 7) / 8), 0, false);
}

// True only when the block has a cell at its head and that cell is a word whose symbol resolves to
// the same symbol as `not`; a negative head or an empty block answers false.
bool starts_with_not(const Cell* block) {
    SeriesBuffer* b = node_buffer(value::series_node(block));
    int32_t head = value::series_head(block);
    if (head < 0 || uint64_t{b->head} + uint64_t(head) * sizeof(Cell) >= b->tail) return false;
    const Cell* first = arena::at<Cell>(b->head) + head;
    return cell_type(first) == type_id::word &&
           symbol::resolve(value::word_symbol(first)) ==
               symbol::resolve(value::word_symbol(&words::symbol_words[words::symbol_word::not_]));
}

// Measures the spec, allocates the bytes (all members under `not`), then
// sets the named bits (clears them under `not`).
Cell* from_spec(Cell* result, const Cell* spec, bool negated, SpecUse use) {
    // One past the head, which skips the leading `not` word.
    uint32_t start = static_cast<uint32_t>(std::max(value::series_head(spec), 0)) + 1;
    int32_t highest = negated ? process_from(spec, start, nullptr, Op::measure, use)
                              : process(spec, nullptr, Op::measure, use);
    // A highest bit index of 9 gives 9>>3 = 1, plus 1, so 2 bytes; a negative answer (no bits
    // named) still gives 1 byte.
    uint32_t bytes = highest < 0 ? 1 : (static_cast<uint32_t>(highest) >> 3) + 1;
    Cell made;
    make_at(&made, bytes, negated ? 0xFF : 0x00, negated);
    if (negated)
        process_from(spec, start, &made, Op::clear, use);
    else
        process(spec, &made, Op::set, use);
    *result = made;
    return result;
}

// Picks the construction by the spec's type; blocks and any unlisted type go through the spec
// walk.
Cell* build(Cell* result, const Cell* spec, SpecUse use) {
    switch (cell_type(spec)) {
    case type_id::block: {
        if (!starts_with_not(spec)) return from_spec(result, spec, false, use);
        SeriesBuffer* b = node_buffer(value::series_node(spec));
        uint32_t next = static_cast<uint32_t>(value::series_head(spec)) + 1;
        // Looks at the cell after `not` only when it lies before the tail; `not` followed by a
        // binary! gives that binary's complement.
        if (uint64_t{b->head} + uint64_t{next} * sizeof(Cell) < b->tail) {
            Cell after = arena::at<Cell>(b->head)[next];
            if (cell_type(&after) == type_id::binary) return from_binary(result, &after, true);
        }
        return from_spec(result, spec, true, use);
    }
    case type_id::integer:
    case type_id::float_:
        // A bare size is accepted by make only; to raises bad-to-arg naming bitset!.
        if (use == SpecUse::to) {
            Cell type;
            value::set_datatype(&type, type_id::bitset);
            error::fire(error::Category::script, "bad-to-arg", &type, spec);
        }
        return from_size(result, spec);
    case type_id::bitset: {
        return duplicate(spec, result, false);
    }
    case type_id::binary:
        return from_binary(result, spec, false);
    default:
        return from_spec(result, spec, false, use);
    }
}

} // namespace

// The type byte is ignored by make and by to.
Cell* make(Cell* result, const Cell* spec, uint8_t) {
    return build(result, spec, SpecUse::make);
}

Cell* to(Cell* result, const Cell* spec, uint8_t) {
    return build(result, spec, SpecUse::to);
}

} // namespace zep::bitset
