// Starts the interpreter the way the executable does, with a broken payload
// instead of the one the build writes:
//   payload_probe foreign   a payload without the magic
//   payload_probe corrupt   a payload whose record stream is cut short
#include <cstdio>
#include <cstring>

#include "boot/library_load.h"
#include "boot/library_payload.h"
#include "boot/startup.h"
#include "runtime/base/catch.h"
#include "runtime/base/heap.h"
#include "runtime/base/platform.h"

using namespace zep;

namespace {

// "ZEPBIN", version 1, flags 5; one root record of 5 bytes; the symbol
// table {"probe-word"}; records: a block of [probe-word: 42].
const unsigned char valid[] = {'Z', 'E', 'P', 'B', 'I', 'N',  1,    5,    1,    5,   1,
                               11,  0,   0,   0,   0,   'p',  'r',  'o',  'b',  'e', '-',
                               'w', 'o', 'r', 'd', 0,   0x05, 0x02, 0x10, 0x00, 0xAA};
unsigned char payload[sizeof valid];
const char* mode = "corrupt";

void run() {
    std::memcpy(payload, valid, sizeof valid);
    size_t size = sizeof valid;
    if (std::strcmp(mode, "foreign") == 0) payload[0] = 'X';
    if (std::strcmp(mode, "corrupt") == 0) size -= 2;
    boot::set_payload(payload, size);
    boot::init_interpreter();
    boot::bootstrap_library();
    boot::load_library();
}

int run_interpreter(void*) {
    catch_::run_outermost(run);
    runtime::release_heap();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) mode = argv[1];
    platform::init(argc, argv);
    return platform::run_on_large_stack(run_interpreter, nullptr);
}
