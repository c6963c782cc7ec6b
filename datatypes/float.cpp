// float! cells, the NaN and tolerance tests, comparison, the simple actions
// and the registration.
#include "datatypes/float.h"

#include <cmath>
#include <cstring>

#include "datatypes/float_partners.h"
#include "datatypes/logic.h"
#include "datatypes/registry.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::float_partners {
// These partner hooks stay null until the money, vector and point types install them. When the
// money hooks are missing, compare treats money as not comparable.
DoMathFn money_do_math = nullptr;
DoMathFn vector_do_math = nullptr;
DoMathFn point2d_do_math = nullptr;
DoMathFn point3d_do_math = nullptr;
NegateFn point2d_negate = nullptr;
NegateFn point3d_negate = nullptr;
int (*money_compare)(const Cell* a, const Cell* b, int code) = nullptr;
void (*money_from_float)(Cell* out, double x, bool round) = nullptr;
double (*money_to_float)(const Cell* money) = nullptr;
} // namespace zep::float_partners

namespace zep::float_ {

namespace {

uint64_t bits_of(double x) {
    uint64_t bits;
    // memcpy copies the bit pattern without reading a double through an integer pointer.
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

double from_bits(uint64_t bits) {
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

constexpr uint64_t sign_bit = uint64_t{1} << 63;

// An unsigned key that orders every double: negative values count down from
// the bottom, positive values up from the middle.
uint64_t order_key(double x) {
    uint64_t bits = bits_of(x);
    // A negative pattern is negated, so larger magnitudes sort lower, and a positive pattern gets
    // the sign bit, so it sorts above all negatives. For example, -1.0 gives key
    // 0x4010000000000000 and -2.0 gives 0x4000000000000000. Both +0.0 and -0.0 give
    // 0x8000000000000000.
    return (bits & sign_bit) ? ~bits + 1 : bits | sign_bit;
}

// Money amounts at or beyond these magnitudes are compared by magnitude only.
constexpr double money_smallest = 1e-5;
constexpr double money_largest = 1e17;

bool is_number_cell(uint8_t type) {
    // These are the types whose payload compare reads as a double with get.
    return type == type_id::integer || type == type_id::float_ || type == type_id::percent ||
           type == type_id::time;
}

} // namespace

double quiet_nan() {
    return from_bits(uint64_t{0x7FF80000} << 32);
}

double get(const Cell* value) {
    return value::double_of(value);
}

void put(Cell* value, double x) {
    uint64_t bits = bits_of(x);
    // The low word goes to data2 and the high word to data3. For example, 1.0 (bits
    // 0x3FF0000000000000) stores 0 in data2 and 0x3FF00000 in data3.
    value->data2 = static_cast<uint32_t>(bits);
    value->data3 = static_cast<uint32_t>(bits >> 32);
}

Cell* make_in(Cell* cell, double x) {
    value::set_float(cell, x);
    return cell;
}

Cell* make_in_words(Cell* cell, uint32_t low, uint32_t high) {
    value::set_cell(cell, type_id::float_, 0, low, high);
    return cell;
}

Cell* box(double x) {
    // The result is written into stack::base(), the current call's first cell, so it replaces that
    // argument.
    return make_in(stack::base(), x);
}

Cell* push(double x) {
    return make_in(stack::push_slot(), x);
}

Cell* push_words(uint32_t low, uint32_t high) {
    return make_in_words(stack::push_slot(), low, high);
}

double magnitude_from_words(uint32_t low, uint32_t high) {
    // Masking bit 31 of the high word drops the sign, which leaves the magnitude.
    return from_bits((static_cast<uint64_t>(high & 0x7FFFFFFF) << 32) | low);
}

bool is_nan(uint32_t low, uint32_t high) {
    // All exponent bits set with a non-zero fraction means NaN. A zero fraction is an infinity, so
    // high 0x7FF00000 with low 0 answers false.
    return (high & 0x7FF00000) == 0x7FF00000 && ((high & 0x000FFFFF) | low) != 0;
}

bool is_nan32(float x) {
    return x != x;
}

bool is_non_finite(double x) {
    return !std::isfinite(x);
}

bool is_almost_equal(double a, double b) {
    // A NaN is never almost equal to anything, itself included.
    if (std::isnan(a) || std::isnan(b)) return false;
    if (a == b) return true;
    // Near zero the absolute test catches values whose keys lie far apart, such as 1e-300 and
    // -1e-300.
    if (std::fabs(a - b) < epsilon) return true;
    uint64_t ka = order_key(a);
    uint64_t kb = order_key(b);
    uint32_t high_a = static_cast<uint32_t>(ka >> 32);
    uint32_t high_b = static_cast<uint32_t>(kb >> 32);
    uint32_t high_gap = high_a > high_b ? high_a - high_b : high_b - high_a;
    // Keys whose high halves differ by more than one are rejected before the full 64-bit distance
    // is taken. For example, 1.0 and the next double up are 1 apart, so they count as equal.
    if (high_gap > 1) return false;
    uint64_t distance = ka > kb ? ka - kb : kb - ka;
    return distance <= 10;
}

bool is_almost_equal32(float a, float b) {
    // x != x holds only for a NaN.
    if (a != a || b != b) return false;
    if (a == b) return true;
    uint32_t pa, pb;
    std::memcpy(&pa, &a, 4);
    std::memcpy(&pb, &b, 4);
    constexpr uint32_t largest_single = 0x7F7FFFFF;
    uint32_t ma = pa & 0x7FFFFFFF;
    uint32_t mb = pb & 0x7FFFFFFF;
    // At or beyond the largest finite single, the sign-free patterns are compared directly, and
    // the signs must match.
    if (ma >= largest_single || mb >= largest_single) {
        uint32_t gap = ma > mb ? ma - mb : mb - ma;
        return (pa >> 31) == (pb >> 31) && gap < 0x100000;
    }
    if (ma == 0 && mb == 0) return true;
    // Negative patterns p map to 0x80000000 - p (wrapping), which orders them
    // below the positive ones.
    uint32_t ka = (pa >> 31) ? 0x80000000u - pa : pa;
    uint32_t kb = (pb >> 31) ? 0x80000000u - pb : pb;
    // The keys are read as signed 32-bit values, so a gap across zero is measured correctly in 64
    // bits. Ten steps or fewer counts as equal.
    int64_t gap = static_cast<int64_t>(static_cast<int32_t>(ka)) - static_cast<int32_t>(kb);
    return gap >= -10 && gap <= 10;
}

int compare(const Cell* value, const Cell* other, int code) {
    uint8_t type = cell_type(value);
    uint8_t other_type = cell_type(other);
    // For strict-equal, same and find, values of different types answer 1 (unequal) straight away.
    // So 1.0 and 1 are equal but not strict-equal.
    if ((code == compare_code::strict_equal || code == compare_code::same ||
         code == compare_code::find) &&
        type != other_type)
        return 1;
    double a = get(value);
    double b;
    // An integer! is widened from its integer payload. The other number types share the double
    // layout, so get reads them directly.
    if (other_type == type_id::integer) {
        b = value::integer_of(other);
    } else if (is_number_cell(other_type)) {
        b = get(other);
    } else if (other_type == type_id::money && float_partners::money_compare &&
               float_partners::money_from_float) {
        // Floats beyond the range money can hold are ordered by their sign:
        // a huge float lies beyond every amount, a tiny non-zero one sits
        // just beside zero.
        double magnitude = std::fabs(a);
        if (magnitude >= money_largest) return a > 0 ? 1 : -1;
        Cell amount;
        // A tiny non-zero float is first compared as zero; only when the money equals zero does
        // the float's sign decide. For example, 1e-6 against zero money answers 1.
        if (magnitude > 0 && magnitude < money_smallest) {
            float_partners::money_from_float(&amount, 0.0, false);
            int against_zero = float_partners::money_compare(&amount, other, compare_code::sort);
            if (against_zero != 0) return against_zero;
            return a > 0 ? 1 : -1;
        }
        float_partners::money_from_float(&amount, a, false);
        return float_partners::money_compare(&amount, other, code);
    } else {
        return compare_code::not_comparable;
    }

    switch (code) {
    case compare_code::equal:
    case compare_code::not_equal:
        // Values within the tolerance answer 0 under either code.
        return is_almost_equal(a, b) ? 0 : 1;
    case compare_code::strict_equal:
        return a == b ? 0 : 1;
    case compare_code::same:
        // same compares bit patterns, so 0.0 and -0.0 differ, while two NaNs with identical bits
        // are the same.
        return bits_of(a) == bits_of(b) ? 0 : 1;
    default:
        break;
    }
    if (std::isnan(a) || std::isnan(b)) {
        switch (code) {
        case compare_code::lesser:
        case compare_code::lesser_or_equal:
            return 1;
        case compare_code::greater:
        case compare_code::greater_or_equal:
            return -1;
        case compare_code::word_equal:
        case compare_code::word_not_equal:
        case compare_code::find:
            return 1; // these test equality: a NaN matches nothing
        default:
            return 0;
        }
    }
    // Answers -1, 0 or 1.
    return (a > b) - (a < b);
}

// even?/odd? look at the number truncated toward zero. Every double of 2^53
// or more is an even whole number; infinities and NaN have no parity and
// count as even.
namespace {
bool truncated_is_odd(double x) {
    if (!std::isfinite(x)) return false;
    // fmod of the truncated value by 2 is non-zero only for odd whole numbers. For example, -3.7
    // truncates to -3, fmod gives -1, and the value counts as odd.
    return std::fmod(std::trunc(x), 2.0) != 0.0;
}
} // namespace

void absolute() {
    Cell* value = stack::base();
    // Clearing bit 31 of the high word drops the sign in place. percent! and time! use the same
    // words, so this works for them as well.
    value->data3 &= 0x7FFFFFFF;
}

Cell* negate(Cell* value) {
    // Subtracting from 0.0 gives +0.0 for either zero, so negating 0.0 or -0.0 answers +0.0.
    put(value, 0.0 - get(value));
    return value;
}

void is_even() {
    logic::box(!truncated_is_odd(get(stack::base())));
}

void is_odd() {
    logic::box(truncated_is_odd(get(stack::base())));
}

void add() {
    do_math(op::add);
}
void subtract() {
    do_math(op::subtract);
}
void multiply() {
    do_math(op::multiply);
}
void divide() {
    do_math(op::divide);
}
void remainder() {
    do_math(op::remainder);
}

void init() {
    datatype::SlotList slots;
    slots.set<action_slot::make>(&make);
    slots.set<action_slot::random>(&random);
    slots.set<action_slot::to>(&to);
    slots.set<action_slot::form>(&form);
    slots.set<action_slot::mold>(&mold);
    slots.set<action_slot::compare>(&compare);
    slots.set<action_slot::absolute>(&absolute);
    slots.set<action_slot::add>(&add);
    slots.set<action_slot::divide>(&divide);
    slots.set<action_slot::multiply>(&multiply);
    slots.set<action_slot::negate>(&negate);
    slots.set<action_slot::power>(&power);
    slots.set<action_slot::remainder>(&remainder);
    slots.set<action_slot::round>(&round);
    slots.set<action_slot::subtract>(&subtract);
    slots.set<action_slot::is_even>(&is_even);
    slots.set<action_slot::is_odd>(&is_odd);
    // float! is registered with no parent type (0), so it has only the slots set above.
    datatype::register_type(type_id::float_, 0, "float!", slots);
}

} // namespace zep::float_

namespace zep::float_ {

int32_t to_integer_checked(const Cell* value) {
    // Any other type answers its first payload word unchanged, with no range check.
    if (cell_type(value) != type_id::float_) return static_cast<int32_t>(value->data1);
    double x = value::double_of(value);
    // NaN fails both comparisons.
    if (!(x > -2147483649.0 && x < 2147483648.0))
        error::fire(error::Category::script, "out-of-range", value);
    // The open bounds let -2147483648.9 truncate to -2147483648 and 2147483647.9 truncate to
    // 2147483647.
    return static_cast<int32_t>(std::trunc(x));
}

} // namespace zep::float_
