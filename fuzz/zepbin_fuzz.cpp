// libFuzzer target for the binary value decoder. Every input is decoded in
// codec mode; a script or access error (zb-invalid-record, invalid-data,
// no-codec, a bad function spec) is an expected answer; a crash, a hang, a
// sanitizer report or any other non-local exit is a failure. What decodes is
// encoded again in both encodings, and each encoding must decode.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "boot/startup.h"
#include "datatypes/block.h"
#include "datatypes/runtime_words.h"
#include "runtime/base/catch.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/value_make.h"
#include "services/zepbin/zepbin.h"

using namespace zep;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Runs body under a try frame; answers false when it raised an error.
template <class Body> bool guarded(Body&& body) {
    stack::ArgumentStack saved_arguments = stack::arguments;
    stack::Frame* saved_frames = stack::frames.top;
    stack::mark_try(words::global_word(words::global::body));
    bool done = true;
    try {
        body();
    } catch (const catch_::Unwind& u) {
        check(u.code == catch_::code_error);
        catch_::exception_slot = 0;
        done = false;
    }
    stack::arguments = saved_arguments;
    stack::frames.top = saved_frames;
    return done;
}

// Inputs between fresh starts of the runtime, which give back the memory of
// old results (the decoder runs with the collector off).
constexpr int inputs_per_start = 500;
int inputs_since_start = inputs_per_start;

void fresh_start() {
    if (inputs_since_start < inputs_per_start) return;
    if (stack::argument_block) {
        boot::forget_core();
        memory::free_all();
    }
    boot::init_core();
    inputs_since_start = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    fresh_start();
    ++inputs_since_start;
    // A copy of exactly `size` bytes, so that ASan sees any read past it.
    std::vector<uint8_t> input(data, data + size);
    Cell* target = stack::push_slot();
    block::make_at(target, 1);
    bool decoded = guarded([&] { zepbin::decode(input.data(), input.size(), target, false); });
    if (decoded) {
        for (bool compact : {true, false}) {
            std::vector<uint8_t> again;
            bool encoded = guarded([&] { zepbin::encode(target, compact, again); });
            check(encoded);
            Cell* back = stack::push_slot();
            block::make_at(back, 1);
            check(guarded([&] { zepbin::decode(again.data(), again.size(), back, false); }));
            stack::pop(1);
        }
    }
    stack::pop(1);
    return 0;
}
