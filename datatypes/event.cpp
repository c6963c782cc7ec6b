// event!: making, field access by path and pick, form, mold, comparison.
#include "datatypes/event.h"

#include <iterator>
#include <strings.h>

#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/pair.h"
#include "datatypes/point.h"
#include "datatypes/registry.h"
#include "datatypes/string_buffer.h"
#include "datatypes/word.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"

namespace zep::event {

namespace {

// Spellings of event type ids 1..last, in enum order: id n is at index n-1. The static_assert
// keeps the table and type::last the same length.
constexpr const char* type_names[] = {
    "down",   "up",        "mid-down", "mid-up",   "alt-down", "alt-up",   "aux-down", "aux-up",
    "click",  "dbl-click", "wheel",    "over",     "key",      "key-down", "key-up",   "ime",
    "focus",  "unfocus",   "enter",    "zoom",     "pan",      "rotate",   "two-tap",  "press-tap",
    "select", "change",    "menu",     "close",    "move",     "resize",   "moving",   "resizing",
    "time",   "drawing",   "scroll",   "minimize", "maximize", "restore"};
static_assert(std::size(type_names) == type::last);

struct FlagWord {
    const char* name;
    uint32_t bit;
};
// In the order the `flags` field lists them; `command` is never listed.
constexpr FlagWord flag_words[] = {
    {"away", flag::away},         {"down", flag::down},         {"mid-down", flag::mid_down},
    {"alt-down", flag::alt_down}, {"aux-down", flag::aux_down}, {"control", flag::control},
    {"shift", flag::shift},       {"alt", flag::alt},           {"command", flag::command}};
// Only the first eight entries are listed by push_flags, so the flags field never shows command.
// flag_bit still searches all nine, so make accepts a command word.
constexpr size_t listed_flag_words = std::size(flag_words) - 1;

struct SpecialKey {
    int32_t code;
    const char* name;
};
// Backend key codes for special keys, each paired with the word that the key field reads for it.
constexpr SpecialKey special_keys[] = {
    {-28, "page-up"}, {-29, "page-down"}, {-24, "end"},  {-25, "home"},   {-23, "left"},
    {-20, "up"},      {-22, "right"},     {-21, "down"}, {-26, "insert"}, {-27, "delete"},
    {-31, "F1"},      {-32, "F2"},        {-33, "F3"},   {-34, "F4"},     {-35, "F5"},
    {-36, "F6"},      {-37, "F7"},        {-38, "F8"},   {-39, "F9"},     {-40, "F10"},
    {-41, "F11"},     {-42, "F12"}};

// Field indexes, as path words and pick indexes.
namespace field {
// Numbered from 1 so that one number serves both as a path field and as a pick index;
// field_names[n-1] is the spelling of field n.
enum : int32_t {
    type = 1,
    face,
    window,
    offset,
    key,
    picked,
    flags,
    is_away,
    is_down,
    is_mid_down,
    is_alt_down,
    is_aux_down,
    is_ctrl,
    is_shift,
    orientation
};
} // namespace field
constexpr const char* field_names[] = {"type",      "face",      "window", "offset", "key",
                                       "picked",    "flags",     "away?",  "down?",  "mid-down?",
                                       "alt-down?", "aux-down?", "ctrl?",  "shift?", "orientation"};
// orientation (15) has a name and a pick index, but read_field falls to its default case for it
// and pushes none.
static_assert(std::size(field_names) == field::orientation);

// The four values of an event's block.
enum BlockValue : int32_t { face_value, window_value, offset_value, picked_value, block_size };

bool is_made(const Cell* e) {
    return (e->header & made_flag) != 0;
}

// Compares case-insensitively against field_names and returns the position plus 1, so "Offset"
// gives 4. Any word type is accepted, which lets the set-words of a make spec resolve too.
int32_t field_index(const Cell* word) {
    if (!word::is_any_word_type(cell_type(word))) return -1;
    const char* name = symbol::utf8_text(value::word_symbol(word));
    for (size_t i = 0; i < std::size(field_names); ++i)
        if (strcasecmp(name, field_names[i]) == 0) return static_cast<int32_t>(i) + 1;
    return -1;
}

// Returns 0 for an unknown word, so an unknown flag word adds no bits.
uint32_t flag_bit(const Cell* word) {
    const char* name = symbol::utf8_text(value::word_symbol(word));
    for (const FlagWord& f : flag_words)
        if (strcasecmp(name, f.name) == 0) return f.bit;
    return 0;
}

// The event's block value n, or none when the event has no block.
Cell block_value(const Cell* e, int32_t n) {
    Cell out;
    // An event with no block reads the same defaults make stores: offset 0x0, picked 0, and none
    // for face and window.
    if (e->data2 == 0) {
        if (n == offset_value) {
            Cell* made = pair::make_in(&out, 0, 0);
            return *made;
        }
        if (n == picked_value) {
            value::set_integer(&out, 0);
            return out;
        }
        value::set_none(&out);
        return out;
    }
    Cell block;
    // Wraps the stored node in a temporary block cell so the value can be indexed.
    value::set_series(&block, type_id::block, e->data2);
    return *block::cell_at(&block, n);
}

// Each push helper returns a new argument-stack slot; this is how every field read hands back its
// value.
Cell* push_word(const char* name) {
    Cell* out = stack::push_slot();
    return word::make_at_result(symbol::make(name), out);
}

Cell* push_copy(const Cell& c) {
    Cell* out = stack::push_slot();
    *out = c;
    return out;
}

Cell* push_logic(bool flag) {
    Cell* out = stack::push_slot();
    value::set_logic(out, flag);
    return out;
}

// The key of an event: a special key's word, else the character.
Cell* push_key(const Cell* e) {
    // A made event keeps its key character in the low 16 bits of the flag word, and 0 reads none.
    // A backend event reads the key from picked: with the special-key bit set, a listed code reads
    // its word and any other code reads none; without it, the code is the character.
    if (is_made(e)) {
        uint32_t c = e->data3 & 0xFFFF;
        Cell* out = stack::push_slot();
        if (c == 0)
            value::set_none(out);
        else
            value::set_char(out, c);
        return out;
    }
    Cell picked = block_value(e, picked_value);
    int32_t code = cell_type(&picked) == type_id::integer ? value::integer_of(&picked) : 0;
    if (e->data3 & flag::special_key) {
        for (const SpecialKey& k : special_keys)
            if (k.code == code) return push_word(k.name);
        return push_copy(Cell{type_id::none, 0, 0, 0});
    }
    Cell* out = stack::push_slot();
    value::set_char(out, static_cast<uint32_t>(code));
    return out;
}

// Words are appended in flag_words order, so control plus shift reads [control shift]; the
// capacity is sized for all eight listed words.
Cell* push_flags(uint32_t flags) {
    Cell* out = block::push_new(static_cast<int32_t>(listed_flag_words));
    for (size_t i = 0; i < listed_flag_words; ++i) {
        if (!(flags & flag_words[i].bit)) continue;
        Cell w;
        word::make_at_result(symbol::make(flag_words[i].name), &w);
        block::append_value(out, &w);
    }
    return out;
}

// Field n (1..15) of the event, pushed on the argument stack. Allocates.
Cell* read_field(const Cell* event_cell, int32_t n) {
    Cell e = *event_cell;
    switch (n) {
    case field::type: {
        uint32_t id = e.data1;
        // An event made without a type has no type word: it reads none.
        if (id < 1 || id > type::last) return push_copy(Cell{type_id::none, 0, 0, 0});
        return push_word(type_names[id - 1]);
    }
    case field::face:
        return push_copy(block_value(&e, face_value));
    case field::window:
        // Only made events read the stored window; a backend event's window always reads none.
        if (!is_made(&e)) return push_copy(Cell{type_id::none, 0, 0, 0});
        return push_copy(block_value(&e, window_value));
    case field::offset:
        return push_copy(block_value(&e, offset_value));
    case field::key:
        return push_key(&e);
    case field::picked:
        return push_copy(block_value(&e, picked_value));
    case field::flags:
        return push_flags(e.data3);
    case field::is_away:
        return push_logic(e.data3 & flag::away);
    case field::is_down:
        return push_logic(e.data3 & flag::down);
    case field::is_mid_down:
        return push_logic(e.data3 & flag::mid_down);
    case field::is_alt_down:
        return push_logic(e.data3 & flag::alt_down);
    case field::is_aux_down:
        return push_logic(e.data3 & flag::aux_down);
    case field::is_ctrl:
        return push_logic(e.data3 & flag::control);
    case field::is_shift:
        return push_logic(e.data3 & flag::shift);
    default:
        return push_copy(Cell{type_id::none, 0, 0, 0});
    }
}

// The type id a type word names; raises not-event-type for any other word.
uint32_t type_of_word(const Cell* word) {
    // An unknown name raises not-event-type with the word retyped as a plain word, so a lit-word
    // argument is shown without its quote.
    uint32_t id = type_id_of_symbol(value::word_symbol(word));
    if (id == 0) {
        Cell arg = *word;
        arg.header = (arg.header & ~cell_type_mask) | type_id::word;
        error::fire(error::Category::script, "not-event-type", &arg);
    }
    return id;
}

// The value of a word that has one in its context; false when the word is
// unbound or its value is unset.
bool bound_value(const Cell* word, Cell* out) {
    // A word whose cached index is negative is looked up by symbol. An unbound word, an index
    // beyond the context's words, a context with no values or an unset value all return false and
    // leave out untouched.
    Ref context = value::word_context(word);
    if (!context) return false;
    int32_t index = value::word_index(word);
    if (index < 0) index = context::find_symbol(context, value::word_symbol(word), true);
    if (index < 0 || static_cast<uint32_t>(index) >= context::word_count(context)) return false;
    Cell* values = context::values(context);
    if (!values || cell_type(values + index) == type_id::unset) return false;
    *out = values[index];
    return true;
}

// The flag bits of the words in a block held on the stack. Allocates.
uint32_t flag_bits(const Cell* held_block) {
    // Only plain words add bits; any other value in the block is skipped.
    uint32_t bits = 0;
    int32_t count = block::length(const_cast<Cell*>(held_block));
    for (int32_t j = 0; j < count; ++j) {
        Cell w = *block::cell_at(held_block, j);
        if (cell_type(&w) == type_id::word) bits |= flag_bit(&w);
    }
    return bits;
}

// Reads the spec as set-word/value pairs. For type and the stored fields, the last assignment
// wins. Key characters and flag bits are OR-ed together into one flag word, so two key: entries
// merge their bits.
Cell* make(Cell* result, const Cell* spec, uint8_t) {
    uint32_t type = 0, flags = 0;
    // The spec and the values taken from it are held on the stack, where
    // the collector keeps them current (names take allocations to read).
    Cell* held_spec = stack::push(spec);
    Cell* stored = stack::push_slot();
    // stored is four consecutive slots indexed by BlockValue, given the same defaults block_value
    // supplies for an event with no block.
    for (int32_t i = 1; i < block_size; ++i) stack::push_slot();
    value::set_none(&stored[face_value]);
    value::set_none(&stored[window_value]);
    pair::make_in(&stored[offset_value], 0, 0);
    value::set_integer(&stored[picked_value], 0);
    // v holds the current value on the stack, so it stays reachable while names are read.
    Cell* v = stack::push_slot();
    bool any_stored = false;
    if (cell_type(held_spec) == type_id::block) {
        int32_t length = block::length(held_spec);
        // The scan advances one cell at a time and needs a value after the name, so a set-word at
        // the end of the spec is ignored.
        for (int32_t i = 0; i + 1 < length; ++i) {
            Cell name = *block::cell_at(held_spec, i);
            if (cell_type(&name) != type_id::set_word) continue;
            *v = *block::cell_at(held_spec, i + 1);
            // A word or get-word value is replaced by its bound value when it has one, so face:
            // my-face stores the object it refers to.
            if (cell_type(v) == type_id::word || cell_type(v) == type_id::get_word) {
                Cell bound;
                if (bound_value(v, &bound)) *v = bound;
            }
            int32_t n = field_index(&name);
            uint8_t t = cell_type(v);
            switch (n) {
            case field::type:
                if (t == type_id::word || t == type_id::lit_word) type = type_of_word(v);
                break;
            case field::key:
                // The character's code point, from data2, goes into the low 16 bits of the flag
                // word.
                if (t == type_id::char_) flags |= v->data2 & 0xFFFF;
                break;
            case field::flags:
                if (t == type_id::block) flags |= flag_bits(v);
                break;
            case field::face:
            case field::window:
                // face and window accept only objects, offset only pairs and points, picked only
                // integers; values of any other type are passed over.
                if (t == type_id::object) {
                    stored[n == field::face ? face_value : window_value] = *v;
                    any_stored = true;
                }
                break;
            case field::offset:
                if (t == type_id::pair || t == type_id::point2d) {
                    stored[offset_value] = *v;
                    any_stored = true;
                }
                break;
            case field::picked:
                if (t == type_id::integer) {
                    stored[picked_value] = *v;
                    any_stored = true;
                }
                break;
            default:
                break;
            }
        }
    }
    Ref values = 0;
    // The block is built only when face, window, offset or picked was given; otherwise data2 stays
    // 0 and reads fall back to block_value's defaults.
    if (any_stored) {
        Cell* held = block::push_new(block_size);
        for (int32_t i = 0; i < block_size; ++i) block::append_value(held, &stored[i]);
        values = value::series_node(held);
    }
    value::set_cell(result, type_id::event, type, values, flags);
    // made_flag selects the made layout for the key and window reads.
    result->header |= made_flag;
    return result;
}

// Every event forms, and molds, as the five characters "event", whatever its fields.
int32_t form(const Cell*, Cell* out_string, int32_t part_limit) {
    string::append_text(out_string, "event");
    return part_limit - 5;
}

int32_t mold(const Cell* value, Cell* out_string, bool, bool, bool, int32_t part_limit, int32_t) {
    return form(value, out_string, part_limit);
}

// Any two events are equal; nothing is ordered.
int compare(const Cell*, const Cell* b, int code) {
    // Against another event, the equal, not-equal, strict-equal, same and find codes all return 0,
    // whatever the fields. Ordering codes and non-event operands report not_comparable.
    if (cell_type(b) != type_id::event) return compare_code::not_comparable;
    switch (code) {
    case compare_code::equal:
    case compare_code::not_equal:
    case compare_code::strict_equal:
    case compare_code::same:
    case compare_code::find:
        return 0;
    default:
        return compare_code::not_comparable;
    }
}

Cell* pick(Cell* series, int32_t index, const Cell* index_cell) {
    int32_t n = index;
    // A non-integer index must be a field word, so 'offset picks field 4. An integer cell takes
    // the place of index, and with no cell, index is used as given.
    if (index_cell && cell_type(index_cell) != type_id::integer) {
        n = field_index(index_cell);
        if (n < 0) {
            Cell arg = *index_cell;
            Cell kind;
            value::set_datatype(&kind, type_id::event);
            error::fire(error::Category::script, "cannot-use", &arg, &kind);
        }
    } else if (index_cell) {
        n = value::integer_of(index_cell);
    }
    // Any number outside 1..15 raises out-of-range, including a field number taken from a word.
    if (n < 1 || n > field::orientation) {
        Cell arg;
        value::set_integer(&arg, n);
        error::fire(error::Category::script, "out-of-range", &arg);
    }
    return read_field(series, n);
}

Cell* eval_path(Cell* parent, const Cell* selector, const Cell* new_value, const Cell* path, bool) {
    int32_t n = field_index(selector);
    Cell where;
    if (path)
        where = *path;
    else
        value::set_none(&where);
    // A selector that is not a field word raises invalid-path, naming the path (or none) and the
    // selector.
    if (n < 0) {
        Cell element = *selector;
        error::fire(error::Category::script, "invalid-path", &where, &element);
    }
    if (!new_value) return read_field(parent, n);
    // Only type can be set, and only to a word; any other field or value raises bad-path-set.
    if (n != field::type || cell_type(new_value) != type_id::word) {
        Cell element = *selector;
        error::fire(error::Category::script, "bad-path-set", &where, &element);
    }
    // Changes the parent cell's type id in place and raises for an unknown type name; the pushed
    // result is the new word.
    parent->data1 = type_of_word(new_value);
    return push_copy(*new_value);
}

} // namespace

// Ids are 1-based positions in type_names matched without regard to case, so "Key" gives 13; 0
// means no type has that name.
uint32_t type_id_of_symbol(uint32_t symbol) {
    const char* name = symbol::utf8_text(symbol);
    for (size_t i = 0; i < std::size(type_names); ++i)
        if (strcasecmp(name, type_names[i]) == 0) return static_cast<uint32_t>(i) + 1;
    return 0;
}

// Block: face or none, window none, the x and y truncated to an integer pair, and picked, which
// holds the wheel amount as a float for wheel events and the data integer otherwise. The record's
// flags are stored as they are, without made_flag.
Cell* make_from_record(Cell* out, const Record& record) {
    Cell* held = block::push_new(block_size);
    Cell c;
    if (record.face)
        c = *record.face;
    else
        value::set_none(&c);
    block::append_value(held, &c);
    value::set_none(&c);
    block::append_value(held, &c);
    pair::make_in(&c, static_cast<int32_t>(record.x), static_cast<int32_t>(record.y));
    block::append_value(held, &c);
    if (record.type == type::wheel)
        value::set_float(&c, record.wheel);
    else
        value::set_integer(&c, record.data);
    block::append_value(held, &c);
    value::set_cell(out, type_id::event, record.type, value::series_node(held), record.flags);
    stack::arguments.top = held;
    return out;
}

// event! gets six action slots (make, form, mold, eval_path, compare, pick) and is registered with
// parent 0.
void init() {
    datatype::SlotList slots;
    slots.set<action_slot::make>(&make)
        .set<action_slot::form>(&form)
        .set<action_slot::mold>(&mold)
        .set<action_slot::eval_path>(&eval_path)
        .set<action_slot::compare>(&compare)
        .set<action_slot::pick>(&pick);
    datatype::register_type(type_id::event, 0, "event!", slots);
}

} // namespace zep::event
