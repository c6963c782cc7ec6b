// binary!, money!, point2D!/point3D!, tag!, email! and ref!: constructors,
// notation that loads back, arithmetic and comparison through the number
// types' partner entries, parse byte tests and currencies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "datatypes/binary.h"
#include "datatypes/bitset.h"
#include "datatypes/block.h"
#include "datatypes/email.h"
#include "datatypes/float.h"
#include "datatypes/integer.h"
#include "datatypes/money.h"
#include "datatypes/point.h"
#include "datatypes/ref.h"
#include "datatypes/registry.h"
#include "datatypes/string_buffer.h"
#include "datatypes/tag.h"
#include "datatypes/url.h"
#include "runtime/base/error_catalog.h"
#include "runtime/base/raise.h"
#include "runtime/hashtable.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "tests/boot/runtime_fixture.h"

namespace zep {
namespace {

// Helpers shared by the literal tests: each builds a cell of one type from plain C++ data or turns
// a cell back into a std::string, so expectations can be written as text or bytes.
class LiteralsTest : public testing::RuntimeTest {
  protected:
    // Looks the number up in the error catalog by category and id, so tests compare with raised
    // codes without hard-coding them.
    static int32_t code(error::Category category, const char* id) {
        return error::catalog::code_of(category, id);
    }
    // Runs the body and returns the error code it raised, as reported by testing::raised_code;
    // tests compare it with code() to check which error a call raises.
    template <class Body> static int32_t raised(Body&& body) { return testing::raised_code(body); }
    // The molded (or formed) text of a value, as UTF-8.
    static std::string mold(const Cell& value, bool form = false) {
        // The value is held on the stack: it may lie in a series that making
        // the output moves.
        Cell* copy = stack::push(&value);
        // Pushed after the copy, so the pop(2) below releases both slots in one step.
        Cell* out = stack::push_slot();
        value::set_none(out);
        // Turns the output slot into a string that the action below writes its text into.
        string::make_at(out, 16);
        // The form or mold entry is taken from the copy's own type's action table, so each type's
        // writer runs.
        if (form)
            actions::slot_as<FormFn>(cell_type(copy), action_slot::form)(copy, out, INT32_MAX);
        else
            actions::slot_as<MoldFn>(cell_type(copy), action_slot::mold)(copy, out, false, false,
                                                                         false, INT32_MAX, 0);
        // The text is taken out before the pop, so it no longer depends on the stack slots.
        std::string text = string::utf8_of(out);
        stack::pop(2);
        return text;
    }
    // Loads raw bytes into a fresh binary! cell; the length is cast to uint32_t, so the input must
    // fit that range.
    static Cell binary_of(const std::string& bytes) {
        Cell cell;
        binary::load_at(reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<uint32_t>(bytes.size()), &cell);
        return testing::kept(cell);
    }
    // Reads from the series head (data1, which tests move) to the tail, so after data1 = 1 only
    // the bytes from index 1 on come back; the copy is made because head_pointer and length_at
    // take a non-const cell.
    static std::string bytes(const Cell& value) {
        Cell copy = value;
        return std::string(reinterpret_cast<const char*>(binary::head_pointer(&copy)),
                           binary::length_at(&copy));
    }
    // A parse failure is reported with the offending text, but the cell is still returned as
    // from_text left it, so the test goes on.
    static Cell money_of(const std::string& text) {
        Cell cell;
        EXPECT_TRUE(money::from_text(&cell, text.data(), text.size())) << text;
        return cell;
    }
    // Loads with tag!'s loader and then overwrites the whole header with the requested type, so
    // one loader serves string!, tag! and the others; any flags the loader set are replaced too.
    static Cell text_of(const std::string& utf8, uint8_t type = type_id::string) {
        gc::RootedCell cell; // the loader grows the text it made in the cell
        tag::load_at(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(), cell.get());
        cell->header = type;
        return testing::kept(*cell);
    }
    static Cell integer(int32_t n) {
        Cell c;
        value::set_integer(&c, n);
        return c;
    }
    static Cell float_cell(double x) {
        Cell c;
        value::set_float(&c, x);
        return c;
    }
    // Sets the currency list to the words.
    static void currencies(std::initializer_list<const char*> codes) {
        // The block is sized for the codes and each code becomes a word! in the order given; that
        // order decides the currency indexes, as in MoneyCurrenciesCompareAndHash where eur is
        // found at 2.
        Cell* list = block::push_new(static_cast<int32_t>(codes.size()));
        for (const char* c : codes) {
            Cell w;
            value::set_word(&w, type_id::word, 0, symbol::make(c));
            block::append_value(list, &w);
        }
        // Replaces the list that later currency parsing checks: with only USD and EUR listed,
        // GBP$1 fails to parse.
        money::set_currency_list(list);
    }
};

// ---- binary! ----------------------------------------------------------------------

TEST_F(LiteralsTest, BinaryConstructsConvertsAndMolds) {
    // Three bytes 00 01 AB; mold and form both write them as uppercase hex inside #{ }.
    Cell b = binary_of(std::string("\x00\x01\xAB", 3));
    EXPECT_EQ(cell_type(&b), type_id::binary);
    EXPECT_EQ(mold(b), "#{0001AB}");
    EXPECT_EQ(mold(b, true), "#{0001AB}");
    // Moving the head to index 1 leaves 01 AB: length 2, and get_byte counts from the head, so
    // index 1 is 0xAB and index 2 runs past the tail, giving -1.
    b.data1 = 1;
    EXPECT_EQ(binary::length_at(&b), 2u);
    EXPECT_EQ(binary::get_byte(&b, 1), 0xAB);
    EXPECT_EQ(binary::get_byte(&b, 2), -1);
    b.data1 = 99; // past the tail after the buffer shrank: clamped
    EXPECT_EQ(binary::length_at(&b), 0u);

    // Each case pairs a source value with the exact bytes binary::to must produce from it.
    struct Case {
        Cell spec;
        std::string expected;
    };
    Cell tuple_spec;
    // A tuple holding 0x030201 in its first data word with 3 set in the header from bit 19 up; it
    // converts to 01 02 03, the lowest byte first.
    value::set_cell(&tuple_spec, type_id::tuple, 0x030201, 0, 0);
    tuple_spec.header |= 3u << 19;
    // Integers and floats come out big-endian (0x01020304 gives 01 02 03 04; 1.0 gives the double
    // 3F F0 then six zero bytes), and text gives its UTF-8 bytes unchanged.
    const Case cases[] = {
        {integer(0x01020304), std::string("\x01\x02\x03\x04", 4)},
        {float_cell(1.0), std::string("\x3F\xF0\0\0\0\0\0\0", 8)},
        {text_of("h\xC3\xA9"), "h\xC3\xA9"},
        {tuple_spec, std::string("\x01\x02\x03", 3)},
    };
    for (const Case& c : cases) {
        Cell result;
        binary::to(&result, &c.spec, type_id::binary);
        EXPECT_EQ(bytes(result), c.expected);
    }
    // make with an integer gives a binary with no bytes, so the 10 does not become content.
    Cell size = integer(10);
    Cell made;
    binary::make(&made, &size, type_id::binary);
    EXPECT_EQ(binary::length_at(&made), 0u);
    Cell none;
    value::set_none(&none);
    // none! cannot be converted and money! cannot be a make spec; each raises its own script
    // error.
    EXPECT_EQ(raised([&] {
                  Cell r;
                  binary::to(&r, &none, type_id::binary);
              }),
              code(error::Category::script, "bad-to-arg"));
    Cell m = money_of("$1");
    EXPECT_EQ(raised([&] {
                  Cell r;
                  binary::make(&r, &m, type_id::binary);
              }),
              code(error::Category::script, "bad-make-arg"));
}

TEST_F(LiteralsTest, BinaryAppendInsertChangeAddBytes) {
    Cell start = binary_of("ab");
    // The binary is worked on through a stack cell, where append, insert and change update it in
    // place.
    Cell* b = stack::push(&start);
    Cell c;
    // The char U+00E9 goes in as its UTF-8 pair C3 A9, while the integer 255 below goes in as one
    // byte, twice because the fifth argument is 2.
    value::set_char(&c, 0xE9);
    binary::append(b, &c, -1, false, 1, true);
    Cell n = integer(255);
    binary::append(b, &n, -1, false, 2, true);
    Cell* block = block::push_new(2);
    Cell s = text_of("xyz");
    block::append_value(block, &s);
    Cell one = integer(1);
    block::append_value(block, &one);
    // A block appends each element in turn: the text as its bytes and the integer 1 as byte 01.
    binary::append(b, block, -1, false, 1, true);
    EXPECT_EQ(bytes(*b), std::string("ab\xC3\xA9\xFF\xFFxyz\x01"));
    // Appending leaves the head where it was.
    EXPECT_EQ(value::series_head(b), 0);

    // Insert at index 1 puts only the first "-" of "--" there, giving a-b..., and moves the head
    // past what was inserted.
    b->data1 = 1;
    Cell s2 = text_of("--");
    binary::insert(b, &s2, 1, false, 1, true); // /part 1
    EXPECT_EQ(value::series_head(b), 2);       // just past the insert
    b->data1 = 0;
    EXPECT_EQ(bytes(*b).substr(0, 4), "a-b\xC3");
    // From the head at 0, change overwrites as many bytes as "--" has: a- becomes --, and the head
    // ends after the changed bytes.
    binary::change(b, &s2, -1, false, 1, true);
    EXPECT_EQ(value::series_head(b), 2);
    b->data1 = 0;
    EXPECT_EQ(bytes(*b).substr(0, 4), "--b\xC3");

    Cell big = integer(256);
    // 256 does not fit a byte, so append raises out-of-range rather than wrapping.
    EXPECT_EQ(raised([&] { binary::append(b, &big, -1, false, 1, true); }),
              code(error::Category::script, "out-of-range"));
    unsigned char byte = 0;
    // get_char_arg accepts an integer in byte range and rejects text with invalid-arg.
    binary::get_char_arg(&byte, &n);
    EXPECT_EQ(byte, 255);
    EXPECT_EQ(raised([&] { binary::get_char_arg(&byte, &s2); }),
              code(error::Category::script, "invalid-arg"));
}

TEST_F(LiteralsTest, BinaryCompareAndParseTests) {
    Cell a = binary_of("abc");
    Cell b = binary_of("abd");
    Cell prefix = binary_of("ab");
    // Bytes compare in order: abc sorts before abd, and the prefix ab sorts before abc.
    EXPECT_EQ(binary::compare(&a, &b, compare_code::lesser), -1);
    EXPECT_EQ(binary::compare(&a, &a, compare_code::equal), 0);
    EXPECT_EQ(binary::compare(&prefix, &a, compare_code::lesser), -1);
    Cell s = text_of("abc");
    // A binary and a string of the same characters are not equal under compare.
    EXPECT_EQ(binary::compare(&a, &s, compare_code::equal), 1);

    Cell upper = text_of("AB");
    // Against text, matching ignores case under equal but not under strict_equal; against the
    // binary AB no case is folded; abc matches its prefix, but the prefix cannot match abc because
    // abc runs past its tail.
    EXPECT_TRUE(binary::is_match_value(&a, &upper, compare_code::equal));
    EXPECT_FALSE(binary::is_match_value(&a, &upper, compare_code::strict_equal));
    Cell upper_bytes = binary_of("AB");
    EXPECT_FALSE(binary::is_match_value(&a, &upper_bytes, compare_code::equal));
    EXPECT_TRUE(binary::is_match_value(&a, &prefix, compare_code::equal));
    EXPECT_FALSE(binary::is_match_value(&prefix, &a, compare_code::equal)); // past the tail
    // With the last argument true, abc counts equal to its prefix ab; with false, abc against abd
    // gives -1.
    EXPECT_EQ(binary::compare_bytes(&a, &prefix, compare_code::equal, true), 0);
    EXPECT_EQ(binary::compare_bytes(&a, &b, compare_code::equal, false), -1);

    Cell bits;
    // A bitset with only the bit for 'a' set; the test reads the byte at the head, so moving the
    // head to b makes it fail.
    bitset::make_at(&bits, 16, 0, false);
    bitset::set_bit(&bits, 'a');
    EXPECT_TRUE(binary::is_byte_in_bitset(&a, &bits));
    a.data1 = 1;
    EXPECT_FALSE(binary::is_byte_in_bitset(&a, &bits));
    Cell high = binary_of("\xF0");
    Cell complemented;
    bitset::make_at(&complemented, 1, 0, true);
    // 0xF0 lies beyond the bits a one-byte bitset stores, and the complemented set counts it as
    // present.
    EXPECT_TRUE(binary::is_byte_in_bitset(&high, &complemented)); // beyond the stored bits
    // At the tail there is no byte to test, so the answer is false.
    a.data1 = 3;
    EXPECT_FALSE(binary::is_byte_in_bitset(&a, &bits));
}

TEST_F(LiteralsTest, BinaryBaseWrappersMakeSeries) {
    const std::string text = "aGVsbG8=";
    // The base decoders return a series node, 0 on bad input; set_series wraps the node as a
    // binary! cell.
    Ref node = binary::decode_64(reinterpret_cast<const unsigned char*>(text.data()), 8);
    ASSERT_NE(node, 0u);
    Cell b;
    value::set_series(&b, type_id::binary, node);
    EXPECT_EQ(bytes(b), "hello");
    // An odd number of hex digits cannot decode, so 0 comes back.
    EXPECT_EQ(binary::decode_16(reinterpret_cast<const unsigned char*>("abc"), 3), 0u);
    unsigned char out[64];
    // Base 2 needs eight characters per byte, so two bytes take 16; encode_2 writes A (0x41) as
    // 01000001.
    EXPECT_EQ(binary::encoded_size(2, 2), 16u);
    uint32_t n = binary::encode_2(reinterpret_cast<const unsigned char*>("A"), 1, out);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), n), "01000001");
    // Base 10 is not accepted, so decode_base returns 0.
    EXPECT_EQ(binary::decode_base(10, out, n), 0u);
}

