// Renders a sequence of frames through the renderer's real path (frame
// source, cell buffer, composition, one write to standard output) and, after
// each frame, the cell buffer it was made from, for a terminal model to
// compare (tui_frames_check.py).
//   tui_frames_probe inline|alternate WIDTH HEIGHT [CELLS-FILE]
// Output per frame: the frame bytes, NUL, "width height caret x y" and one
// line "cp bg fg attributes" per cell, NUL. Frame bytes never hold NUL.
// Given a file, only the frames are written (to a real terminal); the cells
// of the last one go to the file, and the probe waits for a line of input
// before it ends, leaving the screen as the frames made it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "view/terminal/cells.h"
#include "view/terminal/colors.h"
#include "view/terminal/renderer.h"
#include "view/terminal/text_cells.h"

using namespace zep;
using namespace zep::tui;

namespace {

int width = 0, height = 0;
int scene = 0;
uint32_t seed = 12345;
bool caret = false;

uint32_t next_random() {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

void text(const std::u32string& s, int x, int y, Rect clip, uint32_t attributes, uint32_t fg,
          uint32_t para = 0) {
    TextSource source{reinterpret_cast<const unsigned char*>(s.data()), 4,
                      static_cast<uint32_t>(s.size())};
    text_to_cells(&source, x, y, clip, TextStyle{attributes, para, fg, 0, nullptr});
}

uint32_t pal(uint32_t i) {
    return make_color(color_kind::palette, i);
}

// Scenes: each draws the whole window; consecutive scenes differ a little.
void draw_scene() {
    Rect all{0, 0, width, height};
    switch (scene) {
    case 0: // attributes and palette colours
        fill_background(0, 0, width, height, pal(17));
        text(U"plain bold", 0, 0, all, 0, pal(231));
        for (int x = 6; x < 10; ++x) cell_at(x, 0)->attributes |= attr::bold;
        text(U"italic under strike rev", 0, 1, all, attr::italic, pal(208));
        for (int x = 7; x < 12; ++x) cell_at(x, 1)->attributes = attr::underline;
        for (int x = 13; x < 19; ++x) cell_at(x, 1)->attributes = attr::strike | attr::bold;
        for (int x = 20; x < 23; ++x) cell_at(x, 1)->attributes = attr::reverse;
        text(U"dim+bold", 0, 2, all, attr::dim | attr::bold, pal(46));
        cell_at(4, 2)->attributes = attr::dim; // bold goes off while dim stays
        cell_at(5, 2)->attributes = attr::bold;
        break;
    case 1: // a few changes: one character, one colour, one attribute
        scene = 0;
        draw_scene();
        scene = 1;
        cell_at(1, 0)->code_point = 'L';
        cell_at(3, 1)->foreground = pal(196);
        cell_at(width - 1, height - 1)->code_point = '#';
        cell_at(0, 2)->attributes = attr::masked;
        break;
    case 2: // 16-colour codes from face text, and true colour
        text(U"\x1b[31mred\x1b[97m bright\x1b[0m \x1b[38;5;99mpal\x1b[1;4mBU", 0, 0, all,
             attr::escapes, 0);
        for (int x = 0; x < width; ++x) {
            TuiCell* c = cell_at(x, 1);
            *c = TuiCell{0x2584, make_color(color_kind::rgb, 0x102030 + x),
                         make_color(color_kind::rgb, 0xF0E0D0 - x), 0};
        }
        break;
    case 3: // wide characters, and one that ends past the clip
        text(U"a\u4e2d\u6587b\u4e2d", 0, 0, all, 0, 0);
        text(U"\u4e2d\u6587\u5b57", 1, 1, Rect{0, 0, 6, height}, 0, 0, para::wrap);
        break;
    case 4: // the wide characters move by one column
        text(U"ab\u4e2d\u6587\u4e2d", 0, 0, all, 0, 0);
        text(U"x\u4e2d\u6587\u5b57", 0, 1, Rect{0, 0, 6, height}, 0, 0, para::wrap);
        break;
    case 5: // clipping: a box inside the window
        fill_background(2, 1, 5, 2, pal(52));
        text(U"clipped text here\nsecond line", -3, 1, Rect{2, 1, 7, 3}, 0, pal(15));
        break;
    case 6: // nothing changes
        scene = 5;
        draw_scene();
        scene = 6;
        break;
    case 7: // a caret in the middle
        scene = 5;
        draw_scene();
        scene = 7;
        render_state.caret_column = 3;
        render_state.caret_row = 1;
        caret = true;
        break;
    default: { // random changes over a random base
        seed = 777;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                *cell_at(x, y) = TuiCell{static_cast<uint32_t>('a' + (x + y) % 26), 0, 0, 0};
        seed = 1000 + static_cast<uint32_t>(scene);
        int changes = static_cast<int>(next_random() % 12);
        for (int i = 0; i < changes; ++i) {
            int x = static_cast<int>(next_random() % width),
                y = static_cast<int>(next_random() % height);
            uint32_t kind = next_random() % 4;
            if (kind == 0 && x + 1 < width) {
                std::u32string wide(1, static_cast<char32_t>(0x4e00 + next_random() % 100));
                text(wide, x, y, Rect{0, 0, width, height}, 0, pal(next_random() % 256));
            } else {
                static const uint32_t attributes[] = {0,
                                                      attr::bold,
                                                      attr::underline | attr::italic,
                                                      attr::reverse,
                                                      attr::strike,
                                                      attr::dim};
                TuiCell* c = cell_at(x, y);
                if (c->attributes & attr::covered) continue; // painters never split a wide glyph
                if (x + 1 < width && (cell_at(x + 1, y)->attributes & attr::covered)) continue;
                *c = TuiCell{static_cast<uint32_t>('A' + next_random() % 26),
                             pal(next_random() % 256), pal(next_random() % 256),
                             attributes[next_random() % 6]};
            }
        }
    }
    }
}

bool window_box(double box[4]) {
    box[0] = 0;
    box[1] = 0;
    box[2] = width;
    box[3] = height;
    return true;
}
void draw() {
    caret = false;
    draw_scene();
}
bool caret_focused() {
    return caret;
}

const FrameSource source{window_box, draw, caret_focused, nullptr};

std::string cells_text() {
    std::string out;
    char line[96];
    std::snprintf(line, sizeof line, "%d %d %d %d %d\n", cell_buffer.width, cell_buffer.height,
                  caret ? 1 : 0, render_state.caret_column, render_state.caret_row);
    out += line;
    for (int y = 0; y < cell_buffer.height; ++y)
        for (int x = 0; x < cell_buffer.width; ++x) {
            const TuiCell* c = cell_at(x, y);
            std::snprintf(line, sizeof line, "%u %u %u %u\n", c->code_point, c->background,
                          c->foreground, c->attributes);
            out += line;
        }
    return out;
}

void dump_cells() {
    std::string out = '\0' + cells_text() + '\0';
    write_all(1, out.data(), out.size());
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    render_state.alternate_screen = std::strcmp(argv[1], "alternate") == 0;
    width = std::atoi(argv[2]);
    height = std::atoi(argv[3]);
    console_columns = width;
    console_rows = height;
    set_frame_source(&source);
    const char* cells_file = argc > 4 ? argv[4] : nullptr;
    for (scene = 0; scene < 40; ++scene) {
        mark_redraw();
        render(1);
        if (!cells_file) dump_cells();
    }
    if (cells_file) {
        std::string text = cells_text();
        FILE* f = std::fopen(cells_file, "w");
        if (!f) return 1;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        char c;
        while (read(0, &c, 1) == 1 && c != '\n' && c != '\r') {
        }
    }
    reset_renderer();
    return 0;
}
