// The legs' actions: from the agent's velocity in its own frame, a gait
// (stand, walk, run) kept with hysteresis, and one of the walking or
// running actions for the direction class, the weapon stance and an upper
// body turned to one side; the stand and turn-in-place actions; and a
// rider's actions from its horse's gait.

#include <cmath>

#include "config/battle_settings.h"
#include "core/math/vec2.h"
#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/agent/motion/foot_fitness.h"
#include "mission/agent/wielded_items.h"
#include "mission/mission.h"
#include "resources/animation/skeleton_animator.h"
#include "scene/entities/entity.h"
#include "scene/entities/skeleton_entity_animator.h"

namespace zyn::mission {

namespace {

constexpr uint32_t kAgentMovementActionsGaitMask = 0x7;
constexpr int32_t kGaitStand = 0;
constexpr int32_t kGaitWalk = 1;
constexpr int32_t kGaitRun = 2;
// Negative so that it is never written to the movement flags: the last real gait survives a crouch
// and is the starting point afterwards.
constexpr int32_t kGaitCrouched = -1;
// [lower, upper] speed of each gait; the overlaps give the hysteresis.
constexpr float kGaitBands[3][2] = {{-10000.0f, 0.3f}, {0.27f, 2.32f}, {2.27f, 10000.08f}};
constexpr float kRunTargetShare = 0.1f;
constexpr int32_t kStandUpAction = 124;
constexpr float kWalkReference = 1.5f;
// With scale 1, pathfinding 0 gives a run reference of 2.1 and pathfinding 30 gives 4.2, since 30
// is added to the level before multiplying.
constexpr float kRunReferencePerLevel = 2.1f / 30.0f;
constexpr float kBackwardRunShare = 0.7f;
constexpr float kMaxMoveRatio = 1.8f;
constexpr float kStillRatio = 0.001f;
constexpr float kTurnThreshold = 0.01f;
constexpr uint32_t kCapabilityStanceBits = 0x70;  // of the high half: a one-handed stance for a crossbow or musket
constexpr uint64_t kFlagTwoHandedStance = 0x200000;
constexpr uint32_t kBraceFlag = 0x20000;  // high half of the item flags
constexpr int32_t kAiAlarmed = 0x1;
constexpr uint32_t kTemplateAlertFlags = 0x3;
constexpr uint64_t kLanceFlag = 1ull << 31;
constexpr float kCouchSpeed = 6.5f;
constexpr int32_t kHorseStanding = 553;
constexpr float kEstimateLimit = 1000.0f;

// The values index the rows of kWalkTable and kRunTable, so the order here and there must stay the
// same.
enum DirectionClass : int32_t {
    kClassForward,
    kClassBackward,
    kClassForwardDiagonalPositive,
    kClassForwardDiagonalOther,
    kClassBackwardDiagonalPositive,
    kClassBackwardDiagonalOther,
    kClassSidewaysPositive,
    kClassSidewaysOther,
};

// Columns: turned -1, turned 1, stance 1, 2, 3, other (-1 for the forward
// walk: the agent's own walk action).
constexpr int32_t kWalkTable[8][6] = {
    {79, 78, 75, 76, 77, -1},       {85, 84, 81, 82, 83, 80},       {103, 102, 99, 101, 100, 98},
    {109, 108, 105, 107, 106, 104}, {121, 120, 117, 119, 118, 116}, {115, 114, 111, 113, 112, 110},
    {91, 90, 87, 89, 88, 86},       {97, 96, 93, 95, 94, 92},
};
constexpr int32_t kRunTable[8][6] = {
    {31, 30, 27, 28, 29, 26}, {49, 48, 45, 46, 47, 44}, {37, 36, 33, 34, 35, 32}, {43, 42, 39, 40, 41, 38},
    {55, 54, 51, 52, 53, 50}, {61, 60, 57, 58, 59, 56}, {67, 66, 63, 65, 64, 62}, {73, 72, 69, 71, 70, 68},
};
constexpr int32_t kTurnRight[4] = {12, 14, 16, 18};  // stance other, 1, 2, 3: turning with tau < -0.01
constexpr int32_t kTurnLeft[4] = {13, 15, 17, 19};

// A component under half the other is ignored. Side 1 with forward 3 is plain forward, 2 with 2 is
// a diagonal, and 3 with 1 is sideways. Zero input would land in the last class, but the caller
// asks only when walking or running.
int32_t direction_class(float side, float forward)
{
    if (std::fabs(side) < 0.5f * std::fabs(forward))
        return forward > 0.0f ? kClassForward : kClassBackward;
    const bool positive = side > 0.0f;
    if (forward > 0.5f * std::fabs(side))
        return positive ? kClassForwardDiagonalPositive : kClassForwardDiagonalOther;
    if (-forward > 0.5f * std::fabs(side))
        return positive ? kClassBackwardDiagonalPositive : kClassBackwardDiagonalOther;
    return positive ? kClassSidewaysPositive : kClassSidewaysOther;
}

// A turned upper body wins over the weapon stance, so those two columns serve every stance.
int32_t column(int32_t turned, int32_t stance)
{
    if (turned == -1)
        return 0;
    if (turned == 1)
        return 1;
    if (stance >= 1 && stance <= 3)
        return stance + 1;
    return 5;
}

int32_t stance_index(int32_t stance) { return stance >= 1 && stance <= 3 ? stance : 0; }

constexpr float kUpperWeightForTurn = 0.05f;
constexpr float kTurnedBodyAngle = 0.5f;  // radians the upper body's root leans to one side
constexpr int32_t kRootBone = 0;

// The side the upper body's action turns the body to: where the root bone's
// up axis leans in the playing sequence, at the upper channel's progress
// (-1 the one way, 1 the other, 0 straight or without an upper action).
int32_t upper_body_turn(const Agent& agent)
{
    const ActionChannel& upper = agent.channels[kUpperChannel];
    const resources::SkeletonAnimator* skeleton = agent.entity && agent.entity->animator
                                                      ? agent.entity->animator->skeleton()
                                                      : nullptr;
    // Each of these leaves nothing to sample, or an upper action blended in too faintly to matter,
    // and the legs then stay straight.
    if (upper.action < 0 || upper.sequence < 0 || !skeleton || agent.upper_blend_weight <= kUpperWeightForTurn)
        return 0;
    const ActionTable& table = agent.get_actions();
    if (upper.action >= table.count() || upper.sequence >= table.get(upper.action).sequence_count)
        return 0;
    const resources::AnimRange& range = table.get(upper.action).sequence(upper.sequence).animation;
    const core::Vec4 up = skeleton->sample_bone_frame(range, kRootBone, upper.progress).u;
    const core::Vec2 lean = core::Vec2{up.x, up.y}.normalized();  // (0, 1) when it stands straight up
    // The angle is measured from the forward lean (0, 1). A lean of (-1, 0) gives about 1.57 and
    // so -1, and (1, 0) gives 1; anything within about 29 degrees counts as straight.
    const float angle = std::atan2(-lean.x, lean.y);
    return angle > kTurnedBodyAngle ? -1 : angle < -kTurnedBodyAngle ? 1 : 0;
}

}  // namespace

// Returns 0 to 3, and 0 only with empty hands. A polearm is 2 with the other hand free; with
// something in it, the polearm falls through to the melee test and becomes 3 or 1 by its flag.
int32_t Agent::get_weapon_stance() const
{
    const script::ItemKind* weapon = wielded_kind(*this, 0);
    if (!weapon)
        return 0;
    const int32_t type = weapon->get_type();
    const bool shield_empty = wielded_kind(*this, 1) == nullptr;
    if (type == script::kItemTypePolearm && shield_empty)
        return 2;
    if (is_melee_type(type))
        return (weapon->flags & kFlagTwoHandedStance) != 0 ? 3 : 1;
    if (type == script::kItemTypeCrossbow || type == script::kItemTypeMusket)
        return (capability_high(weapon) & kCapabilityStanceBits) != 0 ? 1 : 2;
    return 1;
}

bool Agent::choose_movement_action(float side, float forward)
{
    return choose_movement_action(side, forward, read_foot_fitness(*this).pathfinding);
}

// The result tells whether the lower channel took the action. The move value, forced duration and
// gait bits are updated even when it did not.
bool Agent::choose_movement_action(float side, float forward, float pathfinding)
{
    const int32_t stance = get_weapon_stance();
    const float speed = std::sqrt(side * side + forward * forward);
    float reference = scale;
    // The gait with hysteresis.
    int32_t gait = static_cast<int32_t>(movement_flags & kAgentMovementActionsGaitMask);
    // The gait bits can hold up to 7, but kGaitBands has only three rows.
    if (gait > kGaitRun)
        gait = kGaitRun;
    // Unlike the horse's, this gait may cross several bands in one call: standing at speed 3 goes
    // straight to running. The overlap makes the loop end, as a speed low enough to leave running
    // (below 2.27) is under walking's upper bound of 2.32. At 2.3 a walker keeps walking and a
    // runner keeps running.
    for (;;) {
        while (gait < kGaitRun && speed > kGaitBands[gait][1])
            ++gait;
        if (gait > kGaitStand && speed < kGaitBands[gait][0]) {
            --gait;
            continue;
        }
        break;
    }
    // Walking towards a running target already runs.
    if (gait == kGaitWalk) {
        const float target = std::sqrt(target_velocity[0] * target_velocity[0] +
                                       target_velocity[1] * target_velocity[1]);
        // This is the cosine between the target and the current velocity; the 0.001 keeps a zero
        // target from dividing by zero. Above 0.1 the two are within about 84 degrees, so only a
        // target well off the present course leaves the agent walking.
        const float along = (target_velocity[0] * side + target_velocity[1] * forward) / (target * speed + 0.001f);
        if (along > kRunTargetShare && target > kGaitBands[kGaitWalk][1])
            gait = kGaitRun;
    }
    // A crouch, or standing up from one.
    const ActionChannel& lower = channels[kLowerChannel];
    // The stand-up action counts as crouched until 99 percent done, but only while the agent stays
    // still; any movement breaks off into the normal gaits.
    if (config::settings::battle.bCanCrouch &&
        (crouching != 0 ||
         (lower.action == kStandUpAction && lower.progress < 0.99f && side == 0.0f && forward == 0.0f)))
        gait = kGaitCrouched;
    // The turned-body variant steps towards the upper body's turn, one step
    // a cooldown, so a short twist does not flick the legs back and forth.
    const int32_t turn = upper_body_turn(*this);
    if (turn != animation_value &&
        movement_action_timer.get_elapsed_seconds() > config::settings::battle.fStrafeCooldown) {
        // Going from -1 to 1 passes through 0 and so needs two cooldowns.
        animation_value += turn > animation_value ? 1 : -1;
        movement_action_timer.reset();
    }
    const int32_t turned = animation_value;
    bool accepted = false;
    if (gait == kGaitWalk || gait == kGaitRun) {
        const int32_t row = direction_class(side, forward);
        const int32_t col = column(turned, stance);
        int32_t action = 0;
        if (gait == kGaitWalk) {
            reference = kWalkReference * scale;
            action = kWalkTable[row][col];
            // Only the forward walk without a turned body or a weapon stance holds -1, and there
            // the agent's own walk action is used.
            if (action == -1)
                action = walk_action;
        } else {
            reference = (pathfinding + 30.0f) * scale * kRunReferencePerLevel;
            // Running backward with scale 1 and pathfinding 0 lowers the reference from 2.1 to
            // 1.47, so the legs move faster for the same speed.
            if (forward < -0.1f)
                reference *= kBackwardRunShare;
            action = kRunTable[row][col];
        }
        accepted = set_action(kLowerChannel, action);
    } else {
        const Mission& owner = *mission();
        const bool first_person = (control_extra & 0xff) != 0 && owner.player_agent == id();
        if (gait == kGaitCrouched || first_person) {
            accepted = choose_stand_action();
        } else if (smoothed_turn < -kTurnThreshold) {
            accepted = set_action(kLowerChannel, kTurnRight[stance_index(stance)]);
        } else if (smoothed_turn > kTurnThreshold) {
            accepted = set_action(kLowerChannel, kTurnLeft[stance_index(stance)]);
        } else {
            accepted = choose_stand_action();
        }
    }
    // Walking at 2.25 with scale 1 gives 1.5 and a forced duration of about 0.67. The ratio stops
    // at 1.8, beyond which the legs no longer speed up. Standing gaits use the bare scale as
    // reference.
    move_value = std::min(speed / reference, kMaxMoveRatio);
    channels[kLowerChannel].forced_duration = move_value <= kStillRatio ? 1.0f : 1.0f / move_value;
    if (gait >= 0)
        movement_flags = (movement_flags & ~kAgentMovementActionsGaitMask) | static_cast<uint32_t>(gait);
    return accepted;
}

bool Agent::choose_stand_action()
{
    // Updated ahead of the early return so that the turn intensity stays current even when no
    // action is chosen; the brace test below reads it.
    look.update_turn_intensity(look.yaw);
    const ActionChannel& lower = channels[kLowerChannel];
    // A lower action with a priority is left to play on, and riders get their legs from
    // choose_riding_actions instead.
    if (!is_human() || has_mount() || lower.priority() != 0)
        return false;
    const bool c = crouching != 0;
    const script::ItemKind* weapon = wielded_kind(*this, 0);
    int32_t action = 0;
    switch (get_weapon_stance()) {
    case 1:
        action = c ? 467 : 8;
        break;
    case 2:
        // Within stance 2 the crossbow has its own pair. Other weapons use 476 when crouched,
        // flagged for it and turning slowly enough; the minimum of 0.01 lets an agent that holds
        // still brace even with the limit set to zero.
        if (weapon && weapon->get_type() == script::kItemTypeCrossbow)
            action = c ? 470 : 11;
        else if (!c)
            action = 10;
        else
            action = (item_flags_high(weapon) & kBraceFlag) != 0 &&
                             look.turn_intensity < std::max(config::settings::battle.fBraceRotationLimit, 0.01f)
                         ? 476
                         : 469;
        break;
    case 3:
        action = c ? 468 : 9;
        break;
    default: {
        const Mission& owner = *mission();
        // Empty-handed agents take the ready pose when alarmed, in multiplayer, or as the player
        // in a mission whose template asks for it. Otherwise idle_action plays, crouched or not.
        const bool alert = (ai.ai_flags & kAiAlarmed) != 0 ||
                           (owner.player_agent == id() && (owner.template_flags & kTemplateAlertFlags) != 0) ||
                           core::game_context().is_multiplayer();
        action = alert ? (c ? 466 : 7) : idle_action;
        break;
    }
    }
    // While crouched or still rising, the pose goes to the upper channel so that it does not
    // replace the legs' action.
    const bool upper = c || (lower.action == kStandUpAction && lower.progress < 0.99f);
    return set_action(upper ? kUpperChannel : kLowerChannel, action);
}

// The rider's legs copy what the horse's lower channel plays now, so the horse's action has to be
// chosen first to match in the same step. Actions 554 to 557 are the horse's forward gaits, 560
// its jump, 562 and 563 its turns in place; standing and backing keep the default 125.
void Agent::choose_riding_actions()
{
    if (!has_mount())
        return;
    const Agent& horse = get_mount();
    int32_t lower = 125;
    switch (horse.channels[kLowerChannel].action) {
    case 554:
        lower = 126;
        break;
    case 555:
        lower = 129;
        break;
    case 556:
        lower = 130;
        break;
    case 557:
        lower = 131;
        break;
    case 559:
        lower = 134;
        break;
    case 560:
        lower = 136;
        break;
    case 561:
        lower = 137;
        break;
    case 562:
        lower = 138;
        break;
    case 563:
        lower = 139;
        break;
    default:
        break;
    }
    set_action(kLowerChannel, lower);
    const script::ItemKind* weapon = wielded_slot(*this, 0) ? wielded_kind(*this, 0) : nullptr;
    if (!weapon || (weapon->flags & kLanceFlag) == 0)
        return;
    // The couch lasts only above 6.5. Once slower, the code below clears the flag, so regaining
    // speed does not resume it by itself.
    if (couching_lance != 0 && local_speed[1] > kCouchSpeed) {
        const bool shield = wielded_kind(*this, 1) != nullptr && shield_hand_free == 0;
        set_action(kUpperChannel, shield ? 132 : 133);
        return;
    }
    set_action(kUpperChannel, horse.channels[kLowerChannel].action == kHorseStanding ? 142 : 127);
    couching_lance = 0;
}

void Agent::choose_client_movement_action()
{
    if (!is_human())
        return;
    if (has_mount()) {
        choose_riding_actions();
        return;
    }
    if (mission()->player_agent == id()) {
        choose_movement_action(local_speed[0], local_speed[1]);
        return;
    }
    // For agents other than the player's own, the estimated velocity is projected on the frame's
    // axes to get the side and forward speeds that local_speed supplies for the player.
    const core::Vec4 e{estimated_velocity[0], estimated_velocity[1], estimated_velocity[2], 0.0f};
    const float side = frame.s.dot3(e);
    const float forward = frame.f.dot3(e);
    // A sum of 1000 or more, or a NaN, fails this test and leaves the current action playing.
    if (side + forward + frame.u.dot3(e) < kEstimateLimit)
        choose_movement_action(side, forward);
}

}  // namespace zyn::mission
