#pragma once
// Time of the packet layer, in seconds, in double so that time stamps keep
// their precision however long a server runs. It is the monotonic counter's
// time since the program first asked, readable from any thread (the network
// threads stamp received packets with it while the main thread ticks).
// A test drives it by hand instead: once driven it stands still except when
// the test moves it, until the test releases it.

namespace zyn::wire {

double network_seconds();

// Tests: the clock reads `seconds` from now on.
void drive_network_clock(double seconds);
// Tests: a driven clock moves on by `seconds`.
void advance_network_clock(double seconds);
// Back to the counter.
void release_network_clock();

}  // namespace zyn::wire
