// The spec grammar of function!, func and the other function makers.
#include "datatypes/function.h"
#include "datatypes/function_internal.h"
#include "datatypes/word.h"
#include "runtime/base/raise.h"
#include "runtime/gc_roots.h"

namespace zep::function {

using namespace detail;

namespace {

// Every element of a type block must be a datatype!, a typeset! or a word
// whose value is one of those (or a word).
void check_type_block(const Cell* block) {
    // The block cell is copied and rooted so the block stays reachable while words in it are
    // looked up.
    Cell types = *block;
    gc::Root root(&types);
    Ref node = value::series_node(&types);
    for (int32_t i = head_of(&types); i < tail_of(node); ++i) {
        Cell element = *cell_at(node, i);
        uint8_t type = cell_type(&element);
        if (type == type_id::datatype || type == type_id::typeset) continue;
        if (type == type_id::word) {
            // A word names a type through its value. A word whose value is a datatype!, a typeset!
            // or another word passes. Anything else raises invalid-type-spec naming that element.
            uint8_t named = cell_type(word::get_checked(&element));
            if (named == type_id::datatype || named == type_id::typeset || named == type_id::word)
                continue;
        }
        error::fire(error::Category::script, "invalid-type-spec", &element);
    }
}

// What may stand right after a refinement: an argument word, another refinement, a set-word or a
// doc string. A type block directly after a refinement is refused.
bool may_follow_refinement(uint8_t type) {
    return is_argument_type(type) || type == type_id::refinement || type == type_id::set_word ||
           type == type_id::string;
}

// A word (argument or refinement) that repeats an earlier one's canonical
// symbol raises dup-vars, naming the repeat of the first word that has one.
// The canonical ids of up to 64 words are gathered first (the alias table
// read once); a longer spec compares the pairs by symbol.
void check_duplicates(Ref spec, int32_t head, int32_t tail) {
    auto is_spec_word = [](const Cell* c) {
        return is_argument_type(cell_type(c)) || cell_type(c) == type_id::refinement;
    };
    auto fire_repeated = [](const Cell* c) {
        Cell repeated = *c;
        error::fire(error::Category::script, "dup-vars", &repeated);
    };
    // The gathering loop stops once 64 words are stored, so afterwards i below tail tells that the
    // spec held more spec words than fit.
    constexpr int32_t gathered = 64;
    uint32_t canonical[gathered];
    int32_t at[gathered];
    int32_t count = 0;
    const symbol::Aliases aliases;
    int32_t i = head;
    for (; i < tail && count < gathered; ++i) {
        const Cell* c = cell_at(spec, i);
        if (!is_spec_word(c)) continue;
        canonical[count] = aliases.resolve(value::word_symbol(c));
        at[count++] = i;
    }
    // Everything fit, so the gathered ids are compared pairwise. Example: [a b /c a] fires on the
    // second a (index 3), since the pair (0, 3) is found first.
    if (i >= tail) {
        for (int32_t a = 0; a < count; ++a)
            for (int32_t b = a + 1; b < count; ++b)
                if (canonical[a] == canonical[b]) fire_repeated(cell_at(spec, at[b]));
        return;
    }
    // The spec is too long for the array: a quadratic pass over every pair of cells, resolving
    // each symbol through same_symbol instead of the alias snapshot.
    for (i = head; i < tail; ++i) {
        const Cell* a = cell_at(spec, i);
        if (!is_spec_word(a)) continue;
        for (int32_t j = i + 1; j < tail; ++j) {
            const Cell* b = cell_at(spec, j);
            if (is_spec_word(b) && same_symbol(value::word_symbol(a), value::word_symbol(b)))
                fire_repeated(b);
        }
    }
}

} // namespace

// Checks the whole spec grammar and answers trace flags taken from an optional leading attribute
// block. Any break in the grammar raises bad-func-def with the whole spec.
uint32_t check_spec(const Cell* spec_in) {
    Cell spec = *spec_in;
    gc::Root root(&spec);
    Ref node = value::series_node(&spec);
    int32_t i = head_of(&spec);
    uint32_t flags = 0;
    // The cell at index k, found again after each call that may allocate.
    auto at = [&](int32_t k) { return cell_at(value::series_node(&spec), k); };
    auto tail = [&] { return tail_of(value::series_node(&spec)); };
    // Past the tail this answers 0, so the look-aheads at i + 1 and i + 2 below need no separate
    // bounds test.
    auto type_at = [&](int32_t k) { return k < tail() ? cell_type(at(k)) : uint8_t{0}; };

    // A leading block holds attribute words only. trace and no-trace each set their own flag bit,
    // and both may be set.
    if (type_at(i) == type_id::block) {
        Cell attributes = *at(i);
        Ref a = value::series_node(&attributes);
        for (int32_t k = head_of(&attributes); k < tail_of(a); ++k) {
            const Cell* attribute = cell_at(a, k);
            if (cell_type(attribute) != type_id::word) fire_bad_def(&spec);
            if (is_symbol(attribute, words::symbol::trace)) flags |= flag::trace;
            if (is_symbol(attribute, words::symbol::no_trace)) flags |= flag::no_trace;
        }
        ++i;
    }
    bool after_local = false;
    bool after_return = false;
    while (i < tail()) {
        uint8_t type = type_at(i);
        if (type == type_id::string) {
            ++i;
        } else if (is_argument_type(type)) {
            // After /local only plain words may follow. After return:, argument words are refused
            // until a /local has come.
            if ((after_local && type != type_id::word) || (after_return && !after_local))
                fire_bad_def(&spec);
            // A doc string may not sit between a word and its type block; the types must come
            // first.
            if (type_at(i + 1) == type_id::string && type_at(i + 2) == type_id::block)
                fire_bad_def(&spec);
            if (type_at(i + 1) == type_id::block) {
                Cell types = *at(i + 1);
                check_type_block(&types);
                i += 2;
            } else {
                ++i;
            }
        } else if (type == type_id::set_word) {
            // The only set-word allowed is return:. It may appear once, before /local, and must
            // carry a type block.
            if (!is_symbol(at(i), words::symbol::return_) || after_return || after_local)
                fire_bad_def(&spec);
            after_return = true;
            if (type_at(i + 1) != type_id::block) fire_bad_def(&spec);
            uint8_t next = type_at(i + 2);
            // After return: [types] only a refinement or a doc string may come, or the spec ends
            // there.
            if (i + 2 < tail() && next != type_id::refinement && next != type_id::string)
                fire_bad_def(&spec);
            Cell types = *at(i + 1);
            check_type_block(&types);
            i += 2;
        } else if (type == type_id::refinement) {
            // /local switches on local mode. Any other refinement after /local or return: is
            // refused.
            if (is_local(at(i)))
                after_local = true;
            else if (after_local || after_return)
                fire_bad_def(&spec);
            if (i + 1 < tail() && !may_follow_refinement(type_at(i + 1))) fire_bad_def(&spec);
            ++i;
        } else {
            fire_bad_def(&spec);
        }
    }
    // The node is read again because the checks above may have allocated.
    node = value::series_node(&spec);
    check_duplicates(node, head_of(&spec), tail_of(node));
    return flags;
}

} // namespace zep::function
