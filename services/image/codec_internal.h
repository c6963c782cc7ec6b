// The per-format workers of codec.h. Each writes its reason (at most
// reason_size bytes with the terminating zero) on failure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "services/image/bitmap.h"

namespace zep::image_codec {

constexpr size_t reason_size = 160;

void set_reason(char* reason, const char* format, ...) __attribute__((format(printf, 2, 3)));

Bitmap* decode_bmp(const uint8_t* data, size_t size, char* reason);
Bitmap* decode_png(const uint8_t* data, size_t size, char* reason);
Bitmap* decode_gif(const uint8_t* data, size_t size, char* reason);
Bitmap* decode_jpeg(const uint8_t* data, size_t size, char* reason);
Bitmap* decode_tiff(const uint8_t* data, size_t size, char* reason);

bool encode_bmp(const Bitmap* b, std::vector<uint8_t>& out, char* reason);
bool encode_png(const Bitmap* b, std::vector<uint8_t>& out, char* reason);
bool encode_gif(const Bitmap* b, std::vector<uint8_t>& out, char* reason);
bool encode_jpeg(const Bitmap* b, std::vector<uint8_t>& out, char* reason);
bool encode_tiff(const Bitmap* b, std::vector<uint8_t>& out, char* reason);

// True when every pixel is fully opaque.
bool is_opaque(const Bitmap* b);

} // namespace zep::image_codec