// ---- money! -------------------------------------------------------------------------

TEST_F(LiteralsTest, MoneyNotationLoadsBack) {
    // Two currencies are registered before parsing, so EUR$ and usd$ are accepted here and GBP$ is
    // not.
    currencies({"USD", "EUR"});
    struct Case {
        const char* text;
        const char* molded;
    };
    // Leading zeros and ' separators are dropped, a comma serves as the decimal point, currency
    // case follows the list, and molds show at least two and at most five fraction digits.
    const Case cases[] = {
        {"$1", "$1.00"},
        {"-$0.5", "-$0.50"},
        {"$0001'234.5", "$1234.50"},
        {"EUR$12,34567", "EUR$12.34567"},
        {"-usd$3", "-USD$3.00"},
        {"$0.000005", "$0.00001"}, // a sixth fraction digit rounds
        {"-$0.000004", "$0.00"},   // to zero, which has no sign
        {"$99999999999999999.99999", "$99999999999999999.99999"},
    };
    // Each molded text must parse back to a strictly equal value, currency and sign included.
    for (const Case& c : cases) {
        Cell m = money_of(c.text);
        EXPECT_EQ(mold(m), c.molded) << c.text;
        Cell back = money_of(mold(m));
        EXPECT_EQ(money::compare(&m, &back, compare_code::strict_equal), 0) << c.text;
    }
    // Rejected: a bare $, a point with no digits after it, doubled or trailing ', an unlisted
    // currency, ' in the fraction, 18 integer digits and two points.
    const char* bad[] = {"$",      "$1.", "$1''0", "$1'", "GBP$1", "$1.2'3", "$123456789012345678",
                         "$1.2.3", "US$1"};
    Cell cell;
    for (const char* text : bad)
        EXPECT_FALSE(money::from_text(&cell, text, std::strlen(text))) << text;
    EXPECT_FALSE(money::from_digits(&cell, false, 0, "999999999999999999", 18, "", 0));
    // 17 nines with the fraction 999995 round up to 18 integer digits, one more than fits, so
    // from_digits refuses as in the 18-digit case above.
    EXPECT_FALSE(money::from_digits(&cell, false, 0, "99999999999999999", 17, "999995", 6));
}

