/*
 * Exercises the platform layer as the interpreter reaches it through runtime::record and the
 * platform namespace. It covers argument capture and command-line quoting, the bit layout of
 * packed dates and zones, local and UTC clocks, running a callback on a large stack with
 * floating-point traps masked, and environment and working-directory access. Tests that change
 * process state, such as TZ, the trap mask or the current directory, put it back within the test.
 */
#include "runtime/base/platform.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <gtest/gtest.h>
#include <pthread.h>
#include <string>

#include "runtime/base/heap.h"
#include "runtime/base/record.h"

using namespace zep;

TEST(Platform, ArgumentsAndCommandLine) {
    // The array ends in nullptr as a C argv does, and the count 5 excludes it. Entries with a
    // space, a tab or nothing at all must come out quoted, while a plain one such as --catch stays
    // bare.
    const char* argv[] = {"zep", "my script.zep", "", "--catch", "tab\there", nullptr};
    platform::get_args(5, argv);
    const auto& r = runtime::record;
    ASSERT_EQ(r.arg_count, 5);
    for (int i = 0; i < 5; ++i) EXPECT_STREQ(r.args[i], argv[i]);
    EXPECT_EQ(r.args[5], nullptr);
    // Entries are joined by single spaces, and only the three that need it are wrapped in double
    // quotes. The tab is copied as it is, not escaped.
    EXPECT_STREQ(r.command_line, "zep \"my script.zep\" \"\" --catch \"tab\there\"");

    // A zero count with no array must still leave a terminated, empty argument list and an empty
    // command line.
    platform::get_args(0, nullptr);
    EXPECT_EQ(runtime::record.arg_count, 0);
    EXPECT_EQ(runtime::record.args[0], nullptr);
    EXPECT_STREQ(runtime::record.command_line, "");
}

TEST(Platform, ZonePacking) {
    struct Case {
        long offset_seconds;
        uint32_t zone;
    };
    // Each zone packs as hours << 2, with the leftover quarter hours in the low two bits and 0x40
    // set for offsets west of UTC. For example -3:30 gives 0x40 | 3 << 2 | 2, and +5:45 gives 5 <<
    // 2 | 3.
    const Case cases[] = {
        {0, 0},
        {3600, 1 << 2},
        {-5 * 3600, 0x40 | 5 << 2},
        {5 * 3600 + 45 * 60, 5 << 2 | 3},
        {-(3 * 3600 + 30 * 60), 0x40 | 3 << 2 | 2},
        {14 * 3600, 14 << 2},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::pack_zone(c.offset_seconds), c.zone);
    // A date packs the year from bit 17, the month from bit 12 and the day from bit 7, above a
    // 7-bit zone field. Here 0x4E is the -3:30 zone, 0x40 | 3 << 2 | 2.
    EXPECT_EQ(platform::pack_date(2024, 2, 29, 0x4E), 2024u << 17 | 2u << 12 | 29u << 7 | 0x4E);
}

TEST(Platform, LocalTimeUsesTheZone) {
    // Both the value and whether TZ existed at all are kept, since an unset TZ and an empty one
    // are restored differently.
    std::string saved = std::getenv("TZ") ? std::getenv("TZ") : "";
    bool had = std::getenv("TZ") != nullptr;
    // POSIX zone strings count west as positive: this is UTC-03:30.
    setenv("TZ", "XXX+3:30", 1);
    // tzset makes the C library reread TZ; without it the time functions could keep the old zone.
    tzset();
    uint32_t local = platform::local_time(false);
    uint32_t utc = platform::local_time(true);
    // The expected local date is UTC shifted back 3 h 30 min and read with gmtime_r, so the host's
    // own zone plays no part.
    time_t now = time(nullptr) - (3 * 3600 + 30 * 60);
    tm expected{};
    gmtime_r(&now, &expected);
    if (had)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    // TZ is restored before the checks run, so a failing expectation cannot leave the test zone
    // set for other tests.
    tzset();
    // The low 7 bits carry the zone: the -3:30 pattern locally, and zero when UTC is asked for.
    EXPECT_EQ(local & 0x7F, 0x40u | 3 << 2 | 2);
    EXPECT_EQ(utc & 0x7F, 0u);
    // Shifting by 7 drops the zone bits on both sides, so only year, month and day are compared.
    EXPECT_EQ(local >> 7, platform::pack_date(expected.tm_year + 1900, expected.tm_mon + 1,
                                              expected.tm_mday, 0) >>
                              7);
}

