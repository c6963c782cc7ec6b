// image! bitmaps and the collector: reached images keep their pixels,
// unreached ones give their handle-table entry back, locked pixels outlive
// the value until unlocked; and scaling averages the pixels it covers.
#include "datatypes/image.h"

#include "runtime/collector.h"
#include "runtime/handles.h"
#include "tests/boot/runtime_fixture.h"

namespace zep::testing {
namespace {

using ImageTest = RuntimeTest;

int32_t entry_index(const Cell* image) {
    auto* record = reinterpret_cast<const uint32_t*>(buffer_head(node_buffer(image->data2)));
    return static_cast<int32_t>(record[0]);
}

bool is_free(int32_t index) {
    return (handles::entry(index).flags & handles::flag_free) != 0;
}

TEST_F(ImageTest, CollectionKeepsReachedAndReleasesUnreachedBitmaps) {
    gc::RootedCell kept_image;
    image::make_at(kept_image.get(), 5, 4, 0xFF112233u);
    int32_t kept_entry = entry_index(kept_image.get());
    int32_t lost_entry;
    {
        gc::RootedCell lost;
        image::make_at(lost.get(), 3, 3, 0);
        lost_entry = entry_index(lost.get());
    }
    gc::collect();
    EXPECT_TRUE(is_free(lost_entry));
    EXPECT_FALSE(is_free(kept_entry));
    EXPECT_EQ(image::pixel_count(kept_image.get()), 20);
    EXPECT_EQ(image::bitmap_of(kept_image.get())->pixels[19], 0xFF112233u);
}

TEST_F(ImageTest, LockedPixelsOutliveTheValueUntilUnlocked) {
    image_codec::Bitmap* locked;
    {
        gc::RootedCell value;
        image::make_at(value.get(), 2, 2, 0x80FF0000u);
        locked = image::lock_bitmap(value.get());
        image::lock_bitmap(value.get()); // locks nest
    }
    gc::collect(); // releases the entry; the bitmap waits for its locks
    EXPECT_EQ(image::locked_pixels(locked)[3], 0x80FF0000u);
    image::unlock_bitmap(locked);
    EXPECT_EQ(image::locked_pixels(locked)[0], 0x80FF0000u);
    image::unlock_bitmap(locked); // the last unlock frees it (ASan sees a leak otherwise)
}

TEST_F(ImageTest, ReleaseValueLocksDropsEveryLock) {
    gc::RootedCell value;
    image::make_at(value.get(), 1, 1, 0);
    image_codec::Bitmap* b = image::lock_bitmap(value.get());
    image::lock_bitmap(value.get());
    image::release_value_locks(value.get());
    EXPECT_EQ(b->locks, 0u);
}

TEST_F(ImageTest, ScaleAveragesWhenShrinkingAndRepeatsWhenGrowing) {
    gc::RootedCell source;
    image::make_at(source.get(), 4, 2, 0);
    uint32_t* p = image::bitmap_of(source.get())->pixels;
    // Left 2x2 block: two black, two white (average grey); right block red.
    p[0] = 0xFF000000u;
    p[1] = 0xFFFFFFFFu;
    p[4] = 0xFFFFFFFFu;
    p[5] = 0xFF000000u;
    p[2] = p[3] = p[6] = p[7] = 0xFFFF0000u;
    gc::RootedCell small;
    image::scale(source.get(), 2, 1, small.get());
    const uint32_t* s = image::bitmap_of(small.get())->pixels;
    EXPECT_EQ(s[0], 0xFF808080u);
    EXPECT_EQ(s[1], 0xFFFF0000u);
    gc::RootedCell big;
    image::scale(small.get(), 4, 2, big.get());
    const uint32_t* g = image::bitmap_of(big.get())->pixels;
    EXPECT_EQ(g[0], 0xFF808080u);
    EXPECT_EQ(g[5], 0xFF808080u);
    EXPECT_EQ(g[7], 0xFFFF0000u);
}

} // namespace
} // namespace zep::testing