TEST_F(LiteralsTest, MoneyConversionsAndSigns) {
    Cell m;
    // -7 round-trips and reports its sign through all three queries.
    money::from_integer(&m, -7);
    EXPECT_EQ(money::to_integer(&m), -7);
    EXPECT_EQ(money::sign(&m), -1);
    EXPECT_TRUE(money::is_negative(&m) && money::get_sign(&m));
    // With rounding on, 2.675 keeps its three digits; 1.000006 is cut to $1.00 without rounding
    // and becomes 1.00001 with it, which to_float gives back exactly.
    money::from_float(&m, 2.675, true);
    EXPECT_EQ(mold(m), "$2.675");
    money::from_float(&m, 1.000006, false);
    EXPECT_EQ(mold(m), "$1.00"); // truncated
    money::from_float(&m, 1.000006, true);
    EXPECT_EQ(mold(m), "$1.00001");
    EXPECT_EQ(money::to_float(&m), 1.00001);
    // -$0 parses as zero with no sign and converts to 0.0.
    Cell zero = money_of("-$0");
    EXPECT_TRUE(money::is_zero(&zero) && !money::get_sign(&zero));
    EXPECT_EQ(money::to_float(&zero), 0.0);
    // 1e-6 is below the smallest nonzero amount 0.00001 while 0 is not too small; the upper check
    // goes by magnitude, so -1e17 is too large and 9.9e16 is not.
    EXPECT_TRUE(money::is_float_too_small(1e-6) && !money::is_float_too_small(0));
    EXPECT_TRUE(money::is_float_too_large(-1e17) && !money::is_float_too_large(9.9e16));
    // NaN cannot become money and raises math overflow.
    EXPECT_EQ(raised([&] { money::from_float(&m, NAN, true); }),
              code(error::Category::math, "overflow"));

    Cell large = money_of("$3000000000");
    // $3000000000 is beyond int32, so to_integer raises type-limit.
    EXPECT_EQ(raised([&] { money::to_integer(&large); }),
              code(error::Category::script, "type-limit"));
    // to integer! from money! truncates toward zero.
    Cell amount = money_of("-$7.99");
    Cell result;
    integer::to(&result, &amount, type_id::integer);
    EXPECT_EQ(value::integer_of(&result), -7);
}

