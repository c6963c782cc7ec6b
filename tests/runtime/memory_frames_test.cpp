/*
 * Tests for the memory manager's node frames, its node release queue, sweeping of big series, the
 * statistics report and a long random allocation run. Each test runs under the MemoryTest fixture,
 * which starts from a fresh manager with the collector off and checks at teardown that no bytes or
 * arena pages are left. The helpers walk the manager's lists through arena references: the frame
 * list through each frame's next, and a frame's free chain through the Ref stored in each free
 * node's first word. Several tests set record fields or frame fields by hand to build the state
 * the manager is then expected to handle.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "runtime/base/heap.h"
#include "runtime/memory.h"
#include "runtime/memory_stats.h"
#include "tests/runtime/memory_fixture.h"

using namespace zep;
using zep::testing::MemoryTest;

namespace {

// Counts the nodes on a frame's free chain: each free node's first word holds the next free node,
// and a zero ends the chain.
uint32_t free_count(Ref frame) {
    uint32_t n = 0;
    for (Ref node = memory::node_frame_at(frame)->free_head; node; node = *arena::at<Ref>(node))
        ++n;
    return n;
}

// Lists the node frames in list order, from first_node_frame along each frame's next link.
std::vector<Ref> node_frames() {
    std::vector<Ref> frames;
    for (Ref f = memory::record.first_node_frame; f; f = memory::node_frame_at(f)->next)
        frames.push_back(f);
    return frames;
}

} // namespace

TEST_F(MemoryTest, NodesComeFromTheCurrentFrameAndGoBack) {
    Ref a = memory::take_node();
    Ref frame = memory::record.current_node_frame;
    ASSERT_NE(frame, 0u);
    EXPECT_EQ(memory::node_frame_at(frame)->capacity, memory::nodes_per_frame);
    EXPECT_EQ(a, memory::first_node(frame));
    // A node just taken has its first word cleared, so it no longer links into the free chain.
    EXPECT_EQ(*arena::at<Ref>(a), 0u);
    Ref b = memory::take_node();
    // Consecutive takes from a fresh frame are 4 bytes apart, the node size the stats test also
    // counts.
    EXPECT_EQ(b, a + 4);
    EXPECT_EQ(memory::node_frame_at(frame)->used, 2u);
    EXPECT_EQ(memory::node_frame_of(b), frame);
    memory::release_node(frame, a);
    EXPECT_EQ(memory::node_frame_at(frame)->used, 1u);
    // Release pushes the node onto the head of the free chain, so the most recently released node
    // is handed out first.
    EXPECT_EQ(memory::take_node(), a) << "a released node is taken first";
    // After a is taken again both a and b are in use, so exactly two nodes are missing from the
    // chain.
    EXPECT_EQ(free_count(frame), memory::nodes_per_frame - 2);
}

TEST_F(MemoryTest, AFullNodeFrameLeadsToTheNextOneWithRoom) {
    Ref first = memory::alloc_node_frame(3);
    Ref second = memory::alloc_node_frame(2);
    // Allocating a second frame does not move current_node_frame away from the first one.
    EXPECT_EQ(memory::record.current_node_frame, first);
    for (int i = 0; i < 3; ++i) memory::take_node();
    EXPECT_EQ(memory::node_frame_at(first)->free_head, 0u);
    memory::node_frame_at(second)->release = 1; // being emptied: skipped
    // With first exhausted and second marked for release, neither can serve, so a new frame of
    // default capacity is appended at the end of the list.
    memory::take_node();
    Ref third = memory::record.current_node_frame;
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    EXPECT_EQ(memory::record.last_node_frame, third);
    EXPECT_EQ(memory::node_frame_at(third)->capacity, memory::nodes_per_frame);
    EXPECT_EQ(node_frames(), (std::vector<Ref>{first, second, third}));
}

TEST_F(MemoryTest, FreeNodeFramesDropsReleasedFramesAndEmptyOnesBeyondTheSpare) {
    Ref full = memory::alloc_node_frame(2);
    Ref released = memory::alloc_node_frame(2);
    Ref spare = memory::alloc_node_frame(4);
    // Empty frames are kept up to 16 (more than frames in use here): the
    // seventeenth goes.
    std::vector<Ref> empties;
    // Setup: full gets both of its nodes used, released gets one node and the release flag, spare
    // uses one of its four nodes, and the 17 capacity-2 empties hold nothing.
    for (int i = 0; i < 17; ++i) empties.push_back(memory::alloc_node_frame(2));
    memory::record.current_node_frame = full;
    for (int i = 0; i < 2; ++i) memory::take_node(); // fills `full`
    memory::record.current_node_frame = released;
    memory::take_node();
    memory::node_frame_at(released)->release = 1;
    memory::record.current_node_frame = spare;
    memory::take_node();
    // spare's count at the last collection matches its current use (1), while full's (5) differs
    // from its current 2.
    memory::node_frame_at(spare)->used_at_last_collection = 1;
    memory::node_frame_at(full)->used_at_last_collection = 5;
    memory::node_frame_at(spare)->stability_history = 0b101;

    memory::free_node_frames();
    std::vector<Ref> expected{full, spare};
    expected.insert(expected.end(), empties.begin(), empties.begin() + 16);
    EXPECT_EQ(node_frames(), expected);
    EXPECT_EQ(memory::record.current_node_frame, spare) << "the first frame with a free node";
    // The test expects the history to shift left one bit with a 1 appended when use matched the
    // last count (0b101 becomes 0b1011), and with 0 appended when it did not; full's count is then
    // refreshed to its current 2.
    EXPECT_EQ(memory::node_frame_at(spare)->stability_history, 0b1011u);
    EXPECT_EQ(memory::node_frame_at(full)->stability_history, 0u);
    EXPECT_EQ(memory::node_frame_at(full)->used_at_last_collection, 2u);
    // The seventeenth empty frame is dropped, so the sixteenth becomes the list's last frame.
    EXPECT_EQ(memory::record.last_node_frame, empties[15]);
}

TEST_F(MemoryTest, QueuedNodesReturnToTheirFrames) {
    std::vector<Ref> nodes;
    for (int i = 0; i < 10; ++i) nodes.push_back(memory::take_node());
    memory::alloc_node_frame(5);
    // The new five-node frame is made current by hand so the next take comes from it rather than
    // from the first frame.
    memory::record.current_node_frame = memory::record.last_node_frame;
    Ref other = memory::take_node();
    Ref frame = memory::record.first_node_frame;
    memory::queue_node_release(nodes[7]);
    memory::queue_node_release(other);
    memory::queue_node_release(nodes[2]);
    EXPECT_EQ(memory::queued_node_count(), 3u);
    memory::release_queued_nodes();
    EXPECT_EQ(memory::queued_node_count(), 0u);
    // Each queued node goes back to the frame it came from: the first frame drops from 10 used to
    // 8, the second from 1 to 0.
    EXPECT_EQ(memory::node_frame_at(frame)->used, 8u);
    EXPECT_EQ(memory::node_frame_at(memory::record.last_node_frame)->used, 0u);
}

TEST_F(MemoryTest, TheReleaseQueueFlushesItselfWhenFull) {
    std::vector<Ref> nodes;
    for (uint32_t i = 0; i < memory::release_queue_capacity + 5; ++i)
        nodes.push_back(memory::take_node());
    for (Ref n : nodes) memory::queue_node_release(n);
    // Queueing five past the capacity leaves exactly five waiting, so the earlier ones were
    // already released by a flush.
    EXPECT_EQ(memory::queued_node_count(), 5u);
    memory::release_queued_nodes();
    for (Ref f : node_frames()) EXPECT_EQ(memory::node_frame_at(f)->used, 0u);
}

TEST_F(MemoryTest, ManyQueuedNodesAreReleasedInAddressOrder) {
    // Past the comparison sort's size, over frames far apart: each frame's
    // free chain then runs from its highest released node down.
    std::vector<Ref> nodes;
    // One frame's worth plus 3000 more spreads the nodes over at least two frames.
    for (uint32_t i = 0; i < memory::nodes_per_frame + 3000; ++i)
        nodes.push_back(memory::take_node());
    std::mt19937 random(7);
    std::shuffle(nodes.begin(), nodes.end(), random);
    std::vector<uint32_t> released;
    // Taken before the release: each frame's used count equals the number of nodes about to return
    // to it, which bounds the chain walk below.
    for (Ref f : node_frames()) released.push_back(memory::node_frame_at(f)->used);
    ASSERT_GE(released.size(), 2u);
    for (Ref n : nodes) memory::queue_node_release(n);
    memory::release_queued_nodes();
    std::vector<Ref> frames = node_frames();
    for (size_t k = 0; k < frames.size(); ++k) {
        EXPECT_EQ(memory::node_frame_at(frames[k])->used, 0u);
        Ref node = memory::node_frame_at(frames[k])->free_head;
        // Starting from the largest Ref makes the first comparison pass whatever the head node is.
        Ref last = ~Ref{0};
        for (uint32_t i = 0; i < released[k]; ++i, node = *arena::at<Ref>(node)) {
            ASSERT_LT(node, last);
            last = node;
        }
    }
}

TEST_F(MemoryTest, SweepingBigSeriesKeepsMarkedOnesAndFreesTheRest) {
    Ref kept = memory::alloc_series(3u << 20, 1, 0);
    Ref dead = memory::alloc_series(3u << 20, 1, 0);
    Ref abandoned = memory::alloc_series(3u << 20, 1, 0);
    // Growing moves abandoned's data into a new buffer and leaves the old big buffer with no node
    // naming it.
    series::grow(node_buffer(abandoned), 100); // leaves a dead big buffer without a node
    node_buffer(kept)->flags |= series_flag::mark;
    uint64_t before = memory::record.bytes_in_use;
    memory::sweep_big_series();
    EXPECT_FALSE(node_buffer(kept)->flags & series_flag::mark);
    // kept is now the only entry of the big-series list: the buffer its node names lies just past
    // its BigSeriesLink, and that link's next is zero.
    EXPECT_EQ(memory::record.big_series + sizeof(BigSeriesLink), *arena::at<Ref>(kept));
    EXPECT_EQ(memory::link_of(*arena::at<Ref>(kept))->next, 0u);
    EXPECT_EQ(memory::queued_node_count(), 1u) << "only the dead series had a node";
    // Both the dead series and the buffer left behind by grow were freed, each over 3 MiB.
    EXPECT_LT(memory::record.bytes_in_use, before - 2 * (3u << 20));
    memory::release_queued_nodes();
    // Releasing the queue puts the dead series' node back at the head of its frame's free chain.
    EXPECT_EQ(memory::node_frame_at(memory::node_frame_of(dead))->free_head, dead);

    memory::free_big_series(node_buffer(kept));
    EXPECT_EQ(memory::record.big_series, 0u);
}

TEST_F(MemoryTest, StatsModeOneCountsUsedNodesFramesAndBigSeries) {
    // Mode 1 answers a single total in bytes, which is zero on a fresh manager.
    double empty = stats::memory_stats(0, 1);
    EXPECT_EQ(empty, 0.0);
    memory::take_node();
    EXPECT_EQ(stats::memory_stats(0, 1), 4.0);
    memory::alloc_buffer(100, 1, 0); // 112 + 24 bytes of frame
    EXPECT_EQ(stats::memory_stats(0, 1), 4.0 + 136);
    memory::alloc_buffer(3u << 20, 1, 0);
    // The totals accumulate: 4 for the node, then 140 after the small buffer, then 140 + 3145728 +
    // 24 after the big one.
    EXPECT_EQ(stats::memory_stats(0, 1), 4.0 + 136 + (3u << 20) + 24);
}

namespace {
// Reads the signed 32-bit value a cell carries in its data2 bytes; memcpy avoids reading the field
// through a pointer of another type.
int32_t int_at(const Cell* c) {
    int32_t v;
    std::memcpy(&v, &c->data2, 4);
    return v;
}
} // namespace

TEST_F(MemoryTest, StatsInfoLayout) {
    Ref block = series::alloc_cells(5); // room for the result: nothing moves after the walk
    memory::alloc_series(3u << 20, 1, 0);
    // The collector is switched on with a hook that fails the test if called, so the report must
    // neither start a collection nor leave the flag off.
    memory::collector_enabled = true;
    memory::start_collection = [] { FAIL() << "stats holds the collector off"; };
    double total = stats::memory_stats(block, 2);
    EXPECT_TRUE(memory::collector_enabled) << "restored";

    SeriesBuffer* b = node_buffer(block);
    // Mode 2 fills the block with five cells: three blocks (node frames, series frames, big
    // series), then the total, then the heap part.
    ASSERT_EQ(b->tail - b->head, 5 * sizeof(Cell));
    auto* cells = reinterpret_cast<Cell*>(buffer_head(b));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cells[i].header, type_id::block);
        EXPECT_EQ(cells[i].data1, 0u);
        EXPECT_EQ(cells[i].data3, 0u);
    }
    auto child = [&](int i, uint32_t& n) {
        SeriesBuffer* c = node_buffer(cells[i].data2);
        n = (c->tail - c->head) / sizeof(Cell);
        return reinterpret_cast<Cell*>(buffer_head(c));
    };
    uint32_t n;
    // Each node frame is described by three integers: the first carries the new-line flag, the
    // second is its used count, and the third is its capacity; the first and second sum to that
    // capacity.
    Cell* nodes = child(0, n);
    ASSERT_EQ(n, 3u); // one node frame
    EXPECT_EQ(nodes[0].header, type_id::integer | cell_flag_new_line);
    EXPECT_EQ(nodes[1].header, type_id::integer);
    EXPECT_EQ(nodes[2].header, type_id::integer);
    Ref nf = memory::record.first_node_frame;
    EXPECT_EQ(int_at(&nodes[1]), static_cast<int32_t>(memory::node_frame_at(nf)->used));
    EXPECT_EQ(int_at(&nodes[0]) + int_at(&nodes[1]), 10000);
    EXPECT_EQ(int_at(&nodes[2]), 10000);

    // The single series frame reports its free room (end minus heap), its used part (heap minus
    // frame data) and its 1 MiB size.
    Cell* frames = child(1, n);
    ASSERT_EQ(n, 3u);
    SeriesFrame* sf = memory::series_frame_at(memory::record.first_series_frame);
    EXPECT_EQ(int_at(&frames[0]), static_cast<int32_t>(sf->end - sf->heap));
    EXPECT_EQ(
        int_at(&frames[1]),
        static_cast<int32_t>(sf->heap - memory::frame_data(memory::record.first_series_frame)));
    EXPECT_EQ(int_at(&frames[2]), 1 << 20);
    EXPECT_TRUE(frames[0].header & cell_flag_new_line);

    Cell* bigs = child(2, n);
    ASSERT_EQ(n, 1u);
    EXPECT_EQ(bigs[0].header, type_id::integer | cell_flag_new_line);
    EXPECT_EQ(int_at(&bigs[0]), (3 << 20) + 24);

    double heap_part = static_cast<double>(heap::accounted_bytes());
    // The total adds the node frame's 10000 nodes of 4 bytes, the series frame, the big series
    // with its 24 bytes, the other constants shown and the heap's accounted bytes.
    double expected = 10000.0 * 4 + 36 + (1 << 20) + 40 + (3 << 20) + 24 + 12 + heap_part;
    EXPECT_EQ(cells[3].header, type_id::integer);
    EXPECT_EQ(int_at(&cells[3]), static_cast<int32_t>(expected));
    EXPECT_EQ(total, expected);
    EXPECT_EQ(int_at(&cells[4]), static_cast<int32_t>(heap_part));
}

TEST_F(MemoryTest, AppendNumberSwitchesToFloatAboveTheIntegerRange) {
    Ref block = series::alloc_cells(4);
    // 2147483647 still fits a signed 32-bit integer cell; the next value up and 5e9 need a float
    // cell.
    stats::append_number(block, 2147483647.0);
    stats::append_number(block, 2147483648.0);
    stats::append_number(block, 5e9);
    auto* cells = reinterpret_cast<Cell*>(buffer_head(node_buffer(block)));
    EXPECT_EQ(cells[0].header, type_id::integer);
    EXPECT_EQ(cells[0].data2, 2147483647u);
    for (int i : {1, 2}) {
        EXPECT_EQ(cells[i].header, type_id::float_);
        // A float cell keeps the double's low 32 bits in data2 and its high 32 bits in data3.
        uint64_t bits = (uint64_t{cells[i].data3} << 32) | cells[i].data2;
        double d;
        std::memcpy(&d, &bits, 8);
        EXPECT_EQ(d, i == 1 ? 2147483648.0 : 5e9);
    }
}

// Sum of the rounded sizes of every block the manager holds.
uint64_t held_block_bytes() {
    uint64_t sum = 0;
    for (Ref f = memory::record.first_node_frame; f; f = memory::node_frame_at(f)->next)
        sum += memory::virtual_size(f);
    for (Ref f = memory::record.first_series_frame; f; f = memory::series_frame_at(f)->next)
        sum += memory::virtual_size(f);
    // Big and static series are kept on separate lists, each chained through BigSeriesLink::next.
    for (Ref l = memory::record.big_series; l; l = arena::at<BigSeriesLink>(l)->next)
        sum += memory::virtual_size(l);
    for (Ref l = memory::record.static_series; l; l = arena::at<BigSeriesLink>(l)->next)
        sum += memory::virtual_size(l);
    return sum;
}

TEST_F(MemoryTest, AMillionMixedAllocationsStayWithinTheAccounting) {
    std::mt19937 rng(20240611);
    std::vector<Ref> live;
    uint64_t used_by_tails = 0;
    for (int i = 0; i < 1000000; ++i) {
        // Out of 1000: 0 makes a big byte series, 1 to 4 a static series, 5 to 59 an 8-byte tail
        // allocation on a live series (when there is one), and the rest small series of random
        // length and unit.
        uint32_t pick = rng() % 1000;
        Ref node;
        if (pick == 0) {
            node = series::alloc_bytes(2097128 + rng() % (1u << 20)); // big
        } else if (pick < 5) {
            node = series::alloc_static(rng() % 600, 1, -1);
        } else if (pick < 60 && !live.empty()) {
            Ref victim = live[rng() % live.size()];
            SeriesBuffer* b = node_buffer(victim);
            series::alloc_tail_bytes(b, 8);
            used_by_tails += 8;
            continue;
        } else {
            uint32_t units[] = {1, 2, 4, 16};
            node = memory::alloc_series(rng() % 64, units[rng() % 4], rng() % 8 ? 0 : -1);
        }
        // live is capped at 20000; a replaced entry's series stays allocated, since nothing here
        // frees memory or runs the collector.
        if (live.size() < 20000)
            live.push_back(node);
        else
            live[rng() % live.size()] = node;
    }
    EXPECT_EQ(memory::record.bytes_in_use, held_block_bytes());
    // The growth of arena::pages_in_use since SetUp must equal the manager's own count.
    EXPECT_EQ(arena::pages_in_use() - baseline_pages, memory::record.bytes_in_use);
    // Every node still names a buffer that names it back.
    for (Ref node : live) {
        SeriesBuffer* b = node_buffer(node);
        ASSERT_EQ(b->node, node);
        ASSERT_TRUE(b->flags & series_flag::in_use);
        ASSERT_LE(b->tail, arena::ref(buffer_end(b)));
    }
    EXPECT_GT(used_by_tails, 0u);
    memory::free_all();
    EXPECT_EQ(memory::record.bytes_in_use, 0u);
    EXPECT_EQ(arena::pages_in_use(), baseline_pages);
    // OR-ing the four list heads checks at once that every list is empty.
    EXPECT_EQ(memory::record.first_node_frame | memory::record.first_series_frame |
                  memory::record.big_series | memory::record.static_series,
              0u);
}
