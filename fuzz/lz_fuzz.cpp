// libFuzzer target for the LZ block codec. Checks, on any input: taken as a
// compressed image, it either decodes to exactly its declared output size or
// is refused, never reading past the input (ASan) and leaving nothing on the
// tracked heap either way; taken as data, it compresses deterministically to
// an image that decodes back to it and that no shorter length decodes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "runtime/base/heap.h"
#include "services/bytes/lz.h"

using namespace zep;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

void check_decode(const uint8_t* data, size_t size) {
    // A copy of exactly `size` bytes, so that ASan sees any read past it.
    std::vector<uint8_t> image(data, data + size);
    size_t blocks = heap::block_count();
    uint32_t out_size = 0;
    unsigned char* out = lz::decompress(image.data(), image.size(), &out_size);
    if (out) {
        uint32_t declared;
        std::memcpy(&declared, image.data() + 4, 4);
        check(out_size == declared);
        lz::free_buffer(out);
    }
    check(heap::block_count() == blocks);
}

void check_round_trip(const uint8_t* data, size_t size) {
    std::vector<unsigned char> image, again;
    check(lz::compress(data, size, image));
    check(lz::compress(data, size, again) && again == image);
    size_t blocks = heap::block_count();
    uint32_t out_size = 0;
    unsigned char* out = lz::decompress(image.data(), image.size(), &out_size);
    check(out != nullptr && out_size == size && (size == 0 || std::memcmp(out, data, size) == 0));
    lz::free_buffer(out);
    check(lz::decompress(image.data(), image.size() - 1, nullptr) == nullptr);
    check(heap::block_count() == blocks);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    check_decode(data, size);
    check_round_trip(data, size);
    return 0;
}
