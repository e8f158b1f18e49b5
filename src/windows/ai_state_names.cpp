/*
 * Turns an agent's AI numbers and flag bits into words to show. Behaviours and states index fixed
 * tables through one range-checked lookup, while look and move flags are put together from a verb,
 * a target word and, for movement, suffixes. The functions keep no state and return a new string.
 */
#include "windows/ai_state_names.h"

#include <array>
#include <string>

namespace zyn::windows {

namespace {

constexpr const char* kInvalid = "invalid";

// The position in the table is the behaviour's number, so a new name goes in at its number; 0 and
// 13 both read "hold".
constexpr std::array<const char*, 16> kBehaviorNames = {
    "hold",
    "go to position",
    "mount",
    "dismount",
    "melee",
    "ranged",
    "ranged horseback",
    "charge horseback",
    "maneuver horseback",
    "flock",
    "race",
    "patrol",
    "no enemies",
    "hold",
    "horse run away",
    "run away",
};
constexpr std::array<const char*, 9> kCombatStateNames = {
    "free", "preparing", "parrying", "readying", "releasing", kInvalid, kInvalid, "blocking", "ranged maneauvering",
};
constexpr int32_t kSeekingState = 7;
constexpr std::array<const char*, 4> kRangedTargetStateNames = {"not in sight", "in sight", "near allies",
                                                                "wrong angle"};

// AgentAi look and move flags.
constexpr int32_t kTargetPosition = 0x1;
constexpr int32_t kTargetAgent = 0x2;
constexpr int32_t kAimingOrRunning = 0x20;
constexpr int32_t kApproaching = 0x80;
constexpr int32_t kCharging = 0x200;

template <size_t N>
[[nodiscard]] core::EngineString name_from(const std::array<const char*, N>& names, int32_t index)
{
    if (index < 0 || index >= static_cast<int32_t>(N))
        return core::EngineString(kInvalid);
    return core::EngineString(names[static_cast<size_t>(index)]);
}

[[nodiscard]] const char* target_word(int32_t flags, const char* none)
{
    // Position is tested first and wins when both bits are set: flags 0x3 give "position".
    if ((flags & kTargetPosition) != 0)
        return "position";
    if ((flags & kTargetAgent) != 0)
        return "agent";
    return none;
}

}  // namespace

core::EngineString ai_behavior_name(int32_t behavior) { return name_from(kBehaviorNames, behavior); }

core::EngineString ai_combat_state_name(int32_t state, bool ranged)
{
    // Comes before the lookup, whose entry 7 is "blocking" and cannot tell the weapon apart.
    if (state == kSeekingState && ranged)
        return core::EngineString("seeking");
    return name_from(kCombatStateNames, state);
}

core::EngineString ai_ranged_target_state_name(int32_t state) { return name_from(kRangedTargetStateNames, state); }

core::EngineString ai_look_flags_text(int32_t flags)
{
    std::string text = (flags & kAimingOrRunning) != 0 ? "aiming at " : "looking at ";
    text += target_word(flags, "nothing");
    return core::EngineString(text.c_str());
}

core::EngineString ai_move_flags_text(int32_t flags)
{
    // 0x2A1 holds 0x1, 0x20, 0x80 and 0x200, and gives "running to position, approaching,
    // charging"; 0 gives "walking to nowhere".
    std::string text = (flags & kAimingOrRunning) != 0 ? "running to " : "walking to ";
    text += target_word(flags, "nowhere");
    if ((flags & kApproaching) != 0)
        text += ", approaching";
    if ((flags & kCharging) != 0)
        text += ", charging";
    return core::EngineString(text.c_str());
}

}  // namespace zyn::windows
