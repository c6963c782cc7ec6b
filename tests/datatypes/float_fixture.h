// A stack, raise and registry for the number-like datatypes' tests, with
// helpers to build cells and to check the error a body raises.
#pragma once
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "datatypes/float.h"
#include "datatypes/pair.h"
#include "datatypes/percent.h"
#include "datatypes/registry.h"
#include "datatypes/string_buffer.h"
#include "datatypes/tuple.h"
#include "runtime/base/error_catalog.h"
#include "runtime/base/raise.h"
#include "runtime/gc_roots.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"
#include "tests/boot/runtime_fixture.h"

namespace zep::testing {

// Gives the float!, percent! and time! tests cell builders, direct calls to action slots, and
// checks against catalogue error codes.
class FloatTest : public RuntimeTest {
  protected:
    // Pretty printing is a global flag that some tests turn off, so each test starts with it on.
    void SetUp() override {
        RuntimeTest::SetUp();
        float_::is_pretty_print = true;
    }
    void TearDown() override {
        // The flag is restored on teardown so a test that clears it cannot change the output of
        // later tests.
        float_::is_pretty_print = true;
        RuntimeTest::TearDown();
    }

    // float!, percent! and time! all store one double, and only the type byte tells them apart.
    static Cell number(uint8_t type, double x) {
        Cell c;
        value::set_double(&c, type, x);
        return c;
    }
    static Cell integer(int32_t v) {
        Cell c;
        value::set_integer(&c, v);
        return c;
    }
    static Cell flt(double x) { return number(type_id::float_, x); }
    static Cell pct(double x) { return number(type_id::percent, x); }
    static Cell tim(double x) { return number(type_id::time, x); }
    // A pair! cell holding the integer coordinates x and y.
    static Cell pr(int32_t x, int32_t y) {
        Cell c;
        pair::make_in(&c, x, y);
        return c;
    }
    static Cell tup(std::initializer_list<int32_t> bytes) {
        // The tuple is built on the stack, and a copy of its cell is returned.
        Cell* pushed = tuple::push_from_ints(bytes.begin(), static_cast<uint32_t>(bytes.size()));
        return *pushed;
    }
    // A string! cell holding the ASCII text.
    static Cell text(const char* s) {
        Cell c;
        // The capacity is the text length plus one.
        string::make_at(&c, static_cast<uint32_t>(std::strlen(s)) + 1);
        // The root holds c while append_text runs, which may allocate.
        gc::Root keep(&c);
        string::append_text(&c, s);
        return kept(c);
    }
    // A block of the cells.
    static Cell block_of(std::initializer_list<Cell> cells) {
        // Room for every cell plus one, with the node rooted while the cells are copied in.
        Ref node = series::alloc_cells(static_cast<uint32_t>(cells.size()) + 1);
        gc::RootRef keep(node);
        // Each cell is appended at the tail in order, so the block keeps the list's order.
        for (const Cell& c : cells) *series::alloc_tail_cell(node_buffer(node)) = c;
        Cell block;
        value::set_series(&block, type_id::block, node);
        return kept(block);
    }
    static Cell binary_of(std::initializer_list<uint8_t> bytes) {
        // The bytes are copied into a new binary series with one spare byte of capacity.
        Ref node = series::alloc_bytes(static_cast<uint32_t>(bytes.size()) + 1);
        SeriesBuffer* b = node_buffer(node);
        std::memcpy(series::alloc_tail_bytes(b, static_cast<uint32_t>(bytes.size())), bytes.begin(),
                    bytes.size());
        Cell c;
        value::set_series(&c, type_id::binary, node);
        return c;
    }
    // Each character is narrowed to char, so the result matches the string only for ASCII text.
    static std::string text_of(const Cell* string) {
        std::string out;
        for (uint32_t i = 0; i < string::length(string); ++i)
            out += static_cast<char>(string::char_at(string, i));
        return out;
    }
    // The form (or, with mold set, mold) of a value through its type's slot.
    static std::string render(const Cell& value, bool mold = false) {
        // The output string starts with room for 32 characters, and the rendering routine appends
        // to it.
        Cell out;
        string::make_at(&out, 32);
        uint8_t type = cell_type(&value);
        if (mold) {
            // The mold slot of the value's own type is called directly, not through the evaluator.
            actions::slot_as<MoldFn>(type, action_slot::mold)(&value, &out, false, false, false,
                                                              INT_MAX, 0);
        } else {
            actions::slot_as<FormFn>(type, action_slot::form)(&value, &out, INT_MAX);
        }
        return text_of(&out);
    }
    // Runs a frame slot on two argument cells; answers the result cell.
    template <class Slot> static Cell frame(Slot slot, const Cell& a, const Cell& b = Cell{}) {
        stack::base()[0] = a;
        stack::base()[1] = b;
        slot();
        return stack::base()[0];
    }
    // Whether the body raised the error category/id.
    template <class Body>
    static bool raises(error::Category category, const char* id, Body&& body) {
        // raised_code answers -1 when nothing is raised, so a body that runs cleanly never matches
        // a catalogue code.
        return raised_code(body) == error::catalog::code_of(category, id);
    }
    template <class Body> static bool script_error(const char* id, Body&& body) {
        return raises(error::Category::script, id, body);
    }
    template <class Body> static bool math_error(const char* id, Body&& body) {
        return raises(error::Category::math, id, body);
    }
};

} // namespace zep::testing
