// Contexts: creation, word lookup and addition, setting and getting values,
// binding (one word, or a whole block deeply), building from a block, and
// cloning; the global context; the context! datatype.
#include "datatypes/context.h"

#include <algorithm>
#include <cstring>

#include <emmintrin.h>
#include <vector>

#include "datatypes/cycles.h"
#include "datatypes/function.h"
#include "datatypes/registry.h"
#include "datatypes/runtime_words.h"
#include "datatypes/word.h"
#include "runtime/base/raise.h"
#include "runtime/collector.h"
#include "runtime/gc_roots.h"
#include "runtime/hashtable.h"
#include "runtime/hashtable_internal.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/type_sets.h"
#include "runtime/value_make.h"

namespace zep::context {

Ref global = 0;
ObjectHooks object_hooks = {nullptr, nullptr};

namespace {

// Word lists up to this many words are searched by a scan rather than
// through their hash index (find_symbol).
constexpr uint32_t short_word_list = 4;

// What binding keeps by canonical symbol id: the index + 1 of the symbol's
// word in the global context (0: not asked yet, or past 65,534), and, while a
// block is bound to a small context, of its word there (0: none). Four bytes
// an entry, so that start-up's thousand symbols share one page.
struct SymbolSlots {
    uint16_t global;
    uint8_t bind;
};

// Entries by symbol id, zero for an id never set. The first ids live in
// static storage, page-aligned with the bookkeeping first, whose pages cost
// only when first written; the ids past them go to the heap.
class alignas(4096) SymbolTable {
  public:
    SymbolSlots get(uint32_t id) const {
        if (id < fixed_count) return fixed_[id];
        id -= fixed_count;
        return id < more_.size() ? more_[id] : SymbolSlots{};
    }
    SymbolSlots& at(uint32_t id) {
        if (id < fixed_count) {
            high_ = std::max(high_, id + 1);
            return fixed_[id];
        }
        id -= fixed_count;
        if (id >= more_.size()) more_.resize(std::max<size_t>(id + 1, more_.size() * 2));
        return more_[id];
    }
    void clear() {
        std::fill(fixed_, fixed_ + high_, SymbolSlots{});
        high_ = 0;
        more_.clear();
    }

    bool binding = false; // a BindIndex is open

  private:
    static constexpr uint32_t fixed_count = 8192;
    uint32_t high_ = 0; // one past the highest static entry handed out
    std::vector<SymbolSlots> more_;
    SymbolSlots fixed_[fixed_count] = {};
};

// Global answers never go stale: a global word keeps its index for the
// context's life, and the first word of a canonical symbol stays the one an
// any-case lookup finds. init_global clears the table.
SymbolTable symbol_slots;

// global_index's first lookup of a canonical symbol, kept out of line so
// that the lookups answered from the table stay short.
[[gnu::noinline]] int32_t add_global_index(uint32_t symbol, uint32_t canonical) {
    Cell probe;
    value::set_word(&probe, type_id::word, global, symbol);
    int32_t index = add_word(global, &probe);
    uint32_t symbols = symbol::count();
    if (canonical <= symbols && index < UINT16_MAX - 1)
        symbol_slots.at(canonical).global = static_cast<uint16_t>(index + 1);
    return index;
}

[[noreturn]] void fire_script(const char* id, const Cell* word) {
    Cell argument = *word;
    error::fire(error::Category::script, id, &argument);
}

[[noreturn]] void fire_symbol(const char* id, uint32_t symbol) {
    Cell word;
    value::set_word(&word, type_id::word, 0, symbol);
    error::fire(error::Category::script, id, &word);
}

uint32_t self_symbol() {
    // The runtime words hold it once they are made (start-up makes them
    // right after the symbol table).
    uint32_t known = words::symbol_of(words::symbol::self);
    return known ? known : symbol::make("self");
}

bool values_live_on_stack(Ref context) {
    return (header(context)->header & flag::values_on_stack) != 0;
}

// Moves values kept in the context's own buffer to a values series of
// their own, with room for one more (a word is being added), before the
// values grow. Cells kept at the old place are stale from here on: the
// move counts as a buffer move. The context is rooted. Allocates.
void separate_values(Ref context) {
    if (!(header(context)->header & flag::values_inline)) return;
    uint32_t count = node_cell_count(context) - 2;
    Ref values_node = series::alloc_cells(count + 1);
    SeriesBuffer* v = node_buffer(values_node);
    Cell* h = header(context);
    std::copy_n(h + 2, count, reinterpret_cast<Cell*>(buffer_head(v)));
    v->tail = v->head + count * sizeof(Cell);
    h->data2 = values_node;
    h->header &= ~flag::values_inline;
    SeriesBuffer* b = node_buffer(context);
    b->tail = b->head + 2 * sizeof(Cell);
    ++memory::buffer_moves;
}

// Appends an unset! value for a new word unless the values live on the stack.
void append_value(Ref context) {
    if (values_live_on_stack(context)) return;
    gc::RootRef keep(context);
    separate_values(context);
    series::alloc_tail_cell(node_buffer(header(context)->data2));
}

// The context's word list, first copied for it alone when it is shared
// with copies of a prototype (before a word is added). The context is
// rooted: the copy may renumber its node. Allocates (only when shared).
Ref own_word_table(Ref& context) {
    Ref table = word_table(context);
    if (!hash::word_list_shared(table)) [[likely]]
        return table;
    gc::RootRef keep(context);
    Ref own = hash::copy_word_list(table);
    header(context)->data1 = own;
    Cell* words = node_cells(word_block(context));
    uint32_t count = word_count(context);
    for (uint32_t i = 0; i < count; ++i) words[i].data1 = context;
    return own;
}

Cell* store(Cell* slot, const Cell* value) {
    Cell copy = *value;
    *slot = copy;
    return slot;
}

bool is_bindable_word(uint8_t type) {
    return type >= type_id::word && type <= type_id::refinement;
}

// A small context's word indexes by canonical symbol id, for binding a
// block to it: one array read per word in place of a probe of the context's
// word table (start-up binds the library's object bodies, and every function
// body is bound). Filled when made and cleared when it goes, also when an
// error unwinds the bind; a bind that starts while one is open (none does
// today) probes the table instead.
class BindIndex {
  public:
    explicit BindIndex(Ref context) {
        uint32_t count = word_count(context);
        if (symbol_slots.binding || count > capacity) return;
        uint32_t symbols = symbol::count();
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t canonical = symbol::resolve(word_at(context, static_cast<int32_t>(i))->data2);
            if (canonical > symbols) { // no such symbol: leave it to the word table
                clear_filled();
                return;
            }
            SymbolSlots& slots = symbol_slots.at(canonical);
            if (slots.bind != 0) continue;
            slots.bind = static_cast<uint8_t>(i + 1);
            filled_[filled_count_++] = canonical;
        }
        symbol_slots.binding = active_ = true;
    }
    ~BindIndex() {
        if (!active_) return;
        clear_filled();
        symbol_slots.binding = false;
    }
    BindIndex(const BindIndex&) = delete;
    BindIndex& operator=(const BindIndex&) = delete;

