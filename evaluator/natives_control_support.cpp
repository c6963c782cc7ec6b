/*
 * Supports the control and loop natives. It provides the type masks that their check flag tests
 * arguments against, and the script error raised when a test fails. It also builds words naming a
 * native, an argument or the current call, clamps block positions to the block's cells and turns
 * float loop counts into integers. take_exit finishes a non-local exit after receive has returned
 * it.
 */
#include "evaluator/natives_control_support.h"

#include "datatypes/float.h"
#include "datatypes/runtime_words.h"
#include "datatypes/word.h"
#include "runtime/base/raise.h"
#include "runtime/memory.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"

namespace zep::natives::control {

const TypeMask block_types = mask_of({type_id::block, type_id::paren, type_id::hash, type_id::path,
                                      type_id::lit_path, type_id::set_path, type_id::get_path});
// Strings, binaries, vectors and images join the list types here, so series_types is a superset of
// block_types.
const TypeMask series_types =
    block_types |
    mask_of({type_id::string, type_id::file, type_id::url, type_id::tag, type_id::email,
             type_id::ref, type_id::binary, type_id::vector, type_id::image});
const TypeMask function_types =
    mask_of({type_id::native, type_id::action, type_id::op, type_id::function, type_id::routine});

void expect(const char* native, const Cell* argument, TypeMask allowed, const char* name) {
    // For example, expect("do", next_word, a word mask, "position") with an integer! raises
    // expect-arg naming do, integer! and position.
    if (!argument || in_mask(allowed, cell_type(argument))) return;
    Cell who = global_word(native);
    Cell type;
    value::set_datatype(&type, cell_type(argument));
    Cell what = global_word(name);
    error::fire(error::Category::script, "expect-arg", &who, &type, &what);
}

void fire_no_return() {
    error::fire(error::Category::script, "no-return");
}

Cell current_name() {
    // The name is built from the top frame's word context and symbol; with no frame it is the
    // global anon word.
    Cell word;
    if (const stack::Frame* f = stack::top_frame())
        value::set_word(&word, type_id::word, f->word_context, stack::symbol_of(f));
    else
        word = *words::global_word(words::global::anon);
    return word;
}

Cell global_word(const char* name) {
    Cell word;
    word::make_at_result(symbol::make(name), &word);
    return word;
}

int32_t tail_index(const Cell* block) {
    SeriesBuffer* b = node_buffer(value::series_node(block));
    // This counts cells, not bytes: a buffer whose tail is three cells past its head gives 3.
    return static_cast<int32_t>((b->tail - b->head) / sizeof(Cell));
}

int32_t head_index(const Cell* block) {
    int32_t head = value::series_head(block);
    int32_t tail = tail_index(block);
    // A head of -2 becomes 0, and a head of 7 in a five-cell block becomes 5.
    return head < 0 ? 0 : head > tail ? tail : head;
}

void truncate_float_count(Cell* cell) {
    // Truncation toward zero; NaN and values outside the integer! range raise
    // script out-of-range instead of converting undefined.
    value::set_integer(cell, float_::to_integer_checked(cell));
}

} // namespace zep::natives::control

namespace zep::natives::control {

void take_exit(const Exit& exit) {
    if (exit.thrown) {
        // A thrown exit has already left its value in the result slot, so only the exception slot
        // is cleared.
        catch_::exception_slot = 0;
        return;
    }
    // A pending break's value (unset without /return) or, for continue,
    // unset becomes the loop's result so far, as the thrown exits leave it.
    if (exit.code == catch_::code_break || exit.code == catch_::code_continue)
        *stack::base() = interp::pending_value;
    // Every pending code is cleared here, not only break and continue.
    interp::clear_pending_exit();
}

} // namespace zep::natives::control
