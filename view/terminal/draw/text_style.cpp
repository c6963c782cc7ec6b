#include "view/terminal/draw/text_style.h"

#include <algorithm>
#include <cstdint>

#include "datatypes/context.h"
#include "datatypes/pair.h"
#include "runtime/base/raise.h"
#include "runtime/stack.h"
#include "runtime/symbol.h"
#include "runtime/value_make.h"
#include "view/terminal/face_fields.h"
#include "view/terminal/face_paint.h"
#include "view/terminal/text_cells.h"
#include "view/terminal/widgets/widgets.h"

namespace zep::tui::draw {

namespace {

using tui::StyledRuns;

// The style words, by canonical symbol (found once, at install).
struct StyleWords {
    uint32_t backdrop, bold, italic, underline, strike, border;
};
StyleWords words;

uint32_t canonical(const char* name) {
    return symbol::resolve(symbol::find_any_case(name));
}

bool is_type(const Cell* value, uint8_t type) {
    return cell_type(value) == type;
}

// The value a word holds, or null when it has none to read (unbound, not
// resolved, or a function's word outside its call). Allocates nothing.
const Cell* word_value(const Cell* word) {
    Ref context = value::word_context(word);
    int32_t index = value::word_index(word);
    if (!context || index < 0 || static_cast<uint32_t>(index) >= context::word_count(context))
        return nullptr;
    const Cell* values = context::values(context);
    return values ? values + index : nullptr;
}

// A colour: a tuple, or a word whose value is one; null otherwise.
const Cell* color_of(const Cell* value) {
    if (is_type(value, type_id::tuple)) return value;
    if (!is_type(value, type_id::word)) return nullptr;
    const Cell* held = word_value(value);
    return held && is_type(held, type_id::tuple) ? held : nullptr;
}

// Raises draw-invalid with the data block at the offending position.
[[noreturn]] void invalid_at(const Cell* data, uint32_t offset) {
    Cell* at = stack::push(data);
    at->data1 = static_cast<uint32_t>(value::series_head(data) + static_cast<int32_t>(offset));
    error::fire(error::Category::script, "draw-invalid", at);
}

// A range of runs, 0-based, inside [0, count].
struct Range {
    int start;
    int length;
};

// The pair's range (1-based start, length) cut to the text.
Range range_of(const Cell* pair, uint32_t count) {
    int64_t start = static_cast<int64_t>(pair::x_of(pair)) - 1;
    int64_t end = start + std::max<int64_t>(pair::y_of(pair), 0);
    start = std::clamp<int64_t>(start, 0, count);
    end = std::clamp<int64_t>(end, start, count);
    return {static_cast<int>(start), static_cast<int>(end - start)};
}

} // namespace

void text_style(tui::Widget*, StyledRuns* runs, const Cell* data) {
    if (!runs || !data || !is_type(data, type_id::block)) return;
    uint32_t count = 0;
    const Cell* items = tui::series_cells(data, count);
    Range range{0, static_cast<int>(runs->count)};
    for (uint32_t i = 0; i < count; ++i) {
        const Cell* value = items + i;
        switch (cell_type(value)) {
        case type_id::pair:
            range = range_of(value, runs->count);
            continue;
        case type_id::integer: // font size
        case type_id::float_:
        case type_id::string: // font name
            continue;
        case type_id::tuple:
            tui::set_run_foreground(runs, range.start, range.length, tui::tuple_color(value));
            continue;
        default:
            break;
        }
        if (!is_type(value, type_id::word)) invalid_at(data, i);
        uint32_t symbol = symbol::resolve(value::word_symbol(value));
        if (symbol == words.backdrop) {
            const Cell* color = i + 1 < count ? color_of(items + i + 1) : nullptr;
            if (!color) invalid_at(data, i + 1);
            tui::set_run_background(runs, range.start, range.length, tui::tuple_color(color));
            ++i;
        } else if (symbol == words.bold) {
            tui::set_run_bold(runs, range.start, range.length);
        } else if (symbol == words.italic) {
            tui::set_run_italic(runs, range.start, range.length);
        } else if (symbol == words.underline || symbol == words.strike || symbol == words.border) {
            if (symbol == words.underline) tui::set_run_underline(runs, range.start, range.length);
            if (symbol == words.strike) tui::set_run_strike(runs, range.start, range.length);
            // Its colour and mode have no effect on a terminal.
            if (i + 1 < count && is_type(items + i + 1, type_id::tuple)) ++i;
            if (i + 1 < count && is_type(items + i + 1, type_id::lit_word)) ++i;
        } else if (const Cell* color = color_of(value)) {
            tui::set_run_foreground(runs, range.start, range.length, tui::tuple_color(color));
        } else {
            invalid_at(data, i);
        }
    }
}

namespace {

void style_rich_text(tui::Widget* widget, StyledRuns* runs) {
    text_style(widget, runs, tui::face_value(&widget->face, tui::face_index::data));
}

} // namespace

void install_text_style() {
    words = {canonical("backdrop"),  canonical("bold"),   canonical("italic"),
             canonical("underline"), canonical("strike"), canonical("border")};
    tui::rich_text_styler = style_rich_text;
}

} // namespace zep::tui::draw
