// error!/form and error!/mold: the printed text of an error and its
// construction notation.
#include <cstring>

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/cycles.h"
#include "datatypes/error.h"
#include "datatypes/error_value.h"
#include "datatypes/object.h"
#include "datatypes/registry.h"
#include "datatypes/runtime_words.h"
#include "datatypes/series.h"
#include "datatypes/stack_trace.h"
#include "datatypes/string_buffer.h"
#include "datatypes/word.h"
#include "runtime/base/error_catalog.h"
#include "runtime/base/raise.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"

namespace zep::error {

namespace {

// Fixed cuts used by write_value: an arg1..arg3 value in a block template prints at most 80
// characters, and the near and files fields at most 40. unlimited is the part limit handed to a
// type's form or mold when there is no cut.
constexpr int32_t argument_limit = 80;
constexpr int32_t near_limit = 40;
constexpr int32_t unlimited = 0x7FFFFFFF;

// Returns the limit minus the text's byte length, so every writer in this file passes the running
// limit along as its return value.
int32_t write(Cell* out, const char* text, int32_t limit) {
    string::append_text(out, text);
    return limit - static_cast<int32_t>(std::strlen(text));
}

// Appends the value's form or mold (/only /flat when only_flat), cut to
// `cut` characters when cut > 0. A cut value is written only as far as the
// cut, so a huge or deeply nested argument still prints.
int32_t write_value(Cell* out, const Cell* value, bool mold, bool only_flat, int32_t cut,
                    int32_t limit) {
    // The value and the scratch string are both kept on the argument stack so they stay reachable
    // while the type's form or mold allocates; pop(2) below drops both.
    Cell* held = stack::push(value);
    Cell* text = stack::push_slot();
    value::set_none(text);
    string::make_at(text, 16);
    // A cut of 0 means no cut, and the type's writer then gets unlimited as its part limit.
    int32_t part = cut > 0 ? cut : unlimited;
    if (mold) {
        // A type with no mold or form slot writes nothing, so an empty string is appended.
        if (auto slot = actions::slot_as<MoldFn>(cell_type(held), action_slot::mold))
            slot(held, text, only_flat, false, only_flat, part, 0);
    } else if (auto slot = actions::slot_as<FormFn>(cell_type(held), action_slot::form)) {
        slot(held, text, part);
    }
    int32_t length = static_cast<int32_t>(string::length(text));
    // The type's writer may produce more than the part it was given, so the length is clamped
    // again: with cut 80 and a 200-character mold, only the first 80 characters are copied.
    if (cut > 0 && length > cut) length = cut;
    string::concatenate(out, text, length, 0, false, 0);
    stack::pop(2);
    return limit - length;
}

// The category and template of the error, or false when the type or id word
// is not in the catalogue (the unknown word is written to unknown).
bool find_template(const Cell* error, Cell* category, Cell* message, Cell* unknown) {
    // unknown is filled before each check so that, on a false return, it holds what failed: first
    // the type word, then the id word, then a template that is neither a string nor a block.
    const Cell* type_word = field_of(error, field::type);
    const Cell* id_word = field_of(error, field::id);
    *unknown = *type_word;
    if (!word::is_any_word_type(cell_type(type_word))) return false;
    const Cell* found = object::select_word(catalog_object(), type_word);
    // The type word must select an object in the catalogue; that object is the category.
    if (cell_type(found) != type_id::object) return false;
    *category = *found;
    *unknown = *id_word;
    if (!word::is_any_word_type(cell_type(id_word))) return false;
    // A negative index (a miss) and indexes 0 and 1 are all rejected, so the id can never resolve
    // to the category's first two entries.
    if (object::find_word(category, id_word) < 2) return false;
    *message = *object::select_word(category, id_word);
    // A template that is itself a word is looked up among the error's own fields, and that field's
    // value becomes the template.
    if (word::is_any_word_type(cell_type(message))) {
        Cell named = *message;
        int32_t index = object::find_word(error, &named);
        if (index < 0) return false;
        *message = *context::value_at(error->data1, index);
    }
    uint8_t t = cell_type(message);
    if (t == type_id::string || t == type_id::block) return true;
    *unknown = *message;
    return false;
}

// Rewrites the error as internal invalid-error naming the unknown word.
void rewrite_invalid(Cell* error, const Cell* unknown) {
    // Builds a new internal invalid-error with the unknown value as its argument, then copies
    // code, type, id and arg1..arg3 into the existing error. near, where, stack and files are left
    // as they were.
    Cell replacement;
    Cell argument = *unknown;
    make_from_code_value(&replacement, catalog::code_of(Category::internal, "invalid-error"),
                         &argument, nullptr, nullptr);
    for (uint32_t f = field::code; f <= field::arg3; ++f)
        *field_of(error, f) = *field_of(&replacement, f);
}

// Maps a word or get-word spelled arg1, arg2 or arg3 to 0, 1 or 2, and anything else to -1. The
// spelling is compared case-sensitively.
int32_t argument_index(const Cell* piece) {
    static const char* const names[3] = {"arg1", "arg2", "arg3"};
    uint8_t t = cell_type(piece);
    if (t != type_id::word && t != type_id::get_word) return -1;
    const char* spelling = symbol::utf8_text(value::word_symbol(piece));
    for (int i = 0; i < 3; ++i)
        if (std::strcmp(spelling, names[i]) == 0) return i;
    return -1;
}

int32_t write_message(Cell* out, Cell* error, int32_t limit) {
    // The three work cells are pushed slots, so the lookup results stay reachable. If the template
    // is not found, the error is rewritten in place as invalid-error and looked up again.
    Cell* category = stack::push_slot();
    Cell* message = stack::push_slot();
    Cell* unknown = stack::push_slot();
    value::set_none(category);
    value::set_none(message);
    value::set_none(unknown);
    if (!find_template(error, category, message, unknown)) {
        rewrite_invalid(error, unknown);
        find_template(error, category, message, unknown);
    }
    // The title is the category object's type field, formed without a cut and followed by ": ".
    Cell title = *object::select_word(category, words::global_word(words::global::type));
    limit = write_value(out, &title, false, false, 0, limit);
    limit = write(out, ": ", limit);
    if (cell_type(message) == type_id::string) {
        limit = write_value(out, message, false, false, 0, limit);
    } else {
        // Arguments are molded, except when the error's type word resolves to the same symbol as
        // the global syntax word; then they are formed.
        bool mold = symbol::resolve(value::word_symbol(field_of(error, field::type))) !=
                    symbol::resolve(words::symbol_of_global(words::global::syntax));
        int32_t total = series::total_length(message);
        // The walk starts at the block's clamped head, and single spaces are written between
        // pieces.
        for (int32_t i = series::clamped_head(message); i < total; ++i) {
            if (i > series::clamped_head(message)) limit = write(out, " ", limit);
            Cell piece = *block::cell_at(message, i);
            int32_t arg = argument_index(&piece);
            // An argN piece prints the matching arg field, cut to 80 characters. Any other piece
            // is formed as it stands.
            if (arg >= 0) {
                Cell value = *field_of(error, field::arg1 + static_cast<uint32_t>(arg));
                limit = write_value(out, &value, mold, false, argument_limit, limit);
            } else {
                limit = write_value(out, &piece, false, false, 0, limit);
            }
        }
    }
    stack::pop(3);
    return limit;
}

} // namespace

// Writes a "*** " message line, then Where, Near, an optional Stack line and an optional Files
// line. part_limit only seeds the count that is returned: each piece is written whole or up to its
// own fixed cut.
int32_t form(const Cell* value, Cell* out_string, int32_t part_limit) {
    int32_t limit = part_limit;
    Cell* error = stack::push(value);
    limit = write(out_string, "*** ", limit);
    limit = write_message(out_string, error, limit);
    limit = write(out_string, "\n*** Where: ", limit);
    Cell where = *field_of(error, field::where);
    if (cell_type(&where) == type_id::word || cell_type(&where) == type_id::string)
        limit = write_value(out_string, &where, false, false, 0, limit);
    else
        limit = write(out_string, "???", limit);
    limit = write(out_string, "\n*** Near : ", limit);
    Cell near = *field_of(error, field::near);
    // near is molded /only /flat and cut to 40 characters.
    limit = write_value(out_string, &near, true, true, near_limit, limit);
    int32_t depth = stack_trace_depth();
    // The Stack line is written only when the trace depth is positive. An integer stack field is a
    // frame position that is expanded into trace positions; a block is formed as it is; any other
    // value leaves the line empty.
    if (depth > 0) {
        limit = write(out_string, "\n*** Stack: ", limit);
        Cell trace = *field_of(error, field::stack);
        if (cell_type(&trace) == type_id::integer)
            limit =
                stack::trace_positions(depth, &trace, out_string, limit, stack::trace_span(error));
        else if (cell_type(&trace) == type_id::block)
            limit = write_value(out_string, &trace, false, false, 0, limit);
    }
    Cell files = *field_of(error, field::files);
    // The Files line appears only when the field holds a block, and it is molded and cut the same
    // way as near.
    if (cell_type(&files) == type_id::block) {
        limit = write(out_string, "\n*** Files: ", limit);
        limit = write_value(out_string, &files, true, true, near_limit, limit);
    }
    stack::pop(1);
    return limit;
}

int32_t mold(const Cell* value, Cell* out_string, bool only, bool all, bool flat,
             int32_t part_limit, int32_t indent) {
    int32_t limit = part_limit;
    // When a cycle is detected, the limit left by cycles::detect is returned and nothing more is
    // written here.
    if (cycles::detect(value, out_string, &limit, true)) return limit;
    if (only) return object::serialize(value, out_string, true, all, flat, limit, -1);
    limit = write(out_string, "make error! [", limit);
    uint32_t before = string::total_length(out_string);
    // Fields are indented one level deeper than the caller's indent; flat output passes -1
    // instead.
    limit = object::serialize(value, out_string, false, all, flat, limit, flat ? -1 : indent + 1);
    // When fields were written, the closing bracket goes on its own line at the caller's indent.
    // An error with nothing serialized molds as "make error! []".
    if (!flat && string::total_length(out_string) != before) {
        limit = write(out_string, "\n", limit);
        limit = mold::indent(out_string, indent, limit);
    }
    return write(out_string, "]", limit);
}

} // namespace zep::error
