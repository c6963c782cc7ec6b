/*
 * Converts colour words to terminal escape sequences. palette_rgb rebuilds xterm-256 entries from
 * the 16 system colours, the 6-level cube and the grey ramp. color_to_palette compares the nearest
 * cube entry and the nearest grey with a face colour and keeps the closer one. sgr_color writes
 * the SGR sequence for each colour kind, and detect_color_depth chooses true colour or the palette
 * from the environment.
 */
#include "view/terminal/colors.h"

#include <cstdlib>
#include <cstring>

namespace zep::tui {

int color_depth = 2;

namespace {

constexpr uint32_t system_colors[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                                        0x008080, 0xc0c0c0, 0x808080, 0xff0000, 0x00ff00, 0xffff00,
                                        0x0000ff, 0xff00ff, 0x00ffff, 0xffffff};
constexpr uint32_t cube_levels[6] = {0, 95, 135, 175, 215, 255};

// The 16-colour table: background and foreground parameters by index.
constexpr const char* basic_params[18][2] = {
    {"40", "30"},  {"41", "31"},  {"42", "32"},  {"43", "33"},  {"44", "34"},  {"45", "35"},
    {"46", "36"},  {"47", "37"},  {"0", "0"},    {"49", "39"},  {"100", "90"}, {"101", "91"},
    {"102", "92"}, {"103", "93"}, {"104", "94"}, {"105", "95"}, {"106", "96"}, {"107", "97"}};

uint32_t cube_level(uint32_t v) {
    // Maps a channel to its nearest cube level: 0..47 to 0, 48..114 to 1, then (v - 35) / 40, so
    // 115 gives 2 and 255 gives 5.
    if (v < 48) return 0;
    if (v < 115) return 1;
    return (v - 35) / 40;
}

uint32_t distance(uint32_t rgb, uint32_t r, uint32_t g, uint32_t b) {
    int dr = static_cast<int>(rgb >> 16 & 0xFF) - static_cast<int>(r);
    int dg = static_cast<int>(rgb >> 8 & 0xFF) - static_cast<int>(g);
    int db = static_cast<int>(rgb & 0xFF) - static_cast<int>(b);
    // Squared distance, at most 3 * 255 * 255, which fits in int.
    return static_cast<uint32_t>(dr * dr + dg * dg + db * db);
}

void append_number(std::string& out, uint32_t n) {
    char digits[10];
    int count = 0;
    // The do-while writes "0" for zero; ten digits hold any uint32_t, and they are written back in
    // reverse.
    do {
        digits[count++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) out.push_back(digits[--count]);
}

} // namespace

uint32_t palette_rgb(uint32_t index) {
    index &= 0xFF;
    if (index < 16) return system_colors[index];
    if (index < 232) {
        uint32_t i = index - 16;
        // Index 196: i = 180 gives levels 5, 0, 0, so 0xff0000.
        return cube_levels[i / 36] << 16 | cube_levels[i / 6 % 6] << 8 | cube_levels[i % 6];
    }
    // Greys 232..255 run from 8 to 238 in steps of 10.
    uint32_t grey = 8 + 10 * (index - 232);
    return grey << 16 | grey << 8 | grey;
}

uint32_t color_to_palette(uint32_t color) {
    if ((color >> 24) == 255) return 0;
    uint32_t r = color & 0xFF, g = color >> 8 & 0xFF, b = color >> 16 & 0xFF;
    // Example: r 153, g 102, b 51 gives cube 95 (135, 95, 95, distance 2309) and grey 241 (98,
    // distance 5250), so 95 is chosen.
    uint32_t cube = 16 + 36 * cube_level(r) + 6 * cube_level(g) + cube_level(b);
    uint32_t average = (r + g + b) / 3;
    // The grey step comes from the channel average and is clamped to 0..23.
    uint32_t step = average > 238 ? 23 : average < 3 ? 0 : (average - 3) / 10;
    uint32_t grey = 232 + step;
    uint32_t chosen =
        distance(palette_rgb(cube), r, g, b) < distance(palette_rgb(grey), r, g, b) ? cube : grey;
    return make_color(color_kind::palette, chosen);
}

void sgr_color(std::string& out, uint32_t color, bool foreground) {
    out += "\x1b[";
    uint32_t value = color & 0xFFFFFF;
    switch (color_kind_of(color)) {
    case color_kind::none:
        out += foreground ? "39" : "49";
        break;
    case color_kind::basic:
        out += value < 18 ? basic_params[value][foreground ? 1 : 0] : "0";
        break;
    case color_kind::palette:
        out += foreground ? "38;5;" : "48;5;";
        append_number(out, value & 0xFF);
        break;
    case color_kind::rgb:
        out += foreground ? "38;2;" : "48;2;";
        append_number(out, value >> 16 & 0xFF);
        out.push_back(';');
        append_number(out, value >> 8 & 0xFF);
        out.push_back(';');
        append_number(out, value & 0xFF);
        break;
    default:
        out += "0";
    }
    out.push_back('m');
}

int detect_color_depth() {
    const char* colorterm = std::getenv("COLORTERM");
    const char* term = std::getenv("TERM");
    if (colorterm && (std::strstr(colorterm, "24bit") || std::strstr(colorterm, "truecolor")))
        return 4;
    if ((colorterm && std::strstr(colorterm, "256")) || (term && std::strstr(term, "256")))
        return 2;
    return 4;
}

} // namespace zep::tui
