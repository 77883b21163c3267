// Waiting in a test for something another thread, process, timer or window brings about.
#pragma once

#include <functional>

namespace test_support {

// How the calling program lets a slice of time pass between two looks: by default the thread
// sleeps; a program with a Qt application runs its event loop instead (its test environment sets
// that up through SetIdleRunner), so that the windows under test keep working while a test waits.
using IdleRunner = void (*)(int ms);
void SetIdleRunner(IdleRunner runner);

// Real milliseconds a test waits at most for what real costs delay (a program starting, a plug-in
// loading, threads being scheduled) when the bound itself is not what the test checks: generous
// enough for three busy processes per core and the sanitizers, so that it ends only a test that
// would wait for ever. The waits of the test support give up after it unless told otherwise.
inline constexpr int kBusyMachineMs = 120000;

// Looks at done() every few milliseconds until it holds or timeoutMs of real time pass; returns
// done()'s last answer.
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kBusyMachineMs);

// Lets ms of real time pass the same way (for tests whose subject is a span of time, such as a
// timer that must fire a number of times within it).
void RunFor(int ms);

}  // namespace test_support
