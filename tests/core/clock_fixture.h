#pragma once
// Saves the game clocks before a test and puts them back after it, so the
// tests that move them see and leave the state the program starts with.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "core/tasks/game_clock.h"

namespace zyn::core {

class ClockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::copy(std::begin(clock_ticks), std::end(clock_ticks), m_saved_ticks);
        std::copy(std::begin(clock_delta), std::end(clock_delta), m_saved_delta);
    }
    void TearDown() override
    {
        std::copy(std::begin(m_saved_ticks), std::end(m_saved_ticks), clock_ticks);
        std::copy(std::begin(m_saved_delta), std::end(m_saved_delta), clock_delta);
    }

private:
    uint64_t m_saved_ticks[kClockCount] = {};
    float m_saved_delta[kClockCount] = {};
};

}  // namespace zyn::core
