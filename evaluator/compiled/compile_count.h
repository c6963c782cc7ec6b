// Counts of the compiler's attempts and of the compiled forms they made,
// for tests only: the unit tests build the compiled forms' sources again
// with ZEP_COUNT_COMPILATIONS defined (tests/CMakeLists.txt), so that a
// compiler refusing everything shows. Everywhere else the macro is nothing.
#pragma once
#include <cstdint>

#ifdef ZEP_COUNT_COMPILATIONS
namespace zep::interp::pure {
struct CompileCounts {
    uint64_t attempts = 0;
    uint64_t compiled = 0;
};
extern CompileCounts compile_counts;
} // namespace zep::interp::pure
// Counts an attempt that ended with the verdict (a pure::Verdict).
#define ZEP_COUNT_COMPILED(verdict)                                                                \
    do {                                                                                           \
        ++::zep::interp::pure::compile_counts.attempts;                                            \
        if ((verdict) == ::zep::interp::pure::Verdict::compiled)                                   \
            ++::zep::interp::pure::compile_counts.compiled;                                        \
    } while (false)
#else
#define ZEP_COUNT_COMPILED(verdict) static_cast<void>(0)
#endif
