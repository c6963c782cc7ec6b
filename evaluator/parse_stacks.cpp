// The parse engine's global data: the input stack and the rule stack (two
// blocks in the root block, shared by nested parses), the event words and
// the keyword symbols; the stack limit and the reentrancy guards.
#include <algorithm>
#include <vector>

#include "datatypes/triple.h"
#include "datatypes/word.h"
#include "evaluator/parse.h"
#include "evaluator/parse_internal.h"
#include "runtime/base/raise.h"
#include "runtime/gc_roots.h"
#include "runtime/memory.h"
#include "runtime/root_block.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"

namespace zep::parse {

Cell* detail::state_cells = nullptr;
const uint8_t* detail::keyword_cache = nullptr;
uint32_t detail::keyword_cache_size = 0;

namespace {

constexpr uint32_t input_stack_cells = 8;
constexpr uint32_t rule_stack_cells = 100;
constexpr int event_count = 7;

// The parse state cells: the input stack, the rule stack, then the event
// words. They live in a static buffer (held by the root block), which the
// collector never moves, so the engine reaches them without a lookup. Null
// until init.
constexpr uint32_t state_count = 2 + event_count;

const char* const keyword_names[keyword::count] = {
    "|",       "skip",  "any",    "some", "to",     "thru",   "remove", "break", "opt",  "keep",
    "fail",    "ahead", "while",  "into", "insert", "change", "end",    "if",    "not",  "quote",
    "collect", "case",  "reject", "set",  "none",   "copy",   "only",   "pick",  "after"};
uint32_t keyword_symbols[keyword::count] = {};

// Keyword lookup by canonical symbol: an open-addressed table of
// keyword_slots entries (symbol, keyword), so that a word costs one probe or
// two rather than a walk over the keyword list.
constexpr uint32_t keyword_slots = 128;
struct KeywordSlot {
    uint32_t symbol;
    keyword::Id id;
};
KeywordSlot keyword_table[keyword_slots] = {};
// The storage of detail::keyword_cache.
std::vector<uint8_t> keyword_entries;

void clear_keyword_cache() {
    keyword_entries.clear();
    keyword_entries.shrink_to_fit();
    detail::keyword_cache = nullptr;
    detail::keyword_cache_size = 0;
}

uint32_t keyword_slot_of(uint32_t symbol) {
    return (symbol * 2654435761u) >> 25; // the top 7 bits: 0..127
}

void build_keyword_table() {
    for (KeywordSlot& slot : keyword_table) slot = {0, keyword::count};
    for (int i = 0; i < keyword::count; ++i) {
        uint32_t slot = keyword_slot_of(keyword_symbols[i]);
        while (keyword_table[slot].symbol != 0) slot = (slot + 1) % keyword_slots;
        keyword_table[slot] = {keyword_symbols[i], static_cast<keyword::Id>(i)};
    }
}

using detail::state_cells;

Cell* root_cell(uint32_t offset) {
    return state_cells + offset;
}

int32_t total_cells(const Cell* stack) {
    return static_cast<int32_t>(node_cell_count(value::series_node(stack)));
}

} // namespace

void init() {
    Ref node = series::alloc_static(state_count, sizeof(Cell), 0);
    SeriesBuffer* b = node_buffer(node);
    b->tail = b->head + state_count * sizeof(Cell);
    state_cells = node_cells(node);
    for (uint32_t i = 0; i < state_count; ++i) value::set_none(&state_cells[i]);
    roots::hold(node);
    Ref input = series::alloc_cells(input_stack_cells);
    value::set_series(&state_cells[0], type_id::block, input);
    Ref rules = series::alloc_cells(rule_stack_cells);
    value::set_series(&state_cells[1], type_id::block, rules);
    static const char* const event_names[event_count] = {"push",    "pop",   "fetch", "match",
                                                         "iterate", "paren", "end"};
    for (int i = 0; i < event_count; ++i)
        word::make_at_result(symbol::make(event_names[i]), &state_cells[2 + i]);
    for (int i = 0; i < keyword::count; ++i)
        keyword_symbols[i] = symbol::resolve(symbol::make(keyword_names[i]));
    build_keyword_table();
    clear_keyword_cache();
}

void forget() {
    state_cells = nullptr;
    clear_keyword_cache();
}

const char* kind_name(int32_t rule_kind) {
    switch (rule_kind) {
    case kind::to:
        return "to";
    case kind::thru:
        return "thru";
    case kind::copy:
        return "copy";
    case kind::set:
        return "set";
    case kind::not_:
        return "not";
    case kind::into:
        return "into";
    case kind::remove:
        return "remove";
    case kind::while_:
        return "while";
    case kind::collect:
        return "collect";
    case kind::keep:
    case kind::keep_paren:
        return "keep";
    case kind::ahead:
        return "ahead";
    case kind::change:
    case kind::change_only:
        return "change";
    case kind::case_:
        return "case";
    default:
        return "any";
    }
}

const Cell* event_word(Event event) {
    return root_cell(2 + static_cast<uint32_t>(event));
}

void check_stack_limit() {
    if (total_cells(input_stack()) > static_cast<int32_t>(stack_limit) ||
        total_cells(rule_stack()) > static_cast<int32_t>(stack_limit))
        error::fire(error::Category::script, "parse-stack");
}

Cell* push_slots_grown(Cell* stack, int32_t count) {
    check_stack_limit();
    SeriesBuffer* b = node_buffer(value::series_node(stack));
    uint32_t bytes = static_cast<uint32_t>(count) * sizeof(Cell);
    if (uint64_t{b->tail} + bytes <= arena::ref(buffer_end(b))) {
        Cell* first = arena::at<Cell>(b->tail);
        b->tail += bytes;
        return first;
    }
    // Growing may move the buffer: each new cell is unset until filled.
    bool is_rule_stack = stack == rule_stack();
    for (int32_t i = 0; i < count; ++i)
        series::alloc_tail_cell(
            node_buffer(value::series_node(is_rule_stack ? rule_stack() : input_stack())));
    return stack_cell(is_rule_stack ? rule_stack() : input_stack(), count);
}

void push_cells(Cell* stack, const Cell* cells, int32_t count) {
    check_stack_limit();
    // With room at the tail nothing allocates: the cells go straight in.
    SeriesBuffer* b = node_buffer(value::series_node(stack));
    uint64_t bytes = uint64_t(count) * sizeof(Cell);
    if (uint64_t{b->tail} + bytes <= arena::ref(buffer_end(b))) {
        std::copy(cells, cells + count, arena::at<Cell>(b->tail));
        b->tail += static_cast<Ref>(bytes);
        return;
    }
    Cell copies[frame_cells];
    std::copy(cells, cells + count, copies);
    gc::Root root(copies, static_cast<size_t>(count));
    bool is_rule_stack = stack == rule_stack();
    for (int32_t i = 0; i < count; ++i) {
        Cell* target = is_rule_stack ? rule_stack() : input_stack();
        *series::alloc_tail_cell(node_buffer(value::series_node(target))) = copies[i];
    }
}

keyword::Id detail::lookup_keyword(uint32_t symbol) {
    keyword::Id id = keyword::count;
    uint32_t canonical = symbol::resolve(symbol);
    for (uint32_t slot = keyword_slot_of(canonical); canonical != 0;
         slot = (slot + 1) % keyword_slots) {
        const KeywordSlot& entry = keyword_table[slot];
        if (entry.symbol == 0) break;
        if (entry.symbol == canonical) {
            id = entry.id;
            break;
        }
    }
    // Ids beyond the symbols interned so far are not cached.
    if (symbol < keyword_cache_size || symbol <= symbol::count()) {
        if (symbol >= keyword_entries.size()) {
            keyword_entries.resize(std::max<size_t>(symbol + 1, symbol::count() + 256), 0);
            keyword_cache = keyword_entries.data();
            keyword_cache_size = static_cast<uint32_t>(keyword_entries.size());
        }
        keyword_entries[symbol] = static_cast<uint8_t>(id + 1);
    }
    return id;
}

// ---- Reentrancy ---------------------------------------------------------------------

StackSession::StackSession() {
    if (used_cells(rule_stack()) == 0) return;
    // A parse started while another one has frames on the stacks: the
    // marker keeps the outer heads; this parse works above them.
    Cell marker;
    triple::make_at(&marker, value::series_head(input_stack()), value::series_head(rule_stack()),
                    0);
    push_cells(rule_stack(), &marker, 1);
    input_stack()->data1 = static_cast<uint32_t>(total_cells(input_stack()));
    rule_stack()->data1 = static_cast<uint32_t>(total_cells(rule_stack()));
    marked_ = true;
}

StackSession::~StackSession() {
    drop_cells(input_stack(), used_cells(input_stack()));
    drop_cells(rule_stack(), used_cells(rule_stack()));
    if (!marked_) return;
    Cell* rules = rule_stack();
    Cell marker = *stack_cell(rules, 1);
    node_buffer(value::series_node(rules))->tail -= sizeof(Cell);
    input_stack()->data1 = marker.data1;
    rule_stack()->data1 = marker.data2;
}

HeadsAtTails::HeadsAtTails()
    : input_head_(value::series_head(input_stack())), rule_head_(value::series_head(rule_stack())) {
    input_stack()->data1 = static_cast<uint32_t>(total_cells(input_stack()));
    rule_stack()->data1 = static_cast<uint32_t>(total_cells(rule_stack()));
}

HeadsAtTails::~HeadsAtTails() {
    input_stack()->data1 = static_cast<uint32_t>(input_head_);
    rule_stack()->data1 = static_cast<uint32_t>(rule_head_);
}

} // namespace zep::parse