TEST(Platform, NowUtcIsTheSecondOfTheDay) {
    // true asks for a fractional reading and false for whole seconds, both counted from midnight
    // UTC.
    double precise = platform::now_utc(true);
    double whole = platform::now_utc(false);
    auto expected = static_cast<double>(time(nullptr) % 86400);
    EXPECT_GE(precise, 0.0);
    EXPECT_LT(precise, 86400.0);
    EXPECT_EQ(whole, std::floor(whole));
    // Tolerates a second boundary and midnight between the readings.
    EXPECT_TRUE(std::fabs(whole - expected) <= 1 || std::fabs(whole - expected) >= 86399);
}

TEST(Platform, LargeStack) {
    struct Seen {
        uintptr_t room = 0;
        bool guard_at_start = true;
        int masked = 0;
    } seen;
    // The limit is saved to show that the callback's own stack limit is undone on return.
    uintptr_t limit_before = platform::detail::stack_limit;
    // The caller's unmasked exception does not reach the interpreter, and
    // comes back to the caller after.
    feenableexcept(FE_DIVBYZERO);
    int result = platform::run_on_large_stack(
        [](void* context) {
            auto* s = static_cast<Seen*>(context);
            // Room between this frame and the depth guard's limit.
            s->room = reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) -
                      platform::detail::stack_limit;
            s->guard_at_start = platform::stack_guard_exceeded();
            // Inside the callback fegetexcept reports the enabled traps; zero means the
            // division-by-zero trap enabled outside has been masked.
            s->masked = fegetexcept();
            return 7;
        },
        &seen);
    EXPECT_EQ(fegetexcept(), FE_DIVBYZERO);
    // reset_floating_point clears the trap mask the runner handed back, so no exceptions stay
    // enabled for later tests.
    platform::reset_floating_point();
    EXPECT_EQ(fegetexcept(), 0);
    EXPECT_EQ(result, 7);
    // Nearly all of the large stack must be usable: at most 8 MiB may lie between its size and the
    // room measured from the callback's frame.
    EXPECT_GE(seen.room, platform::large_stack_size - (size_t{8} << 20));
    EXPECT_FALSE(seen.guard_at_start);
    EXPECT_EQ(seen.masked, 0);
    EXPECT_EQ(platform::detail::stack_limit, limit_before);
}

TEST(Platform, EnvironmentAndCurrentDirectory) {
    // The value holds a non-ASCII character, so its bytes must pass through unchanged.
    ASSERT_TRUE(platform::set_env("ZEP_PLATFORM_TEST", "value é"));
    char* value = platform::get_env("ZEP_PLATFORM_TEST");
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "value é");
    // get_env returns a copy on the runtime heap, which the caller frees with heap::free.
    heap::free(value);
    // A null value removes the variable, after which get_env returns null.
    ASSERT_TRUE(platform::set_env("ZEP_PLATFORM_TEST", nullptr));
    EXPECT_EQ(platform::get_env("ZEP_PLATFORM_TEST"), nullptr);
    // A name containing '=' is refused.
    EXPECT_FALSE(platform::set_env("A=B", "x"));

    size_t length = 0;
    // The length out-parameter receives the string length; passing nullptr, as below, skips it.
    char* before = platform::get_current_dir(&length);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(length, std::strlen(before));
    ASSERT_TRUE(platform::set_current_dir("/tmp"));
    char* now = platform::get_current_dir(nullptr);
    EXPECT_STREQ(now, "/tmp");
    EXPECT_FALSE(platform::set_current_dir("/no/such/folder/here"));
    // The saved directory is entered again before its buffer is freed, so the process ends in the
    // directory it began in.
    EXPECT_TRUE(platform::set_current_dir(before));
    heap::free(now);
    heap::free(before);
}
