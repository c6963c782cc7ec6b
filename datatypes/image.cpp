/*
 * Implements image!, a series whose buffer holds one record word: the handle-table index of a
 * Bitmap kept outside the managed heap, with its width, height and 32-bit ARGB pixels. make_at and
 * adopt_at create images: they allocate the record before storing the bitmap in the handle table,
 * and add its bytes to live_bytes so that make_room can force collections. The kind's release hook
 * subtracts those bytes again. The series position (data1) is a row-major pixel index that at,
 * skip, next and tail move and that pick, poke, copy, compare and the rgb, alpha and argb path
 * words read. Tuples and binaries keep alpha inverted (0 opaque); the bitmap keeps ARGB alpha (255
 * opaque).
 */
#include "datatypes/image.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "datatypes/binary.h"
#include "datatypes/pair.h"
#include "datatypes/registry.h"
#include "datatypes/series.h"
#include "datatypes/string_buffer.h"
#include "datatypes/tuple.h"
#include "datatypes/word.h"
#include "runtime/base/raise.h"
#include "runtime/collector.h"
#include "runtime/gc_roots.h"
#include "runtime/handles.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"

namespace zep::image {

using image_codec::Bitmap;

namespace {

// The record series: one 32-bit word, the bitmap's handle-table index.
constexpr uint32_t record_words = 1;
// The id passed when registering the kind. bitmap_kind holds the index the table answers, or 0
// before first use.
constexpr uint32_t bitmap_kind_id = 1;

uint32_t bitmap_kind = 0;

// Bytes of bitmaps alive, and the figure at which the next new bitmap first
// runs a collection: bitmaps live outside the managed frames, so series
// allocation alone would not collect unreached ones soon enough.
uint64_t live_bytes = 0;
// 256 MiB is the lowest threshold. After each forced collection the threshold is raised to twice
// the bytes then in use, but never below this.
constexpr uint64_t least_collect_at = uint64_t{256} << 20;
uint64_t collect_at = least_collect_at;

void release_bitmap(void* object) {
    auto* b = static_cast<Bitmap*>(object);
    // Subtracts 4 bytes per pixel, clamped so the counter cannot wrap below zero.
    live_bytes -= std::min<uint64_t>(live_bytes, image_codec::pixel_count(b) * 4);
    image_codec::bitmap_release(b);
}

uint32_t kind() {
    // The handle table is made after the datatypes register, and tests make
    // it again: the kind is registered on first use and again when gone.
    if (bitmap_kind == 0 || bitmap_kind > handles::kind_count() ||
        handles::kind(bitmap_kind).release != release_bitmap)
        bitmap_kind = handles::register_kind(bitmap_kind_id, release_bitmap);
    return bitmap_kind;
}

uint32_t* record_of(const Cell* image) {
    // The record sits at the head of the node's buffer, whatever the image's position.
    return reinterpret_cast<uint32_t*>(buffer_head(node_buffer(value::series_node(image))));
}

// The size as given, so that the message shows what was asked for.
[[noreturn]] void fire_size(int64_t width, int64_t height) {
    Cell size;
    // Clamping only fits the values into the error pair, e.g. a width of 5000000000 shows as
    // 2147483647.
    pair::make_in(&size, static_cast<int32_t>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX)),
                  static_cast<int32_t>(std::clamp<int64_t>(height, INT32_MIN, INT32_MAX)));
    error::fire(error::Category::script, "out-of-range", &size);
}

// Runs a collection before a large allocation when bitmaps have grown.
void make_room(uint64_t bytes) {
    // Example: with 300 MiB alive and a threshold of 256 MiB, a 4 MiB request collects, and the
    // threshold then becomes 2 × (live_bytes after the collection + 4 MiB), at least 256 MiB.
    if (live_bytes + bytes <= collect_at) return;
    gc::collect_if_enabled();
    collect_at = std::max(least_collect_at, 2 * (live_bytes + bytes));
}

// The position as a pixel index clamped into 0..count.
int32_t position_of(const Cell* image) {
    int32_t head = value::series_head(image);
    int32_t count = pixel_count(image);
    // A head past the pixels clamps to count, the tail.
    return head < 0 ? 0 : std::min(head, count);
}

