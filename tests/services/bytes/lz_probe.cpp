// Drives the LZ block codec for lz_format_check.py. Reads one request a line
// from standard input and answers one line each:
//   compress HEX    -> the compressed image in hex
//   decompress HEX  -> the expanded bytes in hex, or "corrupt"
// An empty byte string is written as "-".
#include <iostream>
#include <string>
#include <vector>

#include "services/bytes/lz.h"

using namespace zep;

namespace {

std::string from_hex(const std::string& hex) {
    std::string bytes;
    if (hex == "-") return bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

std::string to_hex(const unsigned char* bytes, size_t size) {
    if (size == 0) return "-";
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        hex.push_back(digits[bytes[i] >> 4]);
        hex.push_back(digits[bytes[i] & 15]);
    }
    return hex;
}

} // namespace

int main() {
    std::string op, hex;
    while (std::cin >> op >> hex) {
        std::string data = from_hex(hex);
        const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
        if (op == "compress") {
            std::vector<unsigned char> image;
            if (!lz::compress(bytes, data.size(), image)) {
                std::cout << "refused\n";
                continue;
            }
            std::cout << to_hex(image.data(), image.size()) << "\n";
        } else if (op == "decompress") {
            uint32_t size = 0;
            unsigned char* out = lz::decompress(bytes, data.size(), &size);
            std::cout << (out ? to_hex(out, size) : "corrupt") << "\n";
            lz::free_buffer(out);
        } else {
            std::cout << "bad request\n";
        }
    }
    return 0;
}
