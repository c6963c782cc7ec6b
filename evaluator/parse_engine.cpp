// The parse state machine: entering and leaving rule blocks, alternatives
// with backtracking, rule values, rule frames and their completion, loops
// that stop when a round makes no progress, and the end result.
#include <algorithm>

#include "datatypes/pair.h"
#include "datatypes/series.h"
#include "datatypes/word.h"
#include "evaluator/actions.h"
#include "evaluator/parse.h"
#include "evaluator/parse_internal.h"
#include "runtime/base/error_exit.h"
#include "runtime/base/raise.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"

namespace zep::parse {

namespace {

// Eight none cells follow the engine's own cells on the argument stack; scratch(n) slots are taken
// from these and are used as stable holders for cells that must survive allocation.
constexpr int scratch_cells = 8;

// The triple and pair helpers store signed values as raw uint32 words and read them back with a
// cast, so a negative maximum such as -1 round-trips unchanged.
int32_t triple_a(const Cell* c) {
    return static_cast<int32_t>(c->data1);
}
int32_t triple_b(const Cell* c) {
    return static_cast<int32_t>(c->data2);
}
int32_t triple_c(const Cell* c) {
    return static_cast<int32_t>(c->data3);
}

void set_triple(Cell* c, int32_t a, int32_t b, int32_t third) {
    value::set_cell(c, type_id::triple, static_cast<uint32_t>(a), static_cast<uint32_t>(b),
                    static_cast<uint32_t>(third));
}

void set_pair(Cell* c, int32_t x, int32_t y) {
    value::set_cell(c, type_id::pair, 0, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

} // namespace

// A limit of 0 or less means no limit. The argument stack gets the rules, the input, the callback
// or a none cell, one more none cell, then the scratch cells. cells_ points at the first of these,
// so the later accessors depend on this push order.
Engine::Engine(const Cell* input, const Cell* rules, int code, int32_t limit, const Cell* callback)
    : code_(code), limit_(limit), has_limit_(limit >= 1) {
    cells_ = stack::push(rules);
    stack::push(input);
    if (callback) {
        stack::push(callback);
        tracing_ = true;
    } else {
        value::set_none(stack::push_slot());
    }
    value::set_none(stack::push_slot());
    for (int i = 0; i < scratch_cells; ++i) value::set_none(stack::push_slot());
}

// ---- Access ------------------------------------------------------------------------

int32_t Engine::input_end() const {
    int32_t tail = input_tail(input());
    // The limit only bounds the outermost input (depth 1). Inside an into sub-input the whole tail
    // is available. Example: tail 10 and limit 4 at depth 1 give 4.
    return input_depth_ == 1 && has_limit_ ? std::min(tail, limit_) : tail;
}

void Engine::fire_with_rule(const char* id, int32_t index) const {
    const Cell* cell = rule_at(index);
    // The argument is pushed onto the argument stack so the error keeps a stable copy. A missing
    // rule cell (past the tail) is reported as none.
    Cell* arg = stack::push_slot();
    if (cell)
        *arg = *cell;
    else
        value::set_none(arg);
    error::fire(error::Category::script, id, arg);
}

void Engine::fire_with(const char* id, const Cell* arg) const {
    error::fire(error::Category::script, id, stack::push(arg));
}

void Engine::fire_keyword(const char* id, const char* name) const {
    Cell* word = stack::push_slot();
    value::set_none(word);
    series::word_named(name, word);
    error::fire(error::Category::script, id, word);
}

// ---- Frames ------------------------------------------------------------------------

bool Engine::top_is_rule_frame() const {
    // Block frames keep the saved rules block in their top cell, while rule frames keep a
    // kind/flag pair there. The type of that cell is what tells the two frame shapes apart.
    Cell* stack = rule_stack();
    return used_cells(stack) >= frame_cells && cell_type(stack_cell(stack, 1)) == type_id::pair;
}

RuleFrame Engine::read_rule_frame() const {
    Cell* stack = rule_stack();
    // Offsets count back from the top: 1 is the kind pair, 2 is the keyword/position/length
    // triple, and 3 is the first cell (counts, a captured word, or none). Counts are read only
    // when cell 3 holds a triple.
    const Cell* counts = stack_cell(stack, 3);
    const Cell* start = stack_cell(stack, 2);
    const Cell* kind = stack_cell(stack, 1);
    RuleFrame f;
    if (cell_type(counts) == type_id::triple) {
        f.minimum = triple_a(counts);
        f.maximum = triple_b(counts);
        f.counter = triple_c(counts);
    }
    f.keyword = triple_a(start);
    f.position = triple_b(start);
    f.length = triple_c(start);
    f.kind = pair::x_of(kind);
    f.flag = pair::y_of(kind);
    return f;
}

void Engine::write_rule_counts(int32_t minimum, int32_t maximum, int32_t counter) {
    set_triple(stack_cell(rule_stack(), 3), minimum, maximum, counter);
}

// Only the position and remaining length are replaced. The keyword index in data1 stays, because
// fetch_argument restarts from it.
void Engine::write_rule_start(int32_t position, int32_t length) {
    Cell* start = stack_cell(rule_stack(), 2);
    start->data2 = static_cast<uint32_t>(position);
    start->data3 = static_cast<uint32_t>(length);
}

void Engine::break_innermost_loop() {
    Cell* stack = rule_stack();
    // The scan walks whole frames from the top and stops at the nearest repeat or while frame.
    // Setting the pair's y (the flag) makes complete_loop end that loop after the current round.
    for (int32_t back = 1; back <= used_cells(stack); back += frame_cells) {
        Cell* kind = stack_cell(stack, back);
        if (cell_type(kind) != type_id::pair) continue;
        int32_t k = pair::x_of(kind);
        if (k == kind::repeat || k == kind::while_) {
            kind->data3 = 1;
            return;
        }
    }
}

void Engine::pop_frame() {
    drop_cells(rule_stack(), frame_cells);
}

void Engine::push_frame(const Cell* first, int32_t keyword_index, int32_t rule_kind, int32_t flag) {
    // first is plain data or an argument-stack cell: it stays valid when
    // pushing allocates.
    Cell* frame = push_slots(rule_stack(), frame_cells);
    frame[0] = *first;
    // The triple records the keyword index together with the position and the remaining length at
    // entry. Backtracking, restoring and the stall test all read these back.
    set_triple(&frame[1], keyword_index, position(), remaining_length());
    set_pair(&frame[2], rule_kind, flag);
    event(Event::push);
}

Step Engine::push_rule(const Cell* first, int32_t keyword_index, int32_t rule_kind, int32_t flag) {
    push_frame(first, keyword_index, rule_kind, flag);
    cursor_ = keyword_index + 1;
    return Step::fetch_argument;
}

Step Engine::push_counted(int32_t keyword_index, int32_t rule_kind, int32_t minimum,
                          int32_t maximum, int32_t flag) {
    // The counter starts at 1 because it numbers the round being run, not the rounds already
    // finished.
    Cell counts;
    set_triple(&counts, minimum, maximum, 1);
    Step next = push_rule(&counts, keyword_index, rule_kind, flag);
    if (rule_kind == kind::repeat || rule_kind == kind::while_) mark_round();
    return next;
}

Step Engine::finish_rule() {
    event(Event::match);
    event(Event::pop);
    pop_frame();
    return Step::check;
}

// ---- Blocks --------------------------------------------------------------------------

Step Engine::enter_block(const Cell* block) {
    // A block frame saves the cursor, the position and the remaining length at entry, plus the
    // rules block being left. step_leave restores the cursor and the block, and step_alternative
    // uses the position to backtrack.
    Cell* frame = push_slots(rule_stack(), frame_cells);
    value::set_none(&frame[0]);
    set_triple(&frame[1], cursor_, position(), remaining_length());
    frame[2] = *rules();
    *rules() = *block;
    // One before the head, because step_next increments the cursor before reading the first rule.
    cursor_ = value::series_head(rules()) - 1;
    match_ = true;
    event(Event::push);
    return Step::next;
}

Step Engine::step_next() {
    int32_t tail = rules_tail();
    // At the tail the cursor stays put. A pending rule frame is then completed, or the block is
    // left.
    if (cursor_ < tail) ++cursor_;
    if (cursor_ < tail) {
        event(Event::fetch);
        return value(cursor_, false);
    }
    return top_is_rule_frame() ? Step::complete : Step::leave;
}

Step Engine::step_check() {
    // A rule frame on top means the value just matched was that rule's argument, so the rule
    // completes before anything else happens.
    if (top_is_rule_frame()) return Step::complete;
    return match_ ? Step::next : Step::alternative;
}

Step Engine::step_alternative() {
    // Every alternative restarts from the position the block had when it was entered.
    // skip_to_alternative gives the distance to the next alternative, or a negative value when
    // there is none, in which case the block fails.
    set_position(triple_b(stack_cell(rule_stack(), 2)));
    int32_t distance = skip_to_alternative(rules(), cursor_, rules_tail());
    if (distance < 0) {
        match_ = false;
        return Step::leave;
    }
    cursor_ += distance;
    match_ = true;
    return Step::next;
}

Step Engine::step_leave() {
    event(Event::pop);
    // The outermost block frame is never popped here, so reaching it ends the run. finish then
    // checks the cursor and the position.
    if (used_cells(rule_stack()) <= frame_cells) return Step::end;
    Cell* stack = rule_stack();
    // The cursor returns to where the block sat in the enclosing rules, and the next check decides
    // on match_ there.
    cursor_ = triple_a(stack_cell(stack, 2));
    *rules() = *stack_cell(stack, 1);
    pop_frame();
    return Step::check;
}

// ---- Values --------------------------------------------------------------------------

Step Engine::value(int32_t index, bool as_argument) {
    Cell* cell = rule_at(index);
    switch (cell_type(cell)) {
    case type_id::word:
        return keyword_or_word(index, as_argument);
    case type_id::block:
        *scratch(3) = *cell;
        return enter_block(scratch(3));
    case type_id::datatype:
    case type_id::typeset:
        *scratch(2) = *cell;
        return match_type(scratch(2));
    case type_id::set_word: {
        Cell* word = scratch(6);
        *word = *cell;
        // A set-word stores the input series as it stands, and its head is the current parse
        // position.
        word::set(word, input());
        return Step::next;
    }
    case type_id::get_word: {
        Cell* word = scratch(6);
        *word = *cell;
        const Cell* target = word::get(word);
        // A get-word only moves the position when its value refers to the same series as the
        // input. A negative head is clamped to 0.
        if (!is_same_series(target, input())) fire_with("parse-invalid-ref", word);
        set_position(std::max(0, value::series_head(target)));
        match_ = true;
        return Step::check;
    }
    case type_id::integer:
        return repetition(index, value::integer_of(cell));
    case type_id::paren:
        return paren(index);
    case type_id::path:
        fire_with_rule("parse-rule", index);
    default:
        *scratch(2) = *cell;
        return match_literal(scratch(2));
    }
}

Step Engine::match_literal(const Cell* rule) {
    // literal_length returns the number of units matched up to input_end under the comparison
    // code, or a negative value when there is no match.
    int32_t length = literal_length(input(), input_end(), rule, code_);
    match_ = length >= 0;
    if (match_) set_position(position() + length);
    event(Event::match);
    return Step::check;
}

Step Engine::match_type(const Cell* type) {
    int32_t length = type_match_length(input(), input_end(), type);
    match_ = length >= 0;
    if (match_) set_position(position() + length);
    event(Event::match);
    return Step::check;
}

Step Engine::paren(int32_t index) {
    eval_paren(index, scratch(0));
    // The paren may have changed the rules or the input.
    cursor_ = std::min(cursor_, rules_tail() - 1);
    set_position(std::min(position(), input_tail(input())));
    match_ = true;
    return Step::check;
}

// An integer count, optionally a range, then the argument.
Step Engine::repetition(int32_t index, int32_t minimum) {
    if (minimum < 0) fire_with_rule("out-of-range", index);
    int32_t last = index;
    int32_t maximum = minimum;
    if (Cell* next = rule_at(index + 1)) {
        const Cell* count = next;
        // A second integer, given directly or through a word whose keyword_of is keyword::count,
        // sets the maximum. Example: `2 4 "a"` gives minimum 2, maximum 4, and the argument is
        // read at index+2.
        if (cell_type(next) == type_id::word && keyword_of(next) == keyword::count)
            count = reference_value(index + 1);
        if (count && cell_type(count) == type_id::integer) {
            maximum = value::integer_of(count);
            if (maximum < 0) fire_with("out-of-range", count);
            if (maximum < minimum) fire_with_rule("parse-rule", index);
            last = index + 1;
        }
    }
    if (last + 1 >= rules_tail()) fire_with_rule("parse-rule", index);
    // A maximum of 0 skips the whole argument span and always matches, consuming nothing.
    if (maximum == 0) {
        cursor_ = span_end(last + 1);
        match_ = true;
        return Step::check;
    }
    return push_counted(last, kind::repeat, minimum, maximum, 0);
}

// ---- Rule arguments ------------------------------------------------------------------

Step Engine::fetch_argument() {
    Cell* cell = rule_at(cursor_);
    // Past the tail, the kinds listed here need an argument and raise parse-end. Any other kind
    // completes as a match with no argument.
    if (!cell) {
        int32_t rule_kind = pair::x_of(stack_cell(rule_stack(), 1));
        switch (rule_kind) {
        case kind::to:
        case kind::thru:
        case kind::not_:
        case kind::remove:
        case kind::while_:
        case kind::collect:
        case kind::keep:
        case kind::ahead:
            fire_keyword("parse-end", kind_name(rule_kind));
        default:
            match_ = true;
            return Step::complete;
        }
    }
    switch (cell_type(cell)) {
    case type_id::block:
        *scratch(3) = *cell;
        return enter_block(scratch(3));
    case type_id::word:
        return keyword_or_word(cursor_, true);
    case type_id::integer:
    case type_id::paren:
    case type_id::typeset:
    case type_id::datatype:
    case type_id::path:
    case type_id::set_word:
    case type_id::get_word:
        return value(cursor_, true);
    default:
        *scratch(2) = *cell;
        return argument_literal(read_rule_frame(), scratch(2));
    }
}

// A literal argument: repetitions and searches run directly; any other
// rule matches it as a value and completes.
Step Engine::argument_literal(const RuleFrame& f, const Cell* rule) {
    if (f.kind == kind::repeat) {
        // A literal under a count is repeated directly by repeat_literal, so no loop rounds run
        // for it.
        match_ = repeat_literal(input(), input_end(), rule, f.minimum, f.maximum, code_);
    } else if (f.kind == kind::to || f.kind == kind::thru) {
        int32_t after = 0;
        // find_literal returns the start of the first occurrence and sets `after` to its end. `to`
        // stops at the start and `thru` stops after the occurrence, and the frame's start is
        // rewritten to the found position.
        int32_t start = find_literal(input(), input_end(), rule, code_, &after);
        match_ = start >= 0;
        if (match_) {
            write_rule_start(start, input_tail(input()) - start);
            set_position(f.kind == kind::to ? start : after);
        }
    } else {
        return match_literal(rule);
    }
    return finish_rule();
}

// ---- Completion ----------------------------------------------------------------------

Step Engine::complete() {
    RuleFrame f = read_rule_frame();
    switch (f.kind) {
    case kind::repeat:
    case kind::while_:
        return complete_loop(f);
    case kind::to:
    case kind::thru:
        return complete_search(f);
    case kind::copy:
    case kind::set:
        return complete_capture(f);
    case kind::not_:
        // A predicate: it never consumes input.
        match_ = !match_;
        set_position(f.position);
        return finish_rule();
    case kind::ahead:
        set_position(f.position);
        return finish_rule();
    case kind::case_:
        // A case frame keeps the previous comparison code in its maximum, and that code is
        // restored when the rule completes.
        code_ = f.maximum;
        return finish_rule();
    case kind::into:
        return complete_into(f);
    case kind::remove:
        return complete_remove(f);
    case kind::change:
    case kind::change_only:
        return complete_change(f);
    case kind::collect:
        return complete_collect(f);
    case kind::keep:
        return complete_keep(f);
    default:
        runtime::error_exit(101, 0);
    }
}

Step Engine::complete_loop(const RuleFrame& f) {
    if (!match_) {
        // The failing round is not counted, so the rounds completed are counter - 1. Example: with
        // minimum 2 and a failure in round 3, 2 >= 2 matches. The position returns to the failed
        // round's start.
        match_ = f.minimum == 0 || f.counter - 1 >= f.minimum;
        set_position(f.position);
        return finish_rule();
    }
    bool done = false;
    // A set flag, from break_innermost_loop, ends the loop after a successful round. A negative
    // maximum means no upper bound.
    if (f.flag) {
        done = true;
    } else if (f.maximum >= 0 && f.counter >= f.maximum) {
        done = true;
    } else if (round_stalled(f)) {
        done = true;
    }
    if (done) {
        match_ = f.counter >= f.minimum;
        return finish_rule();
    }
    // Before the next round, the start position and remaining length are recorded and the edit and
    // paren counters are marked. round_stalled compares against exactly these values.
    write_rule_counts(f.minimum, f.maximum, f.counter + 1);
    write_rule_start(position(), remaining_length());
    mark_round();
    cursor_ = f.keyword + 1;
    event(Event::iterate);
    return Step::fetch_argument;
}

void Engine::mark_round() {
    size_t depth = static_cast<size_t>(used_cells(rule_stack()) / frame_cells);
    // Marks are indexed by rule-stack depth in frames. The vector grows with 8 spare slots so that
    // deeper pushes seldom resize it.
    if (round_marks_.size() <= depth) round_marks_.resize(depth + 8);
    round_marks_[depth] = {edits_, parens_};
}

// A round that consumed input, or moved back, may lead somewhere new. One
// that stayed put ends an any/some/count loop at once, and a while loop
// unless it edited the input or ran a paren. One that moved on only past
// what it inserted sees the same input again: it ends an unbounded loop
// unless a paren ran, which may decide otherwise next time.
bool Engine::round_stalled(const RuleFrame& f) const {
    // A smaller remaining length means input was consumed. Example: a round starts at position 3
    // with 5 left, inserts 2 items and moves past them to position 5 with 5 still left. Only a
    // bounded loop or a paren keeps going.
    if (remaining_length() < f.length || position() < f.position) return false;
    size_t depth = static_cast<size_t>(used_cells(rule_stack()) / frame_cells);
    RoundMark mark = depth < round_marks_.size() ? round_marks_[depth] : RoundMark{edits_, parens_};
    bool paren_ran = mark.parens != parens_;
    if (position() == f.position)
        return f.kind == kind::repeat || (!paren_ran && mark.edits == edits_);
    return f.maximum < 0 && !paren_ran;
}

// to and thru with a sub-rule: tried at each position until it matches.
Step Engine::complete_search(const RuleFrame& f) {
    if (match_) {
        if (f.kind == kind::to) set_position(f.position);
        return finish_rule();
    }
    // A failed attempt may have inserted items (edits are not undone): the
    // search goes on after them, at the next item it has not tried yet, so
    // an attempt that always inserts cannot keep it from reaching the end.
    int32_t grown = std::max(input_tail(input()) - f.position - f.length, 0);
    if (f.position >= input_end() - grown) {
        // When the tries run out, the search matches only if its argument is the end keyword, and
        // the position then moves to input_end.
        match_ = is_keyword(rule_at(f.keyword + 1), keyword::end);
        if (match_) set_position(input_end());
        return finish_rule();
    }
    set_position(std::min(f.position + 1 + grown, input_tail(input())));
    write_rule_start(position(), remaining_length());
    cursor_ = f.keyword + 1;
    event(Event::pop);
    event(Event::iterate);
    return Step::fetch_argument;
}

// copy and set: the word (the frame's first cell) receives the match.
Step Engine::complete_capture(const RuleFrame& f) {
    if (match_) {
        Cell* word = scratch(6);
        *word = *stack_cell(rule_stack(), 3);
        Cell* captured = scratch(7);
        if (f.kind == kind::copy) {
            copy_input(f.position, position(), captured);
        } else if (position() > f.position) {
            item_at(input(), f.position, captured);
        } else {
            value::set_none(captured);
        }
        word::set(word, captured);
    }
    return finish_rule();
}

void Engine::copy_input(int32_t from, int32_t to, Cell* out) {
    // The bounds may come in either order. The copy starts at the smaller one, clamped to 0, and
    // takes |to - from| units.
    int32_t start = std::max(0, std::min(from, to));
    if (input_kind(input()) != InputKind::block) {
        // Text and binary copy their units as the series copy does.
        int32_t tail = input_tail(input());
        start = std::min(start, tail);
        int32_t count = std::min(std::abs(to - from), tail - start);
        Ref node =
            series::copy_range(input(), static_cast<uint32_t>(start), static_cast<uint32_t>(count));
        value::set_series(out, cell_type(input()), node);
        return;
    }
    // For block input, the copy action runs on a pushed cell whose head is set to the start, with
    // an integer part length.
    Cell* series = stack::push(input());
    series->data1 = static_cast<uint32_t>(start);
    Cell* part = stack::push_slot();
    value::set_integer(part, std::abs(to - from));
    actions::dispatch_copy(series, series, part, false, nullptr);
    *out = *series;
    stack::pop(2);
}

// ---- The run -------------------------------------------------------------------------

void Engine::run(Cell* result) {
    // The input is pushed onto the shared input stack, so input_depth_ is 1 for the outermost
    // input.
    push_cells(input_stack(), input(), 1);
    cursor_ = value::series_head(rules()) - 1;
    Step step = enter_block(rules());
    for (;;) {
        switch (step) {
        case Step::next:
            step = step_next();
            break;
        case Step::check:
            step = step_check();
            break;
        case Step::alternative:
            step = step_alternative();
            break;
        case Step::leave:
            step = step_leave();
            break;
        case Step::fetch_argument:
            step = fetch_argument();
            break;
        case Step::complete:
            step = complete();
            break;
        case Step::end:
            finish(result);
            return;
        }
    }
}

void Engine::finish(Cell* result) {
    // The run fails if a failed alternative left rules unread, or if input remains. With a limit,
    // only input before the limit counts. Example: with limit 4 at position 4 and tail 10, nothing
    // is left.
    if (cursor_ < rules_tail()) match_ = false;
    int32_t left = remaining_length();
    if (left >= 1 && has_limit_) left = limit_ - position();
    if (left >= 1) match_ = false;
    event(Event::end);
    // A block in collected() was made by an outermost collect, and it replaces the logic result.
    if (cell_type(collected()) == type_id::block)
        *result = *collected();
    else
        value::set_logic(result, match_);
}

void run_rules(const Cell* input, const Cell* rules, int code, int32_t limit, const Cell* callback,
               Cell* result) {
    StackSession session;
    // The argument-stack top is saved and restored, so every cell the engine, its frames and its
    // errors pushed is dropped afterwards.
    Cell* top = stack::arguments.top;
    Engine engine(input, rules, code, limit, callback);
    try {
        engine.run(result);
    } catch (const Stop&) {
        value::set_logic(result, engine.match_);
    }
    stack::arguments.top = top;
}

} // namespace zep::parse
