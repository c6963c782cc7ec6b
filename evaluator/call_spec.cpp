// The call spec: a compact block derived once from a function-like value's
// spec and cached with the value.
#include "datatypes/block.h"
#include "datatypes/function.h"
#include "datatypes/function_internal.h"
#include "datatypes/typeset.h"
#include "evaluator/call.h"
#include "evaluator/call_internal.h"
#include "runtime/base/raise.h"
#include "runtime/gc_roots.h"

namespace zep::interp {

using function::detail::cell_at;
using function::detail::is_local;
using function::detail::tail_of;

namespace {

// A typeset! from the block after the spec word at index, or the default.
Cell argument_typeset(Ref spec, int32_t index, uint32_t mode) {
    // The typeset result; its argument-mode bits are overwritten below whichever branch fills it.
    Cell types;
    Cell next;
    value::set_none(&next);
    // The type block, if any, is the cell right after the word; at the spec's end `next` stays
    // none, so the default typeset is used.
    if (index + 1 < tail_of(spec)) next = *cell_at(spec, index + 1);
    // Only a non-empty block is read as a type list; an empty block (head equal to tail) or any
    // other value falls back to the default typeset.
    if (cell_type(&next) == type_id::block &&
        value::series_head(&next) < tail_of(value::series_node(&next))) {
        gc::Root root(&next);
        typeset::from_block(&types, &next);
    } else {
        typeset::make_default(&types);
    }
    // Clears the old mode bits and stores `mode` in their place, so one typeset cell carries both
    // the accepted types and how the argument is taken.
    types.header = (types.header & ~arg_mode::mask) | (mode << arg_mode::shift);
    return types;
}

} // namespace

Ref build_call_spec(const Cell* function_in) {
    Cell fn = *function_in;
    Cell out;
    block::make_at(&out, 8);
    // Both the copied function cell and the block under construction stay rooted while building
    // allocates.
    gc::Root roots[] = {gc::Root(&fn), gc::Root(&out)};
    bool native = detail::is_native_like(cell_type(&fn));
    int32_t refinements = 0;
    int32_t local_count = 0;
    for (int32_t i = 0; i < tail_of(function::spec_of(&fn)); ++i) {
        Ref spec = function::spec_of(&fn);
        Cell c = *cell_at(spec, i);
        switch (cell_type(&c)) {
        case type_id::word:
        case type_id::get_word:
        case type_id::lit_word: {
            // A plain word is evaluated, a get-word maps to the get mode and a lit-word is taken
            // literally.
            uint32_t mode = cell_type(&c) == type_id::word       ? arg_mode::evaluated
                            : cell_type(&c) == type_id::get_word ? arg_mode::get
                                                                 : arg_mode::literal;
            Cell types = argument_typeset(spec, i, mode);
            block::append_value(&out, &types);
            break;
        }
        case type_id::refinement:
            // A local refinement and the cells after it, up to the next set-word or the spec's
            // end, are counted but never appended. E.g. the local at index 1 and `return:` at
            // index 4 give j = 4 and local_count = 3.
            if (is_local(&c)) {
                int32_t j = i + 1;
                while (j < tail_of(spec) && cell_type(cell_at(spec, j)) != type_id::set_word) ++j;
                local_count = j - i;
                // Set to j - 1 so the loop's ++i lands on the set-word itself, which is then
                // handled as the return spec.
                i = j - 1;
            } else {
                // Natives number their refinements 1, 2, 3… in data3, in spec order.
                if (native) c.data3 = static_cast<uint32_t>(++refinements);
                block::append_value(&out, &c);
            }
            break;
        case type_id::set_word: {
            // `return:` is the only set-word allowed; any other fires a script error.
            if (!function::detail::is_symbol(&c, words::symbol::return_))
                error::fire(error::Category::script, "bad-func-def", &c);
            Cell types = argument_typeset(spec, i, arg_mode::return_type);
            block::append_value(&out, &types);
            break;
        }
        // Type blocks and other cells fall here; the preceding word already consumed its type
        // block through the lookahead.
        default:
            break;
        }
    }
    Cell count;
    // Trailing integers: the local count first, then a native's refinement count, so the latter is
    // always last when present.
    if (local_count > 0) {
        value::set_integer(&count, local_count);
        block::append_value(&out, &count);
    }
    if (native && refinements > 0) {
        value::set_integer(&count, refinements);
        block::append_value(&out, &count);
    }
    return value::series_node(&out);
}

uint32_t call_shape_of(Ref call_spec, bool native) {
    int32_t count = tail_of(call_spec);
    const Cell* cells = cell_at(call_spec, 0);
    auto mode_of = [](const Cell* e) { return (e->header & arg_mode::mask) >> arg_mode::shift; };
    int32_t arguments = 0;
    uint32_t literal = 0;
    // Counts the leading typesets whose mode is evaluated or literal; a literal sets its position
    // bit only below literal_positions, and any other mode ends the run.
    while (arguments < count && cell_type(cells + arguments) == type_id::typeset) {
        uint32_t mode = mode_of(cells + arguments);
        if (mode == arg_mode::literal && arguments < call_shape::literal_positions)
            literal |= 1u << arguments;
        else if (mode != arg_mode::evaluated)
            break;
        ++arguments;
    }
    bool after_refinement = false;
    bool refinements = false;
    int32_t locals = 0;
    for (int32_t i = arguments; i < count; ++i) {
        const Cell* e = cells + i;
        switch (cell_type(e)) {
        case type_id::typeset:
            // Only a refinement's argument (off in an ordinary call) may
            // follow; any other needs the general loop.
            if (mode_of(e) != arg_mode::return_type && !after_refinement) return 0;
            break;
        case type_id::refinement:
            after_refinement = true;
            if (!native) refinements = true;
            break;
        case type_id::integer:
            // A native's last integer is its refinement count.
            if (native && i == count - 1) {
                if (value::integer_of(e) > call_shape::max_refinements) return 0;
                refinements = value::integer_of(e) > 0;
            }
            // For a non-native, the last integer seen is taken as the local count.
            if (!native) locals = value::integer_of(e);
            break;
        default:
            break;
        }
    }
    // Counts that do not fit their bit fields give no shape rather than a truncated one.
    if (arguments > static_cast<int32_t>(call_shape::argument_mask) || locals < 0 ||
        locals > static_cast<int32_t>(call_shape::local_mask))
        return 0;
    // Packs the plain flag, the refinement flag, the argument count in the low bits, the local
    // count and the literal bitmask into one word.
    return call_shape::plain | (refinements ? call_shape::refinements : 0) |
           static_cast<uint32_t>(arguments) |
           (static_cast<uint32_t>(locals) << call_shape::local_shift) |
           (literal << call_shape::literal_shift);
}

Ref build_and_cache_call_spec(const Cell* function) {
    Cell fn = *function;
    gc::Root root(&fn);
    Ref built = build_call_spec(&fn);
    uint32_t shape = call_shape_of(built, detail::is_native_like(cell_type(&fn)));
    // The shape is stored with the built block in the function's cache cell, and the node is read
    // back from that cell.
    value::set_series(call_spec_cache_cell(&fn), type_id::block, built, 0, shape);
    return value::series_node(call_spec_cache_cell(&fn));
}

} // namespace zep::interp
