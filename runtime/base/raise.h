// Raising catalogue errors. This layer knows only codes and ids: the error
// module above it installs the hooks that build the error value and carry it
// to the nearest try. Until then a raise records the category and id and
// throws the error code.
#pragma once
#include <cstdint>

namespace zep {
struct Cell;
}

namespace zep::error {

enum class Category : uint8_t {
    throw_ = 0,
    note,
    syntax,
    script,
    math,
    access,
    reserved1,
    reserved2,
    user,
    internal
};

// Raises the catalogue error `id` of `category` (for example internal
// "no-memory"). Never returns. Allocates.
[[noreturn]] void fire_named(Category category, const char* id);

// The last error raised through fire_named, for receivers that run before
// error objects exist (and for tests).
struct Raised {
    Category category;
    const char* id;
};
extern Raised last_raised;

// Installs the raise used once the error catalogue is loaded. The hook must
// not return; fire_named throws the error code if it does.
using FireHook = void (*)(Category category, const char* id);
void set_fire_hook(FireHook hook);

// Raises the error of category/id with up to three arguments. An id the
// category does not have raises internal invalid-error with the id's text
// instead (once the raise hook is installed). Allocates.
[[noreturn]] void fire(Category category, const char* id, const Cell* arg1 = nullptr,
                       const Cell* arg2 = nullptr, const Cell* arg3 = nullptr);
[[noreturn]] void fire_code(int32_t code, const Cell* arg1 = nullptr, const Cell* arg2 = nullptr,
                            const Cell* arg3 = nullptr);
// script bad-make-arg with the type and the spec. Allocates.
[[noreturn]] void fire_make_error(const Cell* type, const Cell* spec);

// Builds the error value of `code` with its three arguments (null: none!) and
// throws it; a negative code stands for an id the catalogue lacks, named by
// `unknown_id`. Must not return.
using RaiseHook = void (*)(int32_t code, const char* unknown_id, const Cell* const* args);
void set_raise_hook(RaiseHook hook);

} // namespace zep::error