TEST_F(LiteralsTest, MoneyCurrenciesCompareAndHash) {
    // currency_index ignores case: with USD and EUR listed, eur gives 2 and the unlisted GBP gives
    // -1.
    currencies({"USD", "EUR"});
    EXPECT_EQ(money::currency_index(symbol::make("eur")), 2);
    EXPECT_EQ(money::currency_index(symbol::make("GBP")), -1);
    Cell usd = money_of("USD$1");
    Cell eur = money_of("EUR$1");
    Cell plain = money_of("$1");
    // Different currencies are unequal under equal, but ordering them raises wrong-denom.
    EXPECT_EQ(money::compare(&usd, &eur, compare_code::equal), 1);
    EXPECT_EQ(raised([&] { money::compare(&usd, &eur, compare_code::lesser); }),
              code(error::Category::script, "wrong-denom"));
    // A plain amount equals one with a currency, but strict_equal tells them apart.
    EXPECT_EQ(money::compare(&usd, &plain, compare_code::equal), 0);
    EXPECT_EQ(money::compare(&usd, &plain, compare_code::strict_equal), 1);
    Cell f = float_cell(1.000001);
    EXPECT_EQ(money::compare(&plain, &f, compare_code::lesser), -1); // exact, not truncated
    Cell i = integer(1);
    // Integers and floats compare as numbers; 1e20 lies beyond money's range yet still orders
    // above $1.
    EXPECT_EQ(money::compare(&plain, &i, compare_code::equal), 0);
    Cell huge = float_cell(1e20);
    EXPECT_EQ(money::compare(&plain, &huge, compare_code::lesser), -1);

    // Equal amounts hash alike whatever their flags, sign of zero or currency.
    Cell zero = money_of("$0");
    Cell negative_zero = zero;
    // Sets the sign flag and a newline flag on a zero: neither changes the hash, just as USD
    // against plain does not.
    negative_zero.header |= money::sign_flag | cell_flag_new_line;
    EXPECT_EQ(hash::value_hash(&zero, false), hash::value_hash(&negative_zero, false));
    EXPECT_EQ(hash::value_hash(&usd, false), hash::value_hash(&plain, false));

    // Arithmetic keeps the currency; two currencies do not mix.
    Cell sum = usd;
    // Op code 0 adds: USD$1 plus $1 is USD$2.00.
    money::do_math(&sum, &plain, 0);
    EXPECT_EQ(mold(sum), "USD$2.00");
    Cell mixed = usd;
    EXPECT_EQ(raised([&] { money::do_math(&mixed, &eur, 0); }),
              code(error::Category::script, "wrong-denom"));
}

