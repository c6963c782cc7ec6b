// The frame stack as errors and tools see it: the words that name frames,
// the error value carried to its receiver, and call traces.
#pragma once
#include <cstdint>

#include "runtime/cell.h"
#include "runtime/stack.h"

namespace zep::stack {

// Carries an error to the nearest try or barrier frame, or prints it and ends
// the process with status -2 when none can receive it. An error! value gets
// its `where`, `near` and frame position first. Allocates.
[[noreturn]] void throw_error(const Cell* error);

// Writes the word of the calling function: the innermost non-anonymous frame
// from the throw origin (or the top); the word <not-found> when none. Allocates.
void get_caller(Cell* out);

// Installed by the interpreter: writes the expression being evaluated (the
// `near` of an error raised now) and answers true, or answers false.
using CurrentCodeHook = bool (*)(Cell* out);
extern CurrentCodeHook current_code;

// Installed by the interpreter: when the error is raised in the own code of
// a library function, writes the user's call of it (its expression into
// near, the function's word into where) and answers true.
using LibraryCallHook = bool (*)(Cell* near, Cell* where);
extern LibraryCallHook library_call_site;

// Appends the names of the non-anonymous records of the span whose name's
// value is a function (every name when level > 1). Allocates.
void trace_words(int32_t level, Cell* block, TraceSpan span);
// Forms the same names of the span, from its bottom up to the frame position
// held in the stack field, into the output string, one space after each;
// answers the remaining character limit. Allocates.
int32_t trace_positions(int32_t level, const Cell* stack_field, Cell* output, int32_t limit,
                        TraceSpan span);
// Appends, for each frame from the top down to (excluding) the bottom record,
// its name word and its saved base as a cell index. Allocates.
void collect_trace(Cell* block);

} // namespace zep::stack
