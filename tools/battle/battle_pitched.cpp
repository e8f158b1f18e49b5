/*
 * Stages a battle of two AI armies from start to clean-up and reports it on stdout. The armies'
 * campaign and the optional picture listener go into the start, then a frame clock steps the
 * mission until it ends itself or the frame cap is met. The same count over the agent pool runs
 * before the first frame and after the last, giving the opening strengths and the casualties.
 * Everything is read from the one global mission, so the reports and the digest must come before
 * it is cleared.
 */
#include "battle_pitched.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "battle_armies.h"
#include "battle_phases.h"
#include "battle_pictures.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "script/records/troop.h"

namespace zyn::tools {

namespace {

using mission::Agent;
using mission::Mission;

constexpr int32_t kSides = 2;
constexpr uint32_t kDigestBasis = 2166136261u;  // FNV-1a, 32 bits
constexpr uint32_t kDigestPrime = 16777619u;

// One side's men by what became of them.
struct SideCount {
    // Each agent counted adds one here and at most one to the four status counts below, so a
    // status outside those four shows only as a gap between men and their sum.
    int32_t men = 0;
    int32_t alive = 0;
    int32_t killed = 0;
    int32_t wounded = 0;
    int32_t left = 0;
    int32_t alarmed = 0;
    int32_t ai_controlled = 0;
    std::map<std::string, int32_t> troops;
    // The pair sorts by division number first and troop id second, which keeps the printed order
    // the same from run to run.
    std::map<std::pair<int32_t, std::string>, int32_t> divisions;  // men by division and troop
};

// Walks the pool's entries in use, which include the killed and wounded: being live in the pool is
// not being alive in the battle.
std::array<SideCount, kSides> count_sides(const Mission& m)
{
    std::array<SideCount, kSides> sides{};
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const Agent& agent = m.get_agent(id);
        // Skips agents that are not human, such as horses, and keeps the team within 0 and 1
        // before it is used as an array index.
        if (!agent.is_human() || agent.team < 0 || agent.team >= kSides)
            continue;
        SideCount& side = sides[static_cast<size_t>(agent.team)];
        ++side.men;
        side.alive += agent.status == mission::kAgentAlive ? 1 : 0;
        side.killed += agent.status == mission::kAgentKilled ? 1 : 0;
        side.wounded += agent.status == mission::kAgentWounded ? 1 : 0;
        side.left += agent.status == mission::kAgentLeft ? 1 : 0;
        side.alarmed += (agent.ai.ai_flags & kAiAlarmed) != 0 ? 1 : 0;
        side.ai_controlled += agent.is_ai() ? 1 : 0;
        const script::Troop* troop = script::find_troop(agent.troop);
        // An agent whose troop has no record is still counted, under "none", so the troop counts
        // add up to the men.
        ++side.troops[troop ? troop->id.c_str() : "none"];
        ++side.divisions[{agent.division, troop ? troop->id.c_str() : "none"}];
    }
    return sides;
}

void mix(uint32_t& digest, const void* data, size_t size)
{
    // Read as unsigned so that a byte of 0x80 or more is not sign-extended, which would flip the
    // digest's upper bits too. The product wraps modulo 2^32: a single zero byte takes the basis
    // 0x811c9dc5 to 0x050c5d1f.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i)
        digest = (digest ^ bytes[i]) * kDigestPrime;
}

// Every agent's troop, status, health and place, bit for bit: two runs of
// one battle end with the same digest.
uint32_t battle_digest(const Mission& m)
{
    uint32_t digest = kDigestBasis;
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        const Agent& agent = m.get_agent(id);
        // Four floats side by side leave no padding, so no stray bytes reach the digest. Raw bits
        // are compared, not values: 0.0 and -0.0 give different digests.
        const std::array<float, 4> state = {agent.health, agent.position.x, agent.position.y, agent.position.z};
        // The id goes in first, so the same state held under another pool index changes the
        // digest. The order of the mixes matters as well.
        mix(digest, &id, sizeof id);
        mix(digest, &agent.troop, sizeof agent.troop);
        mix(digest, &agent.status, sizeof agent.status);
        mix(digest, state.data(), sizeof state);
    }
    return digest;
}

void print_armies(const std::array<SideCount, kSides>& sides)
{
    for (int32_t team = 0; team < kSides; ++team) {
        const SideCount& side = sides[static_cast<size_t>(team)];
        std::string troops;
        // The separator is written only once the text has something in it, giving "30 a, 20 b"; a
        // side without men prints empty brackets.
        for (const auto& [troop, count] : side.troops)
            troops += (troops.empty() ? "" : ", ") + std::to_string(count) + " " + troop;
        std::printf("Team %d: %d men (%s), %d AI-controlled, %d alarmed\n", team, side.men, troops.c_str(),
                    side.ai_controlled, side.alarmed);
        std::string divisions;
        for (const auto& [key, count] : side.divisions)
            divisions += (divisions.empty() ? "" : ", ") + std::to_string(count) + " " + key.second + " in division " +
                         std::to_string(key.first);
        std::printf("Team %d divisions: %s\n", team, divisions.c_str());
    }
}

