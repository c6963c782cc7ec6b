#include "boot/library_payload.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "boot/library_load.h"
#include "boot/library_text.h"
#include "boot/script.h"
#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/function.h"
#include "evaluator/interp.h"
#include "runtime/base/print.h"
#include "runtime/base/raise.h"
#include "runtime/gc_roots.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"
#include "services/zepbin/zepbin.h"

namespace zep::boot {

namespace {

const unsigned char* payload_data = nullptr;
size_t payload_size = 0;
const uint32_t* payload_name_hashes = nullptr;
uint32_t payload_name_hash_count = 0;

// The payload's block, in this order.
namespace part {
constexpr uint32_t owners = 0; // objects only bindings reach (filled by the encoder)
constexpr uint32_t words = 1;  // every global word, in the global context's order
constexpr uint32_t values = 2; // set-word and value of each global the library set (set as decoded)
constexpr uint32_t code = 3;   // the code of the files that run at every start
constexpr uint32_t count = 4;
} // namespace part

// A copy of the block from its head: the file's code without its header.
void copy_from_head(const Cell* block, Cell* out) {
    Ref node = value::series_node(block);
    int32_t head = value::series_head(block);
    uint32_t count = node_cell_count(node);
    uint32_t first = head < 0 ? 0 : static_cast<uint32_t>(head);
    block::make_at(out, static_cast<int32_t>(count > first ? count - first : 1));
    for (uint32_t i = first; i < node_cell_count(node); ++i) {
        Cell item = node_cells(node)[i];
        block::append_value(out, &item);
    }
}

bool same_cell(const Cell& a, const Cell& b) {
    return cell_type(&a) == cell_type(&b) && a.data1 == b.data1 && a.data2 == b.data2 &&
           a.data3 == b.data3;
}

// The global values as they stand, one cell per word of the global context.
void copy_global_values(Cell* out) {
    uint32_t count = context::word_count(context::global);
    block::make_at(out, static_cast<int32_t>(count ? count : 1));
    for (uint32_t i = 0; i < count; ++i) {
        Cell item = context::values(context::global)[i];
        block::append_value(out, &item);
    }
}

// Whether the value holds nothing that another value must be decoded for
// (no series, context or spec): such values are set first, so that the
// specs of natives and functions find their datatypes and typesets.
bool is_plain(const Cell& value) {
    switch (cell_type(&value)) {
    case type_id::datatype:
    case type_id::typeset:
    case type_id::unset:
    case type_id::none:
    case type_id::logic:
    case type_id::integer:
    case type_id::float_:
    case type_id::char_:
        return true;
    default:
        return false;
    }
}

// Appends each global word (bound to the global context) to `words`, and the
// set-word and value of each global whose value differs from `before` (what
// start-up's C++ made, and makes again at every start; one it made and the
// library unset is written as unset) to `values`: plain values first, then
// the others, each in the global context's order.
void collect_globals(const Cell* before, Cell* words, Cell* values) {
    uint32_t count = context::word_count(context::global);
    uint32_t known = node_cell_count(value::series_node(before));
    block::make_at(words, static_cast<int32_t>(count ? count : 1));
    block::make_at(values, static_cast<int32_t>(count ? count * 2 : 1));
    for (uint32_t i = 0; i < count; ++i) {
        Cell word = *context::word_at(context::global, static_cast<int32_t>(i));
        value::set_word(&word, type_id::word, context::global, value::word_symbol(&word),
                        static_cast<int32_t>(i));
        block::append_value(words, &word);
    }
    for (bool plain : {true, false}) {
        for (uint32_t i = 0; i < count; ++i) {
            Cell now = context::values(context::global)[i];
            if (is_plain(now) != plain) continue;
            // Routines are written too: with a payload, start-up registers
            // their code but leaves the making to the payload.
            bool made_by_start_up = i < known && cell_type(&now) != type_id::routine &&
                                    same_cell(now, node_cells(value::series_node(before))[i]);
            if (made_by_start_up || (i >= known && cell_type(&now) == type_id::unset)) continue;
            Cell word = *context::word_at(context::global, static_cast<int32_t>(i));
            value::set_word(&word, type_id::set_word, context::global, value::word_symbol(&word),
                            static_cast<int32_t>(i));
            block::append_value(values, &word);
            block::append_value(values, &now);
        }
    }
}

// Every function made while it lives is the library's (its flag set), so
// that it runs as compiled code would.
class MakingLibrary {
  public:
    MakingLibrary() { function::making_library = true; }
    ~MakingLibrary() { function::making_library = false; }
    MakingLibrary(const MakingLibrary&) = delete;
    MakingLibrary& operator=(const MakingLibrary&) = delete;
};

} // namespace

void (*make_front_end_routines)() = nullptr;

void set_payload(const unsigned char* data, size_t size, const uint32_t* name_hashes,
                 uint32_t name_hash_count) {
    payload_data = data;
    payload_size = size;
    payload_name_hashes = name_hashes;
    payload_name_hash_count = name_hash_count;
}

void run_library_files(bool every_start) {
    MakingLibrary making;
    for (uint32_t i = 0; i < library::file_count; ++i) {
        if (library::files[i].every_start != every_start) continue;
        Cell* saved_top = stack::arguments.top;
        std::string storage;
        script::run_text(library_file_text(library::files[i], &storage));
        stack::arguments.top = saved_top;
    }
}

void build_payload(std::vector<uint8_t>& out) {
    // Held as registered roots: evaluating the library uses the argument
    // stack from its base.
    Cell before, snapshot, item, values;
    for (Cell* c : {&before, &snapshot, &item, &values}) value::set_none(c);
    gc::Root keep(&before), keep_snapshot(&snapshot), keep_item(&item), keep_values(&values);
    copy_global_values(&before);
    run_library_files(false);
    make_field_routines();
    if (make_front_end_routines) make_front_end_routines();
    block::make_at(&snapshot, part::count);
    block::make_at(&item, 1);
    block::append_value(&snapshot, &item);
    collect_globals(&before, &item, &values);
    block::append_value(&snapshot, &item);
    block::append_value(&snapshot, &values);
    block::make_at(&item, 1);
    block::append_value(&snapshot, &item);
    for (uint32_t i = 0; i < library::file_count; ++i) {
        if (!library::files[i].every_start) continue;
        Cell* saved_top = stack::arguments.top;
        std::string storage;
        Cell* loaded =
            script::load_text(library_file_text(library::files[i], &storage), stack::push_slot());
        Cell* code = stack::push_slot();
        copy_from_head(loaded, code);
        block::append_value(&item, code);
        stack::arguments.top = saved_top;
    }
    zepbin::encode_snapshot(&snapshot, out);
}

bool payload_in_use() {
    return payload_data && !std::getenv(library_dir_variable);
}

bool run_payload() {
    if (!payload_in_use()) return false;
    if (payload_size < zepbin::header_size || std::memcmp(payload_data, "ZEPBIN", 6) != 0) {
        print::Item message = print::item::text("Error: Not a Zepbin file!");
        print::line(&message, 1);
        std::exit(1);
    }
    // Held as a registered root: evaluation writes its result below the
    // argument stack's top.
    Cell decoded;
    value::set_none(&decoded);
    gc::Root keep(&decoded);
    Cell* saved_top = stack::arguments.top;
    block::make_at(&decoded, 1);
    zepbin::decode_snapshot(payload_data, payload_size, &decoded, true, payload_name_hashes,
                            payload_name_hash_count);
    Ref node = value::series_node(&decoded);
    if (node_cell_count(node) != 1 || cell_type(&node_cells(node)[0]) != type_id::block)
        error::fire(error::Category::internal, "zep-system");
    Ref parts = value::series_node(&node_cells(node)[0]);
    if (node_cell_count(parts) != part::count ||
        cell_type(&node_cells(parts)[part::code]) != type_id::block)
        error::fire(error::Category::internal, "zep-system");
    MakingLibrary making;
    for (uint32_t i = 0;; ++i) {
        // Running code collects, and node compaction renumbers nodes: the
        // code block is found again from the rooted cell each time.
        parts = value::series_node(&node_cells(value::series_node(&decoded))[0]);
        Ref code = value::series_node(&node_cells(parts)[part::code]);
        if (i >= node_cell_count(code)) break;
        Cell* block = stack::push_slot();
        *block = node_cells(code)[i];
        interp::eval_block(block, true);
        stack::arguments.top = saved_top;
    }
    stack::arguments.top = saved_top;
    return true;
}

} // namespace zep::boot
