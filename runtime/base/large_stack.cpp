// The interpreter runs on a stack large enough for the deepest frame stack.
// The calling thread switches onto it and back, its stack pointer moved by a
// small routine of our own: a thread of its own cost about 0.75 ms of every
// run's wall-clock time on the machines measured, waking a second processor
// to start it and the first again to join it.
#include <algorithm>
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

#include "runtime/base/fault_signals.h"
#include "runtime/base/platform.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZEP_ANNOTATE_STACK_SWITCH 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEP_ANNOTATE_STACK_SWITCH 1
#endif
#endif

#ifdef ZEP_ANNOTATE_STACK_SWITCH
#include <sanitizer/common_interface_defs.h>
#endif

namespace zep::platform {

namespace detail {
thread_local constinit uintptr_t stack_limit = 0;
} // namespace detail

namespace {

// Inaccessible pages below the stack; a fault there is a stack overflow.
constexpr size_t guard_size = size_t{64} << 10;
// The depth guard trips this far above the stack's low end (at most a
// quarter of a small stack).
constexpr size_t guard_margin = size_t{4} << 20;
// The part of the stack's top made present before the body runs.
constexpr size_t top_present = size_t{16} << 10;

thread_local constinit StackBounds recorded_bounds{};

void record_stack_bounds(uintptr_t low, size_t size) {
    recorded_bounds = {low, size};
    detail::stack_limit = low + std::min(guard_margin, size / 4);
    set_stack_low(low);
}

// Calls fn(argument) with the stack pointer at `top` (16-byte aligned) and
// puts the caller's back when it returns. The frame pointer keeps the chain
// to the caller's frames, and the unwind table describes the frame through
// it, so debuggers and the unwinder walk across the switch.
extern "C" void zep_call_on_stack(void* top, void (*fn)(void*), void* argument);
asm(R"(
    .text
    .p2align 4
    .globl zep_call_on_stack
    .hidden zep_call_on_stack
    .type zep_call_on_stack, @function
zep_call_on_stack:
    .cfi_startproc
    endbr64
    pushq %rbp
    .cfi_def_cfa_offset 16
    .cfi_offset %rbp, -16
    movq %rsp, %rbp
    .cfi_def_cfa_register %rbp
    movq %rdi, %rsp
    movq %rdx, %rdi
    callq *%rsi
    movq %rbp, %rsp
    popq %rbp
    .cfi_def_cfa %rsp, 8
    ret
    .cfi_endproc
    .size zep_call_on_stack, .-zep_call_on_stack
)");

struct Launch {
    int (*body)(void*);
    void* context;
    int result;
    // The caller's stack, for the address sanitizer's bookkeeping.
    const void* caller_bottom;
    size_t caller_size;
};

void body_entry(void* argument) {
    auto* launch = static_cast<Launch*>(argument);
#ifdef ZEP_ANNOTATE_STACK_SWITCH
    __sanitizer_finish_switch_fiber(nullptr, &launch->caller_bottom, &launch->caller_size);
#endif
    reset_floating_point();
    launch->result = launch->body(launch->context);
#ifdef ZEP_ANNOTATE_STACK_SWITCH
    // The stack is not used again once the body returns.
    __sanitizer_start_switch_fiber(nullptr, launch->caller_bottom, launch->caller_size);
#endif
}

// The fallback when no stack can be made: the body runs on the calling
// thread's own stack, with its bounds recorded.
int run_here(int (*body)(void*), void* context) {
    init_stack_bounds();
    return body(context);
}

} // namespace

StackBounds stack_bounds() {
    return recorded_bounds;
}

void init_stack_bounds() {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return;
    void* low = nullptr;
    size_t size = 0;
    if (pthread_attr_getstack(&attr, &low, &size) == 0)
        record_stack_bounds(reinterpret_cast<uintptr_t>(low), size);
    pthread_attr_destroy(&attr);
}

int run_on_large_stack(int (*body)(void*), void* context, size_t stack_size) {
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    stack_size = (stack_size + page - 1) / page * page;
    void* region = mmap(nullptr, stack_size + guard_size, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (region == MAP_FAILED) return run_here(body, context);
    auto* stack = static_cast<char*>(region) + guard_size;
    Launch launch{body, context, 0, nullptr, 0};
    if (mprotect(region, guard_size, PROT_NONE) != 0) {
        munmap(region, stack_size + guard_size);
        return run_here(body, context);
    }
#ifdef MADV_POPULATE_WRITE
    // The top pages are written at once by every body (the interpreter's
    // start-up reaches three of them): made present in one call rather than
    // a fault each.
    if (stack_size >= top_present)
        madvise(stack + stack_size - top_present, top_present, MADV_POPULATE_WRITE);
#endif
    // The body sees its own bounds and a clean floating-point environment;
    // the caller gets back what it had.
    uintptr_t saved_limit = detail::stack_limit;
    uintptr_t saved_low = stack_low_bound();
    StackBounds saved_bounds = recorded_bounds;
    FloatingPointState saved_environment;
    save_floating_point(&saved_environment);
    record_stack_bounds(reinterpret_cast<uintptr_t>(stack), stack_size);
    install_signal_stack();
#ifdef ZEP_ANNOTATE_STACK_SWITCH
    void* fake_stack = nullptr;
    __sanitizer_start_switch_fiber(&fake_stack, stack, stack_size);
#endif
    zep_call_on_stack(stack + stack_size, body_entry, &launch);
#ifdef ZEP_ANNOTATE_STACK_SWITCH
    __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#endif
    detail::stack_limit = saved_limit;
    recorded_bounds = saved_bounds;
    set_stack_low(saved_low);
    restore_floating_point(saved_environment);
    munmap(region, stack_size + guard_size);
    return launch.result;
}

} // namespace zep::platform
