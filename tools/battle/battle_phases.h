#pragma once
// The course of a pitched battle in three phases, and the wall-clock time
// of its frames in each: the approach (no man of either side has fallen),
// the melee (men fall on both sides) and the pursuit (one side is down to a
// quarter of its men or fewer). Beside each frame's whole time it keeps the
// time of the frame's physics step (the ragdolls' bodies and joints), so
// that the runner and the battle benchmark can say what the ragdolls cost.

#include <array>
#include <cstddef>
#include <cstdint>

namespace zyn::mission {
class Mission;
}

namespace zyn::tools {

enum class BattlePhase : int32_t { approach, melee, pursuit, count };
inline constexpr int32_t kBattlePhaseCount = static_cast<int32_t>(BattlePhase::count);

[[nodiscard]] const char* battle_phase_name(BattlePhase phase);

// Men of the two sides by whether they are alive.
struct BattleSides {
    std::array<int32_t, 2> men{};
    std::array<int32_t, 2> alive{};
};
[[nodiscard]] BattleSides count_battle_sides(const mission::Mission& m);

// The phase of a battle whose sides stand as counted.
[[nodiscard]] BattlePhase battle_phase(const BattleSides& sides);

// One phase's frames.
struct PhaseTimes {
    int64_t frames = 0;
    double frame_ms = 0.0;    // the frames' whole time
    double physics_ms = 0.0;  // the part of it in the physics step
    double worst_ms = 0.0;    // the slowest frame
    [[nodiscard]] double mean_ms() const { return frames > 0 ? frame_ms / static_cast<double>(frames) : 0.0; }
    [[nodiscard]] double physics_share() const { return frame_ms > 0.0 ? physics_ms / frame_ms : 0.0; }
};

// Runs the mission's frames one by one, timing each and its physics step
// and booking them to the phase the battle stood in when the frame began.
class BattleFrameClock {
public:
    explicit BattleFrameClock(mission::Mission& m);
    ~BattleFrameClock();
    BattleFrameClock(const BattleFrameClock&) = delete;
    BattleFrameClock& operator=(const BattleFrameClock&) = delete;

    // One mission frame of `dt` seconds; returns its wall-clock milliseconds.
    double run_frame(float dt);

    [[nodiscard]] BattlePhase phase() const { return m_phase; }
    [[nodiscard]] const PhaseTimes& times(BattlePhase phase) const { return m_times[static_cast<size_t>(phase)]; }
    [[nodiscard]] PhaseTimes whole() const;
    // The physics step's milliseconds in the last frame run.
    [[nodiscard]] double last_physics_ms() const { return m_last_physics_ms; }

private:
    mission::Mission& m_mission;
    BattlePhase m_phase = BattlePhase::approach;
    std::array<PhaseTimes, kBattlePhaseCount> m_times{};
    int64_t m_physics_began = 0;
    double m_last_physics_ms = 0.0;
    double m_ticks_per_ms = 1.0;
};

}  // namespace zyn::tools
