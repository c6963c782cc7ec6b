// The math functions that the program and the libraries linked into it
// call, defined here so that the process does not load the system's math
// library at every start: each one forwards to the library's own, which is
// loaded by the first call of any of them. Loading it with the executable
// cost about 0.3 ms of an empty script's start on the machines measured,
// and most scripts never call one of these. The executable is linked with
// --as-needed: a math function called anywhere but missing from this list
// brings the library back at start, and tests/boot/startup_check.py fails.
//
// The declarations are written here rather than taken from <cmath>: these
// are the definitions, not calls.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Name, result, parameters, arguments: one line per function.
#define ZEP_MATH_FUNCTIONS(X)                                                                      \
    X(acos, double, (double x), (x))                                                               \
    X(asin, double, (double x), (x))                                                               \
    X(atan, double, (double x), (x))                                                               \
    X(atan2, double, (double y, double x), (y, x))                                                 \
    X(cos, double, (double x), (x))                                                                \
    X(exp, double, (double x), (x))                                                                \
    X(floor, double, (double x), (x))                                                              \
    X(fminf, float, (float x, float y), (x, y))                                                    \
    X(fmod, double, (double x, double y), (x, y))                                                  \
    X(frexp, double, (double x, int* exponent), (x, exponent))                                     \
    X(ldexp, double, (double x, int exponent), (x, exponent))                                      \
    X(log, double, (double x), (x))                                                                \
    X(log10, double, (double x), (x))                                                              \
    X(log2, double, (double x), (x))                                                               \
    X(modf, double, (double x, double* whole), (x, whole))                                         \
    X(pow, double, (double x, double y), (x, y))                                                   \
    X(round, double, (double x), (x))                                                              \
    X(sin, double, (double x), (x))                                                                \
    X(sqrt, double, (double x), (x))                                                               \
    X(tan, double, (double x), (x))                                                                \
    X(fegetround, int, (void), ())                                                                 \
    X(fesetround, int, (int mode), (mode))

struct MathLibrary {
#define ZEP_MATH_POINTER(name, result, parameters, arguments) result(*name) parameters;
    ZEP_MATH_FUNCTIONS(ZEP_MATH_POINTER)
#undef ZEP_MATH_POINTER
};

[[noreturn]] void fail_to_load(const char* what) {
    std::fprintf(stderr, "Zep: cannot load the math library: %s\n", what ? what : "unknown");
    std::abort();
}

void* find(void* library, const char* name) {
    void* address = dlsym(library, name);
    if (!address) fail_to_load(dlerror());
    return address;
}

MathLibrary load_math_library() {
    void* library = dlopen("libm.so.6", RTLD_NOW | RTLD_LOCAL);
    if (!library) fail_to_load(dlerror());
    MathLibrary math{};
#define ZEP_MATH_FIND(name, result, parameters, arguments)                                         \
    math.name = reinterpret_cast<result(*) parameters>(find(library, #name));
    ZEP_MATH_FUNCTIONS(ZEP_MATH_FIND)
#undef ZEP_MATH_FIND
    return math;
}

// Loaded once, by the first call (thread-safe: a function-local static).
const MathLibrary& math_library() {
    static const MathLibrary math = load_math_library();
    return math;
}

} // namespace

extern "C" {
#define ZEP_MATH_FORWARD(name, result, parameters, arguments)                                      \
    result name parameters noexcept {                                                              \
        return math_library().name arguments;                                                      \
    }
ZEP_MATH_FUNCTIONS(ZEP_MATH_FORWARD)
#undef ZEP_MATH_FORWARD
}
