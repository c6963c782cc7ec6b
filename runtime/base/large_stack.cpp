// The interpreter runs on a stack large enough for the deepest frame stack.
// The calling thread switches onto it and back (a context switch, no thread):
// a thread of its own cost about 0.8 ms of every run's wall-clock time on the
// machines measured, waking a second processor to start it and the first
// again to join it.
#include <algorithm>
#include <cfenv>
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>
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

thread_local constinit StackBounds recorded_bounds{};

void record_stack_bounds(uintptr_t low, size_t size) {
    recorded_bounds = {low, size};
    detail::stack_limit = low + std::min(guard_margin, size / 4);
    set_stack_low(low);
}

// What the body's context needs: makecontext passes only int arguments, so
// the one switch in progress is reached through this pointer.
struct Launch {
    int (*body)(void*);
    void* context;
    int result;
    void* stack;
    size_t stack_size;
    ucontext_t caller;
    // The caller's stack, for the address sanitizer's bookkeeping.
    const void* caller_bottom;
    size_t caller_size;
    void* fake_stack;
};

Launch* launching = nullptr;

void begin_on_new_stack([[maybe_unused]] Launch* launch) {
#ifdef ZEP_ANNOTATE_STACK_SWITCH
    __sanitizer_finish_switch_fiber(nullptr, &launch->caller_bottom, &launch->caller_size);
#endif
}

void leave_new_stack([[maybe_unused]] Launch* launch) {
#ifdef ZEP_ANNOTATE_STACK_SWITCH
    // The new stack is not used again once the body returns.
    __sanitizer_start_switch_fiber(nullptr, launch->caller_bottom, launch->caller_size);
#endif
}

void body_entry() {
    Launch* launch = launching;
    begin_on_new_stack(launch);
    reset_floating_point();
    launch->result = launch->body(launch->context);
    leave_new_stack(launch);
    // Returning resumes the caller through uc_link.
}

// Switches onto the launch's stack, where body_entry runs the body, and back
// once it returns; false when the switch cannot be made. Apart from its caller
// because getcontext returns twice in the compiler's eyes.
[[gnu::noinline]] bool switch_onto(Launch* launch) {
    ucontext_t on_stack;
    if (getcontext(&on_stack) != 0) return false;
    on_stack.uc_stack.ss_sp = launch->stack;
    on_stack.uc_stack.ss_size = launch->stack_size;
    on_stack.uc_link = &launch->caller;
    makecontext(&on_stack, body_entry, 0);
#ifdef ZEP_ANNOTATE_STACK_SWITCH
    __sanitizer_start_switch_fiber(&launch->fake_stack, launch->stack, launch->stack_size);
#endif
    bool switched = swapcontext(&launch->caller, &on_stack) == 0;
#ifdef ZEP_ANNOTATE_STACK_SWITCH
    __sanitizer_finish_switch_fiber(launch->fake_stack, nullptr, nullptr);
#endif
    return switched;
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
    Launch launch{body, context, 0, stack, stack_size, {}, nullptr, 0, nullptr};
    if (mprotect(region, guard_size, PROT_NONE) != 0) {
        munmap(region, stack_size + guard_size);
        return run_here(body, context);
    }
    // The body sees its own bounds and a clean floating-point environment;
    // the caller gets back what it had.
    uintptr_t saved_limit = detail::stack_limit;
    uintptr_t saved_low = stack_low_bound();
    StackBounds saved_bounds = recorded_bounds;
    fenv_t saved_environment;
    fegetenv(&saved_environment);
    record_stack_bounds(reinterpret_cast<uintptr_t>(stack), stack_size);
    install_signal_stack();
    Launch* outer = launching;
    launching = &launch;
    bool switched = switch_onto(&launch);
    launching = outer;
    detail::stack_limit = saved_limit;
    recorded_bounds = saved_bounds;
    set_stack_low(saved_low);
    fesetenv(&saved_environment);
    munmap(region, stack_size + guard_size);
    if (!switched) return run_here(body, context);
    return launch.result;
}

} // namespace zep::platform
