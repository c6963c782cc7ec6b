/*
 * Tests the error! datatype: making errors from specs, the printed and molded texts, comparison,
 * and switching messages over to a catalogue held in a system object. The ErrorTest helpers build
 * errors straight from catalogue codes, or run make error! and fold its outcome into one integer.
 * A made error gives its code, and a raised one gives the raised code negated. Each test works on
 * cells pushed onto the runtime stack that the ObjectTest fixture provides.
 */
#include <gtest/gtest.h>

#include <string>

#include "datatypes/block.h"
#include "datatypes/error.h"
#include "datatypes/error_value.h"
#include "datatypes/object.h"
#include "datatypes/word.h"
#include "runtime/base/error_catalog.h"
#include "runtime/base/raise.h"
#include "runtime/symbol.h"
#include "tests/datatypes/object_fixture.h"

namespace zep {
namespace {

using testing::raised_code;

class ErrorTest : public testing::ObjectTest {
  protected:
    // Looks up the numeric code of a category/id pair in the built-in catalogue, so expectations
    // need not hard-code numbers.
    static int32_t code(error::Category category, const char* id) {
        return error::catalog::code_of(category, id);
    }
    // make error! from a spec: the error's code, or the code it raised
    // (negated, so the two cannot be mixed up).
    static int32_t made_code(Cell spec) {
        // Receives the result of make; it is read only when nothing was raised.
        Cell made;
        // raised_code answers -1 when the body raises nothing, so a non-negative value means make
        // failed.
        int32_t raised = raised_code([&] {
            // make reads its spec from a stack slot, so a copy of the spec is pushed and held
            // points at that slot.
            Cell* held = stack::push(&spec);
            Cell type = datatype(type_id::error);
            // The target starts as the error! datatype value; make then overwrites it in place
            // with the new error.
            made = type;
            error::make(&made, held, type_id::error);
        });
        // Example: spec 300 makes an error, so the answer is 300. Spec 399 raises script
        // out-of-range, so the answer is minus that code.
        return raised >= 0 ? -raised : error::code_of(&made);
    }
    static Cell text(const std::string& s) {
        // The string is allocated in a freshly pushed stack slot, sized to the text, and a copy of
        // its cell is returned.
        Cell* t = string::make_at(push_none(), static_cast<uint32_t>(s.size()));
        string::append_text(t, s.c_str());
        return *t;
    }
    // Builds an error from a catalogue code. Missing arguments stay null, and the argument count
    // passed is always 2.
    static Cell raised_error(error::Category category, const char* id, const Cell* a1 = nullptr,
                             const Cell* a2 = nullptr) {
        Cell made;
        // Each argument position is filled in order; a null entry means that argument is absent.
        const Cell* args[2] = {a1, a2};
        error::make_from_code(&made, code(category, id), args, 2);
        return made;
    }
};

// Integers in range, category/id word pairs (matched regardless of case), type:/id: set-word specs
// and strings make errors. Every other spec raises a specific script or internal error.
TEST_F(ErrorTest, MakeErrorForms) {
    struct Case {
        const char* name;
        Cell spec;
        int32_t result; // the error's code, or minus the code raised
    };
    Cell i300, i399, minus, f;
    value::set_integer(&i300, 300);
    value::set_integer(&i399, 399);
    value::set_integer(&minus, -1);
    value::set_float(&f, 1.5);
    // Integer 300 is accepted but 399 and -1 are out of range, so only some integers name codes. A
    // string spec makes code 800.
    const Case cases[] = {
        {"300", i300, 300},
        {"399", i399, -code(error::Category::script, "out-of-range")},
        {"-1", minus, -code(error::Category::script, "out-of-range")},
        {"[math zero-divide]", *load("math zero-divide"), 400},
        {"[Math Overflow] any case", *load("Math Overflow"), 401},
        {"[nothing x]", *load("nothing x"), -code(error::Category::script, "invalid-spec-field")},
        {"[math]", *load("math"), -code(error::Category::script, "invalid-spec-field")},
        {"[math nothing]", *load("math nothing"),
         -code(error::Category::script, "invalid-spec-field")},
        {"[math 5]", *load("math 5"), -code(error::Category::script, "invalid-arg")},
        {"[math code]", *load("math code"), -code(error::Category::script, "invalid-spec-field")},
        {"[1 2]", *load("1 2"), -code(error::Category::internal, "invalid-error")},
        {"[type: 'math id: 'overflow]", *load("type: 'math id: 'overflow"), 401},
        {"[id: 'overflow]", *load("id: 'overflow"),
         -code(error::Category::script, "invalid-spec-field")},
        {"string", text("boom"), 800},
        {"float", f, -code(error::Category::script, "bad-make-arg")},
    };
    // The case name is streamed on failure so the failing spec can be identified.
    for (const Case& c : cases) EXPECT_EQ(made_code(c.spec), c.result) << c.name;
}

TEST_F(ErrorTest, PrintedText) {
    Cell* e = push_none();
    // A user message error prints its first argument as the message text.
    Cell boom = text("boom");
    *e = raised_error(error::Category::user, "message", &boom);
    EXPECT_EQ(formed(e), "*** User Error: boom\n*** Where: ???\n*** Near : none");
    // get_type answers the category as a word symbol.
    EXPECT_EQ(error::get_type(e), symbol::make("user"));

    // Script arguments are molded, syntax arguments formed; each is cut to 80
    // characters; the near text to 40; a string where prints as it is.
    std::string long_text(100, 'x');
    // Example: 100 x's mold inside braces, and the 80-character cut keeps the brace plus 79 x's.
    // Near holds 30 a's, a space and 30 b's, 61 characters in all, and the 40-character cut leaves
    // 30 a's, the space and 9 b's.
    Cell arg = text(long_text);
    *e = raised_error(error::Category::script, "invalid-arg", &arg);
    *error::field_of(e, error::field::where) = text("system/console/prompt");
    *error::field_of(e, error::field::near) =
        *load(std::string(30, 'a') + " " + std::string(30, 'b'));
    // (A string of more than 50 characters molds in braces.)
    EXPECT_EQ(formed(e), "*** Script Error: invalid argument: {" + std::string(79, 'x') +
                             "\n*** Where: system/console/prompt\n*** Near : " +
                             std::string(30, 'a') + " " + std::string(9, 'b'));
    Cell one = text("x"), two = text("y");
    *e = raised_error(error::Category::syntax, "bad-char", &one, &two);
    // Syntax arguments are formed, so x and y print without quotes. Only the first 50 characters
    // are checked.
    EXPECT_EQ(formed(e).substr(0, 50), "*** Syntax Error: x invalid character at y\n*** Whe");
    Cell word;
    // A word argument molds as its bare name, and a word in where prints the same way.
    word::make_at(symbol::make("foo"), &word);
    *e = raised_error(error::Category::script, "no-value", &word);
    *error::field_of(e, error::field::where) = word;
    EXPECT_EQ(formed(e), "*** Script Error: foo has no value\n*** Where: foo\n*** Near : none");

    // A type or id that the catalogue lacks prints as internal invalid-error.
    Cell unknown;
    // The id is replaced by a word the catalogue does not have.
    word::make_at(symbol::make("no-such-id"), &unknown);
    *error::field_of(e, error::field::id) = unknown;
    // The heading and message fall back to internal invalid-error, and the unknown word is printed
    // as its argument.
    EXPECT_EQ(formed(e).substr(0, 65),
              "*** Internal Error: invalid error object field value: no-such-id\n");
    // code_of answers the fallback code as well, not a code for the unknown id.
    EXPECT_EQ(error::code_of(e), code(error::Category::internal, "invalid-error"));

    // Files, molded flat.
    *error::field_of(e, error::field::files) = *load("%a.zep %b.zep");
    // A non-none files field adds a Files line to the printed text.
    EXPECT_NE(formed(e).find("\n*** Files: %a.zep %b.zep"), std::string::npos);
}

TEST_F(ErrorTest, MoldAndCompare) {
    Cell* e = push_none();
    *e = raised_error(error::Category::math, "zero-divide");
    // The full mold lists code, type and id, then every field, including those left none.
    EXPECT_EQ(molded(e, false, true),
              "make error! [code: 400 type: 'math id: 'zero-divide arg1: none arg2: none arg3: "
              "none near: none where: none stack: none files: none]");
    Cell* f = push_none();
    *f = raised_error(error::Category::math, "zero-divide");
    // Two errors with the same category and id compare equal under the equal code.
    EXPECT_EQ(error::compare(e, f, compare_code::equal), 0);
    *f = raised_error(error::Category::math, "overflow");
    // A different id in the same category makes the comparison answer -1.
    EXPECT_EQ(error::compare(e, f, compare_code::equal), -1);
    EXPECT_EQ(e->data2, 1u);
    EXPECT_EQ(error::field_count(), 8);
}

TEST_F(ErrorTest, HandOverToTheSystemCatalogue) {
    // use_system_objects reports false until a system object with a catalogue exists.
    EXPECT_FALSE(error::use_system_objects()); // no system object yet
    // A copy of the catalogue whose math category has another title.
    Cell* catalog = stack::push(error::catalog_object());
    object::duplicate(catalog, catalog, false, nullptr, false);
    Cell math_word = *load("math");
    // load answers a block, so its first cell is taken to get the word math itself.
    math_word = *block::cell_at(&math_word, 0);
    // The math category object is selected from the copy and duplicated in place as well.
    Cell* math = stack::push(object::select_word(catalog, &math_word));
    object::duplicate(math, math, false, nullptr, false);
    Cell type_word = *load("type");
    // As with math, the first cell of the loaded block is the word type.
    type_word = *block::cell_at(&type_word, 0);
    Cell title = text("Maths");
    // Setting the category's type field to "Maths" changes the heading that its errors print.
    object::eval_path(math, &type_word, &title, nullptr, false);
    // The edited category is stored back under math in the copied catalogue.
    object::eval_path(catalog, &math_word, math, nullptr, false);
    define("custom", catalog);
    // system/catalog/errors now refers to the edited copy, which turns system-object lookup on.
    run("system: make object! [catalog: make object! [errors: custom] standard: none]");
    EXPECT_TRUE(error::use_system_objects());
    Cell* e = push_none();
    *e = raised_error(error::Category::math, "zero-divide");
    // The heading now comes from the custom title instead of the built-in one.
    EXPECT_EQ(formed(e).substr(0, 37), "*** Maths: attempt to divide by zero\n");
    // Without a files value, the field stays none after the catalogue switch.
    EXPECT_EQ(cell_type(error::field_of(e, error::field::files)), type_id::none);
}

} // namespace
} // namespace zep
