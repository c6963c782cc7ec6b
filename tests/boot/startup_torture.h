// Start-up in the collector's torture build, as the executable has it: the
// library boots with collection at every allocation paused (the same work at
// every run, tortured once by the tests that ask for it with
// ZEP_TORTURE_STARTUP), and everything after the guard goes is tortured.
// Other builds ignore the flag.
#pragma once
#include <cstdlib>

#include "runtime/memory.h"

namespace zep::testing {

class StartupTorturePause {
  public:
    StartupTorturePause() {
        memory::torture_paused = std::getenv("ZEP_TORTURE_STARTUP") == nullptr;
    }
    ~StartupTorturePause() { memory::torture_paused = false; }
    StartupTorturePause(const StartupTorturePause&) = delete;
    StartupTorturePause& operator=(const StartupTorturePause&) = delete;
};

} // namespace zep::testing
