/*
 * Picks, words and colours the combat messages shown to the player. A damage message takes two
 * steps: choose_damage_line compares victim and attacker with the player's agent and mount, and
 * show_damage_line turns the chosen case into text. All the texts pass through format_of, which
 * looks up a translation by key, and then through one of the two show_line overloads. Nothing is
 * remembered between calls.
 */
#include "mission/agent/combat/hit_lines.h"

#include <cmath>

#include "core/log/log.h"
#include "core/text/attribute_names.h"
#include "core/text/engine_string.h"
#include "core/text/language_table.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr int32_t kRelationFriend = 1;

// A key and the engine's own text for it, used when the module's
// translation is missing or takes other arguments.
struct LineText {
    const char* key;
    const char* original;
};

constexpr LineText kHeadShot{"ui_head_shot", "Head shot!"};
constexpr LineText kReceived{"ui_received_number_damage", "Received %d damage."};
constexpr LineText kHorseReceived{"ui_horse_received_number_damage", "Horse received %d damage."};
constexpr LineText kDeliveredToHorse{"ui_delivered_number_damage_to_horse", "Delivered %d damage to horse."};
constexpr LineText kDelivered{"ui_delivered_number_damage", "Delivered %d damage."};
constexpr LineText kHorseCharged{"ui_horse_charged_for_number_damage", "Horse charged for %d damage."};
constexpr LineText kCouchedDelivered{"ui_delivered_couched_lance_damage", "Delivered couched lance damage!"};
constexpr LineText kCouchedReceived{"ui_received_couched_lance_damage", "Received couched lance damage!"};
constexpr LineText kSpeedBonusPlus{"ui_speed_bonus_plus", "Speed bonus: +%d%%"};
constexpr LineText kSpeedBonus{"ui_speed_bonus", "Speed bonus: %d%%"};
constexpr LineText kShotDifficulty{"ui_shot_difficulty", "Shot difficulty: %.2f"};
constexpr LineText kImprovedTo{"ui_you_have_improved_your_proficiency_in_value_to_number",
                               "You have improved your proficiency in %s to %d."};
constexpr LineText kImprovedBy{"ui_your_proficiency_in_value_has_improved_by_number_to_number",
                               "Your proficiency in %s has improved by %d to %d."};
constexpr LineText kKilledBy{"ui_value_killed_by_value", "%s killed by %s."};
constexpr LineText kFellDead{"ui_value_fell_dead", "%s fell dead."};
constexpr LineText kKnockedOutBy{"ui_value_knocked_unconscious_by_value", "%s knocked unconscious by %s."};
constexpr LineText kFellUnconscious{"ui_value_fell_unconscious", "%s fell unconscious."};

// Passing the original text along gives the lookup something to fall back on, and its conversions
// set the arguments a translation may take.
const char* format_of(const LineText& text)
{
    return core::language_table().find_format(core::EngineString(text.key), text.original);
}

// No formatting runs in this overload, so it suits only texts without conversions.
void show_line(const LineText& text, uint32_t colour)
{
    core::show_screen_message(core::EngineString(format_of(text)), colour);
}

// The arguments must match the conversions of the original text in number, order and type: int32_t
// for %d, double for %.2f, a C string for %s.
template <typename... Args>
void show_line(const LineText& text, uint32_t colour, Args... args)
{
    core::show_screen_message(core::EngineString::format(format_of(text), args...), colour);
}

// The player's agent while it is in the mission, fallen or not.
const Agent* live_player_agent(const Mission& m)
{
    // The id is tested before the agent is looked up, and callers must expect null when the player
    // has no live agent.
    return m.player_agent >= 0 && m.is_live_agent(m.player_agent) ? &m.get_agent(m.player_agent) : nullptr;
}

const char* troop_name(int32_t troop)
{
    // An index outside the troop table gives an empty name instead of reaching past the table.
    return troop >= 0 && troop < script::troop_count() ? script::get_troop(troop).get_name().c_str() : "";
}

}  // namespace

