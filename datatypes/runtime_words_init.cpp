// Making the runtime word table at start-up (after the symbol table and the
// global context exist).
#include <cstring>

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

} // namespace

void init_runtime_words() {
    gc::add_mark_callback(mark_words);
    // Every name interned in one pass and the global words added in one go:
    // the same ids and global order as making them one at a time.
    constexpr uint32_t name_count =
        static_cast<uint32_t>(symbol::count) + static_cast<uint32_t>(global::count);
    zep::symbol::Spelling names[name_count];
    uint32_t ids[name_count];
    for (uint32_t i = 0; i < name_count; ++i) {
        const char* name = i < symbol::count ? symbol_names[i] : global_names[i - symbol::count];
        names[i] = {reinterpret_cast<const unsigned char*>(name),
                    static_cast<uint32_t>(std::strlen(name))};
    }
    zep::symbol::intern_all(names, name_count, ids);
    for (uint32_t i = 0; i < symbol::count; ++i) symbols[i] = ids[i];
    context::add_globals(ids + symbol::count, global::count);
    for (uint32_t i = 0; i < global::count; ++i) {
        value::set_none(&globals[i]);
        word::make_at(ids[symbol::count + i], &globals[i]);
    }
    for (uint32_t i = 0; i < symbol_word::count; ++i) {
        // These spellings are runtime symbols already; the word reuses the id.
        uint32_t id = 0;
        for (uint32_t s = 0; s < symbol::count && !id; ++s)
            if (std::strcmp(symbol_names[s], symbol_word_names[i]) == 0) id = symbols[s];
        value::set_none(&symbol_words[i]);
        word::make_at(id, &symbol_words[i]);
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
