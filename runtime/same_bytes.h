// Equality of two short runs of bytes without a call: the names and text
// keys the symbol table and the map lookups compare are mostly 4 to 16
// bytes long.
#pragma once
#include <cstdint>
#include <cstring>

namespace zep::bytes {

// Whether two runs of one length, at least sizeof(Word) bytes and at most
// twice that, are the same: one load from each end (they overlap below
// twice the size).
template <class Word>
[[gnu::always_inline]] inline bool same_ends(const unsigned char* a, const unsigned char* b,
                                             uint32_t length) {
    Word a0, a1, b0, b1;
    std::memcpy(&a0, a, sizeof(Word));
    std::memcpy(&b0, b, sizeof(Word));
    std::memcpy(&a1, a + length - sizeof(Word), sizeof(Word));
    std::memcpy(&b1, b + length - sizeof(Word), sizeof(Word));
    return ((a0 ^ b0) | (a1 ^ b1)) == 0;
}

// Whether two runs of bytes of one length are the same: up to 16 bytes by
// two loads from each end (below 4 byte by byte), longer ones by memcmp.
[[gnu::always_inline]] inline bool same_bytes(const unsigned char* a, const unsigned char* b,
                                              uint32_t length) {
    if (length > 16) return std::memcmp(a, b, length) == 0;
    if (length >= 8) return same_ends<uint64_t>(a, b, length);
    if (length >= 4) return same_ends<uint32_t>(a, b, length);
    for (uint32_t i = 0; i < length; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

} // namespace zep::bytes
