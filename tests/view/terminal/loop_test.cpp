// The event loop's timers and loop levels, without a terminal (standard
// input is not one under ctest: the loop runs without taking it over).
#include "view/terminal/loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/boot/runtime_fixture.h"

namespace zep::gui {
namespace {

std::vector<int> fired;

void record(void* owner) {
    fired.push_back(*static_cast<int*>(owner));
}

TEST(GuiTimers, FireAfterTheirIntervalOncePerPass) {
    fired.clear();
    int a = 1, b = 2;
    add_rate_timer(&a, 100, record);
    add_rate_timer(&b, 50, record);
    // Cycles of 33 ms: the 100 ms timer fires on the fourth (132 ms), then
    // counts from 0 again; the 50 ms one on every second cycle.
    std::vector<std::vector<int>> per_cycle;
    for (int i = 0; i < 8; ++i) {
        fired.clear();
        advance_timers(33);
        per_cycle.push_back(fired);
    }
    std::vector<std::vector<int>> expected = {{}, {2}, {}, {1, 2}, {}, {2}, {}, {1, 2}};
    EXPECT_EQ(per_cycle, expected);
    // A step of several intervals fires each timer once.
    fired.clear();
    advance_timers(1000);
    EXPECT_EQ(fired, (std::vector<int>{1, 2}));
    remove_rate_timer(&a);
    remove_rate_timer(&b);
    fired.clear();
    advance_timers(1000);
    EXPECT_TRUE(fired.empty());
}

int second = 2;
void remove_second(void* owner) {
    fired.push_back(*static_cast<int*>(owner));
    remove_rate_timer(&second);
}

TEST(GuiTimers, ATimerRemovedDuringAPassIsNotVisited) {
    fired.clear();
    int first = 1;
    add_rate_timer(&first, 10, remove_second);
    add_rate_timer(&second, 10, record);
    advance_timers(10);
    EXPECT_EQ(fired, std::vector<int>{1});
    remove_rate_timer(&first);
    // Removing searches from the end and takes the first match only.
    fired.clear();
    add_rate_timer(&first, 10, record);
    add_rate_timer(&first, 10, record);
    remove_rate_timer(&first);
    advance_timers(10);
    EXPECT_EQ(fired, std::vector<int>{1});
    remove_rate_timer(&first);
}

class GuiLoop : public zep::testing::RuntimeTest {
  protected:
    void TearDown() override {
        hooks = Hooks{};
        RuntimeTest::TearDown();
    }
};

int frames = 0;

// A pass that does not wait and finds no input still draws what the
// script or the timers changed (a frame is written only when one is
// marked), but does not run the double-click clock, which counts cycles.
int ticks = 0;

TEST_F(GuiLoop, NoWaitWithoutInputDrawsWhatChangedAndEnds) {
    frames = ticks = 0;
    hooks.render_frame = [] { ++frames; };
    hooks.tick = [] { ++ticks; };
    EXPECT_FALSE(do_events(true));
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(depth(), 0);
}

// An inner level that was asked to end and then let an error escape its
// cycle ends once: the outer level goes on until it is asked to end.
int outer_cycles = 0, inner_cycles = 0;
bool in_inner = false;

void inner_frame() {
    ++inner_cycles;
    post_quit_msg();
    catch_::throw_code(catch_::code_error);
}

void outer_frame() {
    if (in_inner) return inner_frame();
    ++outer_cycles;
    if (outer_cycles == 1) {
        in_inner = true;
        hooks.window_count = [] { return int32_t{2}; };
        do_events(false);
        hooks.window_count = nullptr;
        in_inner = false;
    }
    if (outer_cycles == 3) post_quit_msg();
}

TEST_F(GuiLoop, ALevelIsLoweredOncePerLoop) {
    outer_cycles = inner_cycles = 0;
    hooks.render_frame = outer_frame;
    do_events(false);
    EXPECT_EQ(inner_cycles, 1);
    EXPECT_EQ(outer_cycles, 3);
    EXPECT_EQ(depth(), 0);
    // Asking with no loop running leaves nothing to end later.
    post_quit_msg();
    EXPECT_EQ(depth(), 0);
}

// A loop run from inside a running one, even with one window, leaves the
// terminal and the windows to the outermost.
int shutdowns = 0, cycles = 0;

TEST_F(GuiLoop, OnlyTheOutermostLoopShutsDown) {
    shutdowns = cycles = 0;
    hooks.shutdown = [] { ++shutdowns; };
    hooks.render_frame = [] {
        ++cycles;
        if (cycles == 1) {
            do_events(false);
            EXPECT_EQ(shutdowns, 0);
        }
        post_quit_msg();
    };
    do_events(false);
    EXPECT_EQ(cycles, 2);
    EXPECT_EQ(shutdowns, 1);
}

} // namespace
} // namespace zep::gui
