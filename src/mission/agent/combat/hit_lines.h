#pragma once
// The lines a single player reads about the hits of his battle: the head
// shot, the damage he dealt or took (or his horse did), the casualties,
// how hard a shot was and what his proficiency gained, and the couched
// lance and speed bonus of a blow. Each shows the module's translation of
// its key when one is given, else the engine's own English text, through
// the screen messages of the UI manager.

#include <cstdint>

namespace zyn::mission {

class Agent;
class Mission;

// The colours of the lines.
constexpr uint32_t kHeadShotColour = 0xFFFFDD11;
constexpr uint32_t kReceivedDamageColour = 0xFFE0C0C0;
constexpr uint32_t kDeliveredDamageColour = 0xFFFFFEFB;
constexpr uint32_t kCouchedLanceColour = 0xFFD03030;
constexpr uint32_t kSpeedBonusColour = 0xFFFFFFFF;
constexpr uint32_t kShotDifficultyColour = 0xFFAAAAAA;
constexpr uint32_t kProficiencyGainColour = 0xFFFFDF44;
constexpr uint32_t kOwnSideKilledColour = 0xFFCC4411;
constexpr uint32_t kFriendKilledColour = 0xFFCE1180;
constexpr uint32_t kOwnSideKnockedOutColour = 0xFFCC9911;
constexpr uint32_t kFriendKnockedOutColour = 0xFFB26FDD;
constexpr uint32_t kOtherCasualtyColour = 0xFF44DDAA;

// Which damage line a hit shows, by who took it and who dealt it.
enum class DamageLine : int32_t {
    none,
    received,            // the player's agent was hit
    horse_received,      // the player's horse was hit under him
    delivered_to_horse,  // the player hit a ridden horse
    delivered,           // the player hit anyone else
    horse_charged,       // the player's horse struck someone
};

// The damage line of a hit of `victim` by `attacker` (-1: none or gone);
// the first case that applies.
[[nodiscard]] DamageLine choose_damage_line(const Mission& m, const Agent& victim, int32_t attacker);
// Shows the line with the damage rounded to the nearest whole number.
void show_damage_line(DamageLine line, float damage);
void show_head_shot_line();

// The couched lance of the player (`delivered`) or against him.
void show_couched_lance_line(bool delivered);
// The speed bonus of the player's blow in percent: "+n" above 0, "n" below.
void show_speed_bonus_line(int32_t percent);

void show_shot_difficulty_line(float difficulty);
// The player's troop gained proficiency: by exactly 1, or by more.
void show_proficiency_gain_line(int32_t proficiency, int32_t gain, int32_t now);

// A casualty line: `victim` fell to the troop `killer_troop` (-1: to no
// troop), killed or knocked out, coloured by its side as the player's
// live agent sees it.
void show_casualty_line(const Mission& m, const Agent& victim, int32_t killer_troop, bool knocked_out);

}  // namespace zyn::mission
