/*
 * Raises errors in two stages: until the error module installs its hooks, a raise only records the
 * category and id in last_raised and throws catch_::code_error; once they are installed, the hooks
 * build and throw the error value, and the throw after them runs only if a hook returns.
 */
#include "runtime/base/raise.h"

#include "runtime/base/catch.h"
#include "runtime/base/error_catalog.h"

namespace zep::error {

Raised last_raised{Category::internal, nullptr};

namespace {
FireHook fire_hook = nullptr;
RaiseHook raise_hook = nullptr;
} // namespace

void set_fire_hook(FireHook hook) {
    fire_hook = hook;
}

void set_raise_hook(RaiseHook hook) {
    raise_hook = hook;
}

void fire_named(Category category, const char* id) {
    last_raised = {category, id};
    if (fire_hook) fire_hook(category, id);
    catch_::throw_code(catch_::code_error);
}

// Unlike fire and fire_named, this leaves last_raised unchanged.
void fire_code(int32_t code, const Cell* arg1, const Cell* arg2, const Cell* arg3) {
    const Cell* args[3] = {arg1, arg2, arg3};
    if (raise_hook) raise_hook(code, nullptr, args);
    catch_::throw_code(catch_::code_error);
}

void fire(Category category, const char* id, const Cell* arg1, const Cell* arg2, const Cell* arg3) {
    last_raised = {category, id};
    const Cell* args[3] = {arg1, arg2, arg3};
    if (raise_hook) raise_hook(catalog::code_of(category, id), id, args);
    catch_::throw_code(catch_::code_error);
}

void fire_make_error(const Cell* type, const Cell* spec) {
    fire(Category::script, "bad-make-arg", type, spec);
}

} // namespace zep::error