    bool active() const { return active_; }
    // The word's index in the context (any case), or -1.
    int32_t find(uint32_t symbol) const {
        return symbol_slots.get(symbol::resolve(symbol)).bind - 1;
    }

  private:
    void clear_filled() {
        for (uint32_t i = 0; i < filled_count_; ++i) symbol_slots.at(filled_[i]).bind = 0;
        filled_count_ = 0;
    }

    // Above this many words, filling and clearing the index costs more than
    // the probes it saves on a small block.
    static constexpr uint32_t capacity = 64;
    uint32_t filled_[capacity];
    uint32_t filled_count_ = 0;
    bool active_ = false;
};

// The words of a context of at most short_word_list words, for binding a
// block to it: a scan of their symbols, then of their canonical ids, costs
// less than filling and clearing a BindIndex (an object made from a
// prototype binds its spec block to each new object).
class SmallIndex {
  public:
    explicit SmallIndex(Ref context) {
        uint32_t count = word_count(context);
        const Cell* words = node_cells(word_block(context));
        for (uint32_t i = 0; i < short_word_list; ++i) {
            symbols_[i] = i < count ? words[i].data2 : no_symbol;
            canonical_[i] = i < count ? aliases_.resolve(symbols_[i]) : no_symbol;
        }
    }
    bool active() const { return true; }
    // The word's index in the context (any case), or -1. A word list holds
    // each canonical symbol once, so an exact match is the one. The slots
    // past the words hold no_symbol, which no symbol id reaches, so every
    // slot is compared (a fixed count the compiler unrolls).
    int32_t find(uint32_t symbol) const {
        for (uint32_t i = 0; i < short_word_list; ++i)
            if (symbols_[i] == symbol) return static_cast<int32_t>(i);
        uint32_t canonical = aliases_.resolve(symbol);
        for (uint32_t i = 0; i < short_word_list; ++i)
            if (canonical_[i] == canonical) return static_cast<int32_t>(i);
        return -1;
    }

