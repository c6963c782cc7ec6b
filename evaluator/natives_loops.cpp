// The looping natives: while until loop repeat forever foreach forall
// remove-each. Each marks a loop frame that receives break and continue;
// every other exit goes on outward, and errors pass through untouched.
#include "evaluator/natives_loops.h"

#include "datatypes/context.h"
#include "datatypes/series.h"
#include "datatypes/word.h"
#include "evaluator/compiled/pure_functions.h"
#include "evaluator/compiled/pure_loops.h"
#include "evaluator/interp.h"
#include "evaluator/interp_internal.h"
#include "evaluator/natives_control_support.h"
#include "runtime/base/raise.h"
#include "runtime/memory.h"
#include "runtime/type_sets.h"
#include "runtime/unicode/units.h"
#include "runtime/value_make.h"

namespace zep::natives {

using namespace control;

namespace {

constexpr TypeMask block_only = mask_of({type_id::block});
constexpr TypeMask count_types = mask_of({type_id::integer, type_id::float_});

// Marks the loop frame, named like the call, with the promise to poll it.
[[gnu::always_inline]] inline void mark_loop_frame() {
    if (const stack::Frame* named = stack::top_frame()) {
        stack::mark_frame_named_as(named, stack::frame_header::loop | interp::frame_polls_exit);
    } else {
        Cell name = current_name();
        stack::mark_loop(&name);
        interp::set_polls_exit();
    }
}

void set_result(uint8_t type) {
    Cell result;
    value::set_cell(&result, type);
    stack::set_result_only(&result);
}

// How a pass of a loop's body ended.
enum class Pass {
    ended,     // the body ran to its end
    continued, // continue: the body ended early
    broken,    // break: the loop ends, its value in the loop's result slot
    left,      // an exit for a receiver further out: the loop frame is gone
};

// The pass's end after an evaluation that did not simply end: `thrown` is
// the code of a thrown exit, or 0 for a pending one. Break and continue
// are taken here; any other exit unwinds the loop frame and goes on
// outward (a thrown one from here, a pending one when the native returns).
[[gnu::noinline]] Pass pass_after_exit(uint32_t thrown) {
    Exit exit = thrown ? Exit{thrown, true} : Exit{interp::pending_exit, false};
    if (thrown) interp::clear_pending_exit();
    switch (exit.code) {
    case catch_::code_continue:
        take_exit(exit);
        return Pass::continued;
    case catch_::code_break:
        take_exit(exit);
        return Pass::broken;
    default:
        if (exit.thrown) pass_on(exit.code);
        stack::unwind();
        return Pass::left;
    }
}

// One pass of a body (a stable cell) in the loop frame: the frame's stack
// is reset and the body evaluated into its result slot. The common case, a
// body that simply ends, costs one test. After Pass::left the native
// returns at once. The body is an argument of the loop's call: a stack cell
// that the collector keeps up to date and nothing writes while it runs, so
// it is not held again for each pass.
[[gnu::always_inline]] inline Pass run_pass(const Cell* body) {
    stack::reset();
    uint32_t thrown = catch_::receive(catch_::threshold_loop,
                                      [&] { interp::detail::eval_held_block_in_frame(body); });
    if (!thrown) {
        uint32_t pending = interp::pending_exit;
        if (!pending) return Pass::ended;
        // A pending continue, the exit loop bodies take most, is taken here
        // as take_exit takes it: unset becomes the loop's result so far.
        if (pending == catch_::code_continue) {
            *stack::base() = interp::pending_value;
            interp::clear_pending_exit();
            return Pass::continued;
        }
        // Any other but break is for a receiver further out (a return
        // through the loop): the loop frame goes and the native returns.
        if (pending != catch_::code_break) {
            stack::unwind();
            return Pass::left;
        }
    }
    return pass_after_exit(thrown);
}

// The passes of a loop whose body runs while there is a pass to make:
// has_pass() is asked before each pass (and sets up what it needs),
// after_pass() after each pass that ran to its end or continued (false
// ends the loop). Answers how the loop ended: Pass::ended when one of them
// said no more, Pass::broken after a break, Pass::left when an exit left
// it (the native returns at once).
template <class HasPass, class AfterPass>
[[gnu::always_inline]] inline Pass run_passes(const Cell* body, HasPass has_pass,
                                              AfterPass after_pass) {
    while (has_pass()) {
        Pass pass = run_pass(body);
        if (pass == Pass::broken || pass == Pass::left) return pass;
        if (!after_pass()) break;
    }
    return Pass::ended;
}

constexpr auto no_after_pass = [] { return true; };

// Sets repeat's counter word to the counter. A word whose index is not yet
// resolved takes the general path once, which resolves it; after it, a
// word of a context that is not an object's is written in place: contexts
// never lose words, so the index stays valid, and only an object's fields
// run change handling. Values kept in a buffer are found through a pointer
// kept while no buffer moves (memory::buffer_moves); values on the stack (a
// function's, which calls move) are looked up again each time.
class CounterWord {
    // The kind read from the context's header in place (kind_of is a call).
    static bool is_object_context(Ref context) {
        return ((context::header(context)->header & context::flag::kind_mask) >>
                context::flag::kind_shift) == context::kind::object;
    }

