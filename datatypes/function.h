// function!: a function written in the language. Its cell: header 24 plus
// the spec attribute flags, data1 the context node (kind function, values
// on the argument stack while a call runs), data2 the spec block node, data3
// the node of its five-cell more block. The context holds, in spec order,
// every argument word, every refinement and every word after a refinement
// (the /local words included); its owner cell holds the function value.
//
// Also here: the spec grammar (check_spec), local collection for the
// `function` native, the /local slot helpers and the constructor that
// make, the function makers and start-up use.
#pragma once
#include <cstdint>

#include "runtime/cell.h"
#include "runtime/memory.h"

namespace zep::function {

// Header flags of a function! cell: the spec's attribute block, and whether
// the standard library made the function (it then runs as compiled code
// would: tracing, the debugger and error reports show its call, not its
// body). Copies of the cell and op!s made from it keep them.
namespace flag {
constexpr uint32_t no_trace = 0x200;
constexpr uint32_t trace = 0x400;
constexpr uint32_t attributes = no_trace | trace;
constexpr uint32_t library = 0x1000;
} // namespace flag

// While true (start-up evaluating the library's source files), every
// function made is the library's.
extern bool making_library;

// The cells of the more block of a function! or routine! (an op! of either
// shares its wrapped value's more block).
namespace more {
enum : int32_t {
    body = 0,      // the body block (a deep copy) or none!
    call_spec = 1, // unset! until the first call caches the call spec block
    code = 2,      // a routine!'s integer! code index; unset! for a function!
    wrapped = 3,   // an op! made from this value: that value; else unset!
    second = 4,    // integer! given by the creator, or unset!
};
constexpr int32_t cells = 5;
} // namespace more

// The parts of a function! or routine! (or of an op! wrapping one).
inline Ref context_of(const Cell* value) {
    return value->data1;
}
inline Ref more_of(const Cell* value) {
    return value->data3;
}
// The more block's cell at index (valid until the next allocation).
inline Cell* more_cell(const Cell* value, int32_t index) {
    return node_cells(more_of(value)) + index;
}
// A body not read yet: the library payload leaves a function's body where
// it lies until first needed, with an integer! (its place in the payload)
// in the body cell. The loader, set by whoever leaves such bodies, reads it
// into the body cell; it runs with the collector off, so cells and buffers
// held by the caller stay where they are. Allocates.
// The payload may also leave the spec unread: the function (or routine) is
// then made from its words alone, with an empty spec block that reading
// fills (the body cell's integer is negative). The loader reads what is
// unread.
using BodyLoader = void (*)(const Cell* value);
extern BodyLoader load_body;
// True for a function!, routine!, native! or action! (or an op! of one)
// whose spec is not read yet. A native's is marked in the first cell of
// its two-cell block, a function's or routine's in its body cell: the same
// cell of the block data3 names.
inline bool is_spec_unread(const Cell* value) {
    uint8_t type = cell_type(value);
    if (type == type_id::op) type = static_cast<uint8_t>(value->header >> 16);
    if (type != type_id::function && type != type_id::routine && type != type_id::native &&
        type != type_id::action)
        return false;
    const Cell* body = more_cell(value, more::body);
    return cell_type(body) == type_id::integer && static_cast<int32_t>(body->data2) < 0;
}
// The spec block node of a function-like value, read first when it is not
// yet; every reader of a spec goes through it. Allocates (only when the
// spec is not read yet).
inline Ref spec_of(const Cell* value) {
    if (load_body && is_spec_unread(value)) [[unlikely]] {
        // Reading may grow the series the value lies in: the copy answers.
        Cell held = *value;
        load_body(&held);
        return held.data2;
    }
    return value->data2;
}
// The body cell of a function! or routine! (or of an op! wrapping one),
// read first when it is not yet; every reader of a body goes through it.
// Valid until the next allocation. Allocates.
inline Cell* body_cell(const Cell* value) {
    Cell* body = more_cell(value, more::body);
    if (cell_type(body) != type_id::integer) [[likely]]
        return body;
    Cell held = *value;
    if (load_body) load_body(&held);
    return more_cell(&held, more::body);
}

// Pushes a new function! built from the spec block and the body block (or
// null / none!). context 0 makes a context from the spec's words and binds
// a deep copy of the body to it; the code cell is left unset!; second
// (null or none!: unset!) must be an integer!; flags are attribute flags and
// flag::library. The spec cell and body cell may point into series buffers:
// they are copied first. Allocates.
Cell* push(const Cell* spec, const Cell* body, Ref context, const Cell* second, uint32_t flags);

// As push, but the spec and body become the function's own as they stand,
// neither copied nor rebound: fresh series that nothing else holds, with
// the body's words already bound as the caller wants them (a decoder's
// output). A spec or body not at its head is copied as push does. Allocates.
Cell* adopt(const Cell* spec, const Cell* body, Ref context, const Cell* second, uint32_t flags);

// A function! whose spec and body are not read yet: its context (made
// already), an empty spec block of its own, and in the body cell the
// integer place, which function::load_body reads them from; second (null:
// unset!) must be an integer!, flags as for push. Allocates.
Cell make_unread(Ref context, const Cell* second, uint32_t flags, int32_t place);

// Checks the spec grammar: answers the attribute flags (0, no_trace, trace
// or both) or raises script bad-func-def, dup-vars, invalid-type-spec or
// no-value. Allocates.
uint32_t check_spec(const Cell* spec);

// The `function` native's local collection: edits the spec block in place
// (cutting it at /extern, appending /local and the collected set-words) and
// writes the block of collected locals into out. Allocates.
void collect_locals(Cell* spec, const Cell* body, Cell* out);

// Stack slots of the spec's /local section from cell index start: 1 for
// /local plus 1 per word! after it; -1 when /local is absent and required,
// else 0.
int32_t count_locals(Ref spec, int32_t start, bool required);
// Pushes false (the /local flag) and n - 1 none! cells. Allocates.
void init_locals(int32_t n);

// The word of the n-th argument (0-based over word!, lit-word!, get-word!
// and refinement! cells of the spec) of the function-like value that called
// the current native or action, written into out; the word <anon> when the
// caller is not a function-like value or has fewer arguments. Allocates.
Cell* arg_word_at(int32_t n, Cell* out);

// make function! [spec body].
// Allocates.
Cell* make(Cell* result, const Cell* spec, uint8_t type);
// Allocates.
Cell* reflect(Cell* value, const Cell* field);
// Allocates.
int32_t form(const Cell* value, Cell* out_string, int32_t part_limit);
// Allocates.
int32_t mold(const Cell* value, Cell* out_string, bool only, bool all, bool flat,
             int32_t part_limit, int32_t indent);
int compare(const Cell* a, const Cell* b, int code);

// Registers function! (type 24, parent context!). Allocates.
void init();

} // namespace zep::function