  private:
    static constexpr uint32_t no_symbol = UINT32_MAX;
    // Read once: binding allocates nothing, so the alias table stays put.
    const symbol::Aliases aliases_;
    uint32_t symbols_[short_word_list];
    uint32_t canonical_[short_word_list];
};

// Binds a block's words and, through the cycle stack, the blocks inside it;
// a block already being bound further out is not entered again. With a
// self_id (the symbol of self, else 0) that word is bound to the context
// itself. An active index answers the lookups. With Check, the answer says
// whether the context has every set-word of this block (not of the blocks
// inside it) from cell check_from on; otherwise it is true.
template <class Index, bool Check = false>
bool bind_block(Ref block, Ref context, uint32_t self_id, const Index& index,
                uint32_t check_from = 0) {
    if (cycles::find(block)) return !Check;
    // The block is entered on the cycle stack only before a block inside
    // it is bound: only those look for it there (most blocks bound hold
    // none). Where entering could fail (too deep), it is entered first, as
    // any walker would.
    bool entered = cycles::depth() >= cycles::max_levels;
    if (entered) cycles::push(block);
    bool all_known = true;
    uint32_t count = node_cell_count(block);
    Cell* cells = node_cells(block);
    for (uint32_t i = 0; i < count; ++i) {
        Cell* cell = cells + i;
        uint8_t type = cell_type(cell);
        if (type_set::is_block_like(type)) {
            if (!entered) {
                cycles::push(block);
                entered = true;
            }
            bind_block(value::series_node(cell), context, self_id, index);
            cells = node_cells(block); // entering it may have moved this buffer
        } else if (is_bindable_word(type)) {
            int32_t found = 0;
            if (self_id && type == type_id::word && cell->data2 == self_id) {
                cell->data1 = context;
                cell->data3 = static_cast<uint32_t>(-1);
            } else if (index.active()) {
                found = index.find(cell->data2);
                if (found >= 0) {
                    cell->data1 = context;
                    cell->data3 = static_cast<uint32_t>(found);
                }
            } else {
                found = bind_word(context, cell);
            }
            if (Check && found < 0 && type == type_id::set_word && i >= check_from)
                all_known = false;
        }
    }
    if (entered) cycles::pop();
    return all_known;
}

// The symbols of a spec's argument words (word!, get-word!, lit-word!,
// refinement!), in order, from the block's head.
void spec_word_symbols(const Cell* block, std::vector<uint32_t>& out);

// Makes the words of an unmade context from its owner's spec, with the
// collector off: what make_from_words makes.
void make_words_from_owner_spec(Ref context) {
    struct CollectorOff {
        bool was = memory::collector_enabled;
        CollectorOff() { memory::collector_enabled = false; }
        ~CollectorOff() { memory::collector_enabled = was; }
    } off;
    // The spec itself may be unread yet: reading it comes first.
    Cell held = *owner(context);
    Cell spec;
    value::set_series(&spec, type_id::block, function::spec_of(&held));
    std::vector<uint32_t> symbols;
    spec_word_symbols(&spec, symbols);
    // Sized as make_from_words sizes it: by the spec's length.
    uint32_t slots = node_cell_count(value::series_node(&spec));
    Ref words = hash::make_table(slots ? slots : 1, nullptr, hash::kind::symbols, 0);
    hash::put_words(words, symbols.data(), static_cast<uint32_t>(symbols.size()), context);
    header(context)->data1 = words;
}

Cell* block_cells(const Cell* block, uint32_t* count) {
    Ref node = value::series_node(block);
    uint32_t total = node_cell_count(node);
    int32_t head = value::series_head(block);
    uint32_t start = head < 0 ? 0 : static_cast<uint32_t>(head) > total ? total : head;
    *count = total - start;
    return node_cells(node) + start;
}

} // namespace

Cell* owner(Ref context) {
    return header(context) + 1;
}

uint32_t kind_of(Ref context) {
    return (header(context)->header & flag::kind_mask) >> flag::kind_shift;
}

void (*make_unmade_words)(Ref context) = nullptr;

Ref load_word_table(Ref context) {
    if (unmade_token(context) == 0) {
        make_words_from_owner_spec(context);
    } else {
        if (!make_unmade_words) error::fire(error::Category::internal, "zep-system");
        make_unmade_words(context);
    }
    Ref table = header(context)->data1;
    if (table == 0) error::fire(error::Category::internal, "zep-system");
    return table;
}

Ref make_node(uint32_t slots, bool values_on_stack, bool object, Ref prototype, uint32_t kind) {
    if (slots == 0) slots = 1;
    gc::RootRef keep_prototype(prototype);
    Ref node = series::alloc_cells(2);
    gc::RootRef keep(node); // the tables below allocate
    SeriesBuffer* b = node_buffer(node);
    b->tail = b->head + 2 * sizeof(Cell);
    auto* cells = reinterpret_cast<Cell*>(buffer_head(b));
    uint32_t flags = type_id::context | ((kind << flag::kind_shift) & flag::kind_mask);
    if (values_on_stack) flags |= flag::values_on_stack;
    if (object) flags |= flag::object;
    cells[0] = Cell{flags, 0, 0, 0};
    cells[1] = Cell{type_id::unset, 0, 0, 0};
    Ref words = prototype
                    ? hash::make_table(0, nullptr, hash::kind::symbols, 2, word_table(prototype))
                    : hash::make_table(slots, nullptr, hash::kind::symbols, 0);
    header(node)->data1 = words;
    if (!values_on_stack) {
        // Room for `slots` values, of which only the words' own are written:
        // a word added later appends its unset value, so the room past the
        // tail is never read (start-up spares the pages of the global
        // context's 4,000 cells).
        // A clone's values are copied from its prototype by the caller, before
        // anything else allocates.
        uint32_t count = word_count(node);
        Ref values_node = series::alloc_cells(std::max(slots, count));
        SeriesBuffer* v = node_buffer(values_node);
        auto* cells = reinterpret_cast<Cell*>(buffer_head(v));
        if (!prototype)
            for (uint32_t i = 0; i < count; ++i) value::set_unset(&cells[i]);
        v->tail = v->head + count * sizeof(Cell);
        header(node)->data2 = values_node;
    }
    return node;
}

Ref make_unmade(uint32_t token) {
    Ref node = series::alloc_cells(2);
    SeriesBuffer* b = node_buffer(node);
    b->tail = b->head + 2 * sizeof(Cell);
    auto* cells = reinterpret_cast<Cell*>(buffer_head(b));
    uint32_t flags = type_id::context | ((kind::function << flag::kind_shift) & flag::kind_mask) |
                     flag::values_on_stack;
    cells[0] = Cell{flags, 0, 0, token};
    cells[1] = Cell{type_id::unset, 0, 0, 0};
    return node;
}

