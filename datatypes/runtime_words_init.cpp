// Making the runtime word table at start-up (after the symbol table and the
// global context exist).

#include "datatypes/context.h"
#include "datatypes/runtime_words.h"
#include "datatypes/word.h"
#include "runtime/collector.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"

namespace zep::words {

namespace {

template <size_t N> void mark_array(Cell (&cells)[N]) {
    gc::mark_cells(cells, cells + N);
}

// The word cells kept outside any series.
void mark_words() {
    mark_array(globals);
    mark_array(symbol_words);
    mark_array(refinements);
    gc::mark_cells(&internal_ooo, &internal_ooo + 1);
}

// The spellings' lengths, known when compiling.
#define ZEP_WORD_LENGTH(name, text) static_cast<uint32_t>(sizeof(text) - 1),
constexpr uint32_t symbol_lengths[symbol::count] = {ZEP_RUNTIME_SYMBOLS(ZEP_WORD_LENGTH)};
constexpr uint32_t global_lengths[global::count] = {ZEP_GLOBAL_WORDS(ZEP_WORD_LENGTH)};
#undef ZEP_WORD_LENGTH

// The names' hashes, made when compiling, in interning order: the runtime
// symbols, then the global words.
constexpr uint32_t name_count =
    static_cast<uint32_t>(symbol::count) + static_cast<uint32_t>(global::count);
#define ZEP_WORD_HASH(name, text)                                                                  \
    zep::symbol::constant_name_hash(text, static_cast<uint32_t>(sizeof(text) - 1)),
constexpr uint32_t name_hashes[name_count] = {ZEP_RUNTIME_SYMBOLS(ZEP_WORD_HASH)
                                                  ZEP_GLOBAL_WORDS(ZEP_WORD_HASH)};
#undef ZEP_WORD_HASH

// Each symbol word's spelling is a runtime symbol's: its position among
// them, found when compiling.
constexpr bool same_text(const char* a, const char* b) {
    while (*a && *a == *b) ++a, ++b;
    return *a == *b;
}
struct SymbolWordPositions {
    uint16_t at[symbol_word::count];
};
constexpr SymbolWordPositions symbol_word_positions() {
#define ZEP_WORD_TEXT(name, text) text,
    constexpr const char* symbol_texts[] = {ZEP_RUNTIME_SYMBOLS(ZEP_WORD_TEXT)};
    constexpr const char* word_texts[] = {ZEP_SYMBOL_WORDS(ZEP_WORD_TEXT)};
#undef ZEP_WORD_TEXT
    SymbolWordPositions positions{};
    for (uint32_t i = 0; i < symbol_word::count; ++i) {
        positions.at[i] = symbol::count;
        for (uint32_t s = 0; s < symbol::count; ++s)
            if (same_text(symbol_texts[s], word_texts[i])) {
                positions.at[i] = static_cast<uint16_t>(s);
                break;
            }
    }
    return positions;
}
constexpr SymbolWordPositions symbol_word_at = symbol_word_positions();
constexpr bool all_symbol_words_found() {
    for (uint16_t at : symbol_word_at.at)
        if (at >= symbol::count) return false;
    return true;
}
static_assert(all_symbol_words_found(), "a symbol word's spelling is not a runtime symbol");

} // namespace

void init_runtime_words() {
    gc::add_mark_callback(mark_words);
    // Every name interned in one pass and the global words added in one go:
    // the same ids and global order as making them one at a time.
    zep::symbol::Spelling names[name_count];
    uint32_t ids[name_count];
    for (uint32_t i = 0; i < name_count; ++i) {
        bool runtime = i < symbol::count;
        const char* name = runtime ? symbol_names[i] : global_names[i - symbol::count];
        uint32_t length = runtime ? symbol_lengths[i] : global_lengths[i - symbol::count];
        names[i] = {reinterpret_cast<const unsigned char*>(name), length};
    }
    zep::symbol::intern_all(names, name_count, ids, name_hashes);
    for (uint32_t i = 0; i < symbol::count; ++i) symbols[i] = ids[i];
    context::add_globals(ids + symbol::count, global::count);
    for (uint32_t i = 0; i < global::count; ++i) {
        value::set_none(&globals[i]);
        word::make_at(ids[symbol::count + i], &globals[i]);
    }
    // These spellings are runtime symbols already; each word reuses the id,
    // and the global words the new ones need are added in one go too.
    uint32_t word_ids[symbol_word::count];
    for (uint32_t i = 0; i < symbol_word::count; ++i) word_ids[i] = symbols[symbol_word_at.at[i]];
    context::add_globals(word_ids, symbol_word::count);
    for (uint32_t i = 0; i < symbol_word::count; ++i) {
        value::set_none(&symbol_words[i]);
        word::make_at(word_ids[i], &symbol_words[i]);
    }
    stack::frame_names = {symbol_of_global(global::body), symbol_of_global(global::anon),
                          symbol_of(symbol::self)};
}

void init_refinement_words() {
    for (uint32_t i = 0; i < refinement::count; ++i)
        refinements[i] = *zep::refinement::make_from_text(refinement_names[i]);
}

void init_internal_words() {
    value::set_word(&internal_ooo, type_id::issue, 0, zep::symbol::make("ooo"));
}

} // namespace zep::words
