// One row of facts per type id, the single place that groups the types: where
// a cell's managed references live (read by the collector), which payload
// words the value hash covers, and the families the type belongs to (read by
// type_sets.h and the conversions). Constant data, indexed by any 8-bit type
// id; ids without a row have no references, hash to 0 and join no family.
#pragma once
#include <array>
#include <cstdint>

#include "runtime/cell.h"

namespace zep::type_table {

// Where a cell's managed references live. A node names a series whose buffer
// alone is marked; a block is a node of cells, marked through (a context is
// a block of cells too); a table is a hash table record.
enum class Refs : uint8_t {
    none,
    block_2,         // data2 a block: block!, paren! and the paths
    node_2,          // data2 a series of units: bitset!, vector!, binary!
    nodes_2_3,       // data2 and data3 nodes: a text and its cached conversion, a symbol's names
    block_1,         // data1 a context: the words but issue!
    blocks_1_3,      // data1 the context, data3 the change-handler record: any object
    blocks_1_2_3,    // data1 the context, data2 and data3 blocks: function!, routine!
    blocks_2_3,      // data2 and data3 blocks: native!, action!
    op,              // as native!, and data1 the context when it wraps a function or routine
    block_2_table_3, // data2 the block, data3 its table: hash!, map!
    context,         // data1 the word table, data2 the values' block unless they are on the stack
    handle,          // data3 an index into the handle table, negative when none
    image,           // data2 a node when set, whose release the image layer hears of
    event,           // data2 a block when the event carries one (0: none)
};

// How the value hash reads a cell.
enum class Hash : uint8_t {
    zero,        // no hash: every value of the type hashes to 0
    unset,       // the constant -2
    none,        // the constant -1
    mix,         // the finaliser of payload word `first`
    words,       // MurmurHash3 of payload words first .. first + count - 1
    text,        // the code points from head to tail
    symbol_name, // the symbol's name
    word_symbol, // the word's canonical symbol
    tuple,       // the tuple's bytes
    binary,      // the bytes from head to tail
    money,       // the canonical form's 16 bytes
    date,        // the moment named, as canonical_date gives it
};

// Families, one bit each, named after the language's typesets.
namespace family {
constexpr uint16_t any_string = 1 << 0; // string! file! url! tag! email! ref!
constexpr uint16_t any_list = 1 << 1;   // block! paren! hash!
constexpr uint16_t any_path = 1 << 2;   // path! lit-path! set-path! get-path!
constexpr uint16_t any_block = any_list | any_path;
constexpr uint16_t any_word = 1 << 3;     // word! set-word! lit-word! get-word!
constexpr uint16_t number = 1 << 4;       // integer! float! percent!
constexpr uint16_t other_series = 1 << 5; // binary! image! vector!
constexpr uint16_t series = any_block | any_string | other_series;
// Not a typeset: the hash of a value of the type names a node, so it changes
// when the collector moves nodes and tables keyed by it must be rehashed.
constexpr uint16_t hashed_by_node = 1 << 6;
} // namespace family

struct Facts {
    Refs refs = Refs::none;
    Hash hash = Hash::zero;
    uint8_t hash_first = 0; // Hash::mix and Hash::words: the first payload word (1-3)
    uint8_t hash_count = 0; // Hash::words: how many words
    uint16_t families = 0;
};

namespace detail {

struct Row {
    uint8_t type;
    Facts facts;
};

constexpr Facts f(Refs refs, Hash hash, uint16_t families = 0) {
    return {refs, hash, 0, 0, families};
}
constexpr Facts mixed(Refs refs, uint8_t word, uint16_t families = 0) {
    return {refs, Hash::mix, word, 1, families};
}
constexpr Facts words(Refs refs, uint8_t first, uint8_t count, uint16_t families = 0) {
    return {refs, Hash::words, first, count, families};
}

using namespace family;
namespace t = type_id;
constexpr uint16_t list_by_node = any_list | hashed_by_node;
constexpr uint16_t path_by_node = any_path | hashed_by_node;

// clang-format off
constexpr Row rows[] = {
    {t::datatype,   mixed(Refs::none, 1)},
    {t::unset,      f(Refs::none, Hash::unset)},
    {t::none,       f(Refs::none, Hash::none)},
    {t::logic,      mixed(Refs::none, 1)},
    {t::block,      words(Refs::block_2, 1, 2, list_by_node)},
    {t::paren,      words(Refs::block_2, 1, 2, list_by_node)},
    {t::string,     f(Refs::nodes_2_3, Hash::text, any_string)},
    {t::file,       f(Refs::nodes_2_3, Hash::text, any_string)},
    {t::url,        f(Refs::nodes_2_3, Hash::text, any_string)},
    {t::char_,      mixed(Refs::none, 2)},
    {t::integer,    mixed(Refs::none, 2, number)},
    {t::float_,     words(Refs::none, 2, 2, number)},
    {t::symbol,     f(Refs::nodes_2_3, Hash::symbol_name)},
    {t::context,    f(Refs::context, Hash::zero)},
    {t::word,       f(Refs::block_1, Hash::word_symbol, any_word)},
    {t::set_word,   f(Refs::block_1, Hash::word_symbol, any_word)},
    {t::lit_word,   f(Refs::block_1, Hash::word_symbol, any_word)},
    {t::get_word,   f(Refs::block_1, Hash::word_symbol, any_word)},
    {t::refinement, f(Refs::block_1, Hash::word_symbol)},
    {t::issue,      f(Refs::none, Hash::word_symbol)},
    {t::native,     mixed(Refs::blocks_2_3, 3, hashed_by_node)},
    {t::action,     mixed(Refs::blocks_2_3, 3, hashed_by_node)},
    {t::op,         words(Refs::op, 1, 3, hashed_by_node)},
    {t::function,   words(Refs::blocks_1_2_3, 1, 3, hashed_by_node)},
    {t::path,       words(Refs::block_2, 1, 2, path_by_node)},
    {t::lit_path,   words(Refs::block_2, 1, 2, path_by_node)},
    {t::set_path,   words(Refs::block_2, 1, 2, path_by_node)},
    {t::get_path,   words(Refs::block_2, 1, 2, path_by_node)},
    {t::routine,    f(Refs::blocks_1_2_3, Hash::zero)},
    {t::bitset,     f(Refs::node_2, Hash::zero)},
    {t::triple,     words(Refs::none, 1, 3)},
    {t::object,     mixed(Refs::blocks_1_3, 1, hashed_by_node)},
    {t::typeset,    words(Refs::none, 1, 3)},
    {t::error,      mixed(Refs::blocks_1_3, 1, hashed_by_node)},
    {t::vector,     f(Refs::node_2, Hash::zero, other_series)},
    {t::hash,       words(Refs::block_2_table_3, 1, 2, list_by_node)},
    {t::pair,       words(Refs::none, 2, 2)},
    {t::percent,    words(Refs::none, 2, 2, number)},
    {t::tuple,      f(Refs::none, Hash::tuple)},
    {t::map,        mixed(Refs::block_2_table_3, 2, hashed_by_node)},
    {t::binary,     f(Refs::node_2, Hash::binary, other_series)},
    {t::series,     f(Refs::none, Hash::zero)},
    {t::time,       words(Refs::none, 2, 2)},
    {t::tag,        f(Refs::nodes_2_3, Hash::text, any_string)},
    {t::email,      f(Refs::nodes_2_3, Hash::text, any_string)},
    {t::handle,     mixed(Refs::handle, 2)},
    {t::date,       f(Refs::none, Hash::date)},
    {t::port,       mixed(Refs::blocks_1_3, 1, hashed_by_node)},
    {t::money,      f(Refs::none, Hash::money)},
    {t::ref,        f(Refs::nodes_2_3, Hash::text, any_string)},
    {t::point2d,    words(Refs::none, 1, 2)},
    {t::point3d,    words(Refs::none, 1, 3)},
    {t::image,      words(Refs::image, 1, 2, other_series | hashed_by_node)},
    {t::event,      mixed(Refs::event, 2, hashed_by_node)},
};
// clang-format on

// Every type id from datatype! to event! has exactly one row.
constexpr bool rows_cover_each_type_once() {
    uint8_t expected = t::datatype;
    for (const Row& row : rows)
        if (row.type != expected++) return false;
    return expected == t::event + 1;
}
static_assert(rows_cover_each_type_once(), "one row per type id, in id order");

constexpr std::array<Facts, 256> build() {
    std::array<Facts, 256> table{};
    for (const Row& row : rows) table[row.type] = row.facts;
    return table;
}

} // namespace detail

inline constexpr std::array<Facts, 256> facts = detail::build();

inline const Facts& of(uint8_t type) {
    return facts[type];
}

inline bool in(uint8_t type, uint16_t families) {
    return (facts[type].families & families) != 0;
}

} // namespace zep::type_table