uint32_t make_words(Ref context, const uint32_t* symbols, uint32_t count) {
    gc::RootRef keep(context); // the table allocates
    Ref words = hash::make_table(count ? count : 1, nullptr, hash::kind::symbols, 0);
    gc::RootTable keep_words(words);
    uint32_t added = hash::put_words(words, symbols, count, context);
    // Only a complete list is taken: a context stays unmade otherwise.
    if (added == count) {
        header(context)->data1 = words;
        header(context)->data3 = 0;
    }
    return added;
}

int32_t find_symbol(Ref context, uint32_t symbol, bool any_case) {
    // A short word list is scanned in order: cheaper than hashing, and the
    // same answer, as a word list holds each canonical symbol once (only
    // the global context, always hashed, keeps spellings apart).
    const hash::Table* table = hash::table_at(word_table(context));
    uint32_t count = hash::detail::item_count(table);
    if (count > short_word_list || context == global)
        return hash::put_by_pointer(word_table(context), symbol, 0, any_case, nullptr);
    const Cell* words = node_cells(table->data);
    if (!any_case) {
        for (uint32_t i = 0; i < count; ++i)
            if (words[i].data2 == symbol) return static_cast<int32_t>(i);
        return -1;
    }
    symbol::Aliases aliases;
    uint32_t canonical = aliases.resolve(symbol);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t id = words[i].data2;
        if (id == symbol || aliases.resolve(id) == canonical) return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t find_symbol_ext(Ref context, uint32_t symbol, bool any_case, int32_t* index_out) {
    if (hash::word_list_shared(word_table(context))) {
        int32_t found = hash::put_by_pointer(word_table(context), symbol, 0, any_case, nullptr);
        if (found >= 0) return found;
    }
    Ref table = own_word_table(context);
    return hash::put_by_pointer(table, symbol, context, any_case, index_out);
}

int32_t add_word(Ref context, const Cell* word) {
    gc::RootRef keep(context); // adding the word may renumber the node
    uint32_t symbol = word->data2;
    int32_t index = -1;
    if (hash::word_list_shared(word_table(context))) {
        int32_t found = hash::put_by_pointer(word_table(context), symbol, 0, true, nullptr);
        if (found >= 0) return found;
    }
    Ref table = own_word_table(context);
    int32_t found = hash::put_by_pointer(table, symbol, context, true, &index);
    if (found >= 0) return found;
    append_value(context);
    return index;
}

uint32_t add_symbols(Ref context, const uint32_t* symbols, uint32_t count) {
    gc::RootRef keep(context); // adding the words may renumber the node
    Ref table = own_word_table(context);
    uint32_t added = hash::put_words(table, symbols, count, context);
    if (values_live_on_stack(context)) return added;
    separate_values(context);
    SeriesBuffer* v = node_buffer(header(context)->data2);
    uint64_t used = v->tail - v->head;
    uint64_t needed = used + uint64_t{added} * sizeof(Cell);
    if (needed > v->size) v = series::expand(v, needed);
    auto* cells = reinterpret_cast<Cell*>(buffer_head(v) + used);
    for (uint32_t i = 0; i < added; ++i) value::set_unset(&cells[i]);
    v->tail += static_cast<uint32_t>(added * sizeof(Cell));
    return added;
}

void add_globals(const uint32_t* symbols, uint32_t count, int32_t* indexes) {
    uint32_t first = word_count(global);
    add_symbols(global, symbols, count);
    uint32_t total = word_count(global);
    uint32_t known = symbol::count();
    // The new words follow in the order of the symbols that were added (a
    // symbol found, or repeated, adds none): one walk pairs each symbol
    // with its new word. Nothing below allocates, so the alias table and
    // the word block are read once.
    const symbol::Aliases aliases;
    const Cell* words = node_cells(word_block(global));
    uint32_t next = first;
    for (uint32_t k = 0; k < count; ++k) {
        if (next >= total || words[next].data2 != symbols[k]) {
            if (indexes) indexes[k] = -1;
            continue;
        }
        uint32_t i = next++;
        if (indexes) indexes[k] = static_cast<int32_t>(i);
        if (i >= UINT16_MAX - 1) continue;
        uint32_t canonical = aliases.resolve(symbols[k]);
        if (canonical <= known) symbol_slots.at(canonical).global = static_cast<uint16_t>(i + 1);
    }
}

int32_t global_index(uint32_t symbol) {
    uint32_t canonical = symbol::resolve(symbol);
    uint16_t known = symbol_slots.get(canonical).global;
    if (known != 0) return known - 1;
    return add_global_index(symbol, canonical);
}

Cell* put(Ref context, const Cell* word, const Cell* value) {
    Cell copy = *value; // the value may lie in a series that adding moves
    gc::Root keep_value(&copy);
    gc::RootRef keep(context);
    int32_t index = add_word(context, word);
    Cell* slot = value_at(context, index);
    if (!slot) fire_script("not-defined", word);
    return store(slot, &copy);
}

Cell* set_value(Cell* word, const Cell* value, Ref context, bool fire) {
    int32_t index = value::word_index(word);
    if (index < 0) {
        Cell word_copy = *word;
        Cell value_copy = *value;
        gc::Root keep_value(&value_copy);
        gc::RootRef keep(context);
        index = find_symbol(context, word_copy.data2, false);
        if (index < 0) index = add_word(context, &word_copy);
        word->data3 = static_cast<uint32_t>(index);
        value = &value_copy;
        return set_value(word, value, context, fire);
    }
    Cell* values_start = values(context);
    if (!values_start || static_cast<uint32_t>(index) >= word_count(context))
        fire_script("not-defined", word);
    Cell* slot = values_start + index;
    if (values_live_on_stack(context)) return store(slot, value);
    if (kind_of(context) == kind::object) {
        mark_assigned(context, static_cast<uint32_t>(index));
        const Cell* owner_cell = owner(context);
        if (fire && cell_type(owner_cell) == type_id::object && object_hooks.has_on_change &&
            object_hooks.call_on_change && object_hooks.has_on_change(owner_cell)) {
            Cell* saved_top = stack::arguments.top;
            Cell* old_value = stack::push(slot);
            Cell* new_value = stack::push(value);
            store(slot, new_value);
            Cell owner_copy = *owner_cell;
            Cell word_copy = *word;
            object_hooks.call_on_change(&owner_copy, &word_copy, old_value, new_value);
            stack::arguments.top = saved_top;
            return values(context) + index;
        }
    }
    return store(slot, value);
}

Cell* get_word_value(Cell* word, Ref context) {
    int32_t index = value::word_index(word);
    if (index < 0) {
        if (word->data2 == self_symbol()) return owner(context);
        fire_script("no-value", word);
    }
    Cell* values_start = values(context);
    if (!values_start) fire_script("not-in-context", word);
    if (static_cast<uint32_t>(index) >= word_count(context)) fire_script("no-value", word);
    return values_start + index;
}

Cell* value_of_symbol(Ref context, uint32_t symbol) {
    if (values_live_on_stack(context)) context = global;
    int32_t index = find_symbol(context, symbol, true);
    if (index < 0) fire_symbol("no-value", symbol);
    return value_at(context, index);
}

Cell* global_value(uint32_t symbol) {
    return value_of_symbol(global, symbol);
}

Cell* set_global(uint32_t symbol, const Cell* value) {
    Cell copy = *value;
    int32_t index = find_symbol(global, symbol, false);
    if (index < 0) {
        // Adding the word allocates and may move what the copy names.
        gc::Root keep(&copy);
        find_symbol_ext(global, symbol, false, &index);
        append_value(global);
    }
    return store(value_at(global, index), &copy);
}

Cell* get_word_or_global(Ref context, uint32_t symbol, Cell* out) {
    int32_t index = find_symbol(context, symbol, false);
    if (index >= 0) {
        *out = word_of(context, index);
        return out;
    }
    return word::make_at_result(symbol, out);
}

Cell* value_at(Ref context, int32_t index) {
    Cell* values_start = values(context);
    if (!values_start || index < 0) return nullptr;
    return values_start + index;
}

Cell* get_value_at(Ref context, int32_t index) {
    Cell* slot = value_at(context, index);
    if (!slot) {
        Cell word = word_of(context, index);
        fire_script("not-defined", &word);
    }
    return stack::push(slot);
}

int32_t bind_word(Ref context, Cell* word) {
    int32_t index = find_symbol(context, word->data2, true);
    if (index >= 0) {
        word->data1 = context;
        word->data3 = static_cast<uint32_t>(index);
    }
    return index;
}

Cell* bind_deep(Cell* block, Ref context, bool self) {
    uint32_t self_id = self ? self_symbol() : 0;
    if (word_count(context) <= short_word_list) {
        bind_block(value::series_node(block), context, self_id, SmallIndex(context));
        return block;
    }
    BindIndex index(context);
    bind_block(value::series_node(block), context, self_id, index);
    return block;
}

namespace {

// One pass binds the block and finds whether the context has its
// set-words: when one is missing, the caller adds the words and binds the
// block again, which gives every word bound here the same binding.
template <class Index>
bool bind_known_with(Cell* block, Ref context, bool self, const Index& index) {
    if (!index.active()) return false;
    uint32_t count;
    block_cells(block, &count);
    Ref node = value::series_node(block);
    uint32_t start = node_cell_count(node) - count;
    return bind_block<Index, true>(node, context, self ? self_symbol() : 0, index, start);
}

} // namespace

namespace {

// The binding a block without blocks inside it last received from a context
// with these words, when it had them all: an object made from a prototype
// binds the same spec block to a fresh copy (same words) each time. An entry
// holds the context's word symbols and the block's cell types and word
// symbols, and is used only when all of them match, so a changed block or
// word list (or a recycled node) just misses. Measured on objects made in a
// loop: about 380 instructions per bind with the index, about 100 replayed.
struct BindMemo {
    static constexpr uint32_t max_words = 16;
    static constexpr uint32_t max_cells = 32;
    static constexpr int32_t unbound = INT32_MIN; // the cell is left as it is
    uint32_t word_count = UINT32_MAX;             // nothing recorded
    uint32_t cell_count = 0;
    uint32_t start = 0;
    uint32_t self_id = 0;
    // The word list last found to hold the words, while no collection has
    // run since (a node is renumbered or reused only by one): a shared
    // list never changes, so finding it again needs no comparison.
    Ref table = 0;
    uint32_t collections = 0;
    uint32_t bound_count = 0; // cells the binding gives the context
    uint32_t words[max_words];
    uint8_t types[max_cells];
    uint16_t bound[max_cells]; // their offsets in bytes
    uint32_t symbols[max_cells];
    int32_t index[max_cells]; // the word's index (-1 for self), or unbound
    // The block's cells as the last bind or replay left them, bindings
    // included. A block still holding them is unchanged but for the
    // context its bound cells name: one comparison of the whole block
    // stands for the checks of each cell.
    Cell cells[max_cells];
};

constexpr uint32_t memo_slots = 8;
BindMemo bind_memos[memo_slots];

BindMemo& memo_for(Ref node) {
    return bind_memos[node % memo_slots];
}

// memo_words_match's comparison of each word. Allocates nothing.
[[gnu::noinline]] bool memo_words_compare(BindMemo& memo, Ref context, Ref table) {
    uint32_t count = word_count(context);
    if (count != memo.word_count) return false;
    const Cell* words = node_cells(word_block(context));
    for (uint32_t i = 0; i < count; ++i)
        if (words[i].data2 != memo.words[i]) return false;
    // Only a list shared already is known unchanged from here on: one not
    // yet shared may still gain words before it is.
    memo.table = hash::word_list_shared(table) ? table : 0;
    memo.collections = memory::collections_done;
    return true;
}

// memo.table names a list that was shared when recorded, and a list once
// shared stays so (a context adding a word copies it instead) until a
// collection frees it.
bool memo_words_match(BindMemo& memo, Ref context) {
    Ref table = word_table(context);
    if (table == memo.table && memory::collections_done == memo.collections) return true;
    return memo_words_compare(memo, context, table);
}

// Keeps the block's cells as the binding left them (BindMemo::cells).
void keep_cells(BindMemo& memo, const Cell* cells, uint32_t count) {
    std::memcpy(memo.cells, cells, count * sizeof(Cell));
}

// Whether the cells are those kept: one 16-byte comparison a cell, two
// cells a step.
bool same_cells(const Cell* cells, const Cell* kept, uint32_t count) {
    auto differ = [&](uint32_t i) {
        return _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cells + i)),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(kept + i)));
    };
    __m128i any = _mm_setzero_si128();
    uint32_t i = 0;
    for (; i + 2 <= count; i += 2) any = _mm_or_si128(any, _mm_or_si128(differ(i), differ(i + 1)));
    if (i < count) any = _mm_or_si128(any, differ(i));
    return _mm_movemask_epi8(_mm_cmpeq_epi8(any, _mm_setzero_si128())) == 0xFFFF;
}