// A pixel index from an index argument: an integer counts from the position
// (1 first, 0 and below before it), a pair gives a column and a row.
// Answers -1 outside the pixels.
int64_t pixel_index(const Cell* image, const Cell* index) {
    int64_t w = width_of(image), h = height_of(image);
    if (cell_type(index) == type_id::pair) {
        int64_t x = pair::x_of(index), y = pair::y_of(index);
        if (x < 0 || y < 0 || x >= w || y >= h) return -1;
        // A pair ignores the position and is row-major from the top-left. Example: 2x1 in a 4-wide
        // image is pixel 6. Columns or rows outside the image give -1.
        return y * w + x;
    }
    int64_t n = value::integer_of(index);
    // Example with head 5: n = 1 and n = 0 both give pixel 5, n = -1 gives 4, n = 3 gives 7.
    int64_t i = int64_t{value::series_head(image)} + (n > 0 ? n - 1 : n);
    return i >= 0 && i < w * h ? i : -1;
}

void check_index_type(const Cell* index) {
    uint8_t t = cell_type(index);
    if (t != type_id::integer && t != type_id::pair)
        error::fire(error::Category::script, "invalid-arg", index);
}

uint8_t tuple_byte(const Cell* tuple, uint32_t i) {
    // Missing bytes read as 0, so a 3-byte tuple's alpha byte is 0, which is opaque.
    return i < tuple::length_of(tuple) ? tuple::bytes_of(tuple)[i] : 0;
}

// Fills the bitmap from a binary of R, G, B bytes (extra bytes ignored,
// missing ones leave pixels as they are), keeping each pixel's alpha.
void fill_rgb(Bitmap* b, const Cell* binary) {
    const unsigned char* bytes = binary::head_pointer(binary);
    uint64_t n = std::min<uint64_t>(binary::length_at(binary) / 3, image_codec::pixel_count(b));
    for (uint64_t i = 0; i < n; ++i, bytes += 3)
        b->pixels[i] = (b->pixels[i] & 0xFF000000u) | uint32_t{bytes[0]} << 16 |
                       uint32_t{bytes[1]} << 8 | bytes[2];
}

// Fills the alpha from a binary in the tuple convention (0 opaque).
void fill_alpha(Bitmap* b, const Cell* binary) {
    const unsigned char* bytes = binary::head_pointer(binary);
    uint64_t n = std::min<uint64_t>(binary::length_at(binary), image_codec::pixel_count(b));
    for (uint64_t i = 0; i < n; ++i)
        b->pixels[i] = (b->pixels[i] & 0xFFFFFF) | uint32_t(255 - bytes[i]) << 24;
}

// Fills from a binary of A, R, G, B bytes (ARGB alpha, 0 transparent).
void fill_argb(Bitmap* b, const Cell* binary) {
    const unsigned char* bytes = binary::head_pointer(binary);
    uint64_t n = std::min<uint64_t>(binary::length_at(binary) / 4, image_codec::pixel_count(b));
    for (uint64_t i = 0; i < n; ++i, bytes += 4)
        b->pixels[i] = uint32_t{bytes[0]} << 24 | uint32_t{bytes[1]} << 16 |
                       uint32_t{bytes[2]} << 8 | bytes[3];
}

enum class Channels { rgb, alpha, argb };

// A new binary of the pixels' channels, from the position on. Allocates.
Cell* channels_binary(const Cell* image, Channels which, Cell* out) {
    // Rooted because load_at allocates. The pixels are first gathered into a std::string.
    gc::RootedCell held(*image);
    int32_t from = position_of(image);
    // Counts from the position to the last pixel. At the tail the count is 0 and an empty binary
    // results.
    uint64_t count = uint64_t(pixel_count(image)) - uint64_t(from);
    uint32_t per = which == Channels::rgb ? 3 : which == Channels::alpha ? 1 : 4;
    std::string bytes;
    bytes.resize(count * per);
    const uint32_t* p = bitmap_of(held.get())->pixels + from;
    auto* o = reinterpret_cast<unsigned char*>(bytes.data());
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t v = p[i];
        if (which == Channels::alpha) {
            *o++ = static_cast<unsigned char>(255 - (v >> 24));
            continue;
        }
        // argb writes the raw alpha byte first; rgb and argb then both write R, G and B.
        if (which == Channels::argb) *o++ = static_cast<unsigned char>(v >> 24);
        *o++ = static_cast<unsigned char>(v >> 16);
        *o++ = static_cast<unsigned char>(v >> 8);
        *o++ = static_cast<unsigned char>(v);
    }
    return binary::load_at(reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<uint32_t>(bytes.size()), out);
}

