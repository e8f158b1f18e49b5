/*
 * Judges how far a battle has gone from a head count of its two sides, and times mission frames
 * under that phase. BattleFrameClock holds the mission's update_listener while it lives: run_frame
 * picks the phase, runs one update, during which the listener times the physics step, and then
 * adds both times to that phase's totals.
 */
#include "battle_phases.h"

#include <algorithm>

#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "platform/clock/clock.h"

namespace zyn::tools {

namespace {

constexpr int32_t kSides = 2;
constexpr int32_t kPursuitQuarter = 4;  // a side down to a quarter of its men is routed

}  // namespace

const char* battle_phase_name(BattlePhase phase)
{
    switch (phase) {
    case BattlePhase::approach:
        return "approach";
    case BattlePhase::melee:
        return "melee";
    case BattlePhase::pursuit:
        return "pursuit";
    case BattlePhase::count:
        break;
    }
    return "?";
}

BattleSides count_battle_sides(const mission::Mission& m)
{
    BattleSides sides;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const mission::Agent& agent = m.get_agent(id);
        if (!agent.is_human() || agent.team < 0 || agent.team >= kSides)
            continue;
        ++sides.men[static_cast<size_t>(agent.team)];
        sides.alive[static_cast<size_t>(agent.team)] += agent.status == mission::kAgentAlive ? 1 : 0;
    }
    return sides;
}

BattlePhase battle_phase(const BattleSides& sides)
{
    bool fallen = false;
    for (size_t team = 0; team < kSides; ++team) {
        // Multiplying avoids a rounded quarter: of 40 men, 10 alive is pursuit (40 <= 40) and 11
        // is not (44 > 40). A side without men is skipped, as 0 <= 0 would pass.
        if (sides.men[team] > 0 && sides.alive[team] * kPursuitQuarter <= sides.men[team])
            return BattlePhase::pursuit;
        fallen = fallen || sides.alive[team] < sides.men[team];
    }
    return fallen ? BattlePhase::melee : BattlePhase::approach;
}

BattleFrameClock::BattleFrameClock(mission::Mission& m)
    : m_mission(m), m_ticks_per_ms(static_cast<double>(platform::performance_frequency()) / 1000.0)
{
    // The listener captures this and takes the place of one set before, so the mission must
    // outlive the clock, whose destructor clears it.
    m_mission.update_listener = [this](mission::MissionUpdateStep step) {
        if (step == mission::MissionUpdateStep::physics)
            m_physics_began = platform::performance_counter();
        else if (step == mission::MissionUpdateStep::clock)
            m_last_physics_ms = static_cast<double>(platform::performance_counter() - m_physics_began) / m_ticks_per_ms;
    };
}

BattleFrameClock::~BattleFrameClock() { m_mission.update_listener = nullptr; }

double BattleFrameClock::run_frame(float dt)
{
    // Counted before the timer starts, so the count costs the frame nothing, and the frame in
    // which the first man falls still belongs to the approach.
    m_phase = battle_phase(count_battle_sides(m_mission));
    m_last_physics_ms = 0.0;
    const int64_t before = platform::performance_counter();
    m_mission.update(dt, true);
    const double ms = static_cast<double>(platform::performance_counter() - before) / m_ticks_per_ms;
    PhaseTimes& times = m_times[static_cast<size_t>(m_phase)];
    ++times.frames;
    times.frame_ms += ms;
    times.physics_ms += m_last_physics_ms;
    times.worst_ms = std::max(times.worst_ms, ms);
    return ms;
}

PhaseTimes BattleFrameClock::whole() const
{
    PhaseTimes sum;
    for (const PhaseTimes& times : m_times) {
        sum.frames += times.frames;
        sum.frame_ms += times.frame_ms;
        sum.physics_ms += times.physics_ms;
        // The worst frame is a maximum, not a sum.
        sum.worst_ms = std::max(sum.worst_ms, times.worst_ms);
    }
    return sum;
}

}  // namespace zyn::tools