// The replay for a block whose cell count and head, and a context whose
// words, match the entry. A block left as the last binding left it takes
// the binding of its bound cells alone. Otherwise one pass checks each cell against the entry and
// writes the binding of those it binds: a cell that matches gets the
// binding a bind would give it (same type, symbol and words), so a
// mismatch found later leaves only such bindings behind, and the caller's
// bind redoes them alike.
bool replay_memo(BindMemo& memo, Cell* cells, uint32_t count, Ref context) {
    if (same_cells(cells, memo.cells, count)) {
        const uint16_t* bound = memo.bound;
        const uint16_t* const end = bound + memo.bound_count;
        auto* block = reinterpret_cast<unsigned char*>(cells);
        auto* kept = reinterpret_cast<unsigned char*>(memo.cells);
        for (; bound < end; ++bound) {
            reinterpret_cast<Cell*>(block + *bound)->data1 = context;
            reinterpret_cast<Cell*>(kept + *bound)->data1 = context;
        }
        return true;
    }
    for (uint32_t i = 0; i < count; ++i) {
        Cell* cell = cells + i;
        uint8_t type = cell_type(cell);
        if (type != memo.types[i]) return false;
        if (!is_bindable_word(type)) continue;
        if (cell->data2 != memo.symbols[i]) return false;
        int32_t index = memo.index[i];
        if (index == BindMemo::unbound) continue;
        cell->data1 = context;
        cell->data3 = static_cast<uint32_t>(index);
    }
    keep_cells(memo, cells, count);
    return true;
}

