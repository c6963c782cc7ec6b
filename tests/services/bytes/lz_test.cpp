// The LZ block codec. Decoding is checked against bit streams assembled here
// by hand from the code tables (every length row, distance codes up to the
// largest, block boundaries), corrupt images must answer null with nothing
// left on the tracked heap, and the encoder must round-trip every kind of
// input deterministically, within blocks and across long distances.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/base/heap.h"
#include "services/bytes/lz.h"

using namespace zep;

namespace {

using Bytes = std::vector<unsigned char>;

// Assembles a block's bit stream, least significant bit first.
class Bits {
  public:
    Bits& put(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) {
            if (used_ == 0) bytes_.push_back(0);
            if ((v >> i) & 1) bytes_.back() |= static_cast<unsigned char>(1u << used_);
            used_ = (used_ + 1) & 7;
        }
        return *this;
    }
    Bits& literal(unsigned char byte) { return put(0, 1).put(byte, 8); }
    // A match copying `length` bytes from distance code `distance` (the copy
    // starts distance + 1 bytes back).
    Bits& match(uint32_t length, uint32_t distance) {
        struct Row {
            int zeros, extra_bits;
            uint32_t base;
        };
        static const Row rows[] = {{0, 2, 0},  {1, 2, 4},  {2, 2, 8},
                                   {3, 3, 12}, {4, 5, 20}, {5, 9, 52}};
        put(1, 1);
        uint32_t extra = length - 3;
        for (const Row& row : rows) {
            if (extra >= row.base + (1u << row.extra_bits)) continue;
            put(0, row.zeros);
            if (row.zeros < 5) put(1, 1);
            put(extra - row.base, row.extra_bits);
            break;
        }
        if (distance < 8) return put(0, 4).put(distance, 3);
        int n = 3;
        while (distance >= (2u << n)) ++n;
        return put(static_cast<uint32_t>(n - 2), 4).put(distance - (1u << n), n);
    }
    // `count` copies of `byte`: one literal, then matches at distance 0.
    Bits& run(unsigned char byte, uint32_t count) {
        literal(byte);
        uint32_t left = count - 1;
        while (left >= 3) {
            uint32_t m = left < 566 ? left : 566;
            if (left - m > 0 && left - m < 3) m = left - 3;
            match(m, 0);
            left -= m;
        }
        while (left-- > 0) literal(byte);
        return *this;
    }
    // Sets the unused bits of the last byte, which a decoder must ignore.
    Bits& fill_last_byte() {
        if (used_ != 0) bytes_.back() |= static_cast<unsigned char>(0xFF << used_);
        used_ = 0;
        return *this;
    }
    const Bytes& bytes() const { return bytes_; }

  private:
    Bytes bytes_;
    int used_ = 0;
};

void append_u32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// A block stream built block by block, and the image around it.
struct Stream {
    Bytes bytes;
    Stream& block(uint32_t length, const Bits& bits) {
        append_u32(bytes, length);
        bytes.insert(bytes.end(), bits.bytes().begin(), bits.bytes().end());
        return *this;
    }
    Bytes image(uint32_t output_size) const {
        return image_with(static_cast<uint32_t>(bytes.size()), output_size);
    }
    Bytes image_with(uint32_t stream_size, uint32_t output_size) const {
        Bytes out;
        append_u32(out, stream_size);
        append_u32(out, output_size);
        out.insert(out.end(), bytes.begin(), bytes.end());
        return out;
    }
};

struct Decoded {
    bool ok = false;
    std::string data;
};

// Decodes the first `length` bytes of image (all by default) and checks that
// nothing is left on the tracked heap but the answer.
Decoded decode(const Bytes& image, size_t length = SIZE_MAX) {
    if (length == SIZE_MAX) length = image.size();
    size_t blocks = heap::block_count();
    uint32_t size = 0xDEADBEEF;
    unsigned char* out = lz::decompress(image.data(), length, &size);
    Decoded result;
    if (out) {
        result.ok = true;
        result.data.assign(reinterpret_cast<char*>(out), size);
        lz::free_buffer(out);
    }
    EXPECT_EQ(heap::block_count(), blocks);
    return result;
}

Bytes compress(const std::string& data) {
    Bytes out;
    EXPECT_TRUE(
        lz::compress(reinterpret_cast<const unsigned char*>(data.data()), data.size(), out));
    return out;
}

