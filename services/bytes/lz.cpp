#include "services/bytes/lz.h"

#include <bit>
#include <cstring>

#include "runtime/base/heap.h"

namespace zep::lz {

static_assert(std::endian::native == std::endian::little, "the bit reader loads little-endian");

namespace {

constexpr size_t header_size = 8;

uint32_t read_u32(const unsigned char* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// The most output a stream of stream_size bytes can describe. The densest
// item is a match of 566 bytes coded in 22 bits (flag 1, length prefix 5 and
// extra 9, distance code 4 and extra 3); literals (1 byte in 9 bits), shorter
// matches and block headers yield less per bit. So a declared output above
// stream bits x 566 / 22 (about 206 bytes per stream byte) cannot be filled,
// and is refused before anything is allocated for it.
constexpr uint64_t densest_match_bits = 22;

bool could_expand_to(uint32_t output_size, uint32_t stream_size) {
    return uint64_t{output_size} * densest_match_bits <= uint64_t{stream_size} * 8 * max_match;
}

// Length code: a prefix of up to four 0 bits ended by a 1 (or five 0 bits),
// indexed by its number of 0 bits, gives the extra bits and the base of the
// extra length L (the match copies 3 + L bytes).
constexpr uint8_t length_extra_bits[6] = {2, 2, 2, 3, 5, 9};
constexpr uint16_t length_base[6] = {0, 4, 8, 12, 20, 52};

// Expands one block's bit stream, read from `next` up to `end`, into
// [block, block_end). Answers the address after the block's last byte (the
// bits left in it are ignored), or null when the stream is corrupt or ends
// first.
//
// The bit buffer holds `count` unread bits, least significant first. Before
// each item it is refilled to at least 56 bits (one item takes at most 36)
// when the stream has that many; near the end it takes what is left, so an
// item may read past the stream's end: count then turns negative and the
// block is corrupt. Bits read that way are harmless because every write is
// bounded by the block first.
const unsigned char* expand_block(const unsigned char* next, const unsigned char* end,
                                  unsigned char* const block, unsigned char* const block_end) {
    uint64_t bits = 0;
    int count = 0;
    unsigned char* op = block;
    while (op < block_end) {
        if (end - next >= 8) {
            // Bits above count that this load brings in repeat bytes that the
            // next refill loads again at the same place.
            uint64_t word;
            std::memcpy(&word, next, 8);
            bits |= word << count;
            next += (63 - count) >> 3;
            count |= 56;
        } else {
            while (count <= 56 && next < end) {
                bits |= uint64_t{*next++} << count;
                count += 8;
            }
        }
        if ((bits & 1) == 0) {
            *op++ = static_cast<unsigned char>(bits >> 1);
            bits >>= 9;
            count -= 9;
        } else {
            bits >>= 1;
            unsigned zeros = static_cast<unsigned>(std::countr_zero(bits | 0x20));
            unsigned prefix = zeros < 5 ? zeros + 1 : 5;
            bits >>= prefix;
            unsigned extra = length_extra_bits[zeros];
            uint32_t length =
                min_match + length_base[zeros] + static_cast<uint32_t>(bits & ((1u << extra) - 1));
            bits >>= extra;
            unsigned k = static_cast<unsigned>(bits & 15);
            bits >>= 4;
            unsigned n = k ? k + 2 : 3;
            uint32_t distance = (k ? 1u << n : 0) + static_cast<uint32_t>(bits & ((1u << n) - 1));
            bits >>= n;
            count -= static_cast<int>(1 + prefix + extra + 4 + n);
            // The copy starts distance + 1 bytes back, inside this block, and
            // ends inside it.
            if (distance >= static_cast<size_t>(op - block)) return nullptr;
            if (length > static_cast<size_t>(block_end - op)) return nullptr;
            const unsigned char* src = op - distance - 1;
            if (distance >= 7) {
                // Source and destination are at least 8 apart, so 8-byte
                // chunks read only bytes already written. The last chunk may
                // write up to 7 bytes past the match: the output has 8 bytes
                // of room past its end, and later items overwrite them.
                unsigned char* dst = op;
                unsigned char* stop = op + length;
                do {
                    std::memcpy(dst, src, 8);
                    dst += 8;
                    src += 8;
                } while (dst < stop);
            } else if (distance == 0) {
                std::memset(op, op[-1], length);
            } else {
                for (uint32_t i = 0; i < length; ++i) op[i] = src[i];
            }
            op += length;
        }
        if (count < 0) return nullptr;
    }
    return next - (count >> 3);
}

// Expands the block stream [in, end) into out, which must come out exactly
// output_size bytes long.
bool expand(const unsigned char* in, const unsigned char* end, unsigned char* out,
            uint32_t output_size) {
    unsigned char* op = out;
    unsigned char* const out_end = out + output_size;
    while (in < end) {
        if (end - in < 4) return false;
        uint32_t block_length = read_u32(in);
        in += 4;
        if (block_length == 0 || block_length > max_block_length) return false;
        if (block_length > static_cast<size_t>(out_end - op)) return false;
        in = expand_block(in, end, op, op + block_length);
        if (!in) return false;
        op += block_length;
    }
    // A stream that stops short of the declared size has lost data.
    return op == out_end;
}

} // namespace

unsigned char* decompress(const unsigned char* image, size_t length, uint32_t* out_size) {
    if (!image || length < header_size) return nullptr;
    uint32_t stream_size = read_u32(image);
    uint32_t output_size = read_u32(image + 4);
    if (stream_size > length - header_size) return nullptr;
    if (output_size > max_output || !could_expand_to(output_size, stream_size)) return nullptr;
    auto* out = static_cast<unsigned char*>(heap::alloc(size_t{output_size} + 8));
    const unsigned char* stream = image + header_size;
    if (!expand(stream, stream + stream_size, out, output_size)) {
        heap::free(out);
        return nullptr;
    }
    if (out_size) *out_size = output_size;
    return out;
}

void free_buffer(void* buffer) {
    heap::free(buffer);
}

// ---------------------------------------------------------------------------
// Encoder: greedy matching with one step of lazy evaluation over hash chains
// of 3-byte prefixes. Everything it does depends only on the input, so the
// same input always gives the same bytes.

namespace {

constexpr uint32_t window = max_distance + 1; // the farthest a copy starts back
static_assert((window & (window - 1)) == 0, "the chain links are indexed modulo the window");
constexpr int max_hash_bits = 16;
constexpr uint32_t no_position = 0xFFFFFFFF;
// Chain links followed per search, and the match length from which the next
// position is not tried.
constexpr int max_chain = 256;
constexpr uint32_t lazy_limit = 128;

class BitWriter {
  public:
    explicit BitWriter(std::vector<unsigned char>& out) : out_(out) {}

