/*
 * Builds the interpreter's core in a fixed order and takes it down again. init_interpreter sets up
 * output hooks, platform I/O and the random source, then calls init_core. init_core starts memory
 * with the collector off and registers every datatype and the action table. It then allocates the
 * first node and series frames and makes the root block holding the stack blocks and the symbol
 * block. The global context, symbol table, words, natives and the remaining modules follow, and
 * collection is enabled last. forget_core turns collection off, clears the hooks, registries,
 * stack blocks, symbol table, global context and roots, and resets the datatype tables, so
 * init_core can run again from empty state.
 */
#include "boot/startup.h"

#include "datatypes/action.h"
#include "datatypes/binary.h"
#include "datatypes/bitset.h"
#include "datatypes/block.h"
#include "datatypes/char.h"
#include "datatypes/context.h"
#include "datatypes/cycles.h"
#include "datatypes/datatype.h"
#include "datatypes/date.h"
#include "datatypes/email.h"
#include "datatypes/error.h"
#include "datatypes/error_value.h"
#include "datatypes/event.h"
#include "datatypes/file.h"
#include "datatypes/float.h"
#include "datatypes/function.h"
#include "datatypes/handle.h"
#include "datatypes/hash.h"
#include "datatypes/image.h"
#include "datatypes/integer.h"
#include "datatypes/issue.h"
#include "datatypes/logic.h"
#include "datatypes/map.h"
#include "datatypes/money.h"
#include "datatypes/native.h"
#include "datatypes/none.h"
#include "datatypes/object.h"
#include "datatypes/op.h"
#include "datatypes/ownership.h"
#include "datatypes/pair.h"
#include "datatypes/paren.h"
#include "datatypes/path.h"
#include "datatypes/percent.h"
#include "datatypes/point.h"
#include "datatypes/port.h"
#include "datatypes/ref.h"
#include "datatypes/registry.h"
#include "datatypes/routine.h"
#include "datatypes/runtime_words.h"
#include "datatypes/series.h"
#include "datatypes/string_actions.h"
#include "datatypes/string_buffer.h"
#include "datatypes/symbol_type.h"
#include "datatypes/tag.h"
#include "datatypes/time.h"
#include "datatypes/triple.h"
#include "datatypes/tuple.h"
#include "datatypes/typeset.h"
#include "datatypes/unset.h"
#include "datatypes/url.h"
#include "datatypes/vector.h"
#include "datatypes/word.h"
#include "evaluator/actions.h"
#include "evaluator/interp.h"
#include "evaluator/natives.h"
#include "evaluator/natives_loops.h"
#include "evaluator/parse.h"
#include "evaluator/port_actions.h"
#include "runtime/base/output_hooks.h"
#include "runtime/base/platform.h"
#include "runtime/base/raise.h"
#include "runtime/collector.h"
#include "runtime/handles.h"
#include "runtime/memory.h"
#include "runtime/root_block.h"
#include "runtime/slots.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"
#include "services/bytes/random.h"
#include "services/io/file_io.h"
#include "services/lexer.h"

