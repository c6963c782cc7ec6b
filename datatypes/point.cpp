// point2D! and point3D!: coordinates, arithmetic, comparison, notation and
// path access.
#include "datatypes/point.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <string>

#include "datatypes/float.h"
#include "datatypes/float_partners.h"
#include "datatypes/pair.h"
#include "datatypes/registry.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/arena.h"
#include "runtime/base/float_text.h"
#include "runtime/base/raise.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/type_sets.h"
#include "runtime/value_make.h"

namespace zep::point {

namespace {

// The bit pattern is stored in a cell's data word; memcpy copies the four bytes without breaking
// aliasing rules, so float_of(bits_of(v)) gives v back bit for bit, -0 and NaN included.
uint32_t bits_of(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

float float_of(uint32_t bits) {
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// A double rounded to single precision; beyond the singles it is an infinity
// (the conversion itself would be undefined there).
float to_single(double d) {
    constexpr double overflow_bound = 340282356779733661637539395458142568448.0; // 2^128 - 2^103
    if (std::isfinite(d) && std::fabs(d) >= overflow_bound) return d > 0 ? INFINITY : -INFINITY;
    return static_cast<float>(d);
}

// Integers convert exactly to double; every other cell is read through double_of, so callers check
// is_number first.
double number_of(const Cell* value) {
    return cell_type(value) == type_id::integer ? value::integer_of(value)
                                                : value::double_of(value);
}

[[noreturn]] void fire_invalid_type(const Cell* value) {
    Cell datatype;
    value::set_datatype(&datatype, cell_type(value));
    error::fire(error::Category::script, "invalid-type", &datatype);
}

// With make set, the make error is raised for the target datatype and spec; otherwise script
// bad-to-arg is raised with both.
[[noreturn]] void fire_bad(const Cell* spec, uint8_t type, bool make) {
    Cell datatype;
    value::set_datatype(&datatype, type);
    Cell arg = *spec;
    if (make) error::fire_make_error(&datatype, &arg);
    error::fire(error::Category::script, "bad-to-arg", &datatype, &arg);
}

// The coordinate index a path selector names (0-2), or -1.
int selector_index(const Cell* selector, int dimension) {
    // Integers count from 1, so for a point2D! 1 gives 0, 2 gives 1, and 3 or 0 give -1.
    uint8_t type = cell_type(selector);
    if (type == type_id::integer) {
        int32_t n = value::integer_of(selector);
        return n >= 1 && n <= dimension ? n - 1 : -1;
    }
    if (type != type_id::word) return -1;
    const char* name = symbol::utf8_text(value::word_symbol(selector));
    if (std::strlen(name) != 1) return -1;
    // OR-ing 0x20 lowercases an ASCII letter, so "Y" (0x59) becomes 'y' and gives 1, and "z" gives
    // 2, which is rejected for a point2D! because 2 is not below 2.
    int i = (name[0] | 0x20) - 'x';
    return i >= 0 && i < dimension ? i : -1;
}

// The frame holds the point as the first argument at the stack base and the other operand right
// after it; the result overwrites the first.
void frame_math(int op) {
    Cell* first = stack::base();
    do_math(first, first + 1, op);
}

} // namespace

// A point2D! keeps data3 at 0, so whole-cell copies and comparisons see no stray z.
Cell* make2_in(Cell* cell, float x, float y) {
    value::set_cell(cell, type_id::point2d, bits_of(x), bits_of(y), 0);
    return cell;
}

Cell* make3_in(Cell* cell, float x, float y, float z) {
    value::set_cell(cell, type_id::point3d, bits_of(x), bits_of(y), bits_of(z));
    return cell;
}

Cell* push2(float x, float y) {
    return make2_in(stack::push_slot(), x, y);
}

Cell* push3(float x, float y, float z) {
    return make3_in(stack::push_slot(), x, y, z);
}

// Any index other than 0 or 1 reads data3, so callers keep i below dimension(point).
float coordinate(const Cell* point, int i) {
    return float_of(i == 0 ? point->data1 : i == 1 ? point->data2 : point->data3);
}

void set_coordinate(Cell* point, int i, float v) {
    (i == 0 ? point->data1 : i == 1 ? point->data2 : point->data3) = bits_of(v);
}

int dimension(const Cell* point) {
    return cell_type(point) == type_id::point3d ? 3 : 2;
}

// The other operand is widened into up to three doubles first, so each kind of operand then shares
// one loop.
void do_math(Cell* first, Cell* second, int op) {
    int n = dimension(first);
    uint8_t type = cell_type(second);
    double other[3];
    if (type_set::is_number(type)) {
        // A number applies to every coordinate: (1.5, 2) + 3 gives (4.5, 5).
        other[0] = other[1] = other[2] = number_of(second);
    } else if (type == cell_type(first)) {
        for (int i = 0; i < n; ++i) other[i] = coordinate(second, i);
    } else if (type == type_id::pair && n == 2) {
        other[0] = pair::x_of(second);
        other[1] = pair::y_of(second);
    } else {
        fire_invalid_type(second);
    }
    // The op runs in double, and to_single turns results beyond the single range into infinities
    // instead of an undefined conversion.
    for (int i = 0; i < n; ++i)
        set_coordinate(first, i, to_single(float_::do_op(coordinate(first, i), other[i], op)));
}

// Negation flips the sign bit, so 0 becomes -0; compare's same code tells these apart.
Cell* negate_in(Cell* point) {
    for (int i = 0; i < dimension(point); ++i) set_coordinate(point, i, -coordinate(point, i));
    return point;
}

// The loop keeps the first digit count whose text reads back, through to_single, to the same
// float; after 9 tries the last text is kept.
std::string format_coordinate(float v) {
    std::string text;
    for (int digits = 1; digits <= 9; ++digits) {
        // Fixed form: a point literal's coordinates take no exponent.
        text = float_::form_fixed(v, digits, true);
        // Infinities and NaN stop after the first text, since NaN never compares equal and no
        // retry could help.
        if (!std::isfinite(v)) break;
        double back = float_::from_text(text.data(), text.data() + text.size(), 0);
        if (to_single(back) == v) break;
    }
    return text;
}

// ---- Action slots ------------------------------------------------------------

namespace {

// init2 and init3 both call this; assigning the same addresses twice changes nothing, so either
// registration order works.
void install_partners() {
    float_partners::point2d_do_math = &do_math;
    float_partners::point3d_do_math = &do_math;
    float_partners::point2d_negate = &negate_in;
    float_partners::point3d_negate = &negate_in;
}

datatype::SlotList point_slots() {
    // Starting from unsupported leaves every action not set below unsupported, with no parent to
    // inherit from.
    datatype::SlotList slots(datatype::unsupported);
    slots.set<action_slot::make>(&make)
        .set<action_slot::to>(&make)
        .set<action_slot::form>(&form)
        .set<action_slot::mold>(&mold)
        .set<action_slot::compare>(&compare)
        .set<action_slot::eval_path>(&eval_path)
        .set<action_slot::pick>(&pick)
        .set<action_slot::absolute>(&absolute)
        .set<action_slot::add>(&add)
        .set<action_slot::divide>(&divide)
        .set<action_slot::multiply>(&multiply)
        .set<action_slot::negate>(&negate)
        .set<action_slot::remainder>(&remainder)
        .set<action_slot::subtract>(&subtract);
    return slots;
}

} // namespace

void init2() {
    datatype::register_type(type_id::point2d, 0, "point2D!", point_slots());
    install_partners();
}

void init3() {
    datatype::register_type(type_id::point3d, 0, "point3D!", point_slots());
    install_partners();
}

Cell* make(Cell* result, const Cell* spec, uint8_t type) {
    int n = type == type_id::point3d ? 3 : 2;
    float c[3] = {0, 0, 0};
    uint8_t spec_type = cell_type(spec);
    if (type_set::is_number(spec_type)) {
        // A number fills all three coordinates; make2_in simply drops the third.
        c[0] = c[1] = c[2] = to_single(number_of(spec));
    } else if (spec_type == type_id::pair) {
        // A pair's coordinates go into x and y, and a point3D! made from a pair keeps z at 0.
        c[0] = static_cast<float>(pair::x_of(spec));
        c[1] = static_cast<float>(pair::y_of(spec));
    } else if (spec_type == type_id::point2d || spec_type == type_id::point3d) {
        for (int i = 0; i < dimension(spec); ++i) c[i] = coordinate(spec, i);
    } else if (spec_type == type_id::block) {
        SeriesBuffer* b = node_buffer(spec->data2);
        // The buffer's byte span divided by the cell size gives the cell count from the buffer
        // head; the series index then skips cells already passed.
        uint32_t total = (b->tail - b->head) / sizeof(Cell);
        int32_t head = value::series_head(spec);
        // A negative index is clamped to 0, and an index past the end leaves count 0, which is
        // rejected below.
        uint32_t from = head < 0 ? 0 : static_cast<uint32_t>(head);
        uint32_t count = from < total ? total - from : 0;
        // Between 2 and the point's dimension numbers are needed: [1 2 3] cannot make a point2D!,
        // and [1 2] makes a point3D! with z 0.
        if (count < 2 || count > static_cast<uint32_t>(n)) fire_bad(spec, type, true);
        const Cell* items = arena::at<Cell>(b->head) + from;
        for (uint32_t i = 0; i < count; ++i) {
            if (!type_set::is_number(cell_type(&items[i]))) fire_bad(spec, type, true);
            c[i] = to_single(number_of(&items[i]));
        }
    } else {
        fire_bad(spec, type, false);
    }
    return n == 3 ? make3_in(result, c[0], c[1], c[2]) : make2_in(result, c[0], c[1]);
}

int32_t form(const Cell* value, Cell* out_string, int32_t part_limit) {
    std::string text = "(";
    for (int i = 0; i < dimension(value); ++i) {
        if (i) text += ", ";
        text += format_coordinate(coordinate(value, i));
    }
    text += ")";
    // A negative limit writes nothing; "(1, 2)" under a limit of 4 is cut to "(1, " and the answer
    // is 0.
    int64_t limit = part_limit < 0 ? 0 : part_limit;
    if (static_cast<int64_t>(text.size()) > limit) text.resize(static_cast<size_t>(limit));
    string::append_bytes(out_string, reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<uint32_t>(text.size()));
    // The remaining limit is reported, which the caller uses to cut the string back.
    return static_cast<int32_t>(limit - static_cast<int64_t>(text.size()));
}

int32_t mold(const Cell* value, Cell* out_string, bool, bool, bool, int32_t part_limit, int32_t) {
    return form(value, out_string, part_limit);
}

int compare(const Cell* a, const Cell* b, int code) {
    bool exact = code == compare_code::strict_equal || code == compare_code::same ||
                 code == compare_code::find;
    // Values of different types are unequal for equality codes (1) but cannot be ordered.
    if (cell_type(a) != cell_type(b))
        return exact || code == compare_code::equal || code == compare_code::not_equal
                   ? 1
                   : compare_code::not_comparable;
    int n = dimension(a);
    // same compares bit patterns, so 0 and -0 differ, while NaNs with equal bits match.
    if (code == compare_code::same) {
        for (int i = 0; i < n; ++i)
            if (bits_of(coordinate(a, i)) != bits_of(coordinate(b, i))) return 1;
        return 0;
    }
    bool equality = exact || code == compare_code::equal || code == compare_code::not_equal;
    if (equality) {
        for (int i = 0; i < n; ++i) {
            float x = coordinate(a, i);
            float y = coordinate(b, i);
            // Exact codes use ==, under which 0 equals -0 and NaN equals nothing; equal and
            // not-equal allow float! tolerance.
            if (exact ? !(x == y) : !float_::is_almost_equal32(x, y)) return 1;
        }
        return 0;
    }
    // Ordering goes by x, then y, then z; a NaN coordinate is neither less nor greater, so the
    // next coordinate decides.
    for (int i = 0; i < n; ++i) {
        float x = coordinate(a, i);
        float y = coordinate(b, i);
        if (x < y) return -1;
        if (x > y) return 1;
    }
    return 0;
}

void add() {
    frame_math(float_::op::add);
}
void subtract() {
    frame_math(float_::op::subtract);
}
void multiply() {
    frame_math(float_::op::multiply);
}
void divide() {
    frame_math(float_::op::divide);
}
void remainder() {
    frame_math(float_::op::remainder);
}
Cell* negate(Cell* point) {
    return negate_in(point);
}
void absolute() {
    // The first argument at the stack base is changed in place and so becomes the result.
    Cell* point = stack::base();
    for (int i = 0; i < dimension(point); ++i)
        set_coordinate(point, i, std::fabs(coordinate(point, i)));
}

Cell* eval_path(Cell* parent, const Cell* selector, const Cell* value, const Cell* path, bool) {
    int i = selector_index(selector, dimension(parent));
    // The error names the whole path when one is given, else none, with the offending selector.
    if (i < 0) {
        Cell where;
        if (path)
            where = *path;
        else
            value::set_none(&where);
        Cell element = *selector;
        error::fire(error::Category::script, "invalid-path", &where, &element);
    }
    // A get overwrites the point in parent with the float! coordinate.
    if (!value) {
        value::set_float(parent, coordinate(parent, i));
        return parent;
    }
    if (!type_set::is_number(cell_type(value))) fire_invalid_type(value);
    // A set rounds the number to single precision and changes the point in place.
    set_coordinate(parent, i, to_single(number_of(value)));
    return parent;
}

// A coordinate by number (1 is x) or by name; none outside the point, as a
// pair gives.
Cell* pick(Cell* point, int32_t, const Cell* index_cell) {
    // The answer is a fresh slot pushed on the stack; the point itself is left unchanged.
    Cell* out = stack::push_slot();
    int i = selector_index(index_cell, dimension(point));
    if (i < 0)
        value::set_none(out);
    else
        value::set_float(out, coordinate(point, i));
    return out;
}

} // namespace zep::point
