// Drives the checksum and compression services for system_services_check.py.
// Reads one request a line from standard input and answers one line each:
//   digest METHOD HEX            -> the digest in hex
//   hmac METHOD KEYHEX HEX       -> the HMAC in hex ("none" when refused)
//   crc32|adler32|tcp HEX        -> the checksum in decimal
//   encode|decode FORMAT ROOM HEX -> "code size hex" (ROOM -1: measure only)
// An empty byte string is written as "-".
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "services/bytes/checksum.h"
#include "services/bytes/compression.h"

using namespace zep;

namespace {

// Decodes pairs of hex digits into bytes, so "0aff" gives 0x0a then 0xff; "-" stands for the empty
// string, and a trailing odd digit is dropped because each pass needs two characters.
std::string from_hex(const std::string& hex) {
    std::string bytes;
    if (hex == "-") return bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Returns "-" for no bytes so every reply keeps the same number of space-separated words; each
// byte is written high nibble first, so 0xA5 becomes "a5".
std::string to_hex(const std::string& bytes) {
    if (bytes.empty()) return "-";
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex.push_back(digits[c >> 4]);
        hex.push_back(digits[c & 15]);
    }
    return hex;
}

// Gives the byte pointer the checksum and compression calls take; it stays valid only while the
// string lives unchanged.
const unsigned char* data_of(const std::string& s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}

} // namespace

// Answers one line per request until standard input ends; a request whose first word matches no
// operation gets "bad request".
int main() {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string op;
        words >> op;
        if (op == "digest" || op == "hmac") {
            std::string method_name, key_hex, hex;
            words >> method_name;
            // An hmac request carries its key before the data, so the key must be read first.
            if (op == "hmac") words >> key_hex;
            words >> hex;
            auto method = checksum::method_of(method_name);
            std::string data = from_hex(hex);
            // The data is decoded before this check, but an unknown method name is answered with
            // "unknown".
            if (!method) {
                std::cout << "unknown\n";
            } else if (op == "digest") {
                std::cout << to_hex(checksum::digest(*method, data_of(data), data.size())) << "\n";
            } else {
                std::string key = from_hex(key_hex);
                auto mac =
                    checksum::hmac(*method, data_of(data), data.size(), data_of(key), key.size());
                // An empty result from hmac, a refused key or method, is written as "none".
                std::cout << (mac ? to_hex(*mac) : "none") << "\n";
            }
        } else if (op == "crc32" || op == "adler32" || op == "tcp") {
            std::string hex;
            words >> hex;
            std::string data = from_hex(hex);
            uint32_t sum = op == "crc32" ? checksum::crc32(data_of(data), data.size())
                           : op == "tcp" ? checksum::tcp(data_of(data), data.size())
                                         : checksum::adler32(data_of(data), data.size());
            std::cout << sum << "\n";
        } else if (op == "encode" || op == "decode") {
            std::string format_name, hex;
            long long room = 0;
            // ROOM is read as a signed number so that -1 can ask for the size alone.
            words >> format_name >> room >> hex;
            auto format = compress::format_of(format_name);
            std::string data = from_hex(hex);
            // The vector always has at least one byte, so out.data() is usable even when ROOM is
            // zero or negative.
            std::vector<unsigned char> out(room > 0 ? static_cast<size_t>(room) : 1);
            // On entry size is the room offered; encode and decode write back the size they
            // produced or need. With ROOM -1 it starts at 0 and target is null, so the call only
            // measures.
            uint64_t size = room > 0 ? static_cast<uint64_t>(room) : 0;
            unsigned char* target = room >= 0 ? out.data() : nullptr;
            int code = op == "encode"
                           ? compress::encode(*format, target, &size, data_of(data), data.size())
                           : compress::decode(*format, target, &size, data_of(data), data.size());
            std::string produced;
            // Bytes are echoed only for a finished call with a real target; a measure-only reply
            // ends in "-".
            if (code == compress::done && target)
                produced.assign(reinterpret_cast<const char*>(out.data()), size);
            std::cout << code << " " << size << " " << to_hex(produced) << "\n";
        } else {
            std::cout << "bad request\n";
        }
    }
    return 0;
}
