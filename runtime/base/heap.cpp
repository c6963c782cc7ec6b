/*
 * Keeps every allocation on a doubly linked list of headers placed just before each block, so that
 * free_all can release everything at once. The allocators malloc or calloc the header plus the
 * request, link the block last, and update the block count and accounted bytes. free and realloc
 * first look for the header on the list, and free ignores an address not found there while realloc
 * answers nullptr for it. Running out of memory in alloc, alloc_zeroed or realloc ends the program
 * through error_exit with code 94 and the caller's return address.
 */
#include "runtime/base/heap.h"

#include <cstdlib>
#include <cstring>

#include "runtime/base/error_exit.h"

namespace zep::heap {

namespace detail {
Block* first = nullptr;
Block* last = nullptr;
} // namespace detail

using detail::Block;

namespace {

size_t blocks = 0;
uint64_t accounted = 0;

[[noreturn]] __attribute__((noinline)) void out_of_memory(void* caller) {
    runtime::error_exit(94, reinterpret_cast<uintptr_t>(caller));
}

// A linear walk over all blocks, so free and realloc slow down as the number of live blocks grows.
bool on_list(Block* b) {
    for (Block* p = detail::first; p; p = p->next)
        if (p == b) return true;
    return false;
}

void link_last(Block* b) {
    b->prev = detail::last;
    b->next = nullptr;
    if (detail::last)
        detail::last->next = b;
    else
        detail::first = b;
    detail::last = b;
}

void unlink(Block* b) {
    if (b->prev)
        b->prev->next = b->next;
    else
        detail::first = b->next;
    if (b->next)
        b->next->prev = b->prev;
    else
        detail::last = b->prev;
}

} // namespace

void* try_alloc(size_t size) {
    // Keeps size + sizeof(Block) from wrapping.
    if (size > SIZE_MAX - sizeof(Block)) return nullptr;
    auto* b = static_cast<Block*>(std::malloc(size + sizeof(Block)));
    if (!b) return nullptr;
    b->size = size;
    b->reserved = 0;
    link_last(b);
    ++blocks;
    // Each block counts accounted_header rather than sizeof(Block), and free subtracts the same
    // amount, so the total stays consistent.
    accounted += size + accounted_header;
    // The caller's memory starts right after the header.
    return b + 1;
}

void* alloc(size_t size) {
    void* p = try_alloc(size);
    if (!p) out_of_memory(__builtin_return_address(0));
    return p;
}

void* alloc_zeroed(size_t size) {
    // calloc: large blocks come as fresh zero pages, touched only when used.
    if (size > SIZE_MAX - sizeof(Block)) out_of_memory(__builtin_return_address(0));
    auto* b = static_cast<Block*>(std::calloc(1, size + sizeof(Block)));
    if (!b) out_of_memory(__builtin_return_address(0));
    b->size = size;
    b->reserved = 0;
    link_last(b);
    ++blocks;
    accounted += size + accounted_header;
    return b + 1;
}

void* realloc(void* address, size_t size) {
    if (!address) return alloc(size);
    if (size == 0) {
        free(address);
        return nullptr;
    }
    Block* old = static_cast<Block*>(address) - 1;
    // An address not on the list, including one already freed, answers nullptr and is left
    // untouched.
    if (!on_list(old)) return nullptr;
    if (size > SIZE_MAX - sizeof(Block)) out_of_memory(__builtin_return_address(0));
    // The neighbours and the old size are read now, because the old header may no longer exist
    // after std::realloc.
    Block* prev = old->prev;
    Block* next = old->next;
    size_t old_size = old->size;
    auto* b = static_cast<Block*>(std::realloc(old, size + sizeof(Block)));
    if (!b) out_of_memory(__builtin_return_address(0));
    b->size = size;
    // Relink the neighbours (or the list ends) to the block's new address.
    if (prev)
        prev->next = b;
    else
        detail::first = b;
    if (next)
        next->prev = b;
    else
        detail::last = b;
    // The block count is unchanged, and only the size part of the total moves.
    accounted = accounted - old_size + size;
    return b + 1;
}

void free(void* address) {
    if (!address) return;
    Block* b = static_cast<Block*>(address) - 1;
    // Unknown addresses, including a second free of the same address, are ignored.
    if (!on_list(b)) return;
    unlink(b);
    --blocks;
    accounted -= b->size + accounted_header;
    std::free(b);
}

namespace {
void (*forget_hooks[8])() = {};
int forget_hook_count = 0;
} // namespace

void on_free_all(void (*forget)()) {
    // Only eight hooks are kept; any registered after that never run.
    if (forget_hook_count < 8) forget_hooks[forget_hook_count++] = forget;
}

void free_all() {
    // The hooks run before any block is released, so whatever they forget is still allocated while
    // they run.
    for (int i = 0; i < forget_hook_count; ++i) forget_hooks[i]();
    Block* b = detail::first;
    while (b) {
        Block* next = b->next;
        // Blocks are freed without unlinking, because the list ends and counters are reset right
        // after.
        std::free(b);
        b = next;
    }
    detail::first = detail::last = nullptr;
    blocks = 0;
    accounted = 0;
}

size_t block_count() {
    return blocks;
}
uint64_t accounted_bytes() {
    return accounted;
}

} // namespace zep::heap

namespace zep::runtime {
void release_heap() {
    heap::free_all();
}
} // namespace zep::runtime
