// handle!: boxing, its notation and equality.
#include "datatypes/handle.h"
#include "tests/datatypes/float_fixture.h"

namespace zep {
namespace {

using testing::FloatTest;

// Boxes a null handle, a window handle and one whose class is the bare number 7, then checks their
// text and equality through the handle compare slot.
TEST_F(FloatTest, HandleBoxFormAndCompare) {
    Cell null_handle, window, other;
    handle::box(&null_handle, 0, handle::class_id::null);
    handle::box(&window, 0x2A, handle::class_id::window);
    handle::box(&other, 0x2A, 7);
    EXPECT_EQ(render(null_handle), "#[handle! null 00000000h]");
    EXPECT_EQ(render(window, true), "#[handle! window 0000002Ah]");
    // A class with no name (7 here) shows as its number; the value always prints as eight hex
    // digits followed by h.
    EXPECT_EQ(render(other), "#[handle! 7 0000002Ah]");
    // No handle-table entry: the collector has nothing to mark.
    EXPECT_EQ(static_cast<int32_t>(window.data3), -1);

    auto compare = actions::slot_as<CompareFn>(type_id::handle, action_slot::compare);
    Cell same = window;
    EXPECT_EQ(compare(&window, &same, compare_code::equal), 0);
    // Same value 0x2A but a different class is unequal, so the class takes part in equality.
    EXPECT_NE(compare(&window, &other, compare_code::equal), 0);
    EXPECT_NE(compare(&window, &null_handle, compare_code::strict_equal), 0);
    // Handles have no order: asking lesser answers not_comparable rather than a sign.
    EXPECT_EQ(compare(&window, &same, compare_code::lesser), compare_code::not_comparable);
}

} // namespace
} // namespace zep
