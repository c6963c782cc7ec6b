/*
 * Resolves checksum method names and computes each method's result over a byte range. Names are
 * matched through a fixed table with ASCII-only case folding. The switch in algorithm_of alone
 * decides which methods have an OpenSSL algorithm, so is_digest, digest_size, digest and hmac
 * always agree on which methods are digests. The zlib sums are fed in pieces of at most zlib_piece
 * bytes, because zlib takes uInt lengths, while the internet checksum needs no library.
 */
#include "services/bytes/checksum.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>

namespace zep::checksum {

namespace {

struct MethodName {
    const char* name;
    Method method;
};
constexpr std::array<MethodName, 9> method_names{{
    {"md5", Method::md5},
    {"sha1", Method::sha1},
    {"sha256", Method::sha256},
    {"sha384", Method::sha384},
    {"sha512", Method::sha512},
    {"crc32", Method::crc32},
    {"tcp", Method::tcp},
    {"adler32", Method::adler32},
    {"hash", Method::hash},
}};

// Only A to Z are folded, by adding 32. Every other byte, UTF-8 included, must match exactly, and
// strings of different lengths fail at once.
bool same_ascii_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Null for crc32, tcp, adler32 and hash, so those methods have no digest size, digest or HMAC.
const EVP_MD* algorithm_of(Method method) {
    switch (method) {
    case Method::md5:
        return EVP_md5();
    case Method::sha1:
        return EVP_sha1();
    case Method::sha256:
        return EVP_sha256();
    case Method::sha384:
        return EVP_sha384();
    case Method::sha512:
        return EVP_sha512();
    default:
        return nullptr;
    }
}

// zlib counts lengths in uInt: feed longer inputs in pieces.
constexpr size_t zlib_piece = UINT_MAX / 2 + 1;

} // namespace

std::optional<Method> method_of(std::string_view name) {
    for (const MethodName& entry : method_names) {
        if (same_ascii_ignoring_case(name, entry.name)) return entry.method;
    }
    return std::nullopt;
}

bool is_digest(Method method) {
    return algorithm_of(method) != nullptr;
}

size_t digest_size(Method method) {
    const EVP_MD* algorithm = algorithm_of(method);
    return algorithm ? static_cast<size_t>(EVP_MD_size(algorithm)) : 0;
}

uint32_t crc32(const unsigned char* bytes, size_t length) {
    // Starts from zlib's initial value and chains each piece's result into the next call, so a
    // long input gives the same value as one call over all of it. With a 32-bit unsigned int, a 5
    // GB input becomes three pieces.
    uLong crc = ::crc32(0L, Z_NULL, 0);
    while (length > 0) {
        size_t piece = std::min(length, zlib_piece);
        crc = ::crc32(crc, bytes, static_cast<uInt>(piece));
        bytes += piece;
        length -= piece;
    }
    return static_cast<uint32_t>(crc);
}

uint32_t adler32(const unsigned char* bytes, size_t length) {
    uLong sum = ::adler32(0L, Z_NULL, 0);
    while (length > 0) {
        size_t piece = std::min(length, zlib_piece);
        sum = ::adler32(sum, bytes, static_cast<uInt>(piece));
        bytes += piece;
        length -= piece;
    }
    return static_cast<uint32_t>(sum);
}

uint32_t tcp(const unsigned char* bytes, size_t length) {
    uint64_t sum = 0;
    size_t i = 0;
    // Sums big-endian word pairs, then folds carries back into the low 16 bits. For example, bytes
    // 01 02 03 add 0x0102 and 0x0300 to give 0x0402, and the complement is 0xFBFD.
    for (; i + 1 < length; i += 2) sum += uint32_t{bytes[i]} << 8 | bytes[i + 1];
    if (i < length) sum += uint32_t{bytes[i]} << 8;
    while (sum >> 16) sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<uint32_t>(~sum & 0xFFFF);
}

std::string digest(Method method, const unsigned char* bytes, size_t length) {
    const EVP_MD* algorithm = algorithm_of(method);
    if (!algorithm) return {};
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int out_length = 0;
    // A failed digest also yields an empty string, the same result as a method that is not a
    // digest.
    if (EVP_Digest(bytes, length, out, &out_length, algorithm, nullptr) != 1) return {};
    return std::string(reinterpret_cast<const char*>(out), out_length);
}

std::optional<std::string> hmac(Method method, const unsigned char* bytes, size_t length,
                                const unsigned char* key, size_t key_length) {
    const EVP_MD* algorithm = algorithm_of(method);
    // HMAC takes the key length as an int, so longer keys are refused rather than cut short.
    if (!algorithm || key_length > INT_MAX) return std::nullopt;
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int out_length = 0;
    // HMAC with an empty key still needs a valid key pointer.
    static const unsigned char no_key = 0;
    // HMAC signals failure with a null result, and that failure becomes nothing.
    if (!HMAC(algorithm, key_length ? key : &no_key, static_cast<int>(key_length), bytes, length,
              out, &out_length))
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(out), out_length);
}

} // namespace zep::checksum
