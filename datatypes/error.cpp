// error!: the catalogue and the standard prototype, make error! in every
// form, the field helpers and the capture of the call stack.
#include "datatypes/error.h"

#include <cstring>

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/error_value.h"
#include "datatypes/evaluation.h"
#include "datatypes/object.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/stack_trace.h"
#include "datatypes/string_buffer.h"
#include "datatypes/word.h"
#include "runtime/base/error_catalog.h"
#include "runtime/base/raise.h"
#include "runtime/gc_roots.h"
#include "runtime/memory.h"
#include "runtime/root_block.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"

namespace zep::error {

namespace {

// Root-block cells holding the catalogue object and the prototype; -1 until
// init_catalog. Each cell holds none! until its object is first asked for
// (or the library's object replaces it).
int32_t catalog_slot = -1;
int32_t prototype_slot = -1;
// While false, the matching root slot still holds none! and the next catalog_object or prototype
// call builds the object.
bool catalog_built = false;
bool prototype_built = false;

// The position of each name is its field index in every error context, so this order must match
// the field:: indexes.
const char* const prototype_fields[field::count] = {"code", "type", "id",    "arg1",  "arg2",
                                                    "arg3", "near", "where", "stack", "files"};
// Indexed by a template piece's arg number minus one (1 to 3).
const char* const arg_names[3] = {"arg1", "arg2", "arg3"};

// The pointer is into the root block's cells, so it must be fetched again after anything that may
// allocate.
Cell* root_cell(int32_t slot) {
    return node_cells(roots::block) + slot;
}

// A new stack cell holding none!: push_slot leaves whatever the cell held
// before, which a collection would read as a live value.
Cell* push_none() {
    Cell* cell = stack::push_slot();
    value::set_none(cell);
    return cell;
}

// Names interned a batch at a time, in the order added: the ids are those
// of interning them one after the other.
class NameBatch {
  public:
    NameBatch() = default;
    NameBatch(const NameBatch&) = delete;
    NameBatch& operator=(const NameBatch&) = delete;
    ~NameBatch() { flush(); }
    void add(const char* name) {
        // A full batch is interned before the next name is added, so no more than 64 names go to
        // one intern_all call; the destructor interns the rest.
        if (count == capacity) flush();
        names[count++] = {reinterpret_cast<const unsigned char*>(name),
                          static_cast<uint32_t>(std::strlen(name))};
    }
    void flush() {
        if (count) symbol::intern_all(names, count, ids);
        count = 0;
    }