// Records what binding the block to the context did: the context is one no
// word of the block named before (a fresh copy), so the words now bound to it
// are the ones the bind matched.
void record_memo(BindMemo& memo, Ref node, Ref context, uint32_t start, uint32_t self_id) {
    uint32_t words = word_count(context);
    uint32_t count = node_cell_count(node);
    if (words > BindMemo::max_words || count > BindMemo::max_cells) return;
    const Cell* cells = node_cells(node);
    for (uint32_t i = 0; i < count; ++i)
        if (type_set::is_block_like(cell_type(cells + i))) return;
    // Filled in last, when the entry is whole: until then it matches
    // nothing.
    memo.word_count = UINT32_MAX;
    memo.cell_count = UINT32_MAX;
    memo.table = 0;
    const Cell* word = node_cells(word_block(context));
    for (uint32_t i = 0; i < words; ++i) memo.words[i] = word[i].data2;
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t type = cell_type(cells + i);
        memo.types[i] = type;
        bool bindable = is_bindable_word(type);
        memo.symbols[i] = bindable ? cells[i].data2 : 0;
        bool bound = bindable && cells[i].data1 == context;
        if (bound && !self_id && static_cast<int32_t>(cells[i].data3) < 0) return; // not fresh
        memo.index[i] = bound ? static_cast<int32_t>(cells[i].data3) : BindMemo::unbound;
    }
    memo.bound_count = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (memo.index[i] != BindMemo::unbound)
            memo.bound[memo.bound_count++] = static_cast<uint16_t>(i * sizeof(Cell));
    keep_cells(memo, cells, count);
    memo.cell_count = count;
    memo.start = start;
    memo.self_id = self_id;
    memo.table = 0;
    memo.word_count = words;
}

} // namespace

