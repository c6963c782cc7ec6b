// vector!: element-wise arithmetic with a scalar or another vector of the
// same length. The result is a new vector of the vector operand's element
// type and size; integer and char results that do not fit the element size
// overflow rather than wrap.
#include <cmath>
#include <string>

#include "datatypes/float.h"
#include "datatypes/float_errors.h"
#include "datatypes/string_action_support.h"
#include "datatypes/vector.h"
#include "datatypes/vector_internal.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::vector {

namespace {

// One operand of an element operation.
struct Number {
    bool floating;
    int64_t i;
    double d;
};

Number scalar_of(const Cell* value) {
    switch (cell_type(value)) {
    case type_id::integer:
        return {false, value::integer_of(value), double(value::integer_of(value))};
    case type_id::char_:
        return {false, int64_t{value->data2}, double(value->data2)};
    case type_id::float_:
    case type_id::percent:
        return {true, 0, value::double_of(value)};
    default:
        float_errors::invalid_type(cell_type(value));
    }
}

Number element_of(const View& v, uint32_t i) {
    const unsigned char* p = v.data + uint64_t{i} * v.unit;
    if (is_floating(v.type)) return {true, 0, read_double(p, v.unit)};
    int64_t n = read_integer(p, v.unit, v.type);
    return {false, n, double(n)};
}

int64_t integer_op(int64_t a, int64_t b, int op) {
    switch (op) {
    case float_::op::add:
        return a + b;
    case float_::op::subtract:
        return a - b;
    case float_::op::multiply:
        return a * b; // both within 32 bits: no 64-bit overflow
    case float_::op::divide:
        if (b == 0) float_errors::zero_divide();
        return a / b;
    case float_::op::remainder:
        if (b == 0) float_errors::zero_divide();
        return a % b;
    case float_::op::or_:
        return a | b;
    case float_::op::and_:
        return a & b;
    default:
        return a ^ b;
    }
}

// x op y stored into one element of the result's type and size.
void store(unsigned char* out, uint32_t unit, uint32_t type, Number x, Number y, int op) {
    if (is_floating(type)) {
        write_double(out, unit, float_::do_op(x.d, y.d, op));
        return;
    }
    int64_t v;
    if (x.floating || y.floating) {
        if (op >= float_::op::or_) float_errors::invalid_type(type_id::float_);
        double r = std::trunc(float_::do_op(x.d, y.d, op));
        if (!(r > -9.2e18 && r < 9.2e18)) float_errors::overflow();
        v = static_cast<int64_t>(r);
    } else {
        v = integer_op(x.i, y.i, op);
    }
    if (!fits(v, unit, type)) float_errors::overflow();
    write_integer(out, unit, v);
}

// The vector's elements op the other operand (the other operand op the
// elements when the vector came second) into `result`. Allocates.
void operate(const Cell* vector, const Cell* other, int op, bool vector_first, Cell* result) {
    View v = view_of(vector);
    bool pairwise = cell_type(other) == type_id::vector;
    Number scalar{};
    if (pairwise) {
        if (view_of(other).count != v.count) {
            Cell copy = *other;
            string::support::fire_invalid_arg(&copy);
        }
    } else {
        scalar = scalar_of(other);
    }
    std::string bytes(uint64_t{v.count} * v.unit, '\0');
    View w = pairwise ? view_of(other) : View{};
    for (uint32_t i = 0; i < v.count; ++i) {
        Number element = element_of(v, i);
        Number operand = pairwise ? element_of(w, i) : scalar;
        auto* out = reinterpret_cast<unsigned char*>(bytes.data()) + uint64_t{i} * v.unit;
        if (vector_first)
            store(out, v.unit, v.type, element, operand, op);
        else
            store(out, v.unit, v.type, operand, element, op);
    }
    make_from_bytes(result, static_cast<uint8_t>(v.type), v.unit, bytes);
}

void frame_op(int op) {
    Cell* first = stack::base();
    Cell vector = first[0];
    Cell other = first[1];
    operate(&vector, &other, op, true, first);
}

} // namespace

void do_math(Cell* first, Cell* second, int op) {
    Cell scalar = *first;
    Cell vector = *second;
    operate(&vector, &scalar, op, false, first);
}

void add() {
    frame_op(float_::op::add);
}
void subtract() {
    frame_op(float_::op::subtract);
}
void multiply() {
    frame_op(float_::op::multiply);
}
void divide() {
    frame_op(float_::op::divide);
}
void remainder() {
    frame_op(float_::op::remainder);
}
void and_() {
    frame_op(float_::op::and_);
}
void or_() {
    frame_op(float_::op::or_);
}
void xor_() {
    frame_op(float_::op::xor_);
}

Cell* complement(Cell* value) {
    View v = view_of(value);
    if (v.type != type_id::integer) float_errors::cannot_use(type_id::vector);
    std::string bytes(uint64_t{v.count} * v.unit, '\0');
    for (uint32_t i = 0; i < v.count; ++i)
        write_integer(reinterpret_cast<unsigned char*>(bytes.data()) + uint64_t{i} * v.unit, v.unit,
                      ~element_of(v, i).i);
    return make_from_bytes(value, type_id::integer, v.unit, bytes);
}

} // namespace zep::vector
