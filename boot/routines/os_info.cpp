// os-info on Linux: the name "Linux" with the distribution's pretty name,
// the processor architecture as a word, the kernel version as a tuple and
// the kernel's build count as the build number.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/utsname.h>

#include "boot/routines/codes.h"
#include "datatypes/object.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"
#include "services/lexer.h"

namespace zep::boot::routines {

namespace {

// PRETTY_NAME of the os-release file, unquoted; empty when there is none.
std::string distribution_name() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(path);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("PRETTY_NAME=", 0) != 0) continue;
            std::string value = line.substr(12);
            if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') &&
                value.back() == value[0])
                value = value.substr(1, value.size() - 2);
            std::string plain;
            for (size_t i = 0; i < value.size(); ++i) {
                if (value[i] == '\\' && i + 1 < value.size()) ++i;
                plain.push_back(value[i]);
            }
            return plain;
        }
        if (in.is_open()) return {};
    }
    return {};
}

const char* architecture_word(const char* machine) {
    std::string m = machine;
    if (m == "x86_64" || m == "amd64") return "x86-64";
    if (m == "i386" || m == "i486" || m == "i586" || m == "i686") return "x86-32";
    if (m == "aarch64" || m == "arm64") return "ARM64";
    if (m.rfind("arm", 0) == 0) return "ARM";
    if (m == "ia64") return "IA-64";
    return "Unknown";
}

// The leading number of the text, at most 255 for a tuple byte, and the
// text after it.
int leading_number(const char*& p, int limit) {
    long n = 0;
    while (*p >= '0' && *p <= '9') {
        n = n * 10 + (*p++ - '0');
        if (n > limit) n = limit;
    }
    return static_cast<int>(n);
}

// A string literal of the text for the lexer: quotes and carets escaped.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '^') out.push_back('^');
        if (static_cast<unsigned char>(c) < 0x20) continue;
        out.push_back(c);
    }
    return out + "\"";
}

} // namespace

const Cell* os_info(Cell* const*, int32_t) {
    struct utsname u;
    if (::uname(&u) != 0) std::memset(&u, 0, sizeof u);
    std::string name = "Linux";
    std::string distribution = distribution_name();
    if (!distribution.empty()) name += " " + distribution;
    const char* p = u.release;
    int version[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        version[i] = leading_number(p, 255);
        if (*p != '.') break;
        ++p;
    }
    const char* q = std::strchr(u.version, '#');
    q = q ? q + 1 : "";
    int build = leading_number(q, 2147483647);
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, " version: %d.%d.%d build: %d", version[0], version[1],
                  version[2], build);
    std::string text = "name: " + quoted(name) + " arch: " + architecture_word(u.machine) + numbers;
    Cell* spec = stack::push_slot();
    value::set_none(spec);
    lexer::transcode(spec, reinterpret_cast<const uint8_t*>(text.data()),
                     static_cast<uint32_t>(text.size()), lexer::Options{});
    Cell* made = stack::push_slot();
    value::set_none(made);
    return object::construct(made, spec, nullptr, true);
}

} // namespace zep::boot::routines