namespace {

// The block's cells from its head on: the head (clamped) and the count of
// all its cells. Allocates nothing.
struct BlockSpan {
    uint32_t start;
    uint32_t total;
};
BlockSpan block_span(const Cell* block) {
    const SeriesBuffer* b = node_buffer(value::series_node(block));
    const uint32_t total = (b->tail - b->head) / sizeof(Cell);
    const int32_t head = value::series_head(block);
    return {head < 0 ? 0 : std::min(static_cast<uint32_t>(head), total), total};
}

// bind_known_set_words when the memo does not apply: a bind with an index,
// recorded (when usable) if the context has every set-word. Allocates.
[[gnu::noinline]] bool bind_known_general(Cell* block, Ref context, bool self, bool memo_usable) {
    const Ref node = value::series_node(block);
    const uint32_t start = block_span(block).start;
    const uint32_t self_id = self ? self_symbol() : 0;
    bool known;
    if (word_count(context) <= short_word_list) {
        known = bind_known_with(block, context, self, SmallIndex(context));
    } else {
        BindIndex index(context);
        known = bind_known_with(block, context, self, index);
    }
    if (known && memo_usable) record_memo(memo_for(node), node, context, start, self_id);
    return known;
}

} // namespace

bool bind_known_set_words(Cell* block, Ref context, bool self) {
    // With a walk open (the block could be on its cycle stack) the binding
    // takes the general path. Asked first, before anything is held across
    // the call.
    if (cycles::depth() != 0) return bind_known_general(block, context, self, false);
    const Ref node = value::series_node(block);
    const BlockSpan span = block_span(block);
    const uint32_t self_id = self ? self_symbol() : 0;
    BindMemo& memo = memo_for(node);
    if (memo.cell_count == span.total && memo.start == span.start && memo.self_id == self_id &&
        memo_words_match(memo, context) && replay_memo(memo, node_cells(node), span.total, context))
        return true;
    return bind_known_general(block, context, self, true);
}

bool add_set_words(Ref context, const Cell* block) {
    gc::RootRef keep(context); // adding words may renumber these nodes
    uint32_t before = word_count(context);
    Ref node = value::series_node(block);
    gc::RootRef keep_block(node);
    Cell head_cell = *block;
    uint32_t count;
    block_cells(&head_cell, &count);
    uint32_t start = node_cell_count(node) - count;
    for (uint32_t i = 0; i < count; ++i) {
        Cell word = node_cells(node)[start + i];
        if (cell_type(&word) == type_id::set_word) add_word(context, &word);
    }
    return word_count(context) > before;
}

namespace {
void spec_word_symbols(const Cell* block, std::vector<uint32_t>& out) {
    uint32_t count;
    const Cell* cells = block_cells(block, &count);
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t type = cell_type(&cells[i]);
        if (type == type_id::word || type == type_id::get_word || type == type_id::lit_word ||
            type == type_id::refinement)
            out.push_back(cells[i].data2);
    }
}
} // namespace

Ref make_from_words(const Cell* block, bool values_on_stack, bool object, uint32_t kind) {
    Cell source = *block;
    uint32_t count;
    block_cells(&source, &count);
    // The words' symbols first, then added in one go (the block is read
    // before anything is allocated).
    constexpr uint32_t on_hand = 32;
    uint32_t small[on_hand];
    std::vector<uint32_t> large;
    uint32_t* symbols = small;
    if (count > on_hand) {
        large.resize(count);
        symbols = large.data();
    }
    uint32_t n = 0;
    const Cell* cells = node_cells(value::series_node(&source));
    uint32_t total = node_cell_count(value::series_node(&source));
    for (uint32_t i = total - count; i < total; ++i) {
        uint8_t type = cell_type(&cells[i]);
        if (type == type_id::word || type == type_id::get_word || type == type_id::lit_word ||
            type == type_id::refinement)
            symbols[n++] = cells[i].data2;
    }
    Ref context = make_node(count, values_on_stack, object, 0, kind);
    add_symbols(context, symbols, n);
    if (!values_on_stack) {
        SeriesBuffer* v = node_buffer(header(context)->data2);
        uint32_t words = word_count(context);
        if (words * sizeof(Cell) > v->size) v = series::expand(v, uint64_t{words} * sizeof(Cell));
        auto* cells = reinterpret_cast<Cell*>(buffer_head(v));
        for (uint32_t i = 0; i < words; ++i) cells[i] = Cell{type_id::unset, 0, 0, 0};
        v->tail = v->head + words * sizeof(Cell);
    }
    return context;
}

