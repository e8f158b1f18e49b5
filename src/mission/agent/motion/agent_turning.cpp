// Heading and turning: the body's heading follows the look direction,
// under a turn-rate cap that depends on the agent's kind, footing, attack,
// weapon and speed, smoothed so a cap that rises takes effect gradually
// while one that falls takes effect at once. The AI and single-player
// bodies are instead pulled towards the look vector.
//
// Agent::contact_value holds the turn damping and Agent::contact_smoothing
// the smoothed turn-rate limit; riding_values.smoothed_turn the decaying
// sum of recent turns.

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/animation/action_numbers.h"
#include "core/context/script_registers.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "script/items/item_kind.h"

namespace zyn::mission {

namespace {

constexpr int32_t kActionKickFirst = 20;
constexpr int32_t kActionKickLast = 24;
constexpr uint32_t kWalkInputBit = 0x100;
constexpr float kRateCap = 40.0f;  // radians per second
constexpr float kClientRateCap = 20.0f;
constexpr float kAirRateCap = 16.0f;
constexpr float kReadySwingCap = 14.0f;
constexpr float kReadyThrustCapRestricted = 11.0f;
constexpr float kReadyThrustCap = 16.0f;
constexpr float kReleaseSwingCap = 7.0f;
constexpr float kUnarmedReleaseCap = 10.0f;
constexpr float kAiRateCap = 15.0f;
constexpr float kSpeedCapNumerator = 60.0f;
constexpr float kSpeedCapOffset = 0.1f;
constexpr float kMovingSpeedSquared = 0.01f;
constexpr float kDampingDecay = 4.0f;    // per second
constexpr float kDampingGrowth = 13.0f;  // per second
constexpr float kMaxDamping = 0.5f;
constexpr float kDampedLimit = 30.0f;
constexpr float kLimitRise = 5.0f;          // per second
constexpr float kSmoothedTurnDecay = 4.0f;  // per second
constexpr float kLookPullPlayer = 6.0f;
constexpr float kLookPullAi = 3.0f;
constexpr float kLookPullDot = 5.0f;
constexpr float kZeroLength = 1e-10f;

constexpr int32_t kTurnRateTrigger = -102;  // the mission template's turning trigger

// A float as a fixed-point script number: nearest, with an exact half rounding down.
int64_t to_fixed_point(float value, int32_t multiplier)
{
    const double scaled = static_cast<double>(value) * multiplier;
    const double whole = std::floor(scaled);
    return static_cast<int64_t>(whole) + (scaled - whole > 0.5 ? 1 : 0);
}

// The mission template's turning triggers may replace the cap: reg0 the
// agent, reg1 the cap; a result of 0 or more is the new cap.
float run_turn_rate_triggers(const Agent& agent, float cap)
{
    core::ScriptRegisters& registers = core::script_registers();
    const int32_t multiplier = registers.fixed_point_multiplier;
    registers.registers[0] = agent.id();
    registers.registers[1] = to_fixed_point(cap, multiplier);
    registers.trigger_result = -1;
    mission()->run_template_triggers(kTurnRateTrigger);
    if (registers.trigger_result >= 0 && multiplier != 0)
        return static_cast<float>(registers.trigger_result) / static_cast<float>(multiplier);
    return cap;
}

bool is_ranged_type(int32_t type)
{
    return type == script::kItemTypeBow || type == script::kItemTypeCrossbow || type == script::kItemTypeThrown ||
           type == script::kItemTypePistol || type == script::kItemTypeMusket;
}

// A released thrust or overswing under the advanced formula: by the weapon's weight and length.
float weapon_release_cap(const script::ItemKind* weapon, float cap)
{
    if (!weapon)
        return std::min(cap, kUnarmedReleaseCap);
    const float w = weapon->weight;
    const auto l = static_cast<float>(weapon->weapon_length);
    switch (weapon->get_type()) {
    case script::kItemTypeOneHanded:
        return std::clamp(14.0f - 1.5f * w - 0.06f * (l - 75.0f), 7.0f, 14.0f);
    case script::kItemTypeTwoHanded:
        return std::clamp(14.0f - 1.4f * w - 0.08f * (l - 90.0f), 5.0f, 11.0f);
    case script::kItemTypePolearm:
        return std::clamp(13.0f - 1.8f * w - 0.04f * (l - 140.0f), 5.0f, 11.0f);
    default:
        return std::min(cap, kReleaseSwingCap);
    }
}

}  // namespace

float Agent::update_turning(float dt)
{
    // Nothing turns.
    const int32_t lower = channels[kLowerChannel].action;
    if (status == kAgentWounded || status == kAgentKilled || lower == kActionDismount ||
        channels[kLowerChannel].requested == kActionDismount ||
        (lower >= kActionKickFirst && lower <= kActionKickLast) || control_timer.get_elapsed_seconds() < 0.0f ||
        has_mount())
        return 0.0f;
    const float before = facing_yaw;
    const core::GameContext& context = core::game_context();
    const bool as_multiplayer = config::settings::battle.bTurnAgentAsMultiplayer;
    if (controller == kControllerLocalPlayer) {
        // The player's own agent.
        const bool first_person = (control_extra & 0xFFu) != 0;
        if (context.is_multiplayer())
            turn_towards(dt, look.yaw);
        else if (first_person)
            set_facing_yaw(look.yaw);
        else if (as_multiplayer)
            turn_towards(dt, look.yaw);
        else if (attack.attack_phase != 0 || attack.defend_phase != 0 || (action_controls & ~kWalkInputBit) != 0 ||
                 crouching)
            turn_towards_look(dt);
        // Otherwise a standing player looks around without turning its body.
    } else if (kind == kAgentHuman) {
        // A horse turns as part of its movement.
        if (as_multiplayer)
            turn_towards(dt, look.yaw);
        else if (context.is_single_player())
            turn_towards_look(dt);
        else if (context.is_client())
            turn_towards(dt, look.yaw);
        else if (controller == kControllerRemotePlayer)
            turn_towards(dt, look.yaw);
        else
            turn_towards_look(dt);
    }
    return wrap_yaw(facing_yaw - before);
}

void Agent::turn_towards(float dt, float target_yaw)
{
    float& damping = contact_value;
    float& limit = contact_smoothing;
    const core::GameContext& context = core::game_context();
    // The error to the target and the damping.
    const float error = wrap_yaw(target_yaw - facing_yaw);
    damping = std::max(damping - kDampingDecay * dt, 0.0f);
    // The rate cap.
    const bool players_own = mission()->player_agent == id();
    float cap = context.is_client() && !players_own ? kClientRateCap : kRateCap;
    if (!grounded)
        cap = std::min(cap, kAirRateCap);
    // The attack being made.
    const script::ItemKind* weapon = wielded[0] >= 0 && wielded[0] < kAgentItemSlotCount
                                         ? items[static_cast<size_t>(wielded[0])].find_kind()
                                         : nullptr;
    if (!weapon || !is_ranged_type(weapon->get_type())) {
        const ActionPhase attack_action = decode_attack_action(channels[kUpperChannel].action);
        const bool swing = attack_action.direction == 1 || attack_action.direction == 2;
        const float thrust_cap = config::settings::battle.bRestrictAttacksMoreInMultiplayer ? kReadyThrustCapRestricted
                                                                                            : kReadyThrustCap;
        if (attack_action.phase == 0) {
            cap = std::min(cap, swing ? kReadySwingCap : thrust_cap);
        } else if (attack_action.phase == 1) {
            if (swing)
                cap = std::min(cap, kReleaseSwingCap);
            else if (config::settings::battle.bAdvancedTurnRateFormulaForMelee &&
                     mission_network().joined_server_version() >= kNewerRulesServerVersion)
                cap = weapon_release_cap(weapon, cap);
            else
                cap = std::min(cap, thrust_cap);
        }
    }
    // The AI and fast movement cap the rate further.
    if (controller == kControllerAi)
        cap = std::min(cap, kAiRateCap);
    const float speed_squared = local_speed[0] * local_speed[0] + local_speed[1] * local_speed[1];
    if (kind == kAgentHuman && speed_squared > kMovingSpeedSquared)
        cap = std::min(cap, kSpeedCapNumerator / (std::sqrt(speed_squared) + kSpeedCapOffset));
    const ActionTable& table = get_actions();
    for (const ActionChannel& channel : channels) {
        if (channel.action >= 0 && channel.action < table.count() &&
            (table.get(channel.action).flags & kActionNoTurning) != 0)
            cap = 0.0f;
    }
    // The mission template may set its own cap.
    cap = run_turn_rate_triggers(*this, cap);
    // The limit follows the cap.
    if (cap < limit)
        limit = cap;
    else
        limit = (1.0f - kLimitRise * dt) * limit + kLimitRise * dt * cap;
    if (limit < kDampedLimit)
        damping = std::min(damping + kDampingGrowth * dt, kMaxDamping);
    // The turn of this frame.
    const float step = limit * dt;
    const float turn = std::clamp(error, -step, step) * ((1.0f - damping) + damping * std::min(10.0f * dt, 1.0f));
    set_facing_yaw(facing_yaw + turn);
    riding_values.smoothed_turn = (1.0f - kSmoothedTurnDecay * dt) * riding_values.smoothed_turn + turn;
}

void Agent::turn_towards_look(float dt)
{
    const float pull = controller == kControllerAi ? kLookPullAi : kLookPullPlayer;
    const core::Vec4& v = look.direction;
    const float k = (std::max(facing.dot3(v), 0.0f) * kLookPullDot + pull) * dt;
    const core::Vec3 pulled{facing.x + k * v.x, facing.y + k * v.y, facing.z + k * v.z};
    const float horizontal = std::sqrt(pulled.x * pulled.x + pulled.y * pulled.y);
    if (pulled.length() < kZeroLength || horizontal < kZeroLength)
        facing = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
    else
        facing = core::Vec4{pulled.x / horizontal, pulled.y / horizontal, 0.0f, 0.0f};
    facing_yaw = std::atan2(-facing.x, facing.y);
}

}  // namespace zyn::mission
