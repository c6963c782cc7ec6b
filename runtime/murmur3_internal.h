// The block mixing and finalising steps of MurmurHash3, shared by the byte
// hash and the code-point text hash.
#pragma once
#include <cstdint>
#include <cstring>

namespace zep::hash::detail {

constexpr uint32_t c1 = 0xCC9E2D51u;
constexpr uint32_t c2 = 0x1B873593u;

constexpr uint32_t rotl(uint32_t x, int r) {
    return (x << r) | (x >> (32 - r));
}

// One 32-bit block mixed into the running hash.
constexpr uint32_t mix_block(uint32_t h, uint32_t k) {
    k *= c1;
    k = rotl(k, 15);
    k *= c2;
    h ^= k;
    h = rotl(h, 13);
    return h * 5 + 0xE6546B64u;
}

// The tail of 1 to 3 bytes (already assembled little-endian) mixed in.
constexpr uint32_t mix_tail(uint32_t h, uint32_t k) {
    k *= c1;
    k = rotl(k, 15);
    k *= c2;
    return h ^ k;
}

constexpr uint32_t fmix32(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85EBCA6Bu;
    h ^= h >> 13;
    h *= 0xC2B2AE35u;
    h ^= h >> 16;
    return h;
}

// The length mixed in, then the finaliser.
constexpr uint32_t finish(uint32_t h, uint32_t length) {
    return fmix32(h ^ length);
}

// The last 0-3 bytes of a folded hash (from i on) and the finish.
inline uint32_t folded_tail_hash(uint32_t h, const unsigned char* p, uint32_t i, uint32_t length,
                                 const uint8_t* fold) {
    uint32_t k = 0;
    switch (length - i) {
    case 3:
        k |= uint32_t{fold[p[i + 2]]} << 16;
        [[fallthrough]];
    case 2:
        k |= uint32_t{fold[p[i + 1]]} << 8;
        [[fallthrough]];
    case 1:
        k |= fold[p[i]];
        h = mix_tail(h, k);
    }
    return finish(h, length);
}

// MurmurHash3 of bytes, each folded through the table first: four to a
// block, the tail as the algorithm takes it.
inline uint32_t folded_bytes_hash(const unsigned char* p, uint32_t length, const uint8_t* fold,
                                  uint32_t seed) {
    uint32_t h = seed;
    uint32_t i = 0;
    for (; i + 4 <= length; i += 4) {
        uint32_t k = uint32_t{fold[p[i]]} | uint32_t{fold[p[i + 1]]} << 8 |
                     uint32_t{fold[p[i + 2]]} << 16 | uint32_t{fold[p[i + 3]]} << 24;
        h = mix_block(h, k);
    }
    return folded_tail_hash(h, p, i, length, fold);
}

// Bytes with A-Z lowered, all of a word at once: a byte's 0x80 bit is set in
// ge_a when its low 7 bits are 'A' or above and in gt_z when they are above
// 'Z' (no carry crosses a byte); bytes of 0x80 and above, and zero bytes, are
// left alone.
template <class Word> inline Word lower_ascii(Word k) {
    constexpr Word ones = static_cast<Word>(0x0101010101010101u);
    Word low7 = k & (ones * 0x7F);
    Word ge_a = low7 + ones * 0x3F;
    Word gt_z = low7 + ones * 0x25;
    Word upper = ge_a & ~gt_z & ~k & (ones * 0x80);
    return k | upper >> 2;
}

// folded_bytes_hash through a fold table that lowers A-Z as lower_ascii does
// and maps every byte below 0x80 to itself otherwise: a block of ASCII bytes
// is lowered whole, any other block byte by byte through the table.
inline uint32_t lowered_bytes_hash(const unsigned char* p, uint32_t length, const uint8_t* fold,
                                   uint32_t seed) {
    uint32_t h = seed;
    uint32_t i = 0;
    for (; i + 4 <= length; i += 4) {
        uint32_t k;
        std::memcpy(&k, p + i, 4); // little-endian: byte 0 is the low byte
        if (k & 0x80808080u)
            k = uint32_t{fold[p[i]]} | uint32_t{fold[p[i + 1]]} << 8 |
                uint32_t{fold[p[i + 2]]} << 16 | uint32_t{fold[p[i + 3]]} << 24;
        else
            k = lower_ascii(k);
        h = mix_block(h, k);
    }
    return folded_tail_hash(h, p, i, length, fold);
}

} // namespace zep::hash::detail
