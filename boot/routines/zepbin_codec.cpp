#include "boot/routines/zepbin_codec.h"

#include <cstring>
#include <vector>

#include "boot/routines/registry.h"
#include "datatypes/binary.h"
#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/evaluation.h"
#include "datatypes/map.h"
#include "datatypes/routine.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/type_sets.h"
#include "runtime/value_make.h"
#include "services/zepbin/zepbin.h"

namespace zep::boot::routines {

namespace {

// The least data the codec decodes: a header and three bytes of body.
constexpr uint32_t least_data = 11;

[[noreturn]] void invalid_data(const Cell* payload) {
    Cell* held = stack::push(payload);
    error::fire(error::Category::script, "invalid-data", held);
}

// encode* data compact?: the value in the compact or the standard encoding.
const Cell* encode_star(Cell* const* arguments, int32_t) {
    std::vector<uint8_t> bytes;
    bool compact = cell_type(arguments[1]) == type_id::logic
                       ? arguments[1]->data1 != 0
                       : cell_type(arguments[1]) != type_id::none;
    zepbin::encode(arguments[0], compact, bytes);
    Cell* result = stack::push_slot();
    binary::load_at(bytes.data(), static_cast<uint32_t>(bytes.size()), result);
    return result;
}

// Pushes the contents of a file or URL read as binary.
Cell* read_binary(const Cell* source) {
    Cell* code = push_loaded("read/binary");
    block::append_value(code, source);
    Cell* top = stack::arguments.top;
    evaluation::hooks.eval_block(code, false);
    return top; // the slot above the code holds the result
}

// decode payload: the value the data holds, or the block of its values.
const Cell* decode(Cell* const* arguments, int32_t) {
    Cell* payload = arguments[0];
    uint8_t type = cell_type(payload);
    if (type == type_id::file || type == type_id::url) {
        payload = read_binary(payload);
        type = cell_type(payload);
    }
    if (type != type_id::binary) invalid_data(arguments[0]);
    SeriesBuffer* b = node_buffer(value::series_node(payload));
    int32_t head = value::series_head(payload);
    uint32_t total = b->tail - b->head;
    uint32_t first = head < 0                              ? 0
                     : static_cast<uint32_t>(head) > total ? total
                                                           : static_cast<uint32_t>(head);
    if (total - first < least_data) invalid_data(arguments[0]);
    // The decoder allocates while it reads: it reads a copy.
    std::vector<uint8_t> data(buffer_head(b) + first, buffer_head(b) + total);
    Cell* result = stack::push_slot();
    block::make_at(result, 1);
    zepbin::decode(data.data(), data.size(), result, false);
    if (node_cell_count(value::series_node(result)) == 1)
        *result = node_cells(value::series_node(result))[0];
    return result;
}

constexpr Definition definitions[] = {
    {"zepbin-encode*",
     "{Encode a value in the binary format} data [any-type!] compact? [logic!] return: [binary!]",
     encode_star, "encode*"},
    {"zepbin-decode",
     "{Decode a value from the binary format} payload [any-type!] return: [any-type!]", decode,
     "decode"},
};

// The codec object's cell: system/codecs (a map) under zepbin.
Cell* codec_object() {
    Cell* codecs = field_cell("system/codecs");
    if (!codecs || cell_type(codecs) != type_id::map) return nullptr;
    uint32_t key = symbol::make("zepbin");
    Ref node = value::series_node(codecs);
    for (uint32_t i = 0; i + 1 < node_cell_count(node); i += 2) {
        Cell* k = node_cells(node) + i;
        if (k[1].header == 0 || !type_set::is_any_word(cell_type(k))) continue;
        if (symbol::resolve(value::word_symbol(k)) != symbol::resolve(key)) continue;
        return cell_type(&k[1]) == type_id::object ? &k[1] : nullptr;
    }
    return nullptr;
}

} // namespace

void register_zepbin_codec_codes() {
    for (const Definition& d : definitions)
        if (routine::find_code(d.name) == 0) routine::register_cell_code(d.name, d.code);
}

void install_zepbin_codec() {
    for (const Definition& d : definitions) {
        Cell* saved_top = stack::arguments.top;
        Cell* made = push_routine(d); // held on the stack while the field is found
        Cell* codec = codec_object();
        Cell* field =
            codec ? context::value_of_symbol(codec->data1, symbol::make(d.field)) : nullptr;
        if (!field) error::fire(error::Category::internal, "not-here");
        *field = *made;
        stack::arguments.top = saved_top;
    }
}

} // namespace zep::boot::routines
