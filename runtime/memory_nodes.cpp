// Node frames: each holds a fixed number of 4-byte nodes, free ones chained
// through their contents, used ones holding the Ref of their buffer.
#include <algorithm>
#include <cstdint>

#include "runtime/base/heap.h"
#include "runtime/memory.h"
#include "runtime/memory_internal.h"

namespace zep::memory {

uint32_t collections_done = 0;
uint32_t buffer_moves = 0;

Ref* detail::release_queue = nullptr;
uint32_t detail::release_queue_count = 0;

namespace {

using detail::release_queue;
using detail::release_queue_count;

bool frame_holds(Ref frame, Ref node) {
    Ref first = first_node(frame);
    uint64_t end = first + uint64_t{node_frame_at(frame)->capacity} * 4;
    return node >= first && node < end && (node - first) % 4 == 0;
}

Ref* node_slot(Ref node) {
    return arena::at<Ref>(node);
}

bool has_free_node(const NodeFrame* frame) {
    return frame->free_head != 0;
}

void unlink_node_frame(Ref frame) {
    NodeFrame* f = node_frame_at(frame);
    if (f->prev)
        node_frame_at(f->prev)->next = f->next;
    else
        record.first_node_frame = f->next;
    if (f->next)
        node_frame_at(f->next)->prev = f->prev;
    else
        record.last_node_frame = f->prev;
    if (record.current_node_frame == frame) record.current_node_frame = record.last_node_frame;
}

} // namespace

void chain_free_nodes(NodeFrame* frame) {
    // Locals and a plain loop: the slots may alias the frame's fields, and
    // the loop vectorises once the capacity is read only once (start-up
    // chains the first frame's 10,000 nodes).
    Ref first = first_node(arena::ref(frame));
    uint32_t capacity = frame->capacity;
    Ref* slots = node_slot(first);
    for (uint32_t i = 0; i + 1 < capacity; ++i) slots[i] = first + 4 * (i + 1);
    if (capacity) slots[capacity - 1] = 0;
    frame->free_head = capacity ? first : 0;
}

Ref alloc_node_frame(uint32_t n) {
    Ref frame = alloc_virtual(uint64_t{n} * 4 + sizeof(NodeFrame));
    NodeFrame* f = node_frame_at(frame);
    *f = NodeFrame{};
    f->capacity = n;
    f->birth = collections_done;
    chain_free_nodes(f);
    f->prev = record.last_node_frame;
    if (record.last_node_frame)
        node_frame_at(record.last_node_frame)->next = frame;
    else
        record.first_node_frame = record.current_node_frame = frame;
    record.last_node_frame = frame;
    return frame;
}

void free_node_frame(Ref frame) {
    unlink_node_frame(frame);
    free_virtual(frame);
}

Ref take_node() {
    Ref frame = record.current_node_frame;
    if (frame == 0 || !has_free_node(node_frame_at(frame))) {
        frame = record.first_node_frame;
        while (frame) {
            NodeFrame* f = node_frame_at(frame);
            if (has_free_node(f) && f->release == 0) break;
            frame = f->next;
        }
        if (frame == 0) frame = alloc_node_frame(nodes_per_frame);
        record.current_node_frame = frame;
    }
    NodeFrame* f = node_frame_at(frame);
    Ref node = f->free_head;
    f->free_head = *node_slot(node);
    *node_slot(node) = 0;
    ++f->used;
    return node;
}

void release_node(Ref frame, Ref node) {
    NodeFrame* f = node_frame_at(frame);
    *node_slot(node) = f->free_head;
    f->free_head = node;
    --f->used;
}

void free_node_frames() {
    // Empty frames are kept, as many as hold live nodes and at least 16
    // (640 KB): a program making garbage at a steady rate takes them again
    // before the next collection, and returning and remapping them each
    // time costs system calls.
    uint32_t in_use = 0;
    for (Ref frame = record.first_node_frame; frame; frame = node_frame_at(frame)->next)
        if (node_frame_at(frame)->used != 0) ++in_use;
    uint32_t keep_empty = std::max<uint32_t>(in_use, 16);
    Ref current = 0;
    Ref frame = record.first_node_frame;
    while (frame) {
        NodeFrame* f = node_frame_at(frame);
        Ref next = f->next;
        bool kept = f->used == 0 && f->release == 0 && keep_empty > 0;
        if (kept) --keep_empty;
        if (!kept && (f->used == 0 || f->release != 0)) {
            free_node_frame(frame);
        } else {
            if (current == 0 && f->used < f->capacity) current = frame;
            bool stable = f->used == f->used_at_last_collection;
            f->stability_history = (f->stability_history << 1) | (stable ? 1u : 0u);
            f->used_at_last_collection = f->used;
        }
        frame = next;
    }
    if (current) record.current_node_frame = current;
}

Ref node_frame_of(Ref node) {
    for (Ref frame = record.first_node_frame; frame; frame = node_frame_at(frame)->next)
        if (frame_holds(frame, node)) return frame;
    return 0;
}

void detail::queue_node_release_slow(Ref node) {
    if (node == 0) return;
    if (!release_queue) detail::init_release_queue();
    if (release_queue_count == release_queue_capacity) release_queued_nodes();
    release_queue[release_queue_count++] = node;
}

namespace {

// Sorts the queue in place by radix over the node's bits above the two
// it always has clear, in digits of 11 bits, lowest first: a collection
// queues thousands of nodes, for which this costs a fraction of a
// comparison sort. One read of the queue counts every digit, and a digit
// that all nodes share is skipped (nodes of a few frames differ mostly in
// the low digits).
void sort_release_queue() {
    uint32_t n = release_queue_count;
    if (n < 64) {
        std::sort(release_queue, release_queue + n);
        return;
    }
    constexpr uint32_t digit_bits = 11;
    constexpr uint32_t digits = 3; // bits 2-12, 13-23, 24-31
    constexpr uint32_t radix = 1u << digit_bits;
    static uint32_t counts[digits][radix];
    for (auto& c : counts) std::fill(c, c + radix, 0u);
    Ref* from = release_queue;
    Ref* to = release_queue + release_queue_capacity;
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t key = from[i] >> 2;
        ++counts[0][key & (radix - 1)];
        ++counts[1][(key >> digit_bits) & (radix - 1)];
        ++counts[2][key >> (2 * digit_bits)];
    }
    for (uint32_t d = 0; d < digits; ++d) {
        uint32_t shift = 2 + d * digit_bits;
        uint32_t* c = counts[d];
        if (c[(from[0] >> shift) & (radix - 1)] == n) continue; // one digit: order kept
        uint32_t sum = 0;
        for (uint32_t k = 0; k < radix; ++k) {
            uint32_t here = c[k];
            c[k] = sum;
            sum += here;
        }
        for (uint32_t i = 0; i < n; ++i) to[c[(from[i] >> shift) & (radix - 1)]++] = from[i];
        std::swap(from, to);
    }
    if (from != release_queue) std::copy(from, from + n, release_queue);
}

} // namespace

