#pragma once
// The engine's own deterministic generator for choices that must repeat
// from the same start: state = state * 31313759 + 485863250 (32-bit
// wrap-around), a draw (state mod 15817) / 15817 in [0, 1). The program
// keeps one shared state of it, used from the main thread; the battle
// terrain variation leaves its last state there.

#include <cstdint>

namespace zyn::core {

constexpr uint32_t kDeterministicMultiplier = 31313759u;
constexpr uint32_t kDeterministicIncrement = 485863250u;
constexpr uint32_t kDeterministicDrawSpan = 15817u;

[[nodiscard]] constexpr uint32_t next_deterministic_state(uint32_t state)
{
    return state * kDeterministicMultiplier + kDeterministicIncrement;
}

// The draw a state stands for, in [0, 1).
[[nodiscard]] constexpr float deterministic_unit(uint32_t state)
{
    return static_cast<float>(state % kDeterministicDrawSpan) / static_cast<float>(kDeterministicDrawSpan);
}

[[nodiscard]] uint32_t deterministic_random_state();
void set_deterministic_random_state(uint32_t state);

}  // namespace zyn::core
