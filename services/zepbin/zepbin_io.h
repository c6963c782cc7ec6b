// The field readers and writers of both encodings. The compact encoding
// writes unsigned LEB128 varints (at most 5 bytes), zigzag varints for signed
// numbers and single bytes; the standard encoding writes each of those as a
// 32-bit little-endian word and pads byte runs to a multiple of 4, so every
// field stays 4-byte aligned.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace zep::zepbin {

namespace lead {
constexpr uint8_t ext = 0x40;
constexpr uint8_t escape = 0x3F;
constexpr uint8_t small_integer = 0x80; // 0x80-0xBF: integer! 0 to 63
constexpr uint8_t new_line = 0xC0;
constexpr uint8_t shared = 0xC1;
constexpr uint8_t logic_true = 0xC2;
constexpr uint8_t logic_false = 0xC3;
constexpr uint8_t assign = 0xC4;
constexpr uint8_t copy = 0xFF;
} // namespace lead

// In the library payload only, in place of a function's body record: the
// body left unread until first needed, as a varint byte length and the
// body record. Its words are bound to the global context, to no context or
// to contexts met before it; it holds no reference path and makes no
// context, so it reads the same at any later time.
constexpr uint8_t deferred_body = 0x40;
// In the library payload only, in place of a function's spec and body
// records (after its context record): both left unread until the function
// is first needed, as a varint byte length, the spec record and the body
// record, under the same conditions as deferred_body. Start-up makes the
// function from its context record alone, with an empty spec block that
// reading fills.
constexpr uint8_t deferred_function = 0x00;

// Binding kinds of a bound word in codec mode.
namespace binding {
constexpr uint32_t global = 0;
constexpr uint32_t known = 1;   // a context made earlier in this decode, by ordinal
constexpr uint32_t inline_ = 2; // the context's words follow (its values are not available)
// An object's context: a reference path to a block, then the object as a
// record, appended to that block (so later holders reach it by path).
constexpr uint32_t owner = 3;
// No context: in the library payload, where a word without ext is global.
constexpr uint32_t unbound = 4;
} // namespace binding

// Longest reference path.
constexpr uint32_t max_path = 65536;

class Writer {
  public:
    Writer(std::vector<uint8_t>& out, bool compact) : out_(out), compact_(compact) {}
    bool compact() const { return compact_; }
    void byte(uint8_t b) {
        if (compact_) {
            out_.push_back(b);
        } else {
            u32(b);
        }
    }
    void varint(uint32_t v) {
        if (!compact_) return u32(v);
        while (v >= 0x80) {
            out_.push_back(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        out_.push_back(static_cast<uint8_t>(v));
    }
    void zigzag(int32_t n) {
        varint((static_cast<uint32_t>(n) << 1) ^ static_cast<uint32_t>(n >> 31));
    }
    void u32(uint32_t v) {
        for (int i = 0; i < 4; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void f64(double d) {
        uint64_t bits;
        std::memcpy(&bits, &d, 8);
        u32(static_cast<uint32_t>(bits));
        u32(static_cast<uint32_t>(bits >> 32));
    }
    // A run of raw bytes (padded to 4 in the standard encoding).
    void bytes(const uint8_t* p, size_t n) {
        out_.insert(out_.end(), p, p + n);
        if (!compact_)
            while (out_.size() % 4) out_.push_back(0);
    }
    void lead_byte(uint8_t type, bool ext) {
        if (type < 63) {
            byte(static_cast<uint8_t>(type | (ext ? lead::ext : 0)));
        } else {
            byte(static_cast<uint8_t>(lead::escape | (ext ? lead::ext : 0)));
            varint(type);
        }
    }
    void path(const std::vector<uint32_t>& steps) {
        varint(static_cast<uint32_t>(steps.size()));
        for (uint32_t s : steps) varint(s);
    }
    size_t size() const { return out_.size(); }

  private:
    std::vector<uint8_t>& out_;
    bool compact_;
};

// Reads fields between pos and end; every read checks the end first and a
// failed check calls fail with the position of the failing byte.
class Reader {
  public:
    using Fail = void (*)(const uint8_t* at);
    Reader(const uint8_t* pos, const uint8_t* end, bool compact, Fail fail)
        : pos(pos), end(end), compact_(compact), fail_(fail) {}
    bool compact() const { return compact_; }
    size_t left() const { return static_cast<size_t>(end - pos); }
    // Bytes one field takes at least.
    size_t field_size() const { return compact_ ? 1 : 4; }
    [[noreturn]] void fail(const uint8_t* at) const {
        fail_(at);
        __builtin_unreachable();
    }
    [[noreturn]] void fail() const { fail(pos); }
    uint8_t raw_byte() {
        if (pos >= end) fail();
        return *pos++;
    }
    uint8_t byte() {
        if (compact_) return raw_byte();
        const uint8_t* at = pos;
        uint32_t v = u32();
        if (v > 0xFF) fail(at);
        return static_cast<uint8_t>(v);
    }
    uint32_t varint() {
        if (!compact_) return u32();
        uint32_t v = 0;
        for (int i = 0; i < 5; ++i) {
            const uint8_t* at = pos;
            uint8_t b = raw_byte();
            if (i == 4 && (b & 0xF0)) fail(at);
            v |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
            if (!(b & 0x80)) return v;
        }
        __builtin_unreachable();
    }
    int32_t zigzag() {
        uint32_t v = varint();
        return static_cast<int32_t>((v >> 1) ^ (0u - (v & 1)));
    }
    uint32_t u32() {
        if (left() < 4) fail(end);
        uint32_t v = static_cast<uint32_t>(pos[0]) | static_cast<uint32_t>(pos[1]) << 8 |
                     static_cast<uint32_t>(pos[2]) << 16 | static_cast<uint32_t>(pos[3]) << 24;
        pos += 4;
        return v;
    }
    double f64() {
        uint64_t low = u32();
        uint64_t high = u32();
        uint64_t bits = low | high << 32;
        double d;
        std::memcpy(&d, &bits, 8);
        return d;
    }
    // A run of n raw bytes: answers where it starts.
    const uint8_t* bytes(size_t n) {
        size_t padded = compact_ ? n : (n + 3) / 4 * 4;
        if (padded < n || left() < padded) fail(end);
        const uint8_t* at = pos;
        pos += padded;
        return at;
    }
    // A count of things each at least `each` bytes long, checked against the
    // bytes left before anything is made for it.
    uint32_t count(size_t each) {
        const uint8_t* at = pos;
        uint32_t n = varint();
        if (each && static_cast<uint64_t>(n) * each > left()) fail(at);
        return n;
    }

    const uint8_t* pos;
    const uint8_t* end;

  private:
    bool compact_;
    Fail fail_;
};

} // namespace zep::zepbin