TEST_F(LiteralsTest, MoneyThroughNumberTypes) {
    // integer - money and float * money run through the partner entries.
    Cell* args = stack::push_slot();
    // Two argument slots: the number actions read args[0] and args[1] through
    // stack::arguments.base and write the result into args[0].
    stack::push_slot();
    *args = integer(10);
    args[1] = money_of("$2.5");
    Cell* saved = stack::arguments.base;
    stack::arguments.base = args;
    // 10 minus $2.5 gives money, $7.50.
    integer::subtract();
    EXPECT_EQ(mold(*args), "$7.50");
    *args = float_cell(0.1);
    args[1] = money_of("$3");
    // 0.1 times $3 also gives money, $0.30.
    float_::multiply();
    EXPECT_EQ(mold(*args), "$0.30");
    *args = money_of("$10");
    args[1] = money_of("$4");
    // Op code 3 divides: $10 by $4 gives the float 2.5 rather than money.
    money::do_math(args, args + 1, 3);
    EXPECT_EQ(cell_type(args), type_id::float_);
    EXPECT_EQ(value::double_of(args), 2.5);
    *args = money_of("$1");
    args[1] = money_of("$1");
    // Op code 2 multiplies, and money times money raises not-related.
    EXPECT_EQ(raised([&] { money::do_math(args, args + 1, 2); }),
              code(error::Category::script, "not-related"));
    // The argument base is put back before anything else reads it.
    stack::arguments.base = saved;
    Cell m = money_of("$1");
    Cell f = float_cell(1.0);
    EXPECT_EQ(float_::compare(&f, &m, compare_code::equal), 0);

    // Floats beyond what money holds are ordered by sign, not as "smaller".
    struct Order {
        double x;
        const char* amount;
        int expected;
    };
    // 1e-6 is below money's step yet sorts above $0 and below $5; 1e18 is above money's range and
    // sorts above -$5.
    for (const Order& o : {Order{1e-6, "$0", 1}, Order{-1e-6, "$0", -1}, Order{1e-6, "-$5", 1},
                           Order{1e-6, "$5", -1}, Order{-1e18, "$5", -1}, Order{1e18, "-$5", 1}}) {
        Cell x = float_cell(o.x);
        Cell amount = money_of(o.amount);
        EXPECT_EQ(float_::compare(&x, &amount, compare_code::sort), o.expected)
            << o.x << " against " << o.amount;
    }
}