  public:
    explicit CounterWord(Cell* word) : word_(word) {
        // A word already resolved to a slot of a context that is not an
        // object's is written in place from the first pass, its values
        // found now when they are not on the stack (the header is read
        // once for both).
        Ref context = value::word_context(word_);
        int32_t index = value::word_index(word_);
        if (!context || index < 0 || static_cast<uint32_t>(index) >= context::word_count(context))
            return;
        uint32_t flags = context::header(context)->header;
        if (((flags & context::flag::kind_mask) >> context::flag::kind_shift) ==
            context::kind::object)
            return;
        index_ = index;
        in_place_ = true;
        if (flags & context::flag::values_on_stack) return;
        values_ = context::values(context);
        moves_ = memory::buffer_moves;
    }

    void set(const Cell* counter) {
        if (values_ && moves_ == memory::buffer_moves) {
            values_[index_] = *counter;
            return;
        }
        if (in_place_) {
            // The context is read from the word each time: a collection
            // moves nodes and rewrites the word's reference, not a copy.
            Ref context = value::word_context(word_);
            if (Cell* values = context::values(context)) {
                values[index_] = *counter;
                keep_values(context, values);
                return;
            }
        }
        word::set(word_, counter);
        Ref context = value::word_context(word_);
        index_ = value::word_index(word_);
        in_place_ = context && index_ >= 0 && !is_object_context(context);
    }

  private:
    void keep_values(Ref context, Cell* values) {
        if (context::header(context)->header & context::flag::values_on_stack) return;
        values_ = values;
        moves_ = memory::buffer_moves;
    }

