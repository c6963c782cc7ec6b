// Functions whose bodies only compute with numbers run on a compiled form,
// without the general evaluator's frames and checks.
//
// A function! qualifies when its spec takes only evaluated arguments (no
// refinement, no /local, nothing after them) and its body, with the blocks
// and parens in it, is made of: integer!, float!, logic! and none! literals;
// its argument words; global words whose value is an integer!, float!,
// logic! or none!; the operators that combine two numbers in place (add,
// subtract and multiply, and the comparisons) as the right operand of a
// literal, an argument, a constant or a paren; `either`, `if` and `unless`
// with literal blocks; `loop`, `repeat` and `while` with literal blocks,
// and `break` and `continue` in them; `try` and `catch` of a literal block;
// `return`; the integer tests (`even?`, `odd?`, `zero?`, `positive?`, `negative?`);
// set-words assigning to its arguments or to global words; parens; and
// calls of global words whose value is a qualifying function (itself
// included). Straight code (no call, conditional, loop or guarded block) is
// left to the general evaluation, whose plain expressions are as quick.
//
// Such a body can neither raise an error nor throw: the compiled form gives
// up instead. So `try` and `catch` give their block's value, and a return
// leaves through them. Its only effects are writes to its own arguments
// (on a copy) and to global words, whose values are saved before it runs.
// It allocates nothing and runs no other code, so nothing else sees a
// write before it ends. When anything turns out other than the common case
// (an operand or condition of another type, an equality of floats or a
// comparison with NaN, which the operator's entry decides, an argument its
// spec refuses, a recursion deeper than the general evaluator surely has
// room for), it puts the saved values back and gives up, and the call runs
// the body the general way from the start: that gives the value or raises
// the error it always would.
//
// What the compiled form assumed is checked on every call from outside it:
// the cells of each block it was made from and the values of the global
// words it names but does not write (a written word is read live, with its
// type checked where it is read). A call from within it needs no check, as
// nothing else changes while it runs.
#pragma once
#include "runtime/cell.h"

namespace zep::interp::pure {

// Functions found not to qualify, so that their calls need not ask again:
// records of their payloads (context, spec and more block nodes), two per
// set, the more block's node choosing the set. The records follow the
// collector's node moves (see init); one is dropped when a third function
// of its set is refused.
struct Refusal {
    Ref context = 0;
    Ref spec = 0;
    Ref more = 0; // 0: an empty record
};
constexpr uint32_t refusal_sets = 256;
extern Refusal refusals[2 * refusal_sets];
[[gnu::always_inline]] inline const Refusal* refusal_set(Ref more) {
    // Node refs step by 4: consecutive more blocks take consecutive sets.
    return refusals + 2 * ((more >> 2) & (refusal_sets - 1));
}
// Whether the function! was found not to qualify.
[[gnu::always_inline]] inline bool is_refused(const Cell* function) {
    const Refusal* set = refusal_set(function->data3);
    for (int way = 0; way < 2; ++way)
        if (set[way].more == function->data3 && set[way].context == function->data1 &&
            set[way].spec == function->data2)
            return true;
    return false;
}

// Whether the compiled forms are used at all. Start-up turns them off when
// the environment variable ZEP_COMPILED_FORMS is "off", so that the general
// evaluation can be measured and tested on its own.
extern bool enabled;

// Registers the collector callback that makes the records of refused
// functions follow node moves and reads the switch above. Called at each
// start-up.
void init();
// Empties the tables of compiled forms and the records of refused
// functions (the runtime core is forgotten).
void forget();

// Runs the body of function (a function! called from code, its arguments
// fetched and checked into the cells from args) on its compiled form when
// it has a valid one. Answers true with the body's value in *out; false
// having changed nothing. Allocates nothing.
bool run(const Cell* function, const Cell* args, Cell* out);

} // namespace zep::interp::pure
