#pragma once
// The armies of the battle runner's pitched battle: two parties of the
// Sample's swordsmen, archers and riders (the kingdom's, and the outlaws'
// in their own colours), standing in for the campaign's,
// with no main party and no player troop, so that every agent of the battle
// is AI-controlled. The Sample's pitched-battle template spawns them, each
// kind from a group of its own side, alarmed from the start.

#include <array>
#include <cstdint>
#include <vector>

#include "mission/mission_campaign.h"
#include "mission/start/mission_start_steps.h"

namespace zyn::mission {
class Agent;
class Mission;
}  // namespace zyn::mission

namespace zyn::tools {

// The runner's frames: a fixed step of a 60 Hz display.
inline constexpr float kBattleFrameSeconds = 1.0f / 60.0f;
inline constexpr int32_t kBattleFramesPerSecond = 60;
inline constexpr int32_t kAiAlarmed = 0x1;  // the AI's alarm bit (AgentAi::ai_flags)

inline constexpr const char* kPitchedBattleTemplate = "mt_sample_pitched_battle";
inline constexpr const char* kPitchedBattleSite = "scn_sample_battlefield";

// One stack of an army: a troop by id and how many of it.
struct ArmyStack {
    const char* troop;
    int32_t count;
};

// Each side's army: 50 men, most of them on foot with sword and shield.
inline constexpr std::array<ArmyStack, 3> kSampleArmy = {{
    {"trp_sample_infantry", 30},
    {"trp_sample_archer", 14},
    {"trp_sample_cavalry", 6},
}};
// The pitched battle's second side: the same army in the outlaws' colours
// (troops equal to the kingdom's but for the look of their gear).
inline constexpr std::array<ArmyStack, 3> kSampleOutlawArmy = {{
    {"trp_sample_outlaw_infantry", 30},
    {"trp_sample_outlaw_archer", 14},
    {"trp_sample_outlaw_cavalry", 6},
}};

// The two sides' parties: party 0 (team 0) and party 1 (team 1), each the
// army given (the first form: both the same army). Stacks whose troop the
// module lacks are left out. Making them gives every troop its default
// division, as a new campaign does.
inline constexpr int32_t kArmiesPartyCount = 2;
[[nodiscard]] mission::MissionCampaign make_armies_campaign(const std::vector<ArmyStack>& army);
[[nodiscard]] mission::MissionCampaign make_armies_campaign(const std::vector<ArmyStack>& first,
                                                            const std::vector<ArmyStack>& second);

// While it lives, skeletons are evaluated inline in the frame that moves
// them, on this thread; then threaded again if they were.
class InlineSkeletons {
public:
    InlineSkeletons();
    ~InlineSkeletons();
    InlineSkeletons(const InlineSkeletons&) = delete;
    InlineSkeletons& operator=(const InlineSkeletons&) = delete;

private:
    bool m_threaded;
};

// An army (the Sample's first by default) with every count multiplied by
// `scale` (1 or more).
[[nodiscard]] std::vector<ArmyStack> scaled_army(int32_t scale);
[[nodiscard]] std::vector<ArmyStack> scaled_army(const std::array<ArmyStack, 3>& army, int32_t scale);

// Every random source a mission draws from (the engine's C-runtime
// sequence, the C library's own, the scripts' random engine) starts from `seed`.
void seed_randomness(uint32_t seed);

// Prepares and starts the pitched-battle template on the battlefield with
// the campaign's armies (the template's group counts multiplied by `scale`
// for this start only), the campaign handed to the mission; the caller puts
// back a game without parties (Mission::campaign = {}) after clearing it.
// Every random source the mission draws from (the engine's C-runtime
// sequence, the C library's own, the scripts' random engine) starts from
// `seed`. False, with a message on stderr, when the module lacks the
// template or the site.
// `also_told` hears every step of the start as well (the pictures' camera).
[[nodiscard]] bool start_pitched_battle(mission::MissionCampaign campaign, int32_t scale, uint32_t seed,
                                        const mission::MissionStartListener& also_told = {});

// The site whose id is the text, -1 when the module has none.
[[nodiscard]] int32_t find_site_by_id(const char* id);

// The first live human of a team, -1 when there is none.
[[nodiscard]] int32_t find_team_human(const mission::Mission& m, int32_t team);

// Puts the agent on the ground at (x, y), facing and looking along the yaw.
void place_agent(mission::Agent& agent, float x, float y, float yaw);

}  // namespace zyn::tools