    Cell* word_; // a stack cell: the collector keeps its context up to date
    int32_t index_ = -1;
    bool in_place_ = false;
    Cell* values_ = nullptr; // the context's values while moves_ holds
    uint32_t moves_ = 0;
};

// The loop words of foreach and remove-each: a word! or a non-empty block.
int32_t loop_word_count(const Cell* words) {
    if (cell_type(words) != type_id::block) return 1;
    int32_t n = tail_index(words) - head_index(words);
    if (n < 1) error::fire(error::Category::script, "invalid-arg", words);
    return n;
}

} // namespace

void while_(bool check, const int32_t*) {
    if (check) {
        expect("while", arg(0), block_only, "cond");
        expect("while", arg(1), block_only, "body");
    }
    poll_exits(check);
    const Cell* cond = arg(0);
    const Cell* body = arg(1);
    if (Cell value; interp::pure::run_while_loop(cond, body, &value)) {
        stack::set_result_only(&value);
        return;
    }
    mark_loop_frame();
    for (;;) {
        Pass tested = run_pass(cond);
        if (tested == Pass::continued || tested == Pass::broken)
            error::fire(error::Category::throw_, "while-cond");
        if (tested == Pass::left) return;
        if (!is_true_checked(stack::base())) break;
        Pass pass = run_pass(body);
        if (pass == Pass::broken) break;
        if (pass == Pass::left) return;
    }
    stack::unwind();
    stack::reset();
    set_result(type_id::unset);
}

void until(bool check, const int32_t*) {
    if (check) expect("until", arg(0), block_only, "body");
    poll_exits(check);
    const Cell* body = arg(0);
    mark_loop_frame();
    for (;;) {
        Pass pass = run_pass(body);
        if (pass == Pass::broken) break;
        if (pass == Pass::left) return;
        if (pass == Pass::ended && is_true_checked(stack::base())) break;
    }
    stack::unwind_last();
}

namespace {

// loop once its arguments are checked, its count an integer! and its call's
// frame polling exits.
[[gnu::always_inline]] inline void run_loop() {
    int32_t count = value::integer_of(arg(0));
    if (count < 1) {
        set_result(type_id::none);
        return;
    }
    const Cell* body = arg(1);
    if (Cell value;
        interp::pure::enabled && interp::pure::run_counted_loop(nullptr, arg(0), body, &value)) {
        stack::set_result_only(&value);
        return;
    }
    mark_loop_frame();
    int32_t left = count;
    if (run_passes(
            body, [&] { return left-- > 0; }, no_after_pass) == Pass::left)
        return;
    stack::unwind_last();
}

} // namespace

void loop(bool check, const int32_t*) {
    if (check) {
        expect("loop", arg(0), count_types, "count");
        expect("loop", arg(1), block_only, "body");
    }
    poll_exits(check);
    truncate_count(arg(0));
    run_loop();
}

void loop_of_integer() {
    run_loop();
}

namespace {

// repeat once its arguments are checked, its count an integer! and its
// call's frame polling exits.
[[gnu::always_inline]] inline void run_repeat() {
    int32_t remaining = value::integer_of(arg(1));
    if (remaining < 1) {
        set_result(type_id::none);
        return;
    }
    Cell* counter = arg(1);
    const Cell* body = arg(2);
    if (Cell value;
        interp::pure::enabled && interp::pure::run_counted_loop(arg(0), counter, body, &value)) {
        stack::set_result_only(&value);
        return;
    }
    value::set_integer(counter, 1);
    CounterWord counter_word(arg(0));
    mark_loop_frame();
    Pass end = run_passes(
        body,
        [&] {
            counter_word.set(counter);
            return true;
        },
        [&] {
            // The counter never passes the count, so it cannot overflow.
            if (--remaining == 0) return false;
            value::set_integer(counter, value::integer_of(counter) + 1);
            return true;
        });
    if (end == Pass::left) return;
    stack::unwind_last();
}

} // namespace

void repeat(bool check, const int32_t*) {
    if (check) {
        expect("repeat", arg(0), mask_of({type_id::word}), "word");
        expect("repeat", arg(1), count_types, "value");
        expect("repeat", arg(2), block_only, "body");
    }
    poll_exits(check);
    truncate_count(arg(1));
    run_repeat();
}

void repeat_of_integer() {
    run_repeat();
}

void forever(bool check, const int32_t*) {
    if (check) expect("forever", arg(0), block_only, "body");
    poll_exits(check);
    const Cell* body = arg(0);
    mark_loop_frame();
    if (run_passes(
            body, [] { return true; }, no_after_pass) == Pass::left)
        return;
    stack::unwind_last();
}

void foreach (bool check, const int32_t*) {
    if (check) {
        expect("foreach", arg(0), mask_of({type_id::word, type_id::block}), "word");
        expect("foreach", arg(1), series_types | mask_of({type_id::map}), "series");
        expect("foreach", arg(2), block_only, "body");
    }
    poll_exits(check);
    const Cell* words = arg(0);
    const Cell* body = arg(2);
    bool several = cell_type(words) == type_id::block;
    int32_t n = loop_word_count(words);
    if (cell_type(arg(1)) == type_id::map && n != 2)
        error::fire(error::Category::script, "invalid-arg", words);
    stack::push(arg(1));
    stack::push(words);
    mark_loop_frame();
    set_result(type_id::unset);
    if (!several && type_set::is_block_like(cell_type(stack::base() - 2))) {
        // One word over a block: each value is read in place and the word
        // written as repeat's counter is (in place, but for an object's
        // field). The loop state below the frame is foreach_next's.
        CounterWord word(stack::base() - 1);
        auto has_pass = [&] {
            Cell* series = stack::base() - 2;
            int32_t head = value::series_head(series);
            // The buffer is found once for its length and its cells.
            SeriesBuffer* b = node_buffer(value::series_node(series));
            if (head >= static_cast<int32_t>((b->tail - b->head) / sizeof(Cell))) return false;
            Cell value;
            if (head >= 0)
                value = reinterpret_cast<const Cell*>(buffer_head(b))[head];
            else
                value::set_none(&value);
            word.set(&value);
            series->data1 = static_cast<uint32_t>(head + 1);
            return true;
        };
        if (run_passes(body, has_pass, no_after_pass) == Pass::left) return;
        stack::unwind_last();
        return;
    }
    uint8_t type = cell_type(stack::base() - 2);
    if (!several && (type_set::is_any_string(type) || type == type_id::binary)) {
        // One word over a text or binary: each unit is read in place, as
        // pick reads it (a char!, or an integer! for a binary byte).
        CounterWord word(stack::base() - 1);
        bool bytes = type == type_id::binary;
        auto has_pass = [&] {
            Cell* series = stack::base() - 2;
            int32_t head = value::series_head(series);
            SeriesBuffer* b = node_buffer(value::series_node(series));
            uint32_t unit = buffer_unit(b);
            if (head >= static_cast<int32_t>(series::used_unit_count(b))) return false;
            Cell value;
            if (head < 0) {
                value::set_none(&value);
            } else {
                const unsigned char* at = buffer_head(b) + static_cast<uint64_t>(head) * unit;
                if (bytes)
                    value::set_integer(&value, *at);
                else
                    value::set_char(&value, unicode::read_unit(at, unit));
            }
            word.set(&value);
            series->data1 = static_cast<uint32_t>(head + 1);
            return true;
        };
        if (run_passes(body, has_pass, no_after_pass) == Pass::left) return;
        stack::unwind_last();
        return;
    }
    LoopWordSlots slots;
    auto has_pass = [&] { return several ? foreach_init(n, &slots) : foreach_next(); };
    if (run_passes(body, has_pass, no_after_pass) == Pass::left) return;
    stack::unwind_last();
}

void forall(bool check, const int32_t*) {
    if (check) {
        expect("forall", arg(0), mask_of({type_id::word}), "word");
        expect("forall", arg(1), block_only, "body");
    }
    poll_exits(check);
    Cell* word = arg(0);
    const Cell* body = arg(1);
    Cell* start = word::push_value(word); // the loop state keeps it: the word's start
    expect("forall", start, series_types, "word");
    stack::push(word);
    mark_loop_frame();
    set_result(type_id::unset);
    bool at_tail = forall_next(false);
    Pass end = run_passes(
        body, [&] { return !at_tail; },
        [&] {
            const Cell* current = word::get(stack::base() - 1);
            const Cell* started = stack::base() - 2;
            if (!in_mask(series_types, cell_type(current)) ||
                value::series_node(current) != value::series_node(started)) {
                Cell changed = *current;
                error::fire(error::Category::script, "bad-loop-series", &changed);
            }
            at_tail = forall_next(true);
            return true;
        });
    if (end == Pass::left) return;
    if (end != Pass::broken) forall_set();
    stack::unwind_last();
}

void remove_each(bool check, const int32_t*) {
    if (check) {
        expect("remove-each", arg(0), mask_of({type_id::word, type_id::block}), "word");
        expect("remove-each", arg(1), series_types, "data");
        expect("remove-each", arg(2), block_only, "body");
    }
    poll_exits(check);
    const Cell* words = arg(0);
    const Cell* body = arg(2);
    bool several = cell_type(words) == type_id::block;
    int32_t n = loop_word_count(words);
    Cell count;
    value::set_integer(&count, n);
    stack::push(&count);
    stack::push(arg(1));
    stack::push(words);
    mark_loop_frame();
    set_result(type_id::unset);
    LoopWordSlots slots;
    while (several ? foreach_init(n, &slots) : foreach_next()) {
        Pass pass = run_pass(body);
        if (pass == Pass::broken) break;
        if (pass == Pass::left) return;
        if (pass == Pass::ended) remove_each_step(n);
    }
    stack::unwind();
    stack::set_result_only(arg(1)); // the data, at the position it was given
}

} // namespace zep::natives