// ---- point2D! and point3D! ----------------------------------------------------------

TEST_F(LiteralsTest, PointsArithmeticNotationAndCompare) {
    Cell p;
    // Coordinates mold with at least one fraction digit, NaN as 1.#NaN and 1e20 written out in
    // full.
    point::make2_in(&p, 1.5f, -2.0f);
    EXPECT_EQ(mold(p), "(1.5, -2.0)");
    point::make3_in(&p, 0.1f, 1e20f, NAN);
    EXPECT_EQ(mold(p), "(0.1, 100000000000000000000.0, 1.#NaN)");
    // Each coordinate text has no exponent and reads back, through double and then float, to the
    // same single, including the largest and smallest singles.
    for (float v : {0.1f, 1.0f / 3.0f, 3.4028235e38f, 1e-45f, -7.25f}) {
        std::string text = point::format_coordinate(v);
        EXPECT_EQ(text.find('e'), std::string::npos) << text;
        EXPECT_EQ(static_cast<float>(std::strtod(text.c_str(), nullptr)), v) << text;
    }

    Cell* args = stack::push_slot();
    stack::push_slot();
    Cell* saved = stack::arguments.base;
    stack::arguments.base = args;
    // 10 - (1, 2) is (- (1, 2)) + 10
    *args = integer(10);
    point::make2_in(args + 1, 1, 2);
    integer::subtract();
    EXPECT_EQ(mold(*args), "(9.0, 8.0)");
    point::make3_in(args, 1, 2, 3);
    point::make3_in(args + 1, 1, 1, 1);
    // Points of the same size add coordinate by coordinate.
    point::add();
    EXPECT_EQ(mold(*args), "(2.0, 3.0, 4.0)");
    point::make2_in(args, 1, 1);
    *(args + 1) = float_cell(1e300);
    point::multiply();
    EXPECT_EQ(mold(*args), "(1.#INF, 1.#INF)"); // beyond the singles
    point::make2_in(args, 1, 1);
    point::make3_in(args + 1, 1, 1, 1);
    // A 2D and a 3D point cannot be added; the lambda needs no capture because add reads the stack
    // arguments.
    EXPECT_EQ(raised([] { point::add(); }), code(error::Category::script, "invalid-type"));
    stack::arguments.base = saved;

    Cell a, b;
    point::make2_in(&a, 1, 2);
    point::make2_in(&b, 1, 3);
    // (1, 2) against (1, 3): x ties, so y decides and gives -1.
    EXPECT_EQ(point::compare(&a, &b, compare_code::lesser), -1);
    EXPECT_EQ(point::compare(&a, &a, compare_code::equal), 0);
    Cell c3;
    point::make3_in(&c3, 1, 2, 0);
    // A 2D point is not equal to a 3D one, even with z at 0.
    EXPECT_EQ(point::compare(&a, &c3, compare_code::equal), 1);

    Cell x;
    // The word y as a path selects the second coordinate: reading gives 2.0, and passing 5 sets it
    // in a.
    value::set_word(&x, type_id::word, 0, symbol::make("y"));
    Cell got = a;
    point::eval_path(&got, &x, nullptr, nullptr, false);
    EXPECT_EQ(value::double_of(&got), 2.0);
    Cell five = integer(5);
    point::eval_path(&a, &x, &five, nullptr, false);
    EXPECT_EQ(mold(a), "(1.0, 5.0)");
}

