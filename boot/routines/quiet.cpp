// set-quiet and set-slot-quiet: stores that bypass change notification.
#include "boot/routines/codes.h"
#include "datatypes/context.h"
#include "datatypes/error.h"
#include "runtime/base/arena.h"
#include "runtime/base/raise.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/type_sets.h"
#include "runtime/value_make.h"

namespace zep::boot::routines {

namespace {

bool is_list_or_path_type(uint8_t type) {
    return type == type_id::block || type == type_id::paren || type_set::is_any_path(type);
}

// script expect-arg: the routine's word, the datatype, the argument's word.
[[noreturn]] void refuse_argument(const char* routine, uint8_t type, const char* argument) {
    Cell* name = stack::push_slot();
    value::set_word(name, type_id::word, context::global, symbol::make(routine));
    Cell* datatype = stack::push_slot();
    value::set_datatype(datatype, type);
    Cell* argument_word = stack::push_slot();
    value::set_word(argument_word, type_id::word, context::global, symbol::make(argument));
    error::fire(error::Category::script, "expect-arg", name, datatype, argument_word);
}

} // namespace

// set-quiet word value: stores the value in the word's context without
// calling the owning object's on-change*; answers the value.
const Cell* set_quiet(Cell* const* arguments, int32_t) {
    Cell* word = arguments[0];
    if (!type_set::is_any_word(cell_type(word)))
        refuse_argument("set-quiet", cell_type(word), "word");
    Ref context = value::word_context(word);
    if (context == 0) error::fire(error::Category::script, "not-defined", word);
    context::set_value(word, arguments[1], context, false);
    return arguments[1];
}

// set-slot-quiet series value: overwrites the value at the series' position
// (nothing at its tail) with no owner notification; answers the series.
const Cell* set_slot_quiet(Cell* const* arguments, int32_t) {
    Cell* series = arguments[0];
    if (!is_list_or_path_type(cell_type(series))) {
        refuse_argument("set-slot-quiet", type_id::block, "series");
    }
    SeriesBuffer* b = node_buffer(value::series_node(series));
    int32_t head = value::series_head(series);
    uint32_t total = (b->tail - b->head) / sizeof(Cell);
    if (head >= 0 && static_cast<uint32_t>(head) < total) {
        arena::at<Cell>(b->head)[head] = *arguments[1];
    }
    return series;
}

} // namespace zep::boot::routines
