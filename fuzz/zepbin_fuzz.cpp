// libFuzzer target for the binary value decoder. Every input is decoded in
// codec mode and in boot mode; a script or access error (zb-invalid-record, invalid-data,
// no-codec, a bad function spec) is an expected answer; a crash, a hang, a
// sanitizer report or any other non-local exit is a failure. What decodes is
// encoded again in both encodings, and the decoder must accept each: it may
// refuse what a spec check refuses (the target runs without the library,
// so type words have no values), but never as a corrupt or foreign record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "boot/startup.h"
#include "datatypes/block.h"
#include "datatypes/error.h"
#include "datatypes/runtime_words.h"
#include "runtime/base/catch.h"
#include "runtime/base/platform.h"
#include "runtime/handles.h"
#include "runtime/memory.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"
#include "services/zepbin/zepbin.h"

using namespace zep;

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// Runs body under a try frame; answers the symbol of the id of the error it
// raised, or 0.
template <class Body> uint32_t guarded(Body&& body) {
    stack::ArgumentStack saved_arguments = stack::arguments;
    stack::Frame* saved_frames = stack::frames.top;
    stack::mark_try(words::global_word(words::global::body));
    uint32_t id = 0;
    try {
        body();
    } catch (const catch_::Unwind& u) {
        check(u.code == catch_::code_error);
        catch_::exception_slot = 0;
        id = error::get_id(stack::top());
        check(id != 0);
    }
    stack::arguments = saved_arguments;
    stack::frames.top = saved_frames;
    return id;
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
    } else {
        // The decoder's descent stops at the stack guard on this thread too.
        platform::init_stack_bounds();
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
    if (guarded([&] { zepbin::decode(input.data(), input.size(), target, false); }) == 0) {
        const uint32_t refusals[] = {symbol::make("zb-invalid-record"),
                                     symbol::make("invalid-data"), symbol::make("no-codec")};
        for (bool compact : {true, false}) {
            std::vector<uint8_t> again;
            // A reference may copy a value without a record form (a routine
            // of the global context) or a body nested past the limit.
            uint32_t refused = guarded([&] { zepbin::encode(target, compact, again); });
            if (refused) {
                check(refused == symbol::make("no-codec") || refused == symbol::make("too-deep"));
                break;
            }
            Cell* back = stack::push_slot();
            block::make_at(back, 1);
            uint32_t id = guarded([&] { zepbin::decode(again.data(), again.size(), back, false); });
            for (uint32_t refusal : refusals) check(id != refusal);
            stack::pop(1);
        }
    }
    stack::pop(1);

    // Boot mode reads words and assignments its own way.
    Cell* boot_target = stack::push_slot();
    block::make_at(boot_target, 1);
    guarded([&] { zepbin::decode(input.data(), input.size(), boot_target, true); });
    stack::pop(1);

    // So does the library payload's form.
    Cell* payload_target = stack::push_slot();
    block::make_at(payload_target, 1);
    guarded([&] { zepbin::decode_snapshot(input.data(), input.size(), payload_target); });
    stack::pop(1);
    // Decoded images own bitmaps outside managed memory; nothing holds this
    // input's values any more, so give them back as a collection would.
    handles::sweep();
    return 0;
}
