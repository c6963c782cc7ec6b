// The reactivity engine's hot steps (library/reactivity.zep holds them in a
// helper object of its own, under no global word): the loop of a change
// that finds and queues its reactions and runs them, draining the queue,
// through the engine's eval-reaction, and eval/safe's evaluation. They do
// what the engine's library code did with find/same/skip, pick, same?, =,
// append, clear, try/all and print.
#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/function.h"
#include "datatypes/registry.h"
#include "datatypes/runtime_words.h"
#include "datatypes/series.h"
#include "datatypes/word.h"
#include "evaluator/actions.h"
#include "evaluator/call.h"
#include "evaluator/interp.h"
#include "evaluator/natives.h"
#include "evaluator/natives_compare.h"
#include "evaluator/natives_control_support.h"
#include "runtime/base/catch.h"
#include "runtime/base/raise.h"
#include "runtime/gc_roots.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"
#include <cstring>

namespace zep::natives {

namespace {

// A queue record and a relation record are four values each.
constexpr int32_t record_size = 4;

// The cell at index of the block's buffer (below its tail). Valid until the
// next allocation.
inline Cell* cell_at(const Cell* block, int32_t index) {
    return reinterpret_cast<Cell*>(buffer_head(node_buffer(block->data2))) + index;
}

// Cuts the queue (a block!, which no hash table indexes) back to index,
// which is not past its tail.
inline void cut_queue(Cell* queue, int32_t index) {
    SeriesBuffer* b = node_buffer(queue->data2);
    b->tail = b->head + static_cast<uint32_t>(index) * sizeof(Cell);
}

// The value at index of the block's buffer, none past its tail (as pick
// answers).
Cell value_at(const Cell* block, int32_t index) {
    Cell value;
    if (index < series::total_length(block))
        value = *cell_at(block, index);
    else
        value::set_none(&value);
    return value;
}

int32_t head_of(const Cell* block) {
    int32_t head = value::series_head(block);
    int32_t total = series::total_length(block);
    return head < 0 ? 0 : head > total ? total : head;
}

// The value of a word bound to an object's context (the runner's words are
// bound to the engine's object), read at the word's index: contexts only
// grow, so a bound index stays valid. Any other word through word::get.
Cell* word_value(Cell* word) {
    Ref ctx = value::word_context(word);
    int32_t index = value::word_index(word);
    if (ctx && index >= 0 && !(context::header(ctx)->header & context::flag::values_on_stack))
        return context::values(ctx) + index;
    return word::get(word);
}

// word_value, raising no-value (through word::get_checked) when unset.
Cell* word_value_checked(Cell* word) {
    Cell* value = word_value(word);
    return cell_type(value) == type_id::unset ? word::get_checked(word) : value;
}

// The relation's field equals the changed one: the same word at once, else
// compared as = compares them.
bool is_same_field(const Cell* field, const Cell* word) {
    if (cell_type(field) == cell_type(word) && field->data2 == word->data2 &&
        cell_type(field) == type_id::word)
        return true;
    return actions::compare(field, word, compare_code::equal);
}

// Appends the four values of a record to the queue (a block!, which no
// hash table indexes) in one step. record is held by the caller.
void append_record(const Cell* queue, const Cell* record) {
    unsigned char* tail =
        series::alloc_tail_bytes(node_buffer(queue->data2), record_size * sizeof(Cell));
    std::memcpy(tail, record, record_size * sizeof(Cell));
}

bool is_truthy(const Cell* value) {
    uint8_t type = cell_type(value);
    return type != type_id::none && !(type == type_id::logic && value->data1 == 0);
}

// Sameness as find/same tests it; two objects are the same when they share
// their context, which is tested at once.
bool is_same_source(const Cell* a, const Cell* b) {
    if (cell_type(a) == type_id::object && cell_type(b) == type_id::object)
        return a->data1 == b->data1;
    return actions::compare_values(a, b, compare_code::same) == 0;
}

// A record of the source and reaction lies in the queue (the sources
// compared as find/same compares them, the reactions as same? does).
bool is_pending(const Cell* queue, const Cell* source, const Cell* reaction) {
    int32_t total = series::total_length(queue);
    for (int32_t at = head_of(queue); at < total; at += record_size) {
        Cell queued = *cell_at(queue, at);
        if (!is_same_source(&queued, source)) continue;
        Cell queued_reaction = value_at(queue, at + 1);
        if (is_same_value(&queued_reaction, reaction)) return true;
    }
    return false;
}

// Walks the relations from index at, record by record, for those whose
// source is the reactor (and, unless field is none, whose field equals
// it). With the queue empty (the change does not come from a running
// reaction) the first such record is queued as (reactor, reaction, target,
// true) and its index is the answer: the caller runs it at once, drains
// the queue and goes on after it. With a reaction running, each such
// record not already pending is queued as (reactor, reaction, target,
// false). -1 once the relations end. args holds relations, reactor, field
// and queue (stack cells, which the collector holds); every cell is read
// again after an append.
int32_t queue_from(const Cell* args, int32_t at) {
    const Cell* relations = &args[0];
    const Cell* reactor = &args[1];
    const Cell* field = &args[2];
    const Cell* queue = &args[3];
    bool by_field = cell_type(field) != type_id::none;
    for (; at < series::total_length(relations); at += record_size) {
        Cell source = *cell_at(relations, at);
        if (!is_same_source(&source, reactor)) continue;
        if (by_field) {
            Cell word = value_at(relations, at + 1);
            if (!is_same_field(field, &word)) continue;
        }
        Cell record[record_size] = {
            *reactor, value_at(relations, at + 2), value_at(relations, at + 3), {}};
        bool queue_empty = head_of(queue) >= series::total_length(queue);
        value::set_logic(&record[3], queue_empty);
        gc::Root keep(record, record_size);
        if (!queue_empty && is_pending(queue, reactor, &record[1])) continue;
        append_record(queue, record);
        if (queue_empty) return at;
    }
    return -1;
}

// The next record of the queue to run. ran is the index of the record that
// ran last (-1 before the first), settled first: cleared, with everything
// after it, when it queued nothing, else marked done. Then the done records
// at the queue's end are dropped and the index of the last record left,
// which runs next, is the answer; -1 once the queue is empty. A record thus
// stays in the queue until everything queued after it has run, which keeps
// it from being queued again meanwhile.
int32_t next_from(Cell* queue, int32_t ran) {
    if (ran >= 0) {
        int32_t total = series::total_length(queue);
        if (ran < total) {
            if (total <= ran + record_size)
                cut_queue(queue, ran);
            else if (ran + 3 < total)
                value::set_logic(cell_at(queue, ran + 3), true);
        }
    }
    for (;;) {
        int32_t total = series::total_length(queue);
        if (head_of(queue) >= total) return -1;
        int32_t last = total > record_size ? total - record_size : 0;
        Cell flag = value_at(queue, last + 3);
        if (!is_truthy(&flag)) return last;
        cut_queue(queue, last);
    }
}

// The evaluation of a block as try/all evaluates it, in the current frame:
// its value, or none when it raised an error (or its value is one), which
// is then handed with the block to the reporter, a word naming a function
// of two arguments that prints them. code and reporter are stable cells.
void eval_guarded(const Cell* code, const Cell* reporter) {
    // The block and the reporter's word, then the reporter and the error.
    Cell kept[4] = {*code, *reporter, {}, {}};
    value::set_none(&kept[2]);
    value::set_none(&kept[3]);
    gc::Root keep(kept, 4);
    Cell name = *words::global_word(words::global::try_);
    stack::mark_barrier(&name);
    uint32_t result =
        catch_::receive(catch_::threshold_call, [&] { interp::eval_block_in_frame(code); });
    if (!result && interp::is_exit_pending()) {
        stack::unwind();
        return;
    }
    if (!result) {
        stack::unwind_last();
        stack::keep_first();
        // A block whose value is an error! is reported as one that raised it.
        if (cell_type(stack::base()) != type_id::error) return;
    } else {
        if (result != catch_::code_error) catch_::throw_code(result);
        // The error's thrower removed the barrier frame and pushed the error.
        catch_::exception_slot = 0;
        stack::reset_keep_error();
    }
    kept[3] = *stack::base();
    kept[2] = *word::get_checked(&kept[1]);
    const Cell* arguments[2] = {&kept[3], &kept[0]};
    interp::call_with(&kept[2], arguments, 2, &kept[1]);
    stack::pop(1);
    value::set_none(stack::base());
    stack::keep_first();
}

// The words of the runner block (args[4]): eval-reaction, eval, the
// reporter eval/safe hands errors to, the relations and the queue.
enum RunnerWord {
    runner_eval_reaction,
    runner_eval,
    runner_reporter,
    runner_relations,
    runner_queue,
    runner_words
};

bool is_library_function(const Cell* value) {
    return cell_type(value) == type_id::function && (value->header & function::flag::library);
}

// eval-reaction source reaction target, for a block reaction and a target
// that is no set-word, while nothing traces and both eval-reaction and
// eval are the engine's own: the library's bodies come down to eval/safe
// of the block, which is done here in the frames of both functions (so an
// error's stack lists them as the calls would). False, having done
// nothing, for any other case.
bool run_engine_reaction(const Cell* runner, const Cell* call) {
    if (interp::tracing || cell_type(&call[0]) != type_id::object ||
        cell_type(&call[1]) != type_id::block || cell_type(&call[2]) == type_id::set_word ||
        cell_type(runner) != type_id::block ||
        series::total_length(runner) - head_of(runner) < runner_words)
        return false;
    Cell words[runner_reporter + 1];
    for (int32_t i = 0; i <= runner_reporter; ++i) {
        words[i] = *cell_at(runner, head_of(runner) + i);
        if (cell_type(&words[i]) != type_id::word) return false;
    }
    gc::Root keep(words, runner_reporter + 1);
    if (!is_library_function(word_value(&words[runner_eval_reaction])) ||
        !is_library_function(word_value(&words[runner_eval])))
        return false;
    // eval-reaction reactor reaction target, /mark off.
    stack::mark_interp_func(&words[runner_eval_reaction]);
    for (int32_t i = 0; i < 3; ++i) stack::push(&call[i]);
    value::set_logic(stack::push_slot(), false);
    // eval/safe reaction, its result local none.
    stack::mark_interp_func(&words[runner_eval]);
    Cell* code = stack::push(&call[1]);
    value::set_logic(stack::push_slot(), true);
    value::set_none(stack::push_slot());
    eval_guarded(code, &words[runner_reporter]);
    stack::unwind();
    stack::unwind();
    return true;
}

// Calls the runner's eval-reaction on the source of the block's record at
// index at and the two values from at + skip on: reaction and target. Its
// result is dropped.
void run_record(Cell* args, const Cell* block, int32_t at, int32_t skip) {
    Cell call[4] = {
        value_at(block, at), value_at(block, at + skip), value_at(block, at + skip + 1), {}};
    value::set_none(&call[3]);
    gc::Root keep(call, 4);
    if (!run_engine_reaction(&args[4], call)) {
        Cell name = *cell_at(&args[4], head_of(&args[4]) + runner_eval_reaction);
        call[3] = name;
        Cell runner = *word_value_checked(&call[3]);
        call[3] = runner;
        Cell names[1] = {name};
        gc::Root keep_name(names, 1);
        const Cell* arguments[3] = {&call[0], &call[1], &call[2]};
        interp::call_with(&call[3], arguments, 3, &names[0]);
    }
    stack::pop(1);
}

// reactor field runner: the whole of a change's reactions. The runner block
// names eval-reaction, eval, eval/safe's reporter, the relations and the
// queue. Walks the relations (queue_from); each record queued to run at
// once runs through eval-reaction, and the queue is then drained
// (next_from), each record through eval-reaction. Both run
// under a try frame: an error leaving them empties the queue (so that later
// changes are not taken for changes made by a reaction still running) and
// is raised again. None once the relations end.
void run_reactions(bool, const int32_t*) {
    Cell* base = stack::base();
    // relations reactor field queue runner, as queue_from and run_record
    // take them: stack cells, which stay put and which the collector holds.
    Cell* args = stack::push_slot();
    for (int32_t i = 1; i < 5; ++i) stack::push_slot();
    args[1] = base[0];
    args[2] = base[1];
    args[4] = base[2];
    int32_t words = head_of(&args[4]);
    if (series::total_length(&args[4]) - words < runner_words)
        error::fire(error::Category::script, "invalid-arg", &args[4]);
    for (int32_t i : {runner_relations, runner_queue}) {
        Cell word = *cell_at(&args[4], words + i);
        Cell* value = word_value_checked(&word);
        if (cell_type(value) != type_id::block)
            error::fire(error::Category::script, "invalid-arg", value);
        args[i == runner_relations ? 0 : 3] = *value;
    }
    for (int32_t at = head_of(&args[0]);; at += record_size) {
        at = queue_from(args, at);
        if (at < 0) break;
        Cell name = *words::global_word(words::global::try_);
        stack::mark_try(&name);
        uint32_t code = catch_::receive(catch_::threshold_call, [&] {
            run_record(args, &args[0], at, 2);
            for (int32_t q = next_from(&args[3], -1); q >= 0; q = next_from(&args[3], q))
                run_record(args, &args[3], q, 1);
        });
        if (!code) {
            stack::unwind();
            stack::pop(1);
            continue;
        }
        if (code != catch_::code_error) catch_::throw_code(code);
        // The error's thrower removed the try frame and pushed the error.
        catch_::exception_slot = 0;
        block::set_tail_index(&args[3], head_of(&args[3]));
        stack::reset_keep_error();
        // It is raised again by code of its own, as the engine's library
        // code raised it: if error? failure [do failure].
        Cell failure[2] = {*stack::base(), {}};
        value::set_none(&failure[1]);
        gc::Root keep(failure, 2);
        Cell* raise = block::push_new(2);
        failure[1] = *raise;
        Cell word = control::global_word("do");
        block::append_value(&failure[1], &word);
        block::append_value(&failure[1], &failure[0]);
        Cell* test = block::push_new(4);
        for (const char* name : {"if", "error?"}) {
            word = control::global_word(name);
            block::append_value(test, &word);
        }
        block::append_value(test, &failure[0]);
        block::append_value(test, &failure[1]);
        interp::eval_block(test, false);
    }
    value::set_none(stack::base());
    stack::keep_first();
}

// code reporter: evaluates the block as try/all does (a barrier every exit
// meets as an error) and answers its value. An error (raised, or the
// block's value) is handed with the block to the reporter (a word naming a function of two
// arguments, which prints them) and the result is none.
void eval_safe(bool, const int32_t*) {
    Cell* args = stack::base();
    eval_guarded(&args[0], &args[1]);
}

} // namespace

void register_reactivity() {
    set_entry(library_index::run_reactions, &run_reactions);
    set_entry(library_index::eval_safe, &eval_safe);
}

} // namespace zep::natives
