#include "boot/routines/image_codecs.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "boot/routines/registry.h"
#include "datatypes/binary.h"
#include "datatypes/block.h"
#include "datatypes/context.h"
#include "datatypes/evaluation.h"
#include "datatypes/image.h"
#include "datatypes/routine.h"
#include "datatypes/string_buffer.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/type_sets.h"
#include "runtime/value_make.h"
#include "services/image/codec.h"

namespace zep::boot::routines {

namespace {

using image_codec::Format;

// Pushes the contents of a file or URL read as binary.
Cell* read_binary(const Cell* source) {
    Cell* code = push_loaded("read/binary");
    block::append_value(code, source);
    Cell* top = stack::arguments.top;
    evaluation::hooks.eval_block(code, false);
    return top; // the slot above the code holds the result
}

[[noreturn]] void fire_no_codec(const Cell* source) {
    Cell* held = stack::push(source);
    error::fire(error::Category::access, "no-codec", held);
}

// access bad-media, with the codec's name and the reason as arguments.
[[noreturn]] void fire_bad_media(const image_codec::Failure& why) {
    Cell* name = stack::push_slot();
    value::set_word(name, type_id::word, 0, symbol::make(image_codec::format_name(why.format)));
    // The reason is copied out of the failure record, which is not managed.
    Cell* reason =
        string::load(reinterpret_cast<const unsigned char*>(why.reason),
                     static_cast<uint32_t>(std::strlen(why.reason)), string::encoding::utf8);
    error::fire(error::Category::access, "bad-media", name, reason);
}

// decode data: an image! of the binary (from its position) or of the file's
// or URL's contents.
const Cell* decode(Cell* const* arguments, int32_t) {
    Cell* payload = arguments[0];
    uint8_t type = cell_type(payload);
    if (type == type_id::file || type == type_id::url) {
        payload = read_binary(payload);
        type = cell_type(payload);
    }
    if (type != type_id::binary) fire_no_codec(arguments[0]);
    // The bytes stay where they are while the codec reads them: nothing
    // allocates managed memory until the bitmap is made into a value.
    image_codec::Failure why;
    image_codec::Bitmap* bitmap =
        image_codec::decode(binary::head_pointer(payload), binary::length_at(payload), &why);
    if (!bitmap) {
        if (!why.known) {
            // Named by the file, or by the first bytes of the data.
            if (cell_type(arguments[0]) == type_id::binary) {
                uint32_t n = std::min<uint32_t>(binary::length_at(payload), 8);
                std::vector<unsigned char> first(binary::head_pointer(payload),
                                                 binary::head_pointer(payload) + n);
                Cell* shown = stack::push_slot();
                binary::load_at(first.data(), n, shown);
                fire_no_codec(shown);
            }
            fire_no_codec(arguments[0]);
        }
        fire_bad_media(why);
    }
    Cell* result = stack::push_slot();
    return image::adopt_at(result, bitmap);
}

template <Format format> const Cell* encode(Cell* const* arguments, int32_t) {
    const Cell* img = arguments[0];
    if (cell_type(img) != type_id::image) fire_no_codec(img);
    std::vector<uint8_t> bytes;
    image_codec::Failure why;
    if (!image_codec::encode(image::bitmap_of(img), format, bytes, &why)) fire_bad_media(why);
    Cell* result = stack::push_slot();
    binary::load_at(bytes.data(), static_cast<uint32_t>(bytes.size()), result);
    return result;
}

constexpr const char* decode_spec =
    "{Decode an image from a binary, or from the file or URL it names}"
    " data [any-type!] return: [image!]";
constexpr const char* encode_spec =
    "{Encode an image in the codec's format} img [image!] where [any-type!] return: [binary!]";

struct CodecRoutines {
    const char* key; // the codec's key in system/codecs
    Definition encode;
    Definition decode;
};

const CodecRoutines codecs[] = {
    {"png",
     {"png-encode", encode_spec, encode<Format::png>, "encode"},
     {"png-decode", decode_spec, decode, "decode"}},
    {"jpeg",
     {"jpeg-encode", encode_spec, encode<Format::jpeg>, "encode"},
     {"jpeg-decode", decode_spec, decode, "decode"}},
    {"bmp",
     {"bmp-encode", encode_spec, encode<Format::bmp>, "encode"},
     {"bmp-decode", decode_spec, decode, "decode"}},
    {"gif",
     {"gif-encode", encode_spec, encode<Format::gif>, "encode"},
     {"gif-decode", decode_spec, decode, "decode"}},
    {"tiff",
     {"tiff-encode", encode_spec, encode<Format::tiff>, "encode"},
     {"tiff-decode", decode_spec, decode, "decode"}},
};

// The codec object's cell in system/codecs (a map) under the key.
Cell* codec_object(const char* key) {
    Cell* codecs_map = field_cell("system/codecs");
    if (!codecs_map || cell_type(codecs_map) != type_id::map) return nullptr;
    uint32_t wanted = symbol::resolve(symbol::make(key));
    Ref node = value::series_node(codecs_map);
    for (uint32_t i = 0; i + 1 < node_cell_count(node); i += 2) {
        Cell* k = node_cells(node) + i;
        if (k[1].header == 0 || !type_set::is_any_word(cell_type(k))) continue;
        if (symbol::resolve(value::word_symbol(k)) != wanted) continue;
        return cell_type(&k[1]) == type_id::object ? &k[1] : nullptr;
    }
    return nullptr;
}

void store(const char* key, const Definition& d) {
    Cell* saved_top = stack::arguments.top;
    Cell* made = push_routine(d); // held on the stack while the field is found
    Cell* codec = codec_object(key);
    Cell* field = codec ? context::value_of_symbol(codec->data1, symbol::make(d.field)) : nullptr;
    if (!field) error::fire(error::Category::internal, "not-here");
    *field = *made;
    stack::arguments.top = saved_top;
}

} // namespace

void register_image_codec_codes() {
    for (const CodecRoutines& c : codecs) {
        for (const Definition* d : {&c.encode, &c.decode})
            if (routine::find_code(d->name) == 0) routine::register_cell_code(d->name, d->code);
    }
}

void install_image_codecs() {
    for (const CodecRoutines& c : codecs) {
        store(c.key, c.encode);
        store(c.key, c.decode);
    }
}

} // namespace zep::boot::routines
