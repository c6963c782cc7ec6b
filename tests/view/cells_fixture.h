// A cell buffer of a given size for painter and renderer tests, and texts
// as sources (4-byte units, or 1-byte units for Latin-1 text).
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "view/terminal/cells.h"
#include "view/terminal/renderer.h"
#include "view/terminal/text_cells.h"

namespace zep::testing {

class CellsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        tui::reset_renderer();
        tui::console_columns = 200;
        tui::console_rows = 60;
    }
    void TearDown() override { tui::reset_renderer(); }
    void screen(int width, int height) {
        tui::fit_cell_buffer(0, 0, width, height);
        tui::clear_cell_buffer();
    }
    // The code points of row y, blanks as spaces, covered cells as "_".
    std::u32string row(int y) const {
        std::u32string out;
        for (int x = 0; x < tui::cell_buffer.width; ++x) {
            const tui::TuiCell* c = tui::cell_at(x, y);
            out.push_back(c->attributes & tui::attr::covered ? U'_'
                          : c->code_point                    ? c->code_point
                                                             : U' ');
        }
        return out;
    }
};

inline tui::TextSource source(const std::u32string& text) {
    return {reinterpret_cast<const unsigned char*>(text.data()), 4,
            static_cast<uint32_t>(text.size())};
}

} // namespace zep::testing