// A new image of the region of `w` x `h` pixels whose top-left pixel is
// (x, y), clipped to the source. Allocates.
Cell* copy_region(const Cell* image, int64_t x, int64_t y, int64_t w, int64_t h, Cell* out) {
    int64_t sw = width_of(image), sh = height_of(image);
    // x and y are clamped into 0..size, then w and h into what remains. Example: a 10-wide source
    // with x 8 and w 5 gives w 2.
    x = std::clamp<int64_t>(x, 0, sw);
    y = std::clamp<int64_t>(y, 0, sh);
    w = std::clamp<int64_t>(w, 0, sw - x);
    h = std::clamp<int64_t>(h, 0, sh - y);
    // Rooted because make_at may collect before the source pixels are read.
    gc::RootedCell held(*image);
    make_at(out, static_cast<uint32_t>(w), static_cast<uint32_t>(h), 0);
    const Bitmap* from = bitmap_of(held.get());
    Bitmap* to = bitmap_of(out);
    for (int64_t row = 0; row < h; ++row)
        std::memcpy(to->pixels + row * w, from->pixels + (y + row) * sw + x,
                    static_cast<size_t>(w) * 4);
    return out;
}

void append_hex(std::string& text, const uint8_t* bytes, size_t n, bool flat, int32_t indent) {
    static const char digits[] = "0123456789ABCDEF";
    text += "#{";
    for (size_t i = 0; i < n; ++i) {
        // More than 32 bytes, when not flat: a line break comes before every 32nd byte, with
        // (indent + 1) × 4 spaces. Short or flat data stays on one line.
        if (!flat && n > 32 && i % 32 == 0) {
            text += '\n';
            text.append(static_cast<size_t>(std::max(indent, 0) + 1) * 4, ' ');
        }
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    // For broken output, the closing brace goes on its own line at indent × 4 spaces.
    if (!flat && n > 32) {
        text += '\n';
        text.append(static_cast<size_t>(std::max(indent, 0)) * 4, ' ');
    }
    text += '}';
}

// make image! [size rgb alpha], the alpha left out when every pixel is
// opaque: `do` of the text makes the same image again, so the whole image
// is written whatever the position.
int32_t write_construction(const Cell* value, Cell* out_string, int32_t part_limit, bool flat,
                           int32_t indent) {
    const Bitmap* b = bitmap_of(value);
    // from is 0, so every pixel is written.
    int32_t from = 0;
    uint64_t count = image_codec::pixel_count(b) - uint64_t(from);
    std::string rgb, alpha;
    rgb.reserve(count * 3);
    bool opaque = true;
    for (uint64_t i = 0; i < count; ++i) {
        uint32_t p = b->pixels[from + i];
        rgb += static_cast<char>(p >> 16);
        rgb += static_cast<char>(p >> 8);
        rgb += static_cast<char>(p);
        // One pixel with alpha below 255 makes the alpha binary be written, inverted to the binary
        // convention.
        if ((p >> 24) != 255) opaque = false;
    }
    if (!opaque) {
        alpha.reserve(count);
        for (uint64_t i = 0; i < count; ++i)
            alpha += static_cast<char>(255 - (b->pixels[from + i] >> 24));
    }
    std::string text =
        "make image! [" + std::to_string(b->width) + "x" + std::to_string(b->height) + " ";
    append_hex(text, reinterpret_cast<const uint8_t*>(rgb.data()), rgb.size(), flat, indent);
    if (!opaque) {
        text += ' ';
        append_hex(text, reinterpret_cast<const uint8_t*>(alpha.data()), alpha.size(), flat,
                   indent);
    }
    text += ']';
    string::append_bytes(out_string, reinterpret_cast<const unsigned char*>(text.data()),
                         static_cast<uint32_t>(text.size()));
    // The full text is appended. The answer is part_limit minus its length.
    return part_limit - static_cast<int32_t>(text.size());
}

// The image's size from a make spec's first value.
void size_of_spec(const Cell* spec, uint32_t* w, uint32_t* h) {
    int64_t x = pair::x_of(spec), y = pair::y_of(spec);
    // Negative or disallowed sizes raise out-of-range with the size as asked.
    if (x < 0 || y < 0 || !image_codec::is_size_allowed(x, y)) fire_size(x, y);
    *w = static_cast<uint32_t>(x);
    *h = static_cast<uint32_t>(y);
}

[[noreturn]] void fire_make(const Cell* spec, uint8_t type, const char* id = "bad-make-arg") {
    Cell datatype;
    value::set_datatype(&datatype, type);
    // The type's registered word is used when its header is set; otherwise a datatype cell made
    // from the id.
    if (datatype::type_table[type].word.header != 0) datatype = datatype::type_table[type].word;
    Cell copy = *spec;
    error::fire(error::Category::script, id, &datatype, &copy);
}

// Sets a word (rooted with its value while it is set: a change handler may
// evaluate).
void set_word(Cell word, Cell value) {
    // Word and value go into one array of two, so a single root covers both.
    Cell pair[2] = {word, value};
    gc::Root root(pair, 2);
    word::set(&pair[0], &pair[1]);
}

bool is_loop_word(const Cell* c) {
    // Any of the four word forms may name a loop variable.
    uint8_t t = cell_type(c);
    return t == type_id::word || t == type_id::set_word || t == type_id::get_word ||
           t == type_id::lit_word;
}

} // namespace