    // Appends the low `n` bits of v (n at most 24), least significant first.
    void put(uint32_t v, int n) {
        acc_ |= uint64_t{v} << used_;
        used_ += n;
        while (used_ >= 8) {
            out_.push_back(static_cast<unsigned char>(acc_));
            acc_ >>= 8;
            used_ -= 8;
        }
    }

    // Ends a block's bit stream on a byte boundary with 0 bits.
    void align() {
        if (used_ > 0) out_.push_back(static_cast<unsigned char>(acc_));
        acc_ = 0;
        used_ = 0;
    }

    void put_literal(unsigned char byte) { put(uint32_t{byte} << 1, 9); }

    // A match of `length` bytes starting `offset` bytes back (offset 1 is the
    // previous byte).
    void put_match(uint32_t length, uint32_t offset) {
        put(1, 1);
        uint32_t extra = length - min_match;
        // Prefix 1, 01, 001, 0001, 00001 or 00000, then the extra bits.
        if (extra < 4) {
            put(1, 1);
            put(extra, 2);
        } else if (extra < 8) {
            put(2, 2);
            put(extra - 4, 2);
        } else if (extra < 12) {
            put(4, 3);
            put(extra - 8, 2);
        } else if (extra < 20) {
            put(8, 4);
            put(extra - 12, 3);
        } else if (extra < 52) {
            put(16, 5);
            put(extra - 20, 5);
        } else {
            put(0, 5);
            put(extra - 52, 9);
        }
        uint32_t distance = offset - 1;
        if (distance < 8) {
            put(0, 4);
            put(distance, 3);
        } else {
            int n = std::bit_width(distance) - 1; // 3 to 17
            put(static_cast<uint32_t>(n - 2), 4);
            put(distance - (1u << n), n);
        }
    }

  private:
    std::vector<unsigned char>& out_;
    uint64_t acc_ = 0;
    int used_ = 0;
};

// Bits a match costs: flag, length code, distance code.
uint32_t match_bits(uint32_t length, uint32_t offset) {
    uint32_t extra = length - min_match;
    uint32_t length_bits = extra < 4    ? 3
                           : extra < 8  ? 4
                           : extra < 12 ? 5
                           : extra < 20 ? 7
                           : extra < 52 ? 10
                                        : 14;
    uint32_t distance = offset - 1;
    uint32_t distance_bits =
        distance < 8 ? 7 : 4 + static_cast<uint32_t>(std::bit_width(distance)) - 1;
    return 1 + length_bits + distance_bits;
}

struct Match {
    uint32_t length = 0;
    uint32_t offset = 0;