// ---- tag!, email!, ref! ---------------------------------------------------------------

TEST_F(LiteralsTest, TextTypesNotationAndEmailFields) {
    // tag! molds and forms in angle brackets; ref! below molds with a leading @.
    Cell t = text_of("a href=\"x\"", type_id::tag);
    EXPECT_EQ(mold(t), "<a href=\"x\">");
    EXPECT_EQ(mold(t, true), "<a href=\"x\">");
    // The loaders grow the text they made in the cell: stack cells hold it.
    Cell* r = stack::push_slot();
    value::set_none(r);
    ref::load_at(reinterpret_cast<const unsigned char*>("j\xC3\xA9"), 3, r);
    EXPECT_EQ(cell_type(r), type_id::ref);
    EXPECT_EQ(mold(*r), "@j\xC3\xA9");
    Cell* held = stack::push_slot();
    value::set_none(held);
    email::load_at(reinterpret_cast<const unsigned char*>("joe@example.org"), 15, held);
    Cell& e = *held;
    // email! molds and forms alike, as the bare address.
    EXPECT_EQ(mold(e), "joe@example.org");
    EXPECT_EQ(mold(e, true), "joe@example.org");
    // Inherited from string!: length? and the parent is string!.
    EXPECT_EQ(actions::slot_of(type_id::email, action_slot::is_length),
              actions::slot_of(type_id::string, action_slot::is_length));

    Cell host;
    value::set_word(&host, type_id::word, 0, symbol::make("host"));
    // eval_path writes the host field into the cell it reads from, so the address is copied onto
    // the stack first and e keeps its value.
    Cell* value = stack::push(&e);
    email::eval_path(value, &host, nullptr, nullptr, false);
    EXPECT_EQ(string::utf8_of(value), "example.org");
    Cell other = text_of("zep.dev");
    // Setting host replaces the text after @ in e itself.
    email::eval_path(&e, &host, &other, nullptr, false);
    EXPECT_EQ(mold(e), "joe@zep.dev");
    // An integer is not a field name, so the path raises invalid-path.
    EXPECT_EQ(raised([&] {
                  Cell bad = integer(1);
                  email::eval_path(&e, &bad, nullptr, nullptr, false);
              }),
              code(error::Category::script, "invalid-path"));
    // 0xFF cannot start a UTF-8 sequence, so the loader raises invalid-utf8.
    std::string bad = "\xFF";
    EXPECT_EQ(
        raised([&] { tag::load_at(reinterpret_cast<const unsigned char*>(bad.data()), 1, &t); }),
        code(error::Category::access, "invalid-utf8"));
}

} // namespace
} // namespace zep
