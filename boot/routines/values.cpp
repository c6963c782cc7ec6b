// Routines over plain values: the bit shifts, the tuple builders and the
// UTF-8 character count.
#include "boot/routines/codes.h"
#include "datatypes/binary.h"
#include "datatypes/error.h"
#include "datatypes/tuple.h"
#include "evaluator/natives_math.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::boot::routines {

namespace {

const Cell* shifted(Cell* const* arguments, bool left, bool logical) {
    Cell* result = stack::push_slot();
    value::set_integer(result,
                       natives::shift_value(value::integer_of(arguments[0]),
                                            value::integer_of(arguments[1]), left, logical));
    return result;
}

// script invalid-arg with the first negative component, if any.
void refuse_negative(Cell* const* arguments, int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (value::integer_of(arguments[i]) < 0)
            error::fire(error::Category::script, "invalid-arg", arguments[i]);
}

// The length of the UTF-8 sequence that the lead byte starts (1 for a byte
// that starts none, so that every byte is counted once at most).
uint32_t sequence_length(unsigned char lead) {
    if (lead >= 0xF0 && lead < 0xF8) return 4;
    if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
    if (lead >= 0xC0) return 2;
    return 1;
}

} // namespace

const Cell* shift_right(Cell* const* arguments, int32_t) {
    return shifted(arguments, false, false);
}
const Cell* shift_left(Cell* const* arguments, int32_t) {
    return shifted(arguments, true, false);
}
const Cell* shift_logical(Cell* const* arguments, int32_t) {
    return shifted(arguments, false, true);
}

// as-color r g b: each component modulo 256.
const Cell* as_color(Cell* const* arguments, int32_t) {
    refuse_negative(arguments, 3);
    uint32_t word = 0;
    for (int32_t i = 0; i < 3; ++i)
        word |= (static_cast<uint32_t>(value::integer_of(arguments[i])) & 0xFF) << (8 * i);
    return tuple::push(3, word, 0, 0);
}

// as-ipv4 a b c d (and as-rgba): the components OR-ed into one 32-bit word,
// a in the lowest byte; bits above the word are lost.
const Cell* as_ipv4(Cell* const* arguments, int32_t) {
    refuse_negative(arguments, 4);
    uint32_t word = 0;
    for (int32_t i = 0; i < 4; ++i)
        word |= static_cast<uint32_t>(value::integer_of(arguments[i])) << (8 * i);
    return tuple::push(4, word, 0, 0);
}

// count-chars start pos: the characters from start's position to pos's,
// counted within start's series (a pos past its tail counts to the tail).
const Cell* count_chars(Cell* const* arguments, int32_t) {
    Cell* start = arguments[0];
    int32_t span = value::series_head(arguments[1]) - value::series_head(start);
    int32_t length = static_cast<int32_t>(binary::length_at(start));
    if (span > length) span = length;
    const unsigned char* bytes = binary::head_pointer(start);
    int32_t characters = 0;
    for (int32_t i = 0; i < span; ++characters)
        i += static_cast<int32_t>(sequence_length(bytes[i]));
    Cell* result = stack::push_slot();
    value::set_integer(result, characters);
    return result;
}

} // namespace zep::boot::routines