    // Bits saved against coding the same bytes as literals (9 bits each);
    // a longer match farther back can save less than a nearer shorter one.
    int saving() const {
        return length < min_match ? 0 : static_cast<int>(9 * length - match_bits(length, offset));
    }
};

class Matcher {
  public:
    Matcher(const unsigned char* data, size_t size)
        : data_(data), size_(size), hash_bits_(hash_bits_for(size)),
          link_mask_(static_cast<uint32_t>(std::bit_ceil(size < window ? size : window)) - 1),
          head_(size_t{1} << hash_bits_, no_position), prev_(size_t{link_mask_} + 1, no_position) {}

    // Enters position p in its chain (positions without 3 bytes after them
    // start no match and are left out).
    void insert(uint32_t p) {
        if (size_ - p < min_match) return;
        uint32_t h = hash(p);
        prev_[p & link_mask_] = head_[h];
        head_[h] = p;
    }

    // The match for position p that saves the most bits, starting at or
    // after `first` (the block's start) and ending by `last` (the block's
    // end); nearer matches win ties. p itself must not be inserted yet.
    Match find(uint32_t p, uint32_t first, uint32_t last) const {
        Match best;
        uint32_t room = last - p;
        if (room < min_match) return best;
        uint32_t longest = room < max_match ? room : max_match;
        uint32_t limit = p - first > window ? p - window : first;
        uint32_t best_length = min_match - 1;
        const unsigned char* here = data_ + p;
        uint32_t cand = head_[hash(p)];
        for (int chain = max_chain; cand != no_position && cand >= limit && chain > 0; --chain) {
            const unsigned char* there = data_ + cand;
            if (there[best_length] == here[best_length] && there[0] == here[0]) {
                uint32_t n = 0;
                while (n < longest && there[n] == here[n]) ++n;
                // Candidates come nearest first, so only a longer one can
                // save more.
                Match found{n, p - cand};
                if (n > best_length && found.saving() > best.saving()) {
                    best_length = n;
                    best = found;
                    if (n == longest) break;
                }
            }
            cand = prev_[cand & link_mask_];
        }
        return best;
    }

  private:
    uint32_t hash(uint32_t p) const {
        uint32_t v =
            uint32_t{data_[p]} | uint32_t{data_[p + 1]} << 8 | uint32_t{data_[p + 2]} << 16;
        return (v * 2654435761u) >> (32 - hash_bits_);
    }

    // Small inputs get small tables: up to 16 hash bits, about one bucket
    // per position.
    static int hash_bits_for(size_t size) {
        int bits = std::bit_width(size);
        return bits < 8 ? 8 : bits > max_hash_bits ? max_hash_bits : bits;
    }

    const unsigned char* data_;
    size_t size_;
    int hash_bits_;
    // Chain links are indexed by position modulo the table size: the whole
    // input when it is shorter than the window, else the window (a link is
    // only followed while its position is within the window, so the slot
    // still holds it).
    uint32_t link_mask_;
    std::vector<uint32_t> head_;
    std::vector<uint32_t> prev_;
};

void put_u32(std::vector<unsigned char>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// Codes [first, last) as one block's bit stream.
void compress_block(Matcher& matcher, const unsigned char* data, uint32_t first, uint32_t last,
                    BitWriter& bits) {
    uint32_t p = first;
    Match current = matcher.find(p, first, last);
    while (p < last) {
        if (current.length < min_match) {
            bits.put_literal(data[p]);
            matcher.insert(p);
            ++p;
            current = matcher.find(p, first, last);
            continue;
        }
        matcher.insert(p);
        if (current.length < lazy_limit) {
            // A better match one byte on is worth a literal first.
            Match next = matcher.find(p + 1, first, last);
            if (next.saving() > current.saving()) {
                bits.put_literal(data[p]);
                ++p;
                current = next;
                continue;
            }
        }
        bits.put_match(current.length, current.offset);
        for (uint32_t q = p + 1; q < p + current.length; ++q) matcher.insert(q);
        p += current.length;
        current = matcher.find(p, first, last);
    }
    bits.align();
}

} // namespace

bool compress(const unsigned char* data, size_t size, std::vector<unsigned char>& out) {
    out.clear();
    if (size > max_output) return false;
    out.resize(header_size);
    put_u32(out, 4, static_cast<uint32_t>(size));
    if (size > 0) {
        Matcher matcher(data, size);
        BitWriter bits(out);
        for (uint32_t first = 0; first < size;) {
            uint32_t length = static_cast<uint32_t>(
                size - first < max_block_length ? size - first : max_block_length);
            size_t at = out.size();
            out.resize(at + 4);
            put_u32(out, at, length);
            compress_block(matcher, data, first, first + length, bits);
            first += length;
        }
    }
    put_u32(out, 0, static_cast<uint32_t>(out.size() - header_size));
    return true;
}

} // namespace zep::lz