namespace zep::boot {

namespace {

// Registration in the documented type order, which also puts every parent
// before its children (a child copies its parent's slots as it registers).
// Types not built yet keep empty rows.
void register_datatypes() {
    // The tables are emptied before each init below fills its own row; forget_core ends with this
    // same call.
    datatype::init_tables();
    datatype::init();
    unset::init();
    none::init();
    logic::init();
    series::init();
    block::init();
    string::init();
    binary::init();
    integer::init();
    symbol::init();
    context::init();
    word::init();
    lit_word::init();
    set_word::init();
    get_word::init();
    refinement::init();
    char_::init();
    native::init();
    action::init();
    op::init();
    path::init();
    lit_path::init();
    set_path::init();
    get_path::init();
    function::init();
    routine::init();
    paren::init();
    issue::init();
    url::init();
    file::init();
    object::init();
    bitset::init();
    triple::init();
    float_::init();
    typeset::init();
    error::init();
    vector::init();
    map::init();
    hash::init();
    pair::init();
    percent::init();
    tuple::init();
    time::init();
    tag::init();
    email::init();
    handle::init();
    date::init();
    port::init();
    money::init();
    ref::init();
    point::init2();
    point::init3();
    image::init();
    event::init();
    // The looping natives reach image pixels through these two pointers, which are set only once
    // image has registered.
    natives::image_pixel_count = image::loop_pixel_count;
    natives::image_set_loop_pixels = image::set_loop_pixels;
}

// The root block, holding the two stack blocks and the symbol block; answers
// the symbol block as a cell for the symbol table.
Cell make_root_block() {
    // The roots start first, because the two stack blocks and the symbol block are made reachable
    // by holding or appending them here.
    roots::init();
    stack::make_blocks();
    roots::hold(stack::argument_block);
    roots::hold(stack::frame_block);
    Cell symbol_block;
    // The symbol block is made with first_symbol_capacity, the same capacity init_core passes to
    // symbol::init_table along with this cell.
    value::set_series(&symbol_block, type_id::block, series::alloc_cells(first_symbol_capacity));
    roots::append(&symbol_block);
    return symbol_block;
}

} // namespace

void init_interpreter() {
    output::init_hooks();
    platform::init_io();
    random::init();
    init_core();
}

void init_core() {
    memory::init();
    // Collection stays off from here until gc::enable, the last step, so every step between
    // allocates with the collector idle.
    memory::collector_enabled = false;
    // Each module registers its collector callbacks as it starts, below.
    gc::init_stats();
    handles::init();
    register_datatypes();
    actions::register_table();
    // The first frames come before make_root_block, which allocates the stack blocks and the
    // symbol block's series.
    memory::alloc_node_frame(first_node_frame_nodes);
    memory::alloc_series_frame();
    Cell symbol_block = make_root_block();
    context::init_global();
    // The table takes the symbol block that the root block already holds, after the global context
    // exists.
    symbol::init_table(first_symbol_capacity, &symbol_block);
    datatype::make_type_words();
    words::init_runtime_words();
    words::init_refinement_words();
    words::init_internal_words();
    natives::register_();
    simple_io::install();
    parse::init();
    ownership::init();
    stack::init();
    cycles::init();
    cycles::reset();
    lexer::init();
    object::reset_class_ids();
    error::init_catalog();
    interp::init();
    port_actions::install();
    slots::init();
    // The slot registry is put under the roots as soon as slots::init makes it, before collection
    // is enabled.
    roots::hold(slots::registry);
    error::install_raise();
    gc::enable();
}

void forget_core() {
    memory::collector_enabled = false;
    // Both the flag and the start hook are cleared before anything is torn down.
    memory::start_collection = nullptr;
    // The library's month and currency lists go with the core it loaded.
    date::set_months_source(nullptr);
    money::set_currency_list(nullptr);
    // The collector stats are reset because the callbacks registered in them belong to the core
    // being dropped.
    gc::init_stats(); // the callbacks name what goes with the core
    error::set_fire_hook(nullptr);
    error::set_raise_hook(nullptr);
    error::forget_catalog();
    error::trace_hook = nullptr;
    interp::forget();
    port_actions::forget();
    natives::forget();
    parse::forget();
    ownership::forget();
    // A zero registry with free_head -1, meaning no free slot, is the state slots::init starts
    // from.
    slots::registry = 0;
    slots::free_head = -1;
    stack::forget_blocks();
    // Both refs are zeroed; init_core makes the symbol table and global context again.
    symbol::table = 0;
    context::global = 0;
    roots::forget();
    string::release_scratch();
    // The datatype rows are left empty, so the next register_datatypes fills them again.
    datatype::init_tables();
}

} // namespace zep::boot
