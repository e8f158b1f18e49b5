/*
 * Stages a one-against-one fight inside the normal pitched battle and prints how the AI handles
 * it. run_ai_duel starts the battle with a single foot soldier in each party, finds the two men by
 * team, moves them to the middle of the field and then only advances the mission and reports.
 * Everything happens in the one global mission, so each way out after a successful start clears it
 * and empties its campaign.
 */
#include "battle_ai_duel.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "battle_armies.h"
#include "core/math/math_constants.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "script/items/item_kind.h"

namespace zyn::tools {

namespace {

using mission::Agent;
using mission::Mission;

constexpr float kApart = 20.0f;  // metres between the two at the start
constexpr float kHalfTurn = core::kPi;
// Fixed, so that repeated duels start from the same random sequences.
constexpr uint32_t kDuelSeed = 1;

const char* status_name(int32_t status)
{
    switch (status) {
    case mission::kAgentAlive:
        return "alive";
    case mission::kAgentWounded:
        return "wounded";
    case mission::kAgentKilled:
        return "killed";
    case mission::kAgentLeft:
        return "left the battle";
    default:
        return "not spawned";
    }
}

// Joins the item ids of the filled weapon slots with commas. A slot without an item kind is
// skipped, and a man with no filled slot gives "none".
std::string equipment(const Agent& agent)
{
    std::string text;
    for (int32_t slot = 0; slot < mission::kWeaponSlotCount; ++slot) {
        const script::ItemKind* kind = agent.items[static_cast<size_t>(slot)].find_kind();
        if (kind)
            text += (text.empty() ? "" : ", ") + std::string(kind->id.c_str());
    }
    return text.empty() ? "none" : text;
}

// Measured on the ground plane only: offsets of 3 and 4 give 5 whatever the difference in height,
// so on a slope the two are farther apart than this says.
float distance(const Agent& a, const Agent& b)
{
    const float dx = a.position.x - b.position.x;
    const float dy = a.position.y - b.position.y;
    return std::sqrt(dx * dx + dy * dy);
}

// Describes the first agent; the second serves only for the distance and its number. The callers
// therefore call it twice with the two swapped.
void print_second(double seconds, const Agent& agent, const Agent& other)
{
    std::printf("  %.2f s: agent %d (team %d): behaviour %d, combat state %d, alarm %d, %s with %.0f hp, %.2f m from "
                "agent %d\n",
                seconds, agent.id(), agent.team, agent.ai.behaviour, agent.ai.combat_state,
                (agent.ai.ai_flags & kAiAlarmed) != 0 ? 1 : 0, status_name(agent.status),
                static_cast<double>(agent.health), static_cast<double>(distance(agent, other)), other.id());
}

}  // namespace

bool run_ai_duel(int32_t frames)
{
    // Needs a name to last until the function returns; an unnamed object would put the threading
    // setting back at once.
    const InlineSkeletons one_thread;
    // One swordsman a side: the army's first stack alone.
    if (!start_pitched_battle(make_armies_campaign(std::vector<ArmyStack>{ArmyStack{kSampleArmy[0].troop, 1}}), 1,
                              kDuelSeed))
        return false;
    Mission& m = *mission::mission();
    const int32_t first = find_team_human(m, 0);
    const int32_t second = find_team_human(m, 1);
    // A started battle can still lack the men: make_armies_campaign drops a stack whose troop is
    // unknown, and start_pitched_battle does not check for that.
    if (first < 0 || second < 0) {
        std::fprintf(stderr, "zyn_battle: the AI duel needs a man of %s on each side\n", kSampleArmy[0].troop);
        m.clear();
        m.campaign = {};
        return false;
    }
    Agent& a = m.get_agent(first);
    Agent& b = m.get_agent(second);
    // Midway between the armies' places, facing each other; calm until
    // their AI sees the enemy and raises the alarm itself.
    const float x = 0.5f * (a.position.x + b.position.x);
    // Both midpoint coordinates are worked out before either man is moved, since place_agent
    // overwrites the positions they come from.
    const float y = 0.5f * (a.position.y + b.position.y);
    // With a midpoint y of 100 the first man stands at 90 and the second at 110, on the same x.
    // Yaw 0 looks towards larger y, so the second needs the half turn.
    place_agent(a, x, y - 0.5f * kApart, 0.0f);
    place_agent(b, x, y + 0.5f * kApart, kHalfTurn);
    a.ai.ai_flags &= ~kAiAlarmed;
    b.ai.ai_flags &= ~kAiAlarmed;
    std::printf("AI duel: agent %d (team %d, %s) and agent %d (team %d, %s), %.2f m apart, for at most %d frames\n",
                a.id(), a.team, equipment(a).c_str(), b.id(), b.team, equipment(b).c_str(),
                static_cast<double>(distance(a, b)), frames);
    print_second(0.0, a, b);
    print_second(0.0, b, a);
    int32_t frame = 0;
    // With zero or fewer frames nothing is advanced, and just the opening and closing lines are
    // printed.
    while (frame < frames && a.is_alive() && b.is_alive()) {
        m.update(kBattleFrameSeconds, true);
        ++frame;
        // Reports on each 60th frame and also on the frame in which a man falls, so a fall at
        // frame 90 is shown at 1.50 s. If both happen in one frame it is still reported once.
        if (frame % kBattleFramesPerSecond == 0 || !a.is_alive() || !b.is_alive()) {
            const double seconds = static_cast<double>(frame) / kBattleFramesPerSecond;
            print_second(seconds, a, b);
            print_second(seconds, b, a);
        }
    }
    std::printf("AI duel over after %.2f s of battle (%d frames): agent %d %s, agent %d %s\n",
                static_cast<double>(frame) / kBattleFramesPerSecond, frame, a.id(), status_name(a.status), b.id(),
                status_name(b.status));
    m.clear();
    m.campaign = {};
    return true;
}

}  // namespace zyn::tools