// Each phase's frames: their time, the share of the physics step (the
// ragdolls) and how many times real time a 60 Hz frame runs.
void print_phases(const BattleFrameClock& clock)
{
    // At 60 frames a second the budget is 16.67 ms, so a mean of 4 ms prints as about 4.17 times
    // real time.
    constexpr double kFrameBudgetMs = 1000.0 / kBattleFramesPerSecond;
    for (int32_t p = 0; p < kBattlePhaseCount; ++p) {
        const auto phase = static_cast<BattlePhase>(p);
        const PhaseTimes& times = clock.times(phase);
        // A phase the battle never entered has no frames to average and gets no line.
        if (times.frames == 0)
            continue;
        std::printf("Phase %s: %.2f s of battle, frame mean %.3f ms, worst %.3f ms, physics step %.1f%%, "
                    "%.2f times real time\n",
                    battle_phase_name(phase), static_cast<double>(times.frames) / kBattleFramesPerSecond,
                    times.mean_ms(), times.worst_ms, 100.0 * times.physics_share(),
                    times.mean_ms() > 0.0 ? kFrameBudgetMs / times.mean_ms() : 0.0);
    }
}

}  // namespace

// Returns true for a battle stopped by the cap as well as for one fought out; only a failed start
// or a failed picture makes it false.
bool run_pitched_battle(uint32_t seed, float cap_seconds, int32_t army_scale, BattlePictures* pictures)
{
    // Every frame's work on this thread: the frame time is the whole frame's.
    const InlineSkeletons one_thread;
    mission::MissionCampaign campaign = make_armies_campaign(scaled_army(army_scale),
                                                             scaled_army(kSampleOutlawArmy, army_scale));
    Mission& m = *mission::mission();
    // The pictures' camera is placed, and the empty field drawn, during the start.
    mission::MissionStartListener picture_steps;
    // watch_start puts its listener on the mission; it is taken off again and passed to the start
    // as an argument. The member is set to null explicitly, since a moved-from object need not be
    // empty.
    if (pictures) {
        pictures->watch_start(m);
        picture_steps = std::move(m.start_listener);
        m.start_listener = nullptr;
    }
    if (!start_pitched_battle(std::move(campaign), army_scale, seed, picture_steps))
        return false;
    // Rounded to the nearest whole frame: 600 s is 36000 frames, and 0.01 s, or 0.6 of a frame,
    // still runs one.
    const int64_t cap_frames = std::llround(static_cast<double>(cap_seconds) * kBattleFramesPerSecond);
    std::printf("Pitched battle: %s on %s, seed %u, cap %.0f s of battle\n", kPitchedBattleTemplate, kPitchedBattleSite,
                seed, static_cast<double>(cap_seconds));
    std::array<SideCount, kSides> sides = count_sides(m);
    print_armies(sides);

    BattleFrameClock clock(m);
    int64_t frames = 0;
    // The template's trigger ends the battle once at most one team has a man
    // alive (it checks every frame, on the counts the frame before left).
    while (frames < cap_frames && !m.is_end_time_reached()) {
        if (pictures)
            pictures->before_frame(m);
        (void)clock.run_frame(kBattleFrameSeconds);
        // Counted before the picture call, so the first frame is handed over as number 1.
        ++frames;
        if (pictures)
            pictures->after_frame(m, static_cast<int32_t>(frames));
    }
    sides = count_sides(m);
    const PhaseTimes whole = clock.whole();

    const double battle_seconds = static_cast<double>(frames) / kBattleFramesPerSecond;
    // The double loss is tested first, or it would be reported as team 0's alone. The text follows
    // from the final counts, not from which loop condition failed.
    const char* end = sides[0].alive == 0 && sides[1].alive == 0 ? "neither team has a live agent"
                      : sides[0].alive == 0                      ? "team 0 has no live agent"
                      : sides[1].alive == 0                      ? "team 1 has no live agent"
                                                                 : "the cap was reached";
    std::printf("Battle ended after %.2f s of battle (%lld frames): %s\n", battle_seconds,
                static_cast<long long>(frames), end);
    for (int32_t team = 0; team < kSides; ++team) {
        const SideCount& side = sides[static_cast<size_t>(team)];
        std::printf("Team %d casualties: %d killed, %d wounded; %d alive, %d left the battle\n", team, side.killed,
                    side.wounded, side.alive, side.left);
    }
    std::printf("Ragdolls: %d made, %d purged\n", m.ragdoll_tally.made, m.ragdoll_tally.purged);
    std::printf("Ragdolls purged awake: %d\n", m.ragdoll_tally.purged_awake);
    std::printf("Frame time: mean %.3f ms, worst %.3f ms over %lld frames of Mission::update on one thread\n",
                whole.mean_ms(), whole.worst_ms, static_cast<long long>(frames));
    print_phases(clock);
    std::printf("Battle digest: %08x\n", battle_digest(m));
    if (pictures)
        std::printf("Pictures: %d drawn, %d failed\n", pictures->pictures(), pictures->failures());
    // Comes after the last read of the agents, the ragdoll tally and the digest, and leaves the
    // global mission without this battle's armies.
    m.clear();
    m.campaign = {};
    return pictures == nullptr || pictures->failures() == 0;
}

}  // namespace zyn::tools
