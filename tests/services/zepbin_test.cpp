// The binary value format below the language: compressed bodies, boot-mode
// words and assignment, and the bounds the decoder keeps on hostile input.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "boot/library_load.h"
#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/error.h"
#include "datatypes/evaluation.h"
#include "datatypes/function.h"
#include "datatypes/native.h"
#include "datatypes/op.h"
#include "datatypes/routine.h"
#include "evaluator/interp.h"
#include "runtime/base/platform.h"
#include "runtime/symbol.h"
#include "services/bytes/lz.h"
#include "services/lexer.h"
#include "services/zepbin/zepbin.h"
#include "tests/boot/runtime_fixture.h"
#include "tests/boot/startup_torture.h"

namespace zep::testing {
namespace {

class ZepbinTest : public RuntimeTest {
  protected:
    // A rooted block loaded from text.
    Cell load(const char* text) {
        Cell out;
        value::set_none(&out);
        gc::Root root(&out);
        lexer::transcode(&out, reinterpret_cast<const uint8_t*>(text),
                         static_cast<uint32_t>(std::strlen(text)), lexer::Options{});
        return kept(out);
    }
    Cell empty_block() {
        Cell b;
        block::make_at(&b, 1);
        return kept(b);
    }
    // The id of the error the decode raised ("" when none).
    std::string decode_error(const std::vector<uint8_t>& data, bool boot = false,
                             bool payload = false) {
        Cell target = empty_block();
        return error_of([&] {
            if (payload) {
                zepbin::decode_snapshot(data.data(), data.size(), &target);
            } else {
                zepbin::decode(data.data(), data.size(), &target, boot);
            }
        });
    }
    // The id of the error the code raised ("" when none); its first
    // argument, when an integer (a failing record's position), is kept.
    std::string error_of(const std::function<void()>& run) {
        std::string id;
        error_position = 0;
        stack::ArgumentStack saved_arguments = stack::arguments;
        stack::Frame* saved_frames = stack::frames.top;
        stack::mark_try(words::global_word(words::global::body));
        try {
            run();
        } catch (const catch_::Unwind& u) {
            if (u.code != catch_::code_error) throw;
            catch_::exception_slot = 0;
            id = symbol::utf8_text(error::get_id(stack::top()));
            const Cell* arg1 = error::field_of(stack::top(), error::field::arg1);
            if (cell_type(arg1) == type_id::integer) error_position = value::integer_of(arg1);
        }
        stack::arguments = saved_arguments;
        stack::frames.top = saved_frames;
        return id;
    }
    int32_t error_position = 0;
    // A library payload whose only content is the assignments of the named
    // globals to the values.
    std::vector<uint8_t>
    assignments_payload(std::initializer_list<std::pair<uint32_t, Cell>> assignments) {
        std::vector<uint32_t> names;
        std::vector<Cell> values;
        for (const auto& [name, value] : assignments) {
            names.push_back(name);
            values.push_back(value);
        }
        gc::Root values_root(values.data(), values.size());
        Cell snapshot = load("[] [] [] []");
        gc::Root snapshot_root(&snapshot);
        for (size_t i = 0; i < names.size(); ++i) {
            Cell set_word;
            value::set_word(&set_word, type_id::set_word, context::global, names[i],
                            context::global_index(names[i]));
            Cell pairs = node_cells(value::series_node(&snapshot))[2];
            block::append_value(&pairs, &set_word);
            pairs = node_cells(value::series_node(&snapshot))[2];
            block::append_value(&pairs, &values[i]);
        }
        std::vector<uint8_t> data;
        zepbin::encode_snapshot(&snapshot, data);
        return data;
    }
    // Where the deferred form of the last assignment's value starts (lead
    // byte 0, the arity when with_arity, a one-byte length, then a spec
    // block record reaching to the payload's empty code block), or 0.
    static size_t deferred_form_at(const std::vector<uint8_t>& data, bool with_arity = false) {
        size_t skip = with_arity ? 1 : 0, marker = 0;
        for (size_t p = 0; p + 2 + skip < data.size(); ++p)
            if (data[p] == 0x00 && data[p + 2 + skip] == 0x05 &&
                p + 2 + skip + data[p + 1 + skip] + 2 == data.size())
                marker = p;
        return marker;
    }
    static std::vector<uint8_t> header(uint8_t flags, std::vector<uint8_t> body) {
        std::vector<uint8_t> out = {'Z', 'E', 'P', 'B', 'I', 'N', 2, flags};
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }
};

TEST_F(ZepbinTest, CompressedBodyDecodesAsTheUncompressedOne) {
    Cell value = load("[1 \"abc\" [x y] #{DEADBEEF} 1.5 repeated repeated repeated]");
    std::vector<uint8_t> plain;
    zepbin::encode(&value, true, plain);
    std::vector<uint8_t> body(plain.begin() + 8, plain.end()), packed;
    ASSERT_TRUE(lz::compress(body.data(), body.size(), packed));
    std::vector<uint8_t> compressed(plain.begin(), plain.begin() + 8);
    compressed[7] |= zepbin::flag::compressed;
    compressed.insert(compressed.end(), packed.begin(), packed.end());

    Cell a = empty_block(), b = empty_block();
    zepbin::decode(plain.data(), plain.size(), &a, false);
    zepbin::decode(compressed.data(), compressed.size(), &b, false);
    std::vector<uint8_t> again_a, again_b;
    zepbin::encode(&a, true, again_a);
    zepbin::encode(&b, true, again_b);
    EXPECT_EQ(again_a, again_b);

    // A corrupt compressed body is refused as a whole.
    compressed[12] ^= 0xFF;
    EXPECT_EQ("invalid-data", decode_error(compressed));
}

TEST_F(ZepbinTest, BothEncodingsOfAValueDecodeAlike) {
    Cell value = load("[a/b 'c :d e: /f #g \"text\" [nested [deep]] 12:30 $1.50 1.2.3]");
    std::vector<uint8_t> compact, standard;
    zepbin::encode(&value, true, compact);
    zepbin::encode(&value, false, standard);
    EXPECT_EQ(0u, (standard.size() - 8) % 4); // every field 4-byte aligned
    EXPECT_LT(compact.size(), standard.size());
    Cell a = empty_block(), b = empty_block();
    zepbin::decode(compact.data(), compact.size(), &a, false);
    zepbin::decode(standard.data(), standard.size(), &b, false);
    std::vector<uint8_t> again_a, again_b;
    zepbin::encode(&a, true, again_a);
    zepbin::encode(&b, true, again_b);
    EXPECT_EQ(again_a, again_b);
}

TEST_F(ZepbinTest, BootModeBindsGlobalWordsAndAssigns) {
    // Symbol table {"zb-test"}; records: 0xC4, set-word zb-test, 5; then the
    // word zb-test.
    std::vector<uint8_t> names = {'z', 'b', '-', 't', 'e', 's', 't', 0};
    std::vector<uint8_t> body = {1, 6, 1, static_cast<uint8_t>(names.size()), 0, 0, 0, 0};
    body.insert(body.end(), names.begin(), names.end());
    body.insert(body.end(), {0xC4, 0x10, 0x00, 0x85, 0x0F, 0x00});
    std::vector<uint8_t> data = header(5, body);
    Cell target = empty_block();
    zepbin::decode(data.data(), data.size(), &target, true);
    Ref node = value::series_node(&target);
    ASSERT_EQ(2u, node_cell_count(node)); // the assigned value was cut back
    const Cell* word = node_cells(node) + 1;
    EXPECT_EQ(type_id::word, cell_type(word));
    EXPECT_EQ(context::global, value::word_context(word));
    Cell* bound = context::global_value(symbol::make("zb-test"));
    ASSERT_NE(nullptr, bound);
    EXPECT_EQ(5, value::integer_of(bound));

    // The assignment prefix belongs to boot mode only.
    EXPECT_EQ("zb-invalid-record", decode_error(data, false));
}

TEST_F(ZepbinTest, PayloadFormBindsPlainWordsGloballyAndWritesOwnersInFull) {
    std::vector<uint8_t> names = {'z', 'b', '-', 'o', 'w', 'n', 'e', 'r', 0};
    auto image = [&](std::vector<uint8_t> records) {
        std::vector<uint8_t> body = {
            1, static_cast<uint8_t>(records.size()), 1, static_cast<uint8_t>(names.size()), 0, 0, 0,
            0};
        body.insert(body.end(), names.begin(), names.end());
        body.insert(body.end(), records.begin(), records.end());
        return header(5, body);
    };
    // An empty block; a plain word; the word unbound (ext, index -1, kind 4);
    // the word bound to an object written in full (kind 3) into the block
    // at path [0]: the object has one field, zb-owner, holding 5.
    std::vector<uint8_t> data =
        image({0x05, 0x00, 0x0F, 0x00, 0x4F, 0x00, 0x01, 0x04, 0x4F, 0x00, 0x01,
               0x03, 0x01, 0x00, 0x20, 0x00, 0x0E, 0x10, 0x01, 0x00, 0x85});
    Cell target = empty_block();
    zepbin::decode_snapshot(data.data(), data.size(), &target);
    Ref node = value::series_node(&target);
    ASSERT_EQ(4u, node_cell_count(node));
    EXPECT_EQ(context::global, value::word_context(node_cells(node) + 1));
    EXPECT_EQ(0u, value::word_context(node_cells(node) + 2));
    Cell owned = node_cells(node)[3];
    Ref held = value::series_node(node_cells(node));
    ASSERT_EQ(1u, node_cell_count(held)); // the object landed in the block
    ASSERT_EQ(type_id::object, cell_type(node_cells(held)));
    EXPECT_EQ(node_cells(held)->data1, value::word_context(&owned));
    Cell* field = context::get_word_value(&owned, value::word_context(&owned));
    ASSERT_NE(nullptr, field);
    EXPECT_EQ(5, value::integer_of(field));

    // The owner must land in a block and be an object; kind 4 is the
    // payload's alone.
    EXPECT_EQ("zb-invalid-record", decode_error(image({0x85, 0x4F, 0x00, 0x01, 0x03, 0x01, 0x00,
                                                       0x20, 0x00, 0x0E, 0x10, 0x01, 0x00, 0x85}),
                                                false, true));
    EXPECT_EQ(
        "zb-invalid-record",
        decode_error(image({0x05, 0x00, 0x4F, 0x00, 0x01, 0x03, 0x01, 0x00, 0x85}), false, true));
    EXPECT_EQ("zb-invalid-record", decode_error(image({0x4F, 0x00, 0x01, 0x04})));

    // An assignment sets only a word that names a value slot: an unbound
    // set-word (kind 4) and one bound to a function's words (kind 2, an
    // inline context of the words alone) are refused, not followed.
    std::vector<std::vector<uint8_t>> unsettable = {
        {0xC4, 0x50, 0x00, 0x01, 0x04, 0x85},
        {0xC4, 0x50, 0x00, 0x01, 0x02, 0x0E, 0x04, 0x01, 0x00, 0x85},
    };
    for (const auto& records : unsettable)
        EXPECT_EQ("zb-invalid-record", decode_error(image(records), false, true));
}

TEST_F(ZepbinTest, ABoundWordsRecordedIndexIsOnlyAHint) {
    // Symbols {zb-a, zb-b}; an object with the fields zb-a: 1 and zb-b: 2,
    // then the word zb-b bound to it (kind 1, the first context met) with
    // a recorded index: right, naming zb-a, negative, or past the words.
    std::vector<uint8_t> names = {'z', 'b', '-', 'a', 0, 'z', 'b', '-', 'b', 0};
    for (uint8_t hint : {0x02, 0x00, 0x01, 0x0A}) {
        std::vector<uint8_t> records = {0x20, 0x00, 0x0E, 0x10, 0x02, 0x00, 0x01,
                                        0x81, 0x82, 0x4F, 0x01, hint, 0x01, 0x00};
        std::vector<uint8_t> body = {2, static_cast<uint8_t>(records.size()),
                                     2, static_cast<uint8_t>(names.size()),
                                     0, 0,
                                     0, 0,
                                     5, 0,
                                     0, 0};
        body.insert(body.end(), names.begin(), names.end());
        body.insert(body.end(), records.begin(), records.end());
        std::vector<uint8_t> data = header(5, body);
        Cell target = empty_block();
        zepbin::decode(data.data(), data.size(), &target, false);
        Ref node = value::series_node(&target);
        ASSERT_EQ(2u, node_cell_count(node));
        Cell word = node_cells(node)[1];
        EXPECT_EQ(node_cells(node)->data1, value::word_context(&word));
        EXPECT_EQ(1, value::word_index(&word));
        Cell* field = context::get_word_value(&word, value::word_context(&word));
        ASSERT_NE(nullptr, field);
        EXPECT_EQ(2, value::integer_of(field));
    }
}

TEST_F(ZepbinTest, DeferredFunctionsReadOnFirstUseAsTheyWouldAtOnce) {
    // A payload setting one global to a function whose body holds a word of
    // its own, global words, a string and a nested block.
    Cell definition = load("[x \"doc\" /opt y] [x + 1 \"text\" [nested x]]");
    Cell fn;
    value::set_none(&fn);
    gc::Root fn_root(&fn);
    function::make(&fn, &definition, type_id::function);
    uint32_t name = symbol::make("zb-deferred");
    std::vector<uint8_t> data = assignments_payload({{name, fn}});
    // Spec and body are written deferred: lead byte 0, length, the spec
    // record and the body record, just before the empty code block that
    // ends the payload.
    size_t marker = deferred_form_at(data);
    ASSERT_NE(0u, marker);

    // Spec and body read on first use encode as those read at once; the
    // body's own word is bound to the function's words.
    auto parts = [&](bool defer, bool body_first) {
        Cell target = empty_block();
        zepbin::decode_snapshot(data.data(), data.size(), &target, defer);
        Cell made = *context::global_value(name);
        EXPECT_EQ(type_id::function, cell_type(&made));
        EXPECT_EQ(defer, function::is_spec_unread(&made));
        std::vector<uint8_t> bytes;
        Cell body = *function::body_cell(&made);
        Cell spec;
        value::set_series(&spec, type_id::block, function::spec_of(&made));
        if (body_first) body = *function::body_cell(&made);
        EXPECT_FALSE(function::is_spec_unread(&made));
        EXPECT_EQ(type_id::block, cell_type(&body));
        EXPECT_EQ(function::context_of(&made),
                  value::word_context(node_cells(value::series_node(&body))));
        zepbin::encode(&spec, true, bytes);
        zepbin::encode(&body, true, bytes);
        return bytes;
    };
    std::vector<uint8_t> at_once = parts(false, false);
    EXPECT_EQ(at_once, parts(true, false));
    EXPECT_EQ(at_once, parts(true, true));

    // Corrupt deferred forms are refused when read: at once, or at first
    // use of the spec or the body when deferred. A spec block counting past
    // its length; a spec whose word is not the function's (the symbol of
    // the set-word in place of `x`).
    auto refused = [&](std::vector<uint8_t> bad) {
        EXPECT_EQ("zb-invalid-record", decode_error(bad, false, true));
        for (bool spec_first : {true, false}) {
            Cell target = empty_block();
            zepbin::decode_snapshot(bad.data(), bad.size(), &target, true);
            Cell made = *context::global_value(name);
            EXPECT_EQ("zb-invalid-record", error_of([&] {
                          if (spec_first)
                              function::spec_of(&made);
                          else
                              function::body_cell(&made);
                      }));
        }
    };
    std::vector<uint8_t> bad = data;
    bad[marker + 3] = 0x7F;
    refused(bad);
    bad = data;
    ASSERT_EQ(type_id::word, bad[marker + 4] & 0x3F);
    bad[marker + 5] = bad[marker + 5] == 0 ? 1 : 0;
    refused(bad);

    // Deferred, the function's words are made at their first read, from
    // the context record before the deferred form; a record naming a word
    // twice is refused then (and at once when not deferred).
    {
        Cell target = empty_block();
        zepbin::decode_snapshot(data.data(), data.size(), &target, true);
        Ref context = function::context_of(context::global_value(name));
        EXPECT_TRUE(context::are_words_unmade(context));
        ASSERT_EQ(3u, context::word_count(context)); // x, opt, y
        EXPECT_FALSE(context::are_words_unmade(context));
        EXPECT_EQ(symbol::make("y"), value::word_symbol(context::word_at(context, 2)));
        EXPECT_EQ(context, value::word_context(context::word_at(context, 2)));
    }
    bad = data;
    ASSERT_EQ(type_id::context, bad[marker - 6]);
    ASSERT_EQ(3, bad[marker - 4]);
    bad[marker - 1] = bad[marker - 3];
    EXPECT_EQ("zb-invalid-record", decode_error(bad, false, true));
    Cell target = empty_block();
    zepbin::decode_snapshot(bad.data(), bad.size(), &target, true);
    Ref context = function::context_of(context::global_value(name));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ("zb-invalid-record", error_of([&] { context::word_count(context); }));
        EXPECT_TRUE(context::are_words_unmade(context));
    }
}

const Cell* zb_routine_code(Cell* const*, int32_t) {
    return nullptr;
}

TEST_F(ZepbinTest, DeferredRoutineSpecsReadOnFirstUse) {
    // A payload setting one global to a routine of two arguments and a
    // refinement: its spec goes in the deferred form (0, the arity, the
    // length, the spec record).
    int32_t code = routine::find_code("zb-routine-code");
    if (code == 0) code = routine::register_cell_code("zb-routine-code", zb_routine_code);
    Cell spec = load("[\"doc\" a [integer!] b /c]");
    Cell made = *routine::push(node_cells(value::series_node(&spec)), nullptr, code, -1, true);
    gc::Root made_root(&made);
    uint32_t name = symbol::make("zb-routine");
    std::vector<uint8_t> data = assignments_payload({{name, made}});
    size_t marker = deferred_form_at(data, true);
    ASSERT_NE(0u, marker);
    ASSERT_EQ(2, data[marker + 1]);

    auto spec_text = [&](bool defer) {
        Cell target = empty_block();
        zepbin::decode_snapshot(data.data(), data.size(), &target, defer);
        Cell r = *context::global_value(name);
        EXPECT_EQ(type_id::routine, cell_type(&r));
        EXPECT_EQ(defer, function::is_spec_unread(&r));
        EXPECT_EQ(2, routine::get_arity(&r));
        EXPECT_EQ(defer, context::are_words_unmade(r.data1));
        // The words come from the spec, read first.
        EXPECT_EQ(3u, context::word_count(r.data1));
        EXPECT_FALSE(function::is_spec_unread(&r));
        EXPECT_EQ(type_id::none, cell_type(function::body_cell(&r)));
        Cell read;
        value::set_series(&read, type_id::block, function::spec_of(&r));
        std::vector<uint8_t> bytes;
        zepbin::encode(&read, true, bytes);
        return bytes;
    };
    std::vector<uint8_t> at_once = spec_text(false);
    EXPECT_EQ(at_once, spec_text(true));

    // A wrong arity is refused: at once, or at the first read of the spec.
    std::vector<uint8_t> bad = data;
    bad[marker + 1] = 3;
    EXPECT_EQ("zb-invalid-record", decode_error(bad, false, true));
    Cell target = empty_block();
    zepbin::decode_snapshot(bad.data(), bad.size(), &target, true);
    Cell r = *context::global_value(name);
    EXPECT_EQ("zb-invalid-record", error_of([&] { function::spec_of(&r); }));
    EXPECT_TRUE(function::is_spec_unread(&r));
}

TEST_F(ZepbinTest, DeferredNativeSpecsReadOnFirstUse) {
    // A payload setting one global to a native: its spec goes in the
    // deferred form (0, the length, the spec record).
    Cell spec = load("[\"doc\" value /only]");
    Cell made;
    native::make_indexed(&made, node_cells(value::series_node(&spec)), 5, type_id::native);
    gc::Root made_root(&made);
    uint32_t name = symbol::make("zb-native");
    std::vector<uint8_t> data = assignments_payload({{name, made}});
    size_t marker = deferred_form_at(data);
    ASSERT_NE(0u, marker);

    // Deferred only as the first native of its index: a later one is read
    // at once, as making it compares its spec with the first's.
    auto spec_bytes = [&](bool defer, bool unread) {
        Cell target = empty_block();
        zepbin::decode_snapshot(data.data(), data.size(), &target, defer);
        Cell n = *context::global_value(name);
        EXPECT_EQ(type_id::native, cell_type(&n));
        EXPECT_EQ(unread, function::is_spec_unread(&n));
        Cell read;
        value::set_series(&read, type_id::block, function::spec_of(&n));
        EXPECT_FALSE(function::is_spec_unread(&n));
        std::vector<uint8_t> bytes;
        zepbin::encode(&read, true, bytes);
        return bytes;
    };
    std::vector<uint8_t> at_once = spec_bytes(false, false);
    evaluation::hooks.forget_native_specs();
    EXPECT_EQ(at_once, spec_bytes(true, true));
    EXPECT_EQ(at_once, spec_bytes(true, false));

    // A spec block counting past its length is refused: at once, or at the
    // first read of the spec.
    std::vector<uint8_t> bad = data;
    bad[marker + 3] = 0x7F;
    EXPECT_EQ("zb-invalid-record", decode_error(bad, false, true));
    evaluation::hooks.forget_native_specs();
    Cell target = empty_block();
    zepbin::decode_snapshot(bad.data(), bad.size(), &target, true);
    Cell n = *context::global_value(name);
    EXPECT_TRUE(function::is_spec_unread(&n));
    EXPECT_EQ("zb-invalid-record", error_of([&] { function::spec_of(&n); }));
}

// An op! made from an unread native leaves the native's spec unread; reading
// it then checks it as an op's spec, whichever of the two is read first.
TEST_F(ZepbinTest, OpsOfUnreadNativesCheckTheSpecWhenRead) {
    uint32_t name = symbol::make("zb-native-op");
    auto payload = [&](const char* spec_text) {
        Cell spec = load(spec_text);
        Cell made;
        native::make_indexed(&made, node_cells(value::series_node(&spec)), 7, type_id::native);
        gc::Root made_root(&made);
        Cell wrapped;
        op::wrap(&wrapped, &made);
        gc::Root wrapped_root(&wrapped);
        return assignments_payload({{name, wrapped}});
    };
    auto decoded = [&](const std::vector<uint8_t>& data) {
        evaluation::hooks.forget_native_specs();
        Cell target = empty_block();
        zepbin::decode_snapshot(data.data(), data.size(), &target, true);
        Cell made = *context::global_value(name);
        EXPECT_EQ(type_id::op, cell_type(&made));
        EXPECT_TRUE(function::is_spec_unread(&made));
        return made;
    };
    std::vector<uint8_t> good = payload("[\"doc\" a b]");
    std::vector<uint8_t> bad = payload("[\"doc\" a]");
    // Read through the op! or through the native it wraps.
    for (bool through_op : {true, false}) {
        Cell made = decoded(good);
        Cell via = through_op ? made : op::unwrap(&made);
        EXPECT_EQ(3u, node_cell_count(function::spec_of(&via)));
        EXPECT_FALSE(function::is_spec_unread(&made));

        made = decoded(bad);
        via = through_op ? made : op::unwrap(&made);
        EXPECT_EQ("zb-invalid-record", error_of([&] { function::spec_of(&via); }));
        EXPECT_TRUE(function::is_spec_unread(&made));
    }
    // Read at once, the op! is refused as it is decoded.
    EXPECT_EQ("zb-invalid-record", decode_error(bad, false, true));
    evaluation::hooks.forget_native_specs();
}

// An object only the words of global functions (or of the functions of a
// global object) reach is written before the first of them, so that each
// function is still left unread; all of them read back bound to the one
// object.
TEST_F(ZepbinTest, ObjectsOnlyFunctionsReachAreWrittenBeforeThem) {
    {
        StartupTorturePause paused;
        boot::bootstrap_library();
        boot::load_library();
    }
    Cell loaded = load(
        "context [n: 5 helper: func [] [n] set 'zb-first func [] [helper + n] "
        "set 'zb-second func [] [n + helper] set 'zb-holder make object! [m: func [] [n + 1]]]");
    Cell* code = stack::push(&loaded);
    interp::eval_block(code, false);
    stack::arguments.top = code;
    uint32_t names[] = {symbol::make("zb-holder"), symbol::make("zb-first"),
                        symbol::make("zb-second")};
    // A global's function, or the function of the object it holds.
    auto function_of = [](uint32_t name) {
        Cell v = *context::global_value(name);
        if (cell_type(&v) != type_id::object) return v;
        for (uint32_t i = 0; i < context::word_count(v.data1); ++i)
            if (cell_type(context::values(v.data1) + i) == type_id::function)
                return context::values(v.data1)[i];
        return Cell{};
    };
    std::vector<uint8_t> data = assignments_payload({{names[0], *context::global_value(names[0])},
                                                     {names[1], *context::global_value(names[1])},
                                                     {names[2], *context::global_value(names[2])}});
    for (bool defer : {false, true}) {
        for (uint32_t name : names) value::set_none(context::global_value(name));
        Cell target = empty_block();
        zepbin::decode_snapshot(data.data(), data.size(), &target, defer);
        Ref owner = 0;
        for (uint32_t name : names) {
            Cell made = function_of(name);
            ASSERT_EQ(type_id::function, cell_type(&made));
            EXPECT_EQ(defer, function::is_spec_unread(&made));
            Cell body = *function::body_cell(&made);
            ASSERT_EQ(type_id::block, cell_type(&body));
            Cell first = node_cells(value::series_node(&body))[0];
            Ref context = value::word_context(&first);
            if (!owner) owner = context;
            EXPECT_EQ(owner, context);
        }
        ASSERT_NE(0u, owner);
        Cell n = *context::global_value(names[2]);
        n = node_cells(value::series_node(function::body_cell(&n)))[0];
        Cell* field = context::get_word_value(&n, owner);
        ASSERT_NE(nullptr, field);
        EXPECT_EQ(5, value::integer_of(field));
    }
}

// A payload's symbols are interned before its records and a long run of
// global words adds its words in bulk: the words land as one by one, and a
// bad name or a run cut short is still refused.
TEST_F(ZepbinTest, PayloadSymbolsAndGlobalRunsAreTakenInBulk) {
    auto varint = [](std::vector<uint8_t>& out, uint32_t v) {
        for (; v >= 0x80; v >>= 7) out.push_back(static_cast<uint8_t>(v | 0x80));
        out.push_back(static_cast<uint8_t>(v));
    };
    // More names than one part of the bulk interning (256) takes.
    constexpr uint32_t count = 300;
    auto image = [&](std::vector<std::string> texts, std::vector<uint8_t> records) {
        std::vector<uint8_t> names, offsets;
        for (const std::string& t : texts) {
            uint32_t at = static_cast<uint32_t>(names.size());
            for (int i = 0; i < 4; ++i) offsets.push_back(static_cast<uint8_t>(at >> (8 * i)));
            names.insert(names.end(), t.begin(), t.end());
            names.push_back(0);
        }
        std::vector<uint8_t> body = {1};
        varint(body, static_cast<uint32_t>(records.size()));
        varint(body, static_cast<uint32_t>(texts.size()));
        varint(body, static_cast<uint32_t>(names.size()));
        body.insert(body.end(), offsets.begin(), offsets.end());
        body.insert(body.end(), names.begin(), names.end());
        body.insert(body.end(), records.begin(), records.end());
        return header(5, body);
    };
    // A block of `count` plain words (lead 0x0F), one per symbol, the last
    // a case variant of the first.
    std::vector<std::string> texts;
    for (uint32_t i = 0; i + 1 < count; ++i) texts.push_back("zr-" + std::to_string(i));
    texts.push_back("ZR-0");
    std::vector<uint8_t> records = {0x05};
    varint(records, count);
    for (uint32_t i = 0; i < count; ++i) {
        records.push_back(0x0F);
        varint(records, i);
    }
    uint32_t before = context::word_count(context::global);
    std::vector<uint8_t> data = image(texts, records);
    Cell target = empty_block();
    zepbin::decode_snapshot(data.data(), data.size(), &target);
    Ref words = value::series_node(node_cells(value::series_node(&target)));
    ASSERT_EQ(count, node_cell_count(words));
    EXPECT_EQ(before + count - 1, context::word_count(context::global));
    for (uint32_t i = 0; i < count; ++i) {
        const Cell* w = node_cells(words) + i;
        EXPECT_STREQ(texts[i].c_str(), symbol::utf8_text(value::word_symbol(w)));
        EXPECT_EQ(context::global, value::word_context(w));
        int32_t index = value::word_index(w);
        EXPECT_EQ(index, context::find_symbol(context::global, value::word_symbol(w), true));
        EXPECT_EQ(static_cast<int32_t>(before + (i + 1 < count ? i : 0)), index);
    }
    EXPECT_EQ(symbol::alias(symbol::make("ZR-0")), static_cast<int32_t>(symbol::make("zr-0")));

    // A name that is not UTF-8, an empty name, a valid one past ASCII (in
    // the first part of the interning and in a later one), a run whose last
    // word's symbol is cut off, and one whose last symbol is past the table.
    for (size_t at : {size_t{5}, size_t{280}}) {
        std::vector<std::string> bad = texts;
        bad[at] = "zr-\xFF";
        EXPECT_EQ("zb-invalid-record", decode_error(image(bad, records), false, true)) << at;
        bad[at] = "";
        EXPECT_EQ("zb-invalid-record", decode_error(image(bad, records), false, true)) << at;
        bad[at] = "zr-\xC3\xA9-long-enough";
        std::vector<uint8_t> good = image(bad, records);
        Cell decoded = empty_block();
        zepbin::decode_snapshot(good.data(), good.size(), &decoded);
        const Cell* w =
            node_cells(value::series_node(node_cells(value::series_node(&decoded)))) + at;
        EXPECT_STREQ(bad[at].c_str(), symbol::utf8_text(value::word_symbol(w)));
    }
    std::vector<uint8_t> cut(records.begin(), records.end() - 1);
    EXPECT_EQ("zb-invalid-record", decode_error(image(texts, cut), false, true));
    std::vector<uint8_t> past = records;
    past.back() = static_cast<uint8_t>(count);
    std::vector<uint8_t> past_data = image(texts, past);
    EXPECT_EQ("zb-invalid-record", decode_error(past_data, false, true));
    // Refused at the last word's symbol (two bytes), one-based.
    EXPECT_EQ(static_cast<int32_t>(past_data.size() - 1), error_position);
    // A record of another type after the run is read as a record: a
    // string of two 2-byte units, refused at the end when cut short.
    std::vector<uint8_t> mixed = records;
    mixed[1] = static_cast<uint8_t>(mixed[1] + 1);
    for (uint8_t b : {0x07, 0x09, 0x41, 0x00, 0x42}) mixed.push_back(b);
    std::vector<uint8_t> mixed_data = image(texts, mixed);
    EXPECT_EQ("zb-invalid-record", decode_error(mixed_data, false, true));
    EXPECT_EQ(static_cast<int32_t>(mixed_data.size() + 1), error_position);
    mixed = records;
    mixed[1] = static_cast<uint8_t>(mixed[1] + 1);
    for (uint8_t b : {0x07, 0x09, 0x41, 0x00, 0x42, 0x00}) mixed.push_back(b);
    mixed_data = image(texts, mixed);
    Cell decoded = empty_block();
    zepbin::decode_snapshot(mixed_data.data(), mixed_data.size(), &decoded);
    Ref mixed_words = value::series_node(node_cells(value::series_node(&decoded)));
    ASSERT_EQ(count + 1, node_cell_count(mixed_words));
    EXPECT_EQ(type_id::string, cell_type(node_cells(mixed_words) + count));
}

TEST_F(ZepbinTest, HostileCountsAndNestingAreRefused) {
    // A block claiming 2^28 values in three bytes: refused before anything
    // is allocated for it.
    EXPECT_EQ("zb-invalid-record",
              decode_error(header(1, {1, 6, 0x05, 0x80, 0x80, 0x80, 0x01, 0x80})));
    // A string and a binary longer than the data.
    EXPECT_EQ("zb-invalid-record", decode_error(header(1, {1, 4, 0x07, 0xFF, 0xFF, 0x0F})));
    EXPECT_EQ("zb-invalid-record", decode_error(header(1, {1, 3, 0x29, 0xFF, 0x01})));
    // A symbol table larger than the data.
    EXPECT_EQ("zb-invalid-record", decode_error(header(5, {1, 0, 0xFF, 0xFF, 0x03, 0x01})));
    // Blocks nested deeper than any value may be: refused at the nesting
    // limit, or where the stack guard stops the descent first (the sanitizer
    // builds' frames are large, and this thread's stack is the usual 8 MiB).
    platform::init_stack_bounds();
    std::vector<uint8_t> deep;
    for (int i = 0; i < 5000; ++i) deep.insert(deep.end(), {0x05, 0x01});
    deep.push_back(0x85);
    std::vector<uint8_t> body = {1, 0x8B, 0x4E}; // 10,001 bytes of records
    body.insert(body.end(), deep.begin(), deep.end());
    EXPECT_EQ("zb-invalid-record", decode_error(header(1, body)));
    // Out-of-range scalars: a datatype id, a character, a currency index.
    EXPECT_EQ("zb-invalid-record", decode_error(header(1, {1, 2, 0x01, 0x7F})));
    EXPECT_EQ("zb-invalid-record", decode_error(header(1, {1, 4, 0x0A, 0x80, 0x80, 0x44})));
    std::vector<uint8_t> money = {1, 13, 0x31, 0xFE};
    money.insert(money.end(), 11, 0);
    EXPECT_EQ("zb-invalid-record", decode_error(header(1, money)));
}

} // namespace
} // namespace zep::testing
