// Terminal colours: the colour word of a cell (kind in the top byte, value in
// the low 24 bits), the xterm 256-colour palette, the mapping of a face
// colour onto that palette, and the SGR parameters each kind is written as.
#pragma once
#include <cstdint>
#include <string>

namespace zep::tui {

namespace color_kind {
constexpr uint32_t none = 0;    // the terminal's default colour
constexpr uint32_t basic = 1;   // index 0..17 into the 16-colour SGR table
constexpr uint32_t palette = 2; // xterm-256 palette index
constexpr uint32_t rgb = 4;     // true colour 0xRRGGBB
} // namespace color_kind

inline constexpr uint32_t make_color(uint32_t kind, uint32_t value) {
    return kind << 24 | (value & 0xFFFFFF);
}
inline constexpr uint32_t color_kind_of(uint32_t color) {
    return color >> 24;
}

// R, G, B of a palette entry (index 0..255) as 0xRRGGBB.
uint32_t palette_rgb(uint32_t index);

// A face colour (R in bits 0-7, G 8-15, B 16-23, alpha 24-31 with 255 fully
// transparent) as the nearest palette colour (kind 2); a fully transparent
// colour is the terminal default (0). Ties between the cube and the grey
// ramp go to the grey.
uint32_t color_to_palette(uint32_t color);

// Appends "\e[" PARAM "m" for the colour, as foreground or background.
void sgr_color(std::string& out, uint32_t color, bool foreground);

// The terminal's colour depth: 4 true colour, 2 the 256-colour palette.
// Set once when the backend starts; detect_color_depth reads COLORTERM and
// TERM.
extern int color_depth;
int detect_color_depth();

} // namespace zep::tui
