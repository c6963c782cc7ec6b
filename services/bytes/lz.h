// The system's own LZ block format: an 8-byte header (stream size, output
// size; little-endian u32) and a stream of blocks, each a u32 output length
// (1 to 1 MiB) and a byte-aligned bit stream of literals and matches that
// never reach before the block's first byte. The ZEPBIN loader expands
// compressed bodies with decompress; the build compresses payloads with
// compress, which writes only what decompress accepts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zep::lz {

// Largest number of output bytes one block produces.
constexpr uint32_t max_block_length = 0x100000;
// Largest match distance code (the copy starts distance + 1 bytes back).
constexpr uint32_t max_distance = 262143;
// Shortest and longest match.
constexpr uint32_t min_match = 3;
constexpr uint32_t max_match = 566;
// Declared output sizes above this are refused (binary! lengths are signed
// 32-bit).
constexpr uint32_t max_output = 0x7FFFFFFF;

// Expands the compressed image at `image`, of which `length` bytes may be
// read. Answers a tracked-heap block holding the output (room for the output
// size + 8 bytes) and stores the output size through out_size when it is not
// null; answers null on corrupt data, having freed everything it allocated.
// Corrupt: an image shorter than its header plus its stream size, an output
// size above max_output or more than the stream could expand to, a block
// length of 0 or above max_block_length or beyond the output size, a match
// before the block's start or past its end, a block that runs out of stream,
// and a stream that ends before the output size is produced. Bytes after the
// stream are not read.
unsigned char* decompress(const unsigned char* image, size_t length, uint32_t* out_size);

// Frees a block answered by decompress (null is ignored).
void free_buffer(void* buffer);

// Compresses `size` bytes into `out` (replacing its contents) and answers
// true; answers false, leaving `out` empty, when size exceeds max_output.
// The same input always gives the same bytes.
bool compress(const unsigned char* data, size_t size, std::vector<unsigned char>& out);

} // namespace zep::lz