namespace {

// One bit per node of each frame the queue touches, kept in the queue's
// scratch half: the nodes are then released frame by frame in address
// order, as a sort would give them, at a few instructions a node (a
// collection frees thousands). The queue arrives in compaction order,
// where neighbouring nodes mostly share a frame.
struct TouchedFrame {
    Ref frame;
    Ref first;
    uint32_t capacity;
    uint32_t* bits;
};
constexpr uint32_t max_touched_frames = 64;

// False (nothing released) when the frames touched do not fit the scratch
// room: the caller sorts instead.
bool release_by_frame_bits() {
    auto* scratch = reinterpret_cast<uint32_t*>(release_queue + release_queue_capacity);
    uint32_t scratch_left = release_queue_capacity;
    TouchedFrame touched[max_touched_frames];
    uint32_t touched_count = 0;
    TouchedFrame* last = nullptr;
    for (uint32_t i = 0; i < release_queue_count; ++i) {
        Ref node = release_queue[i];
        uint32_t offset = node - (last ? last->first : 0);
        if (last == nullptr || node < last->first || offset / 4 >= last->capacity ||
            offset % 4 != 0) {
            last = nullptr;
            for (uint32_t k = 0; k < touched_count; ++k) {
                if (frame_holds(touched[k].frame, node)) {
                    last = &touched[k];
                    break;
                }
            }
            if (last == nullptr) {
                Ref frame = node_frame_of(node);
                if (frame == 0) continue; // not a node of any frame: nothing to release
                uint32_t capacity = node_frame_at(frame)->capacity;
                uint32_t words = (capacity + 31) / 32;
                if (touched_count == max_touched_frames || words > scratch_left) return false;
                last = &touched[touched_count++];
                *last = TouchedFrame{frame, first_node(frame), capacity, scratch};
                std::fill(scratch, scratch + words, 0u);
                scratch += words;
                scratch_left -= words;
            }
            offset = node - last->first;
        }
        uint32_t index = offset / 4;
        last->bits[index / 32] |= 1u << (index % 32);
    }
    for (uint32_t k = 0; k < touched_count; ++k) {
        const TouchedFrame& t = touched[k];
        uint32_t words = (t.capacity + 31) / 32;
        for (uint32_t w = 0; w < words; ++w) {
            for (uint32_t bits = t.bits[w]; bits != 0; bits &= bits - 1) {
                auto index = w * 32 + static_cast<uint32_t>(__builtin_ctz(bits));
                release_node(t.frame, t.first + 4 * index);
            }
        }
    }
    return true;
}

} // namespace

void release_queued_nodes() {
    if (release_queue_count != 0 && !release_by_frame_bits()) {
        sort_release_queue();
        Ref frame = 0;
        for (uint32_t i = 0; i < release_queue_count; ++i) {
            Ref node = release_queue[i];
            // Sorted nodes of one frame come together: try the last frame first.
            if (frame == 0 || !frame_holds(frame, node)) frame = node_frame_of(node);
            if (frame) release_node(frame, node);
        }
    }
    release_queue_count = 0;
}

uint32_t queued_node_count() {
    return release_queue_count;
}

void detail::init_release_queue() {
    if (!release_queue)
        // The second half is the sort's scratch room.
        release_queue = static_cast<Ref*>(heap::alloc(2 * release_queue_capacity * sizeof(Ref)));
    release_queue_count = 0;
}

} // namespace zep::memory
