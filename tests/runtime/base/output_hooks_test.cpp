/*
 * Tests the output hook lists. A fixture points standard output at /dev/null and resets the hooks
 * around each test. Hooks are captureless lambdas, so they record what they receive into the
 * shared string `seen`.
 */
#include "runtime/base/output_hooks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

#include "runtime/base/print.h"

using namespace zep;

namespace {

std::string seen;

// Sends standard output to /dev/null while a test prints.
class QuietStdout : public ::testing::Test {
  protected:
    void SetUp() override {
        // Flushing first sends pending stdio output to the real standard output before the
        // descriptor is swapped.
        fflush(stdout);
        saved_ = dup(STDOUT_FILENO);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        close(null);
        // Resetting the hooks here and in TearDown keeps hooks from one test from firing in the
        // next.
        output::init_hooks();
        seen.clear();
    }
    void TearDown() override {
        dup2(saved_, STDOUT_FILENO);
        close(saved_);
        output::init_hooks();
    }
    int saved_ = -1;
};

} // namespace

TEST_F(QuietStdout, BufferHooksSeeWhatTheTypedPrinterWrites) {
    output::add_hooks(nullptr, [](const char* buffer, size_t length, int flag) {
        seen.append(buffer, length);
        seen += flag == 0 ? "|" : "?";
    });
    using namespace print::item;
    // Each item reaches the buffer hook as its own chunk with flag 0, and the newline comes as a
    // final chunk.
    print::line({text("n="), integer(7), logic(false), address_of(255)});
    EXPECT_EQ(seen, "n=|7|false|000000FF|\n|");
}

TEST_F(QuietStdout, ValueHooksRunInRegistrationOrderAndListsGrow) {
    // Twelve hooks on each list: both grow twice past their first five.
    for (int i = 0; i < 12; ++i)
        output::add_hooks([](const output::TextView& t, bool) { seen += char('0' + t.unit_size); },
                          [](const char*, size_t, int) { seen += 'b'; });
    // The view is "ab" as 4 bytes of 2-byte units. Each of the twelve value hooks appends '0' + 2,
    // which is '2'.
    output::fire_value_hooks({u"ab", 4, 2}, false);
    EXPECT_EQ(seen, std::string(12, '2'));
    seen.clear();
    output::fire_buffer_hooks("x", 1, 0);
    EXPECT_EQ(seen, std::string(12, 'b'));
}
