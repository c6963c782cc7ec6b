// Entry point of the first-stage executable, which the build runs to write
// the library payload: `zep-stage1 OUTPUT` starts the runtime, loads every
// library file and writes them in the compact binary format to OUTPUT.
// The final executable embeds that file.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "boot/library_load.h"
#include "boot/library_payload.h"
#include "boot/startup.h"
#include "runtime/base/catch.h"
#include "runtime/base/heap.h"
#include "runtime/base/platform.h"
#include "runtime/base/record.h"
#include "runtime/memory.h"
#include "view/terminal/routines.h"

namespace {

const char* output_path = nullptr;
int status = 1;

void run() {
    zep::memory::torture_paused = std::getenv("ZEP_TORTURE_STARTUP") == nullptr;
    zep::boot::init_interpreter();
    zep::boot::bootstrap_library();
    zep::boot::make_front_end_routines = zep::gui::make_routines;
    std::vector<uint8_t> payload;
    zep::boot::build_payload(payload);
    std::FILE* out = std::fopen(output_path, "wb");
    if (!out) return;
    bool written = std::fwrite(payload.data(), 1, payload.size(), out) == payload.size();
    if (std::fclose(out) == 0 && written) status = 0;
}

int run_interpreter(void*) {
    zep::catch_::run_outermost(run);
    zep::runtime::release_heap();
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zep-stage1 OUTPUT\n");
        return 2;
    }
    output_path = argv[1];
    zep::platform::init(argc, argv);
    int result = zep::platform::run_on_large_stack(run_interpreter, nullptr);
    if (result != 0) std::fprintf(stderr, "zep-stage1: could not write %s\n", output_path);
    return result;
}