// The order settles overlaps. A player who hurts himself reads "received", and one who strikes the
// horse he is riding reads the horse's line, not a delivered one. The cases for the player himself
// compare ids only, so they hold even when his agent is no longer live; the mount cases need the
// live agent.
DamageLine choose_damage_line(const Mission& m, const Agent& victim, int32_t attacker)
{
    const Agent* player = live_player_agent(m);
    const int32_t player_id = m.player_agent;
    if (player_id >= 0 && victim.id() == player_id)
        return DamageLine::received;
    if (player && player->has_mount() && player->mount == victim.id())
        return DamageLine::horse_received;
    if (player_id >= 0 && attacker == player_id)
        return !victim.is_human() && victim.has_rider() ? DamageLine::delivered_to_horse : DamageLine::delivered;
    // The test for a negative attacker keeps "no attacker" from being compared with the mount's
    // id.
    if (player && player->has_mount() && attacker >= 0 && player->mount == attacker)
        return DamageLine::horse_charged;
    return DamageLine::none;
}

void show_damage_line(DamageLine line, float damage)
{
    const int32_t number = static_cast<int32_t>(std::lround(damage));
    switch (line) {
    case DamageLine::received:
        show_line(kReceived, kReceivedDamageColour, number);
        break;
    case DamageLine::horse_received:
        show_line(kHorseReceived, kReceivedDamageColour, number);
        break;
    case DamageLine::delivered_to_horse:
        show_line(kDeliveredToHorse, kDeliveredDamageColour, number);
        break;
    case DamageLine::delivered:
        show_line(kDelivered, kDeliveredDamageColour, number);
        break;
    case DamageLine::horse_charged:
        show_line(kHorseCharged, kDeliveredDamageColour, number);
        break;
    case DamageLine::none:
        break;
    }
}

void show_head_shot_line() { show_line(kHeadShot, kHeadShotColour); }

void show_couched_lance_line(bool delivered)
{
    show_line(delivered ? kCouchedDelivered : kCouchedReceived, kCouchedLanceColour);
}

void show_speed_bonus_line(int32_t percent)
{
    // The plus sign is part of the text, while a minus comes from the number itself: 12 shows
    // "+12%", -8 shows "-8%" and 0 shows "0%".
    show_line(percent > 0 ? kSpeedBonusPlus : kSpeedBonus, kSpeedBonusColour, percent);
}

void show_shot_difficulty_line(float difficulty)
{
    show_line(kShotDifficulty, kShotDifficultyColour, static_cast<double>(difficulty));
}

void show_proficiency_gain_line(int32_t proficiency, int32_t gain, int32_t now)
{
    const char* name = core::get_proficiency_name(proficiency).c_str();
    // A gain of 0 or less shows nothing. A gain of 1 names only the new value, while a gain of 3
    // to 120 reads "improved by 3 to 120".
    if (gain == 1)
        show_line(kImprovedTo, kProficiencyGainColour, name, now);
    else if (gain > 1)
        show_line(kImprovedBy, kProficiencyGainColour, name, gain, now);
}

void show_casualty_line(const Mission& m, const Agent& victim, int32_t killer_troop, bool knocked_out)
{
    if (victim.troop < 0)
        return;  // a horse has no name to show
    const Agent* player = live_player_agent(m);
    uint32_t colour = kOtherCasualtyColour;
    // The team is tested before the relation, so a team mate gets the own-side colour whatever the
    // relation says. Without a live player agent every casualty keeps the neutral colour.
    if (player && player->team == victim.team)
        colour = knocked_out ? kOwnSideKnockedOutColour : kOwnSideKilledColour;
    else if (player && m.get_agent_relation(victim.id(), player->id()) == kRelationFriend)
        colour = knocked_out ? kFriendKnockedOutColour : kFriendKilledColour;
    const char* name = troop_name(victim.troop);
    // Only a negative killer selects the texts without a killer.
    if (killer_troop >= 0)
        show_line(knocked_out ? kKnockedOutBy : kKilledBy, colour, name, troop_name(killer_troop));
    else
        show_line(knocked_out ? kFellUnconscious : kFellDead, colour, name);
}

}  // namespace zyn::mission