namespace {

// The values of a context that keeps them in a buffer (inline or in a
// series of their own). Allocates nothing.
const Cell* buffer_values(const Cell* header) {
    return header->header & flag::values_inline ? header + 2 : node_cells(header->data2);
}

// Copies a few cells in place rather than through a call.
void copy_cells(Cell* to, const Cell* from, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
}

// clone for an object context of at most assigned_in_header words: one
// buffer holding the header, the owner and the values, the word list
// shared with the source (its words and their index stay as they are
// until one of the contexts adds a word: own_word_table; the assigned
// marks live in each context's header). The list is marked shared while
// its record is at hand, before the allocation (a mark without a sharer,
// should the copy fail, only makes the next word added copy the list).
// The owner cell is the value itself, naming the copy, with_owner; else it
// is left unset. Allocates.
Ref clone_shared(Cell* value, uint32_t flags, uint32_t count, bool with_owner) {
    hash::share_word_list(header(value->data1)->data1);
    Ref copy = series::alloc_cells(2 + count);
    // Nothing allocates from here on: the source (rooted by the caller)
    // and the copy stay where they are.
    SeriesBuffer* b = node_buffer(copy);
    b->tail = b->head + (2 + count) * sizeof(Cell);
    auto* cells = reinterpret_cast<Cell*>(buffer_head(b));
    const Cell* source_header = header(value->data1);
    cells[0] = Cell{flags | flag::values_inline, source_header->data1, 0, source_header->data3};
    copy_cells(cells + 2, buffer_values(source_header), count);
    value->data1 = copy;
    cells[1] = with_owner ? *value : Cell{type_id::unset, 0, 0, 0};
    return copy;
}

} // namespace

Ref clone_object(Cell* object) {
    object->data3 = 0;
    const Cell* h = header(object->data1);
    const uint32_t source_flags = h->header;
    constexpr uint32_t object_kind = kind::object << flag::kind_shift;
    if ((source_flags & (flag::kind_mask | flag::values_on_stack)) == object_kind && h->data1) {
        uint32_t count = hash::detail::item_count(hash::table_at(h->data1));
        if (count <= assigned_in_header)
            return clone_shared(object,
                                type_id::context | object_kind | (source_flags & flag::object),
                                count, true);
    }
    Ref copy = clone(object, kind::object);
    *owner(copy) = *object;
    return copy;
}

Ref clone(Cell* value, uint32_t kind) {
    // The value cell is rooted: after each allocation its node names the
    // source, however the collection renumbered it. Each new buffer goes
    // into the copy's header as soon as it is made, so that the copy's
    // node alone keeps them.
    const uint32_t source_flags = header(value->data1)->header;
    const bool on_stack = (source_flags & flag::values_on_stack) != 0;
    uint32_t flags = type_id::context | ((kind << flag::kind_shift) & flag::kind_mask) |
                     (source_flags & (flag::values_on_stack | flag::object));
    const bool objects = kind == kind::object && kind_of(value->data1) == kind::object;
    if (objects && !on_stack) {
        uint32_t count = word_count(value->data1);
        if (count <= assigned_in_header) return clone_shared(value, flags, count, false);
    }
    Ref copy = series::alloc_cells(2);
    gc::RootRef keep(copy);
    SeriesBuffer* b = node_buffer(copy);
    b->tail = b->head + 2 * sizeof(Cell);
    auto* cells = reinterpret_cast<Cell*>(buffer_head(b));
    // An object's assigned marks go along (the first ones live in data3).
    cells[0] = Cell{flags, 0, 0, objects ? header(value->data1)->data3 : 0};
    cells[1] = Cell{type_id::unset, 0, 0, 0};
    Ref source_words = word_table(value->data1);
    uint32_t count = word_count(value->data1);
    Ref words = hash::copy_word_list(source_words);
    header(copy)->data1 = words;
    Cell* word = node_cells(word_block(copy));
    for (uint32_t i = 0; i < count; ++i) word[i].data1 = copy;
    if (!on_stack) {
        Ref values_node = series::alloc_cells(std::max(count, 1u));
        SeriesBuffer* v = node_buffer(values_node);
        v->tail = v->head + count * sizeof(Cell);
        std::copy_n(values(value->data1), count, reinterpret_cast<Cell*>(buffer_head(v)));
        header(copy)->data2 = values_node;
    }
    value->data1 = copy;
    return copy;
}

void clear_assigned(Ref context) {
    header(context)->data3 = 0;
    uint32_t count = word_count(context);
    if (count <= assigned_in_header) return;
    Cell* words = word_at(context, 0);
    for (uint32_t i = assigned_in_header; i < count; ++i) words[i].header &= ~field_assigned;
}

namespace {
void mark_global() {
    gc::mark_context(&global);
}
} // namespace

void init_global() {
    global = make_node(global_slots, false, false, 0, kind::global);
    symbol_slots.clear();
    gc::add_mark_callback(mark_global);
}

void init() {
    datatype::SlotList slots;
    datatype::register_type(type_id::context, 0, "context!", slots);
}

const Cell* global_path(std::initializer_list<const char*> steps) {
    if (!global) return nullptr;
    const Cell* at = nullptr;
    Ref context = global;
    for (const char* step : steps) {
        if (at) {
            if (cell_type(at) != type_id::object) return nullptr;
            context = at->data1;
        }
        uint32_t symbol = symbol::find_any_case(step);
        int32_t index = find_symbol(context, symbol, true);
        if (index < 0) return nullptr;
        at = value_at(context, index);
        if (!at) return nullptr;
    }
    return at;
}

} // namespace zep::context
