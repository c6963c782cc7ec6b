/*
 * Small helpers of the file layer: reading an optional integer refinement argument, raising the
 * internal no-memory error, and rendering a value's mold as UTF-8 through a scratch string held on
 * the stack.
 */
#include "services/io/io_support.h"

#include <climits>

#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"

namespace zep::simple_io {

int64_t integer_arg(const Cell* argument, const char* refinement) {
    // Answers -1 when the argument is null or not given; any type other than integer! raises, with
    // the refinement's name given as a word.
    if (!argument || !series::is_given(argument)) return -1;
    if (cell_type(argument) != type_id::integer) {
        Cell word;
        value::set_word(&word, type_id::word, 0, symbol::make(refinement));
        error::fire(error::Category::script, "invalid-refine-arg", &word, argument);
    }
    return value::integer_of(argument);
}

void fire_too_large() {
    error::fire_named(error::Category::internal, "no-memory");
}

std::string molded(const Cell* value) {
    Cell* held = stack::push(value);
    Cell* out = stack::push_slot();
    value::set_none(out);
    string::make_at(out, 64);
    if (auto mold = actions::slot_as<MoldFn>(cell_type(held), action_slot::mold))
        mold(held, out, false, false, false, INT32_MAX, 0);
    std::string text = string::utf8_of(out);
    stack::pop(2);
    return text;
}

} // namespace zep::simple_io