// Deterministic pseudo-random bytes (xorshift).
std::string random_bytes(size_t n, uint32_t seed) {
    std::string s(n, '\0');
    uint32_t x = seed;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// Text-like data: words of a small vocabulary in varying order and lines.
std::string text_like(size_t n) {
    static const char* words[] = {"block",   "value",  "series", "context",  "word", "function",
                                  "string",  "parse",  "make",   "append",   "if",   "either",
                                  "foreach", "return", "none",   "integer!", "[",    "]"};
    std::string s;
    uint32_t x = 12345;
    while (s.size() < n) {
        x = x * 1103515245u + 12345u;
        s += words[(x >> 16) % (sizeof words / sizeof *words)];
        s += (x >> 8) % 9 == 0 ? "\n    " : " ";
    }
    s.resize(n);
    return s;
}

} // namespace

TEST(LzTest, DecodesHandAssembledItems) {
    struct Case {
        const char* name;
        uint32_t length;
        Bits bits;
        std::string expected;
    };
    const Case cases[] = {
        // Length prefix 1 with extra bits 0 copies exactly 3 bytes; distance
        // 0 repeats the previous byte.
        {"shortest match", 4, Bits().literal('A').match(3, 0), "AAAA"},
        {"distance 1", 5, Bits().literal('x').literal('y').match(3, 1), "xyxyx"},
        {"overlapping copy", 9, Bits().literal('a').literal('b').literal('c').match(6, 2),
         "abcabcabc"},
        {"literals only", 3, Bits().literal(0).literal(0xFF).literal('z'),
         std::string("\0\xFFz", 3)},
    };
    for (const Case& c : cases) {
        Decoded d = decode(Stream().block(c.length, c.bits).image(c.length));
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.data, c.expected) << c.name;
    }
}

TEST(LzTest, DecodesEveryLengthRow) {
    // The first and last extra length of each row, after one literal, at
    // distance 0.
    for (uint32_t extra : {0u, 3u, 4u, 7u, 8u, 11u, 12u, 19u, 20u, 51u, 52u, 563u}) {
        uint32_t length = 1 + 3 + extra;
        Decoded d =
            decode(Stream().block(length, Bits().literal('q').match(3 + extra, 0)).image(length));
        ASSERT_TRUE(d.ok) << extra;
        EXPECT_EQ(d.data, std::string(length, 'q')) << extra;
    }
}

TEST(LzTest, DecodesEveryDistanceCode) {
    // The smallest and largest distance of each code k (k = 0 gives 0 to 7).
    std::vector<uint32_t> distances = {0, 7};
    for (int n = 3; n <= 17; ++n) {
        distances.push_back(1u << n);
        distances.push_back((2u << n) - 1);
    }
    std::string prefix = random_bytes(lz::max_distance + 1, 7);
    for (uint32_t distance : distances) {
        Bits bits;
        for (uint32_t i = 0; i <= distance; ++i)
            bits.literal(static_cast<unsigned char>(prefix[i]));
        bits.match(5, distance);
        uint32_t length = distance + 1 + 5;
        std::string expected = prefix.substr(0, distance + 1);
        for (int i = 0; i < 5; ++i) expected += expected[expected.size() - distance - 1];
        Decoded d = decode(Stream().block(length, bits).image(length));
        ASSERT_TRUE(d.ok) << distance;
        EXPECT_EQ(d.data, expected) << distance;
    }
}

TEST(LzTest, BlocksStartOnByteBoundaries) {
    // The first block's 9 bits end inside its second byte, whose other bits
    // are set and ignored; the second block's length follows at once.
    Stream s;
    s.block(1, Bits().literal('a').fill_last_byte());
    s.block(4, Bits().literal('b').match(3, 0));
    Decoded d = decode(s.image(5));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.data, "abbbb");

    // A match one byte before the current block's start is corrupt although
    // the earlier block produced that byte.
    Stream before;
    before.block(2, Bits().literal('a').literal('a'));
    before.block(4, Bits().literal('b').match(3, 1));
    EXPECT_FALSE(decode(before.image(6)).ok);
}

TEST(LzTest, EmptyStreamGivesEmptyOutput) {
    Decoded d = decode(Stream().image(0));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.data, "");
    Bytes empty = compress("");
    EXPECT_EQ(empty, Stream().image(0));
}

TEST(LzTest, BlockLengthLimits) {
    // A block of the largest length, made densely enough to be near the
    // largest expansion a stream can have.
    Stream largest;
    largest.block(lz::max_block_length, Bits().run('r', lz::max_block_length));
    Decoded d = decode(largest.image(lz::max_block_length));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.data, std::string(lz::max_block_length, 'r'));

    Stream too_long;
    too_long.block(lz::max_block_length + 1, Bits().run('r', lz::max_block_length + 1));
    EXPECT_FALSE(decode(too_long.image(lz::max_block_length + 1)).ok);
}

