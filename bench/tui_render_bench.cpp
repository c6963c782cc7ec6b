// CPU time and bytes of the terminal renderer's frames on a 200 x 50 screen,
// through its whole path (cell buffer cleared, cells drawn, frame composed
// and written in one write to /dev/null):
//   full-colours  every cell changes: character, foreground and background
//                 (a different palette colour in every cell)
//   full-text     every cell changes its character, colours in runs of 8
//   unchanged     the same frame again: nothing to write
// Each is the best of 7 rounds of 200 frames, in CPU time.
//
// Build (from the worktree, after building the library into build/):
//   g++ -O2 -std=c++20 -no-pie -I. bench/tui_render_bench.cpp build/libzepcore.a
//       -lpthread -o build/tui_render_bench
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "view/terminal/colors.h"
#include "view/terminal/renderer.h"

using namespace zep::tui;

namespace {

constexpr int width = 200, height = 50;
int frame_number = 0;
int mode = 0; // 0 full-colours, 1 full-text, 2 unchanged

bool window_box(double box[4]) {
    box[0] = box[1] = 0;
    box[2] = width;
    box[3] = height;
    return true;
}

void draw() {
    int shift = mode == 2 ? 0 : frame_number;
    for (int y = 0; y < height; ++y) {
        TuiCell* row = cell_at(0, y);
        for (int x = 0; x < width; ++x) {
            uint32_t n = static_cast<uint32_t>(x + y + shift);
            if (mode == 0) {
                row[x] = TuiCell{'!' + n % 90, make_color(color_kind::palette, n % 256),
                                 make_color(color_kind::palette, (n * 7 + 3) % 256), 0};
            } else {
                row[x] = TuiCell{'!' + n % 90, make_color(color_kind::palette, 17 + x / 8 % 4),
                                 make_color(color_kind::palette, 231), x / 8 % 2 ? attr::bold : 0u};
            }
        }
    }
}

bool no_caret() {
    return false;
}

double cpu_seconds() {
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

void measure(const char* name, int which, int fd) {
    mode = which;
    constexpr int frames = 200;
    double best = 1e9;
    size_t bytes = 0;
    for (int round = 0; round < 7; ++round) {
        forget_previous_frame();
        mark_redraw();
        render(fd); // the first frame is whole; the measured ones are not
        size_t written = 0;
        double start = cpu_seconds();
        for (int i = 0; i < frames; ++i) {
            ++frame_number;
            mark_redraw();
            written += render(fd);
        }
        double per_frame = (cpu_seconds() - start) / frames;
        if (per_frame < best) best = per_frame;
        bytes = written / frames;
    }
    std::printf("%-13s %8.1f us CPU %9zu bytes per frame\n", name, best * 1e6, bytes);
}

} // namespace

int main() {
    console_columns = width;
    console_rows = height;
    int fd = open("/dev/null", O_WRONLY);
    FrameSource source{window_box, draw, no_caret, nullptr};
    set_frame_source(&source);
    render_state.alternate_screen = true;
    measure("full-colours", 0, fd);
    measure("full-text", 1, fd);
    measure("unchanged", 2, fd);
    // A whole frame, as after a resize or a switch of screens.
    mode = 0;
    double start = cpu_seconds();
    size_t bytes = 0;
    for (int i = 0; i < 200; ++i) {
        forget_previous_frame();
        ++frame_number;
        mark_redraw();
        bytes = render(fd);
    }
    std::printf("%-13s %8.1f us CPU %9zu bytes per frame\n", "whole",
                (cpu_seconds() - start) / 200 * 1e6, bytes);
    reset_renderer();
    close(fd);
    return 0;
}