// ---- Bitmaps ----------------------------------------------------------------------

Bitmap* bitmap_of(const Cell* image) {
    // The record word indexes the handle table, whose entry holds the Bitmap.
    int32_t index = static_cast<int32_t>(record_of(image)[0]);
    return static_cast<Bitmap*>(handles::entry(index).object);
}

int32_t width_of(const Cell* image) {
    return static_cast<int32_t>(bitmap_of(image)->width);
}

int32_t height_of(const Cell* image) {
    return static_cast<int32_t>(bitmap_of(image)->height);
}

int32_t pixel_count(const Cell* image) {
    return static_cast<int32_t>(image_codec::pixel_count(bitmap_of(image)));
}

Cell* adopt_at(Cell* cell, Bitmap* bitmap) {
    // The record first: its allocation may collect, and the bitmap must not
    // be in the handle table before a reached value refers to it.
    Ref node;
    try {
        // If the record cannot be allocated, the bitmap is released before the error passes on, so
        // it is not leaked.
        node = series::alloc_unit(record_words, 4);
    } catch (...) {
        image_codec::bitmap_release(bitmap);
        throw;
    }
    SeriesBuffer* b = node_buffer(node);
    // Stored only once the record exists. kind() may register the kind here on first use.
    int32_t index = handles::store(bitmap, kind());
    *reinterpret_cast<uint32_t*>(buffer_head(b)) = static_cast<uint32_t>(index);
    // The tail marks one 4-byte word as used.
    b->tail = b->head + record_words * 4;
    // Added here and subtracted by release_bitmap.
    live_bytes += image_codec::pixel_count(bitmap) * 4;
    value::set_series(cell, type_id::image, node);
    return cell;
}

Cell* make_at(Cell* cell, uint32_t width, uint32_t height, uint32_t argb) {
    if (!image_codec::is_size_allowed(width, height)) fire_size(width, height);
    // May run a collection first, counting 4 bytes per pixel.
    make_room(uint64_t{width} * height * 4);
    Bitmap* bitmap = image_codec::bitmap_new(width, height);
    if (!bitmap) error::fire(error::Category::internal, "no-memory");
    // An argb of 0 leaves the pixels as bitmap_new gave them. Any other value fills every pixel,
    // e.g. FFFFFFFF for opaque white.
    if (argb) std::fill_n(bitmap->pixels, image_codec::pixel_count(bitmap), argb);
    return adopt_at(cell, bitmap);
}

uint32_t argb_of_tuple(const Cell* tuple) {
    uint32_t a = 255 - tuple_byte(tuple, 3);
    return a << 24 | uint32_t{tuple_byte(tuple, 0)} << 16 | uint32_t{tuple_byte(tuple, 1)} << 8 |
           tuple_byte(tuple, 2);
}

