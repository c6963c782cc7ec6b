#include "boot/library_payload.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "boot/library_load.h"
#include "boot/library_text.h"
#include "boot/script.h"
#include "datatypes/block.h"
#include "evaluator/interp.h"
#include "runtime/base/print.h"
#include "runtime/memory.h"
#include "runtime/root_block.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"
#include "services/zepbin/zepbin.h"

namespace zep::boot {

namespace {

const unsigned char* payload_data = nullptr;
size_t payload_size = 0;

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

} // namespace

void set_payload(const unsigned char* data, size_t size) {
    payload_data = data;
    payload_size = size;
}

void build_payload(std::vector<uint8_t>& out) {
    Cell* saved_top = stack::arguments.top;
    Cell* files = stack::push_slot();
    block::make_at(files, static_cast<int32_t>(library::file_count));
    for (uint32_t i = 0; i < library::file_count; ++i) {
        std::string storage;
        Cell* loaded =
            script::load_text(library_file_text(library::files[i], &storage), stack::push_slot());
        Cell* code = stack::push_slot();
        copy_from_head(loaded, code);
        block::append_value(files, code);
        stack::arguments.top = code - 1;
    }
    zepbin::encode_boot(files, out);
    stack::arguments.top = saved_top;
}

bool run_payload() {
    if (!payload_data || std::getenv(library_dir_variable)) return false;
    if (payload_size < zepbin::header_size || std::memcmp(payload_data, "ZEPBIN", 6) != 0) {
        print::Item message = print::item::text("Error: Not a Zepbin file!");
        print::line(&message, 1);
        std::exit(1);
    }
    uint32_t first = roots::length();
    Cell root;
    value::set_series(&root, type_id::block, roots::block);
    zepbin::decode(payload_data, payload_size, &root, true);
    uint32_t last = roots::length();
    for (uint32_t i = first; i < last; ++i) {
        Cell* saved_top = stack::arguments.top;
        Cell* code = stack::push_slot();
        *code = node_cells(roots::block)[i];
        interp::eval_block(code, true);
        stack::arguments.top = saved_top;
    }
    return true;
}

} // namespace zep::boot
