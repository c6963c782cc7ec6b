// if, unless and either called from code with literal blocks, loop and
// repeat with a literal body, and try and catch with a literal block: the
// short way the interpreter takes them (evaluator/call_conditional.cpp).
#pragma once
#include <cstdint>

#include "evaluator/interp_internal.h"
#include "evaluator/natives.h"
#include "runtime/cell.h"

namespace zep::interp::detail {

// if, unless or either (a native!) called from code with literal blocks,
// made as the general call makes it when nothing traces; -1 with nothing
// done for any other call. Allocates.
int32_t call_conditional(const Cell* function, const Cell* word, const Cell* code, int32_t position,
                         int32_t end, bool push);

// Whether the native's index is loop's or repeat's.
static_assert(natives::index::repeat == (natives::index::loop | 1));
inline bool is_loop_index(int32_t index) {
    return (index | 1) == natives::index::repeat;
}

// loop or repeat (a native! of those indexes) called from code with a
// plain count and a literal body (repeat's word a word!): the call's name,
// function, frame and arguments as the general call pushes them, then the
// entry, without the fetch loop. The arguments are taken and checked
// before anything is pushed; -1 with nothing done for any other call
// (another spec or shape, an argument the spec refuses). Allocates.
int32_t call_loop(const Cell* function, const Cell* word, const Cell* code, int32_t position,
                  int32_t end, bool push);

// Whether the native's index is try's or catch's.
inline bool is_receiver_index(int32_t index) {
    return index == natives::index::try_ || index == natives::index::catch_;
}

// try or catch (a native! of those indexes) called from code with a literal
// block and no refinement: the call's name, function, frame and block
// argument as the general call pushes them, then what the entry does with
// every refinement off, without the fetch loop or the entry's call; -1
// with nothing done for any other call (another spec or shape). Allocates.
int32_t call_receiver(const Cell* function, const Cell* word, const Cell* code, int32_t position,
                      int32_t end, bool push);

// What skip_untaken_if answers for an if or unless in its shape whose
// block goes on in the call's frame, and for one whose block made an exit
// pending.
constexpr int32_t if_block_runs = -2;
constexpr int32_t if_exit_taken = -3;

// An if or unless (function, the value of the word before position) met
// in the short way's shape with a plain condition, taken without a frame
// as far as it can be. Answers the position after it when it is done,
// its value in *value: its block did not run (none), or ran to its end as
// plain expressions. if_exit_taken when its block made an exit pending at
// once; if_block_runs when the rest of the block needs the call's frame,
// its leading plain expressions having run and the analysis kept for
// run_kept_if. -1 having done nothing for any other call. The code reaches
// up to the cells' end. Allocates nothing.
int32_t skip_untaken_if(const Cell* function, const CodeCells& cells, int32_t position,
                        Cell* value);

// Runs the rest of the if or unless skip_untaken_if last found with a block
// to run, named by word in code, as call_conditional would; nothing may
// have run or allocated since the analysis. Answers the position after it.
// Allocates.
int32_t run_kept_if(const Cell* function, const Cell* word, const Cell* code, bool push);

} // namespace zep::interp::detail
