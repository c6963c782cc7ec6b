// What the datatypes ask of the evaluator, which lies above them: evaluating
// a block (object and error specs), calling a function (change handlers,
// sort comparators) and the bookkeeping of native specs. The evaluator
// installs the hooks at start-up, before any native is made; they are null
// until then.
#pragma once
#include <cstdint>

#include "runtime/cell.h"

namespace zep::evaluation {

struct Hooks {
    // Evaluates the block; with chain, its value is left as the result. Allocates.
    void (*eval_block)(const Cell* block, bool chain);
    // Runs a function! whose arguments are stacked from the current base,
    // named `name` in trace events and errors; trace_filter is a
    // callback-kind bit (0 for ordinary calls). Allocates.
    void (*call_function)(const Cell* function, const Cell* name, uint32_t trace_filter);
    // Calls the function with two arguments and writes its result (sort and
    // compare with a function! value). Allocates.
    void (*call_two)(const Cell* function, const Cell* first, const Cell* second, Cell* result);
    // Records the spec of a native! or action! as it is made. Allocates.
    void (*note_native_made)(Cell* made);
    // Whether a native! or action! of the value's type and index was made
    // before (its spec recorded).
    bool (*is_native_index_made)(const Cell* value);
    // Forgets every recorded native spec.
    void (*forget_native_specs)();
};
extern Hooks hooks;

} // namespace zep::evaluation
