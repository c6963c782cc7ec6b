// Prints hash::name_hash of each argument, in hexadecimal, one a line: the
// oracle for the hashes the build makes for the payload's names.
#include <cstdio>
#include <cstring>

#include "runtime/hashtable.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        auto* name = reinterpret_cast<const unsigned char*>(argv[i]);
        auto length = static_cast<uint32_t>(std::strlen(argv[i]));
        std::printf("%08x\n", zep::hash::name_hash(name, length));
    }
    return 0;
}