TEST(LzTest, RefusesCorruptImages) {
    Stream good;
    good.block(4, Bits().literal('A').match(3, 0));
    ASSERT_TRUE(decode(good.image(4)).ok);

    struct Case {
        const char* name;
        Bytes image;
    };
    const Case cases[] = {
        {"block length 0",
         Stream().block(0, Bits()).block(4, Bits().literal('A').match(3, 0)).image(4)},
        {"block beyond the output size", good.image(3)},
        {"block far beyond the output size", Stream().block(40, Bits().run('r', 40)).image(4)},
        {"output size not filled", good.image(5)},
        {"match past the block's end", Stream().block(3, Bits().literal('A').match(3, 0)).image(3)},
        {"match before the block's start",
         Stream().block(4, Bits().literal('A').match(3, 1)).image(4)},
        {"block runs out of stream", Stream().block(2, Bits().literal('A')).image(2)},
        {"block length cut short",
         [&] {
             Stream s = good;
             s.bytes.push_back(1);
             s.bytes.push_back(0);
             return s.image(5);
         }()},
        {"stream size beyond the image", good.image_with(good.bytes.size() + 1, 4)},
        {"output size of 4 GiB", good.image(0xFFFFFFFF)},
        {"output size above the hard limit", good.image(lz::max_output + 1)},
        {"stream size 0 with output", Stream().image(1)},
        {"header cut", Bytes{0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) EXPECT_FALSE(decode(c.image).ok) << c.name;

    // More output than the stream's bits could describe: 22 stream bits
    // give at most 566 bytes.
    uint32_t stream_size = static_cast<uint32_t>(good.bytes.size());
    uint32_t bound = stream_size * 8 * 566 / 22;
    EXPECT_FALSE(decode(good.image(bound + 1)).ok);

    // Bytes after the stream are not read.
    Bytes trailing = good.image(4);
    trailing.push_back(0xFF);
    EXPECT_EQ(decode(trailing).data, "AAAA");
}

TEST(LzTest, RefusesEveryTruncation) {
    std::string data = text_like(3000) + random_bytes(200, 3);
    Bytes image = compress(data);
    ASSERT_EQ(decode(image).data, data);
    // Cut images, and images whose stream size says the stream is shorter.
    for (size_t cut = 0; cut < image.size(); ++cut) {
        EXPECT_FALSE(decode(image, cut).ok) << cut;
        Bytes shorter = image;
        uint32_t stream_size = static_cast<uint32_t>(cut);
        if (cut + 8 >= image.size()) continue;
        std::memcpy(shorter.data(), &stream_size, 4);
        EXPECT_FALSE(decode(shorter).ok) << cut;
    }
}

TEST(LzTest, RoundTripsAndIsDeterministic) {
    std::string x = random_bytes(200000, 11);
    std::string repeated_across_blocks;
    for (int i = 0; i < 6; ++i) repeated_across_blocks += x;
    struct Case {
        const char* name;
        std::string data;
    };
    const Case cases[] = {
        {"one byte", "z"},
        {"two bytes", "zz"},
        {"run", std::string(100000, 'a')},
        {"two-byte pattern",
         [] {
             std::string s;
             for (int i = 0; i < 5000; ++i) s += "ab";
             return s;
         }()},
        {"random", random_bytes(100000, 5)},
        {"text", text_like(300000)},
        {"several blocks", text_like(2500000)},
        {"repeats across a block boundary", repeated_across_blocks},
        {"all byte values",
         [] {
             std::string s;
             for (int i = 0; i < 4096; ++i) s += static_cast<char>(i * 37);
             return s;
         }()},
    };
    for (const Case& c : cases) {
        Bytes image = compress(c.data);
        Decoded d = decode(image);
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_TRUE(d.data == c.data) << c.name;
        EXPECT_EQ(compress(c.data), image) << c.name;
    }
    EXPECT_LT(compress(text_like(300000)).size(), 300000u / 3);
    EXPECT_LT(compress(std::string(100000, 'a')).size(), 100000u / 150);
}

TEST(LzTest, FindsMatchesUpToTheLargestDistance) {
    // a b a with the second a starting 262,144 bytes after the first (the
    // largest distance code): it costs almost nothing, while the 262,144
    // random bytes before it take about 295,000 as literals.
    std::string a = random_bytes(100000, 21);
    std::string near = a + random_bytes(lz::max_distance + 1 - a.size(), 22) + a;
    Bytes image = compress(near);
    EXPECT_EQ(decode(image).data, near);
    EXPECT_LT(image.size(), 300000u);

    // One byte farther the repeat is out of reach and is coded as literals
    // (about 407,000 bytes for 362,145).
    std::string far = a + random_bytes(lz::max_distance + 2 - a.size(), 22) + a;
    Bytes far_image = compress(far);
    EXPECT_EQ(decode(far_image).data, far);
    EXPECT_GT(far_image.size(), 400000u);
}
