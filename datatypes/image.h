// image!: a picture of width x height pixels, each a 32-bit ARGB word
// (alpha in the top byte, 0 = fully transparent). The cell has the series
// layout: data1 the position (a pixel index, row by row), data2 the node of
// a small record series, data3 0. The record holds the index of a handle-
// table entry whose object is the bitmap (services/image/bitmap.h): the
// pixels live outside managed memory, so their address never moves, decoders
// write into them directly and locked pixels stay put. The collector marks
// the entry of every reached image (collect_release); the handle table's
// sweep frees the bitmaps of images no longer reached.
//
// As tuple! values, pixels are r.g.b.a with the tuple convention for the
// fourth byte: 0 opaque, 255 fully transparent (255 minus the ARGB alpha).
// Integer indexes count from the position, 1 first; pair! coordinates are
// 0-based columns and rows from the top-left pixel.
#pragma once
#include <cstdint>

#include "runtime/cell.h"
#include "services/image/bitmap.h"

namespace zep::image {

// Registers image! (parent series!) and the bitmap handle kind. Allocates.
void init();

// The bitmap behind an image value (never null for a made image).
image_codec::Bitmap* bitmap_of(const Cell* image);
int32_t width_of(const Cell* image);
int32_t height_of(const Cell* image);
// width x height.
int32_t pixel_count(const Cell* image);

// The cell becomes a new image of that size, every pixel `argb`. A size
// beyond the bitmap limit raises script out-of-range with the size; a
// refused allocation internal no-memory. The cell must be rooted. Allocates.
Cell* make_at(Cell* cell, uint32_t width, uint32_t height, uint32_t argb);
// The cell becomes a new image owning the bitmap (which it frees on any
// failure). Allocates.
Cell* adopt_at(Cell* cell, image_codec::Bitmap* bitmap);

// Pixel words and tuples.
uint32_t argb_of_tuple(const Cell* tuple);
Cell* tuple_of_argb(Cell* out, uint32_t argb);

// A new image (into `out`, rooted) of the image scaled to width x height:
// each target pixel averages the source pixels its area covers. Allocates.
Cell* scale(const Cell* image, uint32_t width, uint32_t height, Cell* out);

// Read access to the pixels that holds their address valid until the
// matching unlock, even should the image stop being reached meanwhile.
image_codec::Bitmap* lock_bitmap(const Cell* image);
const uint32_t* locked_pixels(const image_codec::Bitmap* bitmap);
void unlock_bitmap(image_codec::Bitmap* bitmap);
// Drops every lock on the image's bitmap.
void release_value_locks(const Cell* image);

// The collector's hook for each reached image: marks its bitmap's entry.
void collect_release(Cell* image);

// Loop services: whether the image's position is at or past its pixels,
// and setting the loop words (one word cell, or a block of words) to the
// pixels from the position on (none past the last). Allocates.
int32_t loop_pixel_count(const Cell* image);
void set_loop_pixels(const Cell* words, const Cell* image, int32_t n);

// Action slots.
Cell* make(Cell* result, const Cell* spec, uint8_t type);
Cell* to(Cell* result, const Cell* spec, uint8_t type);
int32_t form(const Cell* value, Cell* out_string, int32_t part_limit);
int32_t mold(const Cell* value, Cell* out_string, bool only, bool all, bool flat,
             int32_t part_limit, int32_t indent);
int compare(const Cell* a, const Cell* b, int code);
Cell* eval_path(Cell* image, const Cell* selector, const Cell* new_value, const Cell* path,
                bool case_);
void at();
void skip();
Cell* next(Cell* image);
Cell* tail(Cell* image);
Cell* is_tail(Cell* image);
int32_t length(Cell* image);
Cell* pick(Cell* image, int32_t index, const Cell* index_cell);
Cell* poke(Cell* image, int32_t index, Cell* value, const Cell* index_cell);
Cell* copy(Cell* image, Cell* destination, const Cell* part, bool deep, const Cell* types);

} // namespace zep::image
