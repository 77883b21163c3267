#include "tests/support/wall_clock_hold.h"

#include <cstdlib>

namespace test_support {
namespace {

std::uint64_t MiddleOfTheSecond(std::uint64_t fileTime) {
    return fileTime - fileTime % platform::kFileTimePerSecond + platform::kFileTimePerSecond / 2;
}

}  // namespace

WallClockHold::WallClockHold(platform::Clock& clock)
    : clock_(clock), held_(MiddleOfTheSecond(clock.NowLocal())) {
    // Only a simulated clock can be held; a test that holds the real one is wrong.
    if (!clock_.StandLocal(held_)) std::abort();
}

WallClockHold::~WallClockHold() {
    clock_.RunLocal();
}

void WallClockHold::Advance(double seconds) {
    held_ +=
        static_cast<std::uint64_t>(seconds * static_cast<double>(platform::kFileTimePerSecond));
    clock_.StandLocal(held_);
}

}  // namespace test_support