  private:
    static constexpr uint32_t capacity = 64;
    symbol::Spelling names[capacity];
    uint32_t ids[capacity];
    uint32_t count = 0;
};

// Interns the names that the catalogue and the prototype are built from, in
// the order that building them meets them: the symbols get the same ids as
// when the objects were built at start-up, and building them later interns
// nothing new.
void intern_names() {
    // The order mirrors the builders: code and type, then for each category its ids with their arg
    // names and then the category name, then the prototype fields.
    NameBatch batch;
    batch.add("code");
    batch.add("type");
    for (const catalog::CategoryInfo& info : catalog::categories) {
        for (uint16_t i = 0; i < info.count; ++i) {
            const catalog::Template& t = info.ids[i];
            batch.add(t.id);
            uint8_t pieces = t.block ? t.count : 1;
            for (uint8_t k = 0; k < pieces; ++k) {
                if (t.pieces[k].arg) batch.add(arg_names[t.pieces[k].arg - 1]);
            }
        }
        batch.add(info.name);
    }
    for (const char* name : prototype_fields) batch.add(name);
}

// The builders below keep their values in rooted locals, not on the argument
// stack: the first use may come from raising an error on a full stack.

void set_word_named(Cell* out, const char* name, uint8_t type = type_id::word) {
    value::set_word(out, type, 0, symbol::make(name));
}

void set_text(Cell* out, const char* text) {
    string::make_at(out, static_cast<uint32_t>(std::strlen(text)));
    string::append_text(out, text);
}

// One category object built from the runtime's table, into `category`.
void build_category(const catalog::CategoryInfo& info, Cell* category) {
    // Room for code, type and one field per id; this is why id positions are context indexes minus
    // 2.
    object::make_empty(category, 2u + info.count);
    // Three rooted cells reused for every field, so the values survive the allocations of each
    // put.
    gc::RootedCell name, message, piece;
    value::set_integer(message.get(), info.code);
    set_word_named(name.get(), "code");
    context::put(category->data1, name.get(), message.get());
    set_word_named(name.get(), "type");
    set_text(message.get(), info.title);
    context::put(category->data1, name.get(), message.get());
    for (uint16_t i = 0; i < info.count; ++i) {
        const catalog::Template& t = info.ids[i];
        set_word_named(name.get(), t.id);
        // A lone arg piece becomes a get-word such as :arg1, a lone text a string, and a
        // multi-piece template a block mixing strings and get-words.
        if (!t.block && t.pieces[0].arg) {
            set_word_named(message.get(), arg_names[t.pieces[0].arg - 1], type_id::get_word);
        } else if (!t.block) {
            set_text(message.get(), t.pieces[0].text);
        } else {
            block::make_at(message.get(), t.count);
            for (uint8_t k = 0; k < t.count; ++k) {
                const catalog::Piece& p = t.pieces[k];
                if (p.arg) {
                    set_word_named(piece.get(), arg_names[p.arg - 1], type_id::get_word);
                } else {
                    set_text(piece.get(), p.text);
                }
                block::append_value(message.get(), piece.get());
            }
        }
        context::put(category->data1, name.get(), message.get());
    }
}

void build_catalog() {
    gc::RootedCell catalog_cell, category, name;
    // Categories are put in table order, so a category's index in this context is the hundreds
    // digit of its codes.
    object::make_empty(catalog_cell.get(), catalog::category_count);
    for (const catalog::CategoryInfo& info : catalog::categories) {
        build_category(info, category.get());
        set_word_named(name.get(), info.name);
        context::put(catalog_cell->data1, name.get(), category.get());
    }
    *root_cell(catalog_slot) = *catalog_cell;
    catalog_built = true;
}

void build_prototype() {
    gc::RootedCell proto, name, none;
    // Each of the field::count names is put with the value of the local none, in prototype_fields
    // order.
    object::make_empty(proto.get(), field::count);
    for (const char* field_name : prototype_fields) {
        set_word_named(name.get(), field_name);
        context::put(proto->data1, name.get(), none.get());
    }
    *root_cell(prototype_slot) = *proto;
    prototype_built = true;
}

Ref catalog_context() {
    return catalog_object()->data1;
}

// The word at index in a context, as a plain word! (flags cleared).
void word_of(Ref context, int32_t index, Cell* out) {
    *out = context::word_of(context, index);
    // The whole header is replaced, dropping any flags or binding kind the context word carried.
    out->header = type_id::word;
}

// A new error: a copy of the prototype's context, class 1, no record,
// written into out (a cell off the managed buffers: the stack or a local).
// Raising builds errors this way even on a full argument stack, so the
// cells held here are rooted locals, not stack cells.
void new_error(Cell* out) {
    Cell made = *prototype();
    gc::Root guard(&made);
    // The prototype copy is rooted while clone allocates the new context.
    Ref context = context::clone(&made, context::kind::object);
    value::set_cell(&made, type_id::error, context, object::error_class_id, 0);
    *context::owner(context) = made;
    *out = made;
}

[[noreturn]] void fire_spec_field(const char* name) {
    Cell word;
    value::set_word(&word, type_id::word, 0, symbol::make(name));
    fire(Category::script, "invalid-spec-field", &word);
}

// Fills code, type and id for a category index and id position (checked).
void set_code(Cell* error, int32_t category, int32_t position) {
    Cell type_word, id_word, code;
    word_of(catalog_context(), category, &type_word);
    const Cell* category_cell = category_object(static_cast<uint32_t>(category));
    // Id positions skip the code and type fields, hence the +2; example category 3, position 7
    // gives code 307.
    word_of(category_cell->data1, position + 2, &id_word);
    value::set_integer(&code, category * 100 + position);
    *field_of(error, field::code) = code;
    *field_of(error, field::type) = type_word;
    *field_of(error, field::id) = id_word;
}

// The id's position in the category (any case), -1 when it names none.
int32_t id_position(const Cell* category_cell, const Cell* word) {
    int32_t index = context::find_symbol(category_cell->data1, value::word_symbol(word), true);
    // Indexes 0 and 1 are code and type, so those names are answered as -1, never as ids.
    return index < 2 ? -1 : index - 2;
}

int32_t category_index(const Cell* word) {
    return context::find_symbol(catalog_context(), value::word_symbol(word), true);
}

int32_t id_count(uint32_t category) {
    const Cell* c = category_object(category);
    // A category slot that is not an object counts 0 ids, which makes every code for it out of
    // range.
    return c ? static_cast<int32_t>(context::word_count(c->data1)) - 2 : 0;
}

void from_integer(Cell* error, const Cell* spec) {
    int32_t code = value::integer_of(spec);
    // Example 307 gives category 3, position 7; negative codes, unknown categories and positions
    // past the category's ids raise out-of-range.
    int32_t category = code / 100, position = code % 100;
    if (code < 0 || category >= static_cast<int32_t>(context::word_count(catalog_context())) ||
        position >= id_count(static_cast<uint32_t>(category))) {
        Cell argument = *spec;
        fire(Category::script, "out-of-range", &argument);
    }
    set_code(error, category, position);
}

// The type and id words, checked against the catalogue; fills the code.
void from_words(Cell* error, const Cell* type_word, const Cell* id_word, bool id_present) {
    // The checks run in order: the type must be a known category word, the id must be present, a
    // word, and an id of that category.
    int32_t category = cell_type(type_word) == type_id::word ? category_index(type_word) : -1;
    if (category < 0) fire_spec_field("type");
    if (!id_present) fire_spec_field("id");
    if (cell_type(id_word) != type_id::word) {
        Cell argument = *id_word;
        fire(Category::script, "invalid-arg", &argument);
    }
    int32_t position = id_position(category_object(static_cast<uint32_t>(category)), id_word);
    if (position < 0) fire_spec_field("id");
    set_code(error, category, position);
}

void from_block(Cell* error, const Cell* spec) {
    // The spec and the error are pushed so they stay reachable while the block is evaluated;
    // fields written through held reach the same context as error.
    Cell* held_spec = stack::push(spec);
    Cell* held = stack::push(error);
    int32_t head = series::clamped_head(held_spec);
    int32_t total = series::total_length(held_spec);
    uint8_t first =
        head < total ? cell_type(block::cell_at(held_spec, head)) : uint8_t{type_id::unset};
    if (first == type_id::word) {
        Cell type_word = *block::cell_at(held_spec, head);
        Cell id_word;
        // A block holding only the type word reaches from_words with no id and raises
        // invalid-spec-field id.
        bool present = head + 1 < total;
        if (present) id_word = *block::cell_at(held_spec, head + 1);
        from_words(held, &type_word, &id_word, present);
    } else if (first == type_id::set_word) {
        // Words of the spec are bound into the error's context, so set-words in it assign the
        // error's own fields when evaluated.
        context::bind_deep(held_spec, held->data1, true);
        Cell* saved_top = stack::arguments.top;
        evaluation::hooks.eval_block(held_spec, false);
        // Dropping whatever the evaluation left on the argument stack keeps held_spec and held on
        // top for the pop.
        stack::arguments.top = saved_top;
        // After evaluation the type and id are checked as in the word form, and the code is
        // computed from them, replacing any code the block set.
        Cell type_word = *field_of(held, field::type);
        int32_t category = cell_type(&type_word) == type_id::word ? category_index(&type_word) : -1;
        if (category < 0) fire_spec_field("type");
        Cell id_word = *field_of(held, field::id);
        int32_t position =
            cell_type(&id_word) == type_id::word
                ? id_position(category_object(static_cast<uint32_t>(category)), &id_word)
                : -1;
        if (position < 0) fire_spec_field("id");
        Cell code;
        value::set_integer(&code, category * 100 + position);
        *field_of(held, field::code) = code;
    } else {
        fire(Category::internal, "invalid-error");
    }
    stack::pop(2);
}

} // namespace

// ---- Catalogue and prototype -------------------------------------------------------

void init_catalog() {
    // Names are interned first so later builds reuse the same symbol ids.
    intern_names();
    Cell none;
    value::set_none(&none);
    // Two none! cells are appended; each slot is the index of one of them in the root block.
    roots::append(&none);
    catalog_slot = static_cast<int32_t>(roots::length()) - 1;
    roots::append(&none);
    prototype_slot = static_cast<int32_t>(roots::length()) - 1;
    catalog_built = prototype_built = false;
}

bool use_system_objects() {
    // The catalogue must be an object for the hand-over to happen; the prototype is taken only
    // when it is one too.
    const Cell* catalog_cell = context::global_path({"system", "catalog", "errors"});
    if (!catalog_cell || cell_type(catalog_cell) != type_id::object) return false;
    Cell found_catalog = *catalog_cell;
    *root_cell(catalog_slot) = found_catalog;
    catalog_built = true;
    const Cell* proto_cell = context::global_path({"system", "standard", "error"});
    if (proto_cell && cell_type(proto_cell) == type_id::object) {
        Cell found_proto = *proto_cell;
        *root_cell(prototype_slot) = found_proto;
        prototype_built = true;
    }
    return true;
}

void forget_catalog() {
    // This resets the module to its state before init_catalog, which must run again before errors
    // are made.
    catalog_slot = -1;
    prototype_slot = -1;
    catalog_built = prototype_built = false;
}

const Cell* catalog_object() {
    if (!catalog_built) build_catalog();
    return root_cell(catalog_slot);
}

const Cell* category_object(uint32_t index) {
    Ref context = catalog_context();
    // An index past the catalogue's fields, or a field that is not an object, answers null.
    if (index >= context::word_count(context)) return nullptr;
    const Cell* c = context::value_at(context, static_cast<int32_t>(index));
    return cell_type(c) == type_id::object ? c : nullptr;
}

const Cell* prototype() {
    if (!prototype_built) build_prototype();
    return root_cell(prototype_slot);
}

// ---- Building errors ----------------------------------------------------------------

Cell* make_from_code_value(Cell* out, int32_t code, const Cell* arg1, const Cell* arg2,
                           const Cell* arg3) {
    // Locals with a root guard: the stack may be full (stack-overflow).
    Cell cells[4];
    const Cell* given[3] = {arg1, arg2, arg3};
    // Arguments are copied into rooted locals, with none! for null, before anything allocates.
    for (int i = 0; i < 3; ++i) {
        if (given[i])
            cells[i] = *given[i];
        else
            value::set_none(&cells[i]);
    }
    value::set_none(&cells[3]);
    gc::Root guard(cells, 4);
    new_error(&cells[3]);
    // The code is split without checks: 402 gives category 4 and position 2.
    set_code(&cells[3], code / 100, code % 100);
    // arg1, arg2 and arg3 are taken as consecutive field indexes.
    for (int i = 0; i < 3; ++i) *field_of(&cells[3], field::arg1 + i) = cells[i];
    *out = cells[3];
    return out;
}

uint32_t get_type(const Cell* error) {
    const Cell* w = field_of(error, field::type);
    // A type field that is not any kind of word answers 0.
    return word::is_any_word_type(cell_type(w)) ? value::word_symbol(w) : 0;
}

uint32_t get_id(const Cell* error) {
    const Cell* w = field_of(error, field::id);
    return word::is_any_word_type(cell_type(w)) ? value::word_symbol(w) : 0;
}

int32_t stack_trace_depth() {
    const Cell* depth = context::global_path({"system", "state", "stack-trace"});
    return depth && cell_type(depth) == type_id::integer ? value::integer_of(depth) : 0;
}

void capture_stack(Cell* error) {
    // Only an error whose stack field still holds an integer is captured, so a second call leaves
    // the block already stored.
    if (cell_type(error) != type_id::error) return;
    if (cell_type(field_of(error, field::stack)) != type_id::integer) return;
    Cell* held = stack::push(error);
    int32_t depth = stack_trace_depth();
    if (depth <= 0) depth = 1;
    // The integer is a position in the trace span, clamped to 0..count, and the span is cut off
    // there before the frames are listed.
    int32_t position = value::integer_of(field_of(held, field::stack));
    stack::TraceSpan span = stack::trace_span(held);
    int32_t count = static_cast<int32_t>(span.end - span.begin);
    if (position < 0) position = 0;
    if (position > count) position = count;
    span.end = span.begin + position;
    // The frame block lives on the argument stack so that it stays reachable while trace_words and
    // the file copy allocate.
    Cell* frames = block::make_at(push_none(), 20);
    stack::trace_words(depth, frames, span);
    *field_of(held, field::stack) = *frames;
    const Cell* files = context::global_path({"system", "state", "source-files"});
    // Files are stored only for a non-empty block!; otherwise the files field keeps its value.
    if (files && cell_type(files) == type_id::block &&
        block::length(const_cast<Cell*>(files)) > 0) {
        Cell* source = stack::push(files);
        Cell copied = *block::copy_to_stack(source, false, false);
        *field_of(held, field::files) = copied;
    }
    *error = *held;
    // Resetting the top to held drops held and everything pushed after it.
    stack::arguments.top = held;
}

// ---- error! actions ------------------------------------------------------------------

Cell* make(Cell* result, const Cell* spec_value, uint8_t type) {
    (void)type;
    // The stack top is restored after the build, so make leaves the argument stack as it found it.
    Cell* saved_top = stack::arguments.top;
    Cell* spec = stack::push(spec_value);
    Cell* made = push_none();
    switch (cell_type(spec)) {
    case type_id::integer:
        new_error(made);
        from_integer(made, spec);
        break;
    case type_id::block:
        new_error(made);
        from_block(made, spec);
        break;
    // A string makes a user message error carrying the string in arg1: make error! "oops" gives
    // type user, id message, arg1 "oops".
    case type_id::string: {
        uint32_t user_symbol = symbol::make("user");
        uint32_t message_symbol = symbol::make("message");
        Cell user, message;
        value::set_word(&user, type_id::word, 0, user_symbol);
        value::set_word(&message, type_id::word, 0, message_symbol);
        new_error(made);
        from_words(made, &user, &message, true);
        *field_of(made, field::arg1) = *spec;
        break;
    }
    default: {
        Cell datatype;
        value::set_datatype(&datatype, type_id::error);
        // Integer, block and string are the only accepted specs; anything else raises through
        // fire_make_error.
        fire_make_error(&datatype, spec);
    }
    }
    Cell made_error = *made;
    stack::arguments.top = saved_top;
    *result = made_error;
    return result;
}

int compare(const Cell* a, const Cell* b, int code) {
    // Comparing with anything that is not an error! is answered as not comparable; two errors
    // compare as objects.
    if (cell_type(b) != type_id::error) return compare_code::not_comparable;
    return object::compare(a, b, code);
}

void init() {
    datatype::SlotList slots(datatype::inherit);
    // Inherits object!'s actions, with its own make, form, mold and compare, and with put, modify
    // and empty unsupported.
    slots.set<action_slot::make>(&make)
        .set<action_slot::form>(&form)
        .set<action_slot::mold>(&mold)
        .set<action_slot::compare>(&compare)
        .set<action_slot::put>(datatype::unsupported)
        .set<action_slot::modify>(datatype::unsupported)
        .set<action_slot::empty>(datatype::unsupported);
    datatype::register_type(type_id::error, type_id::object, "error!", slots);
}

} // namespace zep::error
