#pragma once
// Drives the network clock by hand for a test, from 1,000 s on, and gives
// it back to the counter after the test.

#include <gtest/gtest.h>

#include "wire/packets/network_clock.h"

namespace zyn::wire {

class NetworkClockTest : public ::testing::Test {
protected:
    void SetUp() override { drive_network_clock(kStartSeconds); }
    void TearDown() override { release_network_clock(); }

    static constexpr double kStartSeconds = 1000.0;
};

// The same for code outside a fixture (a benchmark, a helper object).
class DrivenNetworkClock {
public:
    explicit DrivenNetworkClock(double start = 1000.0) { drive_network_clock(start); }
    ~DrivenNetworkClock() { release_network_clock(); }
    DrivenNetworkClock(const DrivenNetworkClock&) = delete;
    DrivenNetworkClock& operator=(const DrivenNetworkClock&) = delete;
};

}  // namespace zyn::wire
