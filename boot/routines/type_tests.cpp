#include "boot/routines/type_tests.h"

#include <array>
#include <iterator>
#include <string_view>
#include <utility>

#include "boot/routines/codes.h"
#include "datatypes/context.h"
#include "datatypes/typeset.h"
#include "runtime/hashtable.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"

namespace zep::boot::routines {

namespace {

#define DATATYPE_SPEC "{Returns true if the value is this type} value [any-type!] return: [logic!]"
#define TYPESET_SPEC(name)                                                                         \
    "{Returns true if the value is any type of " name "} value [any-type!] return: [logic!]"

// A datatype test: the value's type id against one id, nothing else.
template <uint8_t Type> const Cell* is_type(Cell* const* arguments, int32_t) {
    return answer(cell_type(arguments[0]) == Type);
}

// The typeset words, in the order of the typeset tests.
constexpr std::string_view typeset_words[] = {
    "any-list!",   "any-block!", "any-function!", "any-object!", "any-path!",
    "any-string!", "any-word!",  "series!",       "number!",     "immediate!",
    "scalar!",     "all-word!",  "any-point!",    "planar!",
};

constexpr size_t typeset_word_count = std::size(typeset_words);

// Where each typeset word was last found: its symbol and its index in the
// global context. Both are only guesses, checked before use (the symbol by
// its spelling, the index by the word there), so a runtime made again or a
// global context that changed costs one lookup, never a wrong typeset.
struct TypesetWord {
    uint32_t symbol = 0;
    int32_t index = -1;
};
TypesetWord typeset_places[typeset_word_count];

// True when symbol id names exactly this spelling. Allocates nothing.
bool spells(uint32_t id, std::string_view name) {
    symbol::Aliases symbols;
    if (id == 0 || id > symbols.count) return false;
    Ref bytes = symbols.cells[id - 1].data3;
    if (bytes == 0) return false;
    SeriesBuffer* b = node_buffer(bytes);
    const unsigned char* spelling = buffer_head(b);
    if (b->tail - b->head != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i)
        if (spelling[i] != static_cast<unsigned char>(name[i])) return false;
    return true;
}

// The value the global word of typeset test `word` holds now, looked up by
// name only when the remembered place no longer holds that word. A missing
// word raises as a lookup by name does.
const Cell* typeset_word_value(size_t word) {
    TypesetWord& place = typeset_places[word];
    if (!spells(place.symbol, typeset_words[word])) {
        place.symbol = symbol::make_from_text(
            reinterpret_cast<const unsigned char*>(typeset_words[word].data()),
            static_cast<uint32_t>(typeset_words[word].size()));
        place.index = -1;
    }
    Ref global = context::global;
    uint32_t canonical = symbol::resolve(place.symbol);
    if (place.index < 0 || static_cast<uint32_t>(place.index) >= context::word_count(global) ||
        symbol::resolve(value::word_symbol(context::word_at(global, place.index))) != canonical) {
        place.index = context::find_symbol(global, place.symbol, true);
        if (place.index < 0) return context::value_of_symbol(global, place.symbol);
    }
    return context::value_at(global, place.index);
}

// A typeset test: the value's type id against the typeset its word holds
// now (a word that holds no typeset matches nothing).
template <size_t Word> const Cell* is_in_typeset(Cell* const* arguments, int32_t) {
    static_assert(Word < typeset_word_count);
    const Cell* typeset = typeset_word_value(Word);
    return answer(typeset && cell_type(typeset) == type_id::typeset &&
                  typeset::has_type(typeset, cell_type(arguments[0])));
}

// Start-up order.
constexpr Definition tests[] = {
    {"bitset?", DATATYPE_SPEC, is_type<30>, nullptr},
    {"binary?", DATATYPE_SPEC, is_type<41>, nullptr},
    {"block?", DATATYPE_SPEC, is_type<5>, nullptr},
    {"char?", DATATYPE_SPEC, is_type<10>, nullptr},
    {"email?", DATATYPE_SPEC, is_type<45>, nullptr},
    {"file?", DATATYPE_SPEC, is_type<8>, nullptr},
    {"float?", DATATYPE_SPEC, is_type<12>, nullptr},
    {"get-path?", DATATYPE_SPEC, is_type<28>, nullptr},
    {"get-word?", DATATYPE_SPEC, is_type<18>, nullptr},
    {"hash?", DATATYPE_SPEC, is_type<36>, nullptr},
    {"integer?", DATATYPE_SPEC, is_type<11>, nullptr},
    {"issue?", DATATYPE_SPEC, is_type<20>, nullptr},
    {"lit-path?", DATATYPE_SPEC, is_type<26>, nullptr},
    {"lit-word?", DATATYPE_SPEC, is_type<17>, nullptr},
    {"logic?", DATATYPE_SPEC, is_type<4>, nullptr},
    {"map?", DATATYPE_SPEC, is_type<40>, nullptr},
    {"none?", DATATYPE_SPEC, is_type<3>, nullptr},
    {"pair?", DATATYPE_SPEC, is_type<37>, nullptr},
    {"paren?", DATATYPE_SPEC, is_type<6>, nullptr},
    {"path?", DATATYPE_SPEC, is_type<25>, nullptr},
    {"percent?", DATATYPE_SPEC, is_type<38>, nullptr},
    {"refinement?", DATATYPE_SPEC, is_type<19>, nullptr},
    {"set-path?", DATATYPE_SPEC, is_type<27>, nullptr},
    {"set-word?", DATATYPE_SPEC, is_type<16>, nullptr},
    {"string?", DATATYPE_SPEC, is_type<7>, nullptr},
    {"tag?", DATATYPE_SPEC, is_type<44>, nullptr},
    {"time?", DATATYPE_SPEC, is_type<43>, nullptr},
    {"typeset?", DATATYPE_SPEC, is_type<33>, nullptr},
    {"tuple?", DATATYPE_SPEC, is_type<39>, nullptr},
    {"unset?", DATATYPE_SPEC, is_type<2>, nullptr},
    {"url?", DATATYPE_SPEC, is_type<9>, nullptr},
    {"word?", DATATYPE_SPEC, is_type<15>, nullptr},
    {"image?", DATATYPE_SPEC, is_type<53>, nullptr},
    {"date?", DATATYPE_SPEC, is_type<47>, nullptr},
    {"money?", DATATYPE_SPEC, is_type<49>, nullptr},
    {"ref?", DATATYPE_SPEC, is_type<50>, nullptr},
    {"point2D?", DATATYPE_SPEC, is_type<51>, nullptr},
    {"point3D?", DATATYPE_SPEC, is_type<52>, nullptr},
    {"handle?", DATATYPE_SPEC, is_type<46>, nullptr},
    {"error?", DATATYPE_SPEC, is_type<34>, nullptr},
    {"action?", DATATYPE_SPEC, is_type<22>, nullptr},
    {"native?", DATATYPE_SPEC, is_type<21>, nullptr},
    {"datatype?", DATATYPE_SPEC, is_type<1>, nullptr},
    {"function?", DATATYPE_SPEC, is_type<24>, nullptr},
    {"object?", DATATYPE_SPEC, is_type<32>, nullptr},
    {"op?", DATATYPE_SPEC, is_type<23>, nullptr},
    {"routine?", DATATYPE_SPEC, is_type<29>, nullptr},
    {"vector?", DATATYPE_SPEC, is_type<35>, nullptr},
    {"any-list?", TYPESET_SPEC("any-list"), is_in_typeset<0>, nullptr},
    {"any-block?", TYPESET_SPEC("any-block"), is_in_typeset<1>, nullptr},
    {"any-function?", TYPESET_SPEC("any-function"), is_in_typeset<2>, nullptr},
    {"any-object?", TYPESET_SPEC("any-object"), is_in_typeset<3>, nullptr},
    {"any-path?", TYPESET_SPEC("any-path"), is_in_typeset<4>, nullptr},
    {"any-string?", TYPESET_SPEC("any-string"), is_in_typeset<5>, nullptr},
    {"any-word?", TYPESET_SPEC("any-word"), is_in_typeset<6>, nullptr},
    {"series?", TYPESET_SPEC("series"), is_in_typeset<7>, nullptr},
    {"number?", TYPESET_SPEC("number"), is_in_typeset<8>, nullptr},
    {"immediate?", TYPESET_SPEC("immediate"), is_in_typeset<9>, nullptr},
    {"scalar?", TYPESET_SPEC("scalar"), is_in_typeset<10>, nullptr},
    {"all-word?", TYPESET_SPEC("all-word"), is_in_typeset<11>, nullptr},
    {"any-point?", TYPESET_SPEC("any-point"), is_in_typeset<12>, nullptr},
    {"planar?", TYPESET_SPEC("planar"), is_in_typeset<13>, nullptr},
};

} // namespace

std::span<const Definition> type_tests() {
    return tests;
}

} // namespace zep::boot::routines