Cell* tuple_of_argb(Cell* out, uint32_t argb) {
    // The reverse of argb_of_tuple: alpha is inverted back into the tuple's fourth byte.
    return tuple::make_rgba(out, (argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF,
                            255 - (argb >> 24));
}

Cell* scale(const Cell* image, uint32_t width, uint32_t height, Cell* out) {
    // Rooted because make_at may collect.
    gc::RootedCell held(*image);
    make_at(out, width, height, 0);
    const Bitmap* from = bitmap_of(held.get());
    Bitmap* to = bitmap_of(out);
    uint64_t sw = from->width, sh = from->height;
    // An empty source leaves the new pixels as make_at made them.
    if (sw == 0 || sh == 0) return out;
    for (uint64_t ty = 0; ty < height; ++ty) {
        // A box filter. Each target row covers source rows y0..y1-1, at least one. Example: 10
        // rows to 3 gives rows 0..2, 3..5 and 6..9.
        uint64_t y0 = ty * sh / height, y1 = std::max((ty + 1) * sh / height, y0 + 1);
        for (uint64_t tx = 0; tx < width; ++tx) {
            uint64_t x0 = tx * sw / width, x1 = std::max((tx + 1) * sw / width, x0 + 1);
            uint64_t sum[4] = {0, 0, 0, 0};
            for (uint64_t y = y0; y < y1; ++y)
                for (uint64_t x = x0; x < x1; ++x) {
                    uint32_t p = from->pixels[y * sw + x];
                    // The four bytes of a pixel are summed separately.
                    for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
                }
            uint64_t n = (y1 - y0) * (x1 - x0);
            uint32_t p = 0;
            // Averaged with rounding to nearest: (sum + n/2) / n.
            for (int c = 0; c < 4; ++c) p |= static_cast<uint32_t>((sum[c] + n / 2) / n) << (8 * c);
            to->pixels[ty * width + tx] = p;
        }
    }
    return out;
}

Bitmap* lock_bitmap(const Cell* image) {
    Bitmap* b = bitmap_of(image);
    // Locks are counted, so each lock_bitmap needs its own unlock_bitmap.
    image_codec::bitmap_lock(b);
    return b;
}

const uint32_t* locked_pixels(const Bitmap* bitmap) {
    return bitmap->pixels;
}

void unlock_bitmap(Bitmap* bitmap) {
    image_codec::bitmap_unlock(bitmap);
}

void release_value_locks(const Cell* image) {
    Bitmap* b = bitmap_of(image);
    while (b->locks > 1) image_codec::bitmap_unlock(b);
    if (b->locks == 1) image_codec::bitmap_unlock(b);
}

void collect_release(Cell* image) {
    auto index = static_cast<int32_t>(record_of(image)[0]);
    // Set as gc::image_collect_release in init, so the collector calls it to mark the image's
    // handle-table entry.
    handles::mark(index, nullptr);
}

int32_t loop_pixel_count(const Cell* image) {
    return pixel_count(image);
}

void set_loop_pixels(const Cell* words, const Cell* image, int32_t n) {
    // The words and the image are rooted because setting a word may evaluate a change handler.
    Cell series = *image;
    gc::RootedCell held_words(*words);
    gc::RootedCell held_image(series);
    for (int32_t i = 0; i < n; ++i) {
        Cell word;
        // A block gives one word per pixel from its position. A single word is set to each pixel
        // in turn and ends holding the last one.
        if (cell_type(held_words.get()) == type_id::block) {
            Ref node = value::series_node(held_words.get());
            int32_t at = value::series_head(held_words.get()) + i;
            // A block with fewer than n words, or with a non-word item, raises invalid-arg.
            if (at < 0 || static_cast<uint32_t>(at) >= node_cell_count(node))
                error::fire(error::Category::script, "invalid-arg", held_words.get());
            word = node_cells(node)[at];
            if (!is_loop_word(&word)) error::fire(error::Category::script, "invalid-arg", &word);
        } else {
            word = *held_words.get();
        }
        Cell pixel;
        int64_t index = int64_t{value::series_head(held_image.get())} + i;
        // Pixels past the end set the word to none.
        if (index >= 0 && index < pixel_count(held_image.get()))
            tuple_of_argb(&pixel, bitmap_of(held_image.get())->pixels[index]);
        else
            value::set_none(&pixel);
        set_word(word, pixel);
    }
}

// ---- Actions ----------------------------------------------------------------------

Cell* make(Cell* result, const Cell* spec, uint8_t type) {
    uint32_t w, h;
    if (cell_type(spec) == type_id::pair) {
        size_of_spec(spec, &w, &h);
        // A pair alone makes an opaque white image.
        return make_at(result, w, h, 0xFFFFFFFFu);
    }
    if (cell_type(spec) == type_id::image)
        return copy_region(spec, 0, 0, INT32_MAX, INT32_MAX, result);
    if (cell_type(spec) != type_id::block) fire_make(spec, type);
    // [size], [size colour], [size rgb], [size rgb alpha], [size argb-binary? no]
    Cell held_spec = *spec;
    gc::Root root(&held_spec, 1);
    Ref node = value::series_node(&held_spec);
    int32_t head = std::max(value::series_head(&held_spec), 0);
    int32_t count = static_cast<int32_t>(node_cell_count(node)) - head;
    // The block must hold one to three values from its head.
    if (count < 1 || count > 3) fire_make(&held_spec, type);
    // All three are rooted, so the ones the spec does not give must be
    // valid values too.
    Cell parts[3];
    for (Cell& part : parts) value::set_none(&part);
    for (int32_t i = 0; i < count; ++i) parts[i] = node_cells(node)[head + i];
    gc::Root parts_root(parts, 3);
    if (cell_type(&parts[0]) != type_id::pair) fire_make(&held_spec, type);
    size_of_spec(&parts[0], &w, &h);
    uint32_t fill = 0xFFFFFFFFu;
    int32_t next = 1;
    // A tuple fills every pixel. After a tuple no binary may follow, so [10x10 255.0.0 #{00}] is
    // refused.
    if (count >= 2 && cell_type(&parts[1]) == type_id::tuple) {
        fill = argb_of_tuple(&parts[1]);
        next = 2;
    }
    for (int32_t i = next; i < count; ++i)
        if (cell_type(&parts[i]) != type_id::binary || next == 2) fire_make(&held_spec, type);
    make_at(result, w, h, fill);
    Bitmap* b = bitmap_of(result);
    // The rgb binary and then the alpha binary are written over the opaque white fill.
    if (next < count) fill_rgb(b, &parts[next]);
    if (next + 1 < count) fill_alpha(b, &parts[next + 1]);
    return result;
}

Cell* to(Cell* result, const Cell* spec, uint8_t type) {
    uint8_t t = cell_type(spec);
    if (t != type_id::pair && t != type_id::block && t != type_id::image)
        fire_make(spec, type, "bad-to-arg");
    return make(result, spec, type);
}

int32_t form(const Cell* value, Cell* out_string, int32_t part_limit) {
    // form writes the same construction text, always flat.
    return write_construction(value, out_string, part_limit, true, 0);
}

int32_t mold(const Cell* value, Cell* out_string, bool, bool, bool flat, int32_t part_limit,
             int32_t indent) {
    return write_construction(value, out_string, part_limit, flat, indent);
}

int compare(const Cell* a, const Cell* b, int code) {
    bool equality = code == compare_code::equal || code == compare_code::not_equal ||
                    code == compare_code::strict_equal || code == compare_code::find ||
                    code == compare_code::same;
    if (!equality) return compare_code::not_comparable;
    if (cell_type(b) != type_id::image) return 1;
    // same needs the same node (data2) and the same position (data1).
    if (code == compare_code::same) return a->data2 == b->data2 && a->data1 == b->data1 ? 0 : 1;
    const Bitmap* x = bitmap_of(a);
    const Bitmap* y = bitmap_of(b);
    // Otherwise both images need the same size and position, and the same pixels from that
    // position on.
    if (x->width != y->width || x->height != y->height) return 1;
    if (position_of(a) != position_of(b)) return 1;
    int32_t from = position_of(a);
    size_t n = static_cast<size_t>(image_codec::pixel_count(x) - from);
    return std::memcmp(x->pixels + from, y->pixels + from, n * 4) == 0 ? 0 : 1;
}

Cell* eval_path(Cell* image, const Cell* selector, const Cell* new_value, const Cell* path, bool) {
    uint8_t t = cell_type(selector);
    // Integer and pair selectors pick, or poke when a value is given.
    if (t == type_id::integer || t == type_id::pair) {
        if (new_value) {
            Cell v = *new_value;
            poke(image, 0, &v, selector);
            return image;
        }
        return pick(image, 0, selector);
    }
    if (t == type_id::word) {
        uint32_t symbol = symbol::resolve(value::word_symbol(selector));
        // Compared by canonical symbol, so words sharing a canonical id with these names match
        // too.
        auto is = [&](const char* name) { return symbol::resolve(symbol::make(name)) == symbol; };
        bool size = is("size"), rgb = is("rgb"), alpha = is("alpha"), argb = is("argb");
        // The slot is pushed first; the size pair or channel binary is written into it.
        Cell* out = stack::push_slot();
        if (size) {
            if (new_value) error::fire(error::Category::script, "bad-path-set", path, selector);
            pair::make_in(out, width_of(image), height_of(image));
            return out;
        }
        // which matters only when one of the three channel words matched.
        Channels which = rgb ? Channels::rgb : alpha ? Channels::alpha : Channels::argb;
        if (rgb || alpha || argb) {
            if (!new_value) return channels_binary(image, which, out);
            // The owner's handler may collect and move the binary's node:
            // the copy is rooted so that it still names the binary after.
            gc::RootedCell v(*new_value);
            if (cell_type(v.get()) != type_id::binary)
                error::fire(error::Category::script, "invalid-arg", v.get());
            // The owner is notified before and after the bulk write, with index and count -1.
            series::notify(image, "poke", v.get(), -1, -1);
            Bitmap* b = bitmap_of(image);
            if (which == Channels::rgb)
                fill_rgb(b, v.get());
            else if (which == Channels::alpha)
                fill_alpha(b, v.get());
            else
                fill_argb(b, v.get());
            series::notify(image, "poked", v.get(), -1, -1);
            return image;
        }
    }
    // Any other selector raises invalid-path when a path is given, otherwise invalid-arg.
    Cell copy = *selector;
    if (path) {
        Cell path_copy = *path;
        error::fire(error::Category::script, "invalid-path", &path_copy, &copy);
    }
    error::fire(error::Category::script, "invalid-arg", &copy);
}

void at() {
    Cell* image = stack::base();
    const Cell* index = stack::base() + 1;
    int64_t count = pixel_count(image);
    int64_t target;
    if (cell_type(index) == type_id::pair) {
        // A pair is absolute; an integer counts from the position as in pick. The result is
        // clamped to 0..count, e.g. at 500 in a 100-pixel image gives position 100.
        target = int64_t{pair::y_of(index)} * width_of(image) + pair::x_of(index);
    } else {
        int64_t n = value::integer_of(index);
        target = int64_t{value::series_head(image)} + (n > 0 ? n - 1 : n);
    }
    image->data1 = static_cast<uint32_t>(std::clamp<int64_t>(target, 0, count));
}

void skip() {
    Cell* image = stack::base();
    const Cell* index = stack::base() + 1;
    int64_t count = pixel_count(image);
    // A pair moves by y rows plus x columns, e.g. skip 1x2 in a 4-wide image moves by 9.
    int64_t offset = cell_type(index) == type_id::pair
                         ? int64_t{pair::y_of(index)} * width_of(image) + pair::x_of(index)
                         : int64_t{value::integer_of(index)};
    image->data1 = static_cast<uint32_t>(
        std::clamp<int64_t>(int64_t{value::series_head(image)} + offset, 0, count));
}

Cell* next(Cell* image) {
    // Stops at the tail.
    if (value::series_head(image) < pixel_count(image)) image->data1 += 1;
    return image;
}

Cell* tail(Cell* image) {
    image->data1 = static_cast<uint32_t>(pixel_count(image));
    return image;
}

Cell* is_tail(Cell* image) {
    value::set_logic(image, value::series_head(image) >= pixel_count(image));
    return image;
}

int32_t length(Cell* image) {
    return pixel_count(image) - position_of(image);
}

Cell* pick(Cell* image, int32_t, const Cell* index_cell) {
    check_index_type(index_cell);
    int64_t i = pixel_index(image, index_cell);
    Cell* out = stack::push_slot();
    // An index outside the pixels picks none.
    if (i < 0) {
        value::set_none(out);
        return out;
    }
    return tuple_of_argb(out, bitmap_of(image)->pixels[i]);
}

Cell* poke(Cell* image, int32_t, Cell* value, const Cell* index_cell) {
    check_index_type(index_cell);
    int64_t i = pixel_index(image, index_cell);
    // An index outside the pixels raises out-of-range with a copy of the index.
    if (i < 0) {
        Cell copy = *index_cell;
        error::fire(error::Category::script, "out-of-range", &copy);
    }
    if (cell_type(value) != type_id::tuple)
        error::fire(error::Category::script, "invalid-arg", value);
    uint32_t argb = argb_of_tuple(value);
    // notify runs before the write; poked is sent only when it answered true.
    bool owned = series::notify(image, "poke", value, static_cast<int32_t>(i), 1);
    bitmap_of(image)->pixels[i] = argb;
    if (owned) series::notify(image, "poked", value, static_cast<int32_t>(i), 1);
    return value;
}

Cell* copy(Cell* image, Cell* destination, const Cell* part, bool, const Cell*) {
    int64_t w = width_of(image), h = height_of(image);
    int64_t from = position_of(image);
    // The position as a column and a row. A 0-wide image gives x 0 and y 0.
    int64_t x = from % std::max<int64_t>(w, 1), y = w ? from / w : 0;
    // Without /part: the rectangle from the position's column and row to the bottom-right corner.
    if (!series::is_given(part)) return copy_region(image, x, y, w - x, h - y, destination);
    if (cell_type(part) == type_id::pair)
        return copy_region(image, x, y, pair::x_of(part), pair::y_of(part), destination);
    // Another position in the same node gives the rectangle between the two pixels, the tail
    // counting as corner (w, h). Example: positions 5 and 15 in a 4x4 image give 2x2 from (1, 1).
    if (cell_type(part) == type_id::image && part->data2 == image->data2) {
        // The rectangle between the two positions' pixels.
        int64_t other = std::clamp<int64_t>(value::series_head(part), 0, w * h);
        int64_t ox = w ? other % w : 0, oy = w ? other / w : 0;
        if (other == w * h) {
            ox = w;
            oy = h;
        }
        int64_t left = std::min(x, ox), top = std::min(y, oy);
        return copy_region(image, left, top, std::abs(ox - x), std::abs(oy - y), destination);
    }
    if (cell_type(part) == type_id::integer) {
        // That many pixels in row order from the position, as one row.
        int64_t n = std::clamp<int64_t>(value::integer_of(part), 0, w * h - from);
        gc::RootedCell held(*image);
        make_at(destination, static_cast<uint32_t>(n), n ? 1 : 0, 0);
        std::memcpy(bitmap_of(destination)->pixels, bitmap_of(held.get())->pixels + from,
                    static_cast<size_t>(n) * 4);
        return destination;
    }
    // Any other /part type is refused through fire_refine.
    series::fire_refine("part", part);
}

void init() {
    datatype::SlotList slots;
    slots.set<action_slot::make>(&make);
    slots.set<action_slot::to>(&to);
    slots.set<action_slot::form>(&form);
    slots.set<action_slot::mold>(&mold);
    slots.set<action_slot::eval_path>(&eval_path);
    slots.set<action_slot::compare>(&compare);
    slots.set<action_slot::at>(&at);
    slots.set<action_slot::skip>(&skip);
    slots.set<action_slot::back>(datatype::inherit);
    slots.set<action_slot::head>(datatype::inherit);
    slots.set<action_slot::is_head>(datatype::inherit);
    slots.set<action_slot::is_index>(datatype::inherit);
    slots.set<action_slot::modify>(datatype::inherit);
    slots.set<action_slot::next>(&next);
    slots.set<action_slot::tail>(&tail);
    slots.set<action_slot::is_tail>(&is_tail);
    slots.set<action_slot::is_length>(&length);
    slots.set<action_slot::pick>(&pick);
    slots.set<action_slot::poke>(&poke);
    slots.set<action_slot::copy>(&copy);
    // series! is the parent, so back, head, head?, index? and modify use its handlers.
    datatype::register_type(type_id::image, type_id::series, "image!", slots);
    // The collector reaches collect_release through this hook.
    gc::image_collect_release = collect_release;
}

} // namespace zep::image
