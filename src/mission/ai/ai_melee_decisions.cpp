// The melee half of an AI agent's fight: a small machine on the combat
// state and two timers. A free fighter raises its shield against an armed
// foe, steps back out of a heavy action, readies an attack once the foe
// is (about to be) in reach, or blocks or parries what the foe readies or
// releases; a readied attack is let go in reach and given up when held too
// long; a parry or block ends when the foe's attack does, often with a
// counter-attack. Attack and defence bits go into the decision word.

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "mission/agent/agent.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/wielded_items.h"
#include "mission/ai/ai_decisions.h"
#include "mission/hits/hit_resolution.h"
#include "mission/mission.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

// Runs one step of a melee per call: decide_ai_melee measures the situation into a MeleeView, then
// lets the handler for the present combat_state add decision bits and choose the state for the
// next call. The view is rebuilt every time; the state, melee_timer and aim_timer carry the fight
// from call to call. melee_timer limits a block or parry and delays the next one, while aim_timer
// paces a readied blow and limits a released one. The previous decision word must be passed in,
// since the direction of a held attack is read back from it.
constexpr float kSpeedRatingScale = 100.0f;
constexpr float kVelocitySpread = 0.2f;
constexpr float kMountedNotCloser = 0.2f;
constexpr float kCentimetres = 100.0f;
constexpr float kReachExtra = 1.1f;
constexpr float kUnarmedReach = 2.5f;
constexpr float kMountedReachLoss = 0.3f;
constexpr float kMountedTargetReach = 0.7f;
constexpr float kTargetReachExtra = 1.9f;
constexpr float kTargetReachFactor = 1.3f;
constexpr uint64_t kItemFlagLance = 1ull << 31;
constexpr uint64_t kItemFlagNoParry = 1ull << 14;
constexpr int32_t kCouchedRidingAction = 557;
constexpr float kCouchDistance = 25.0f;
constexpr float kCouchFacing = 0.2f;
constexpr float kCouchedFacing = 0.4f;
constexpr int32_t kShieldBearerLevel = 19;
constexpr float kShieldUpDistance = 2.8f;
constexpr float kBlockTimeBase = 1.3f;
constexpr float kBlockTimeSpread = 2.0f;
constexpr float kAttackChanceBase = 0.5f;
constexpr float kAttackChancePerPoint = 0.004f;
constexpr float kBlockReadyChance = 0.3f;
constexpr float kBlockReadyPerLevel = 0.01f;
constexpr float kBlockReleaseChance = 0.5f;
constexpr float kBlockReleasePerLevel = 0.05f;
constexpr float kUnarmedReadyChance = 0.5f;
constexpr float kUnarmedReadyPerLevel = 0.01f;
constexpr float kParryChance = 0.1f;
constexpr float kParryPerPoint = 0.01f;
constexpr float kParryTimeBase = 0.6f;
constexpr float kParryTimeSpread = 0.5f;
constexpr float kCryChance = 0.005f;
constexpr float kCryDistance = 15.0f;
constexpr float kCryFurtherChance = 0.8f;
constexpr float kReadyingCryChance = 0.02f;
constexpr int32_t kBattleCryVoice = 4;
constexpr uint32_t kTemplateQuiet = 0x1;
constexpr float kEndChance = 0.9f;
constexpr float kCounterChance = 0.4f;
constexpr float kCounterDelay = 0.2f;
constexpr float kReleaseLevelFactor = 4.9f;
constexpr float kReleaseLevelOffset = 40.0f;
constexpr float kReleasePerReduce = 0.25f;
constexpr float kReleaseBase = 0.6f;
constexpr float kHeldTooLong = 8.0f;
constexpr float kTooFarFactor = 4.0f;
constexpr float kShieldGiveUpChance = 0.03f;
constexpr float kProbeGiveUpPerPoint = 0.0005f;
constexpr int32_t kProbeReduceBase = 4;
constexpr float kProbeFromHeight = 1.2f;
constexpr float kProbeToHeight = 1.2f;
constexpr float kBlockEndChance = 0.4f;

// Falls back to 50 for bare hands, an unknown troop or a weapon without a proficiency index, so
// the chances built on it still work.
float weapon_proficiency(const Agent& agent, const script::ItemKind* weapon)
{
    constexpr float kNoClassProficiency = 50.0f;
    const script::Troop* record = script::find_troop(agent.troop);
    const int32_t index = weapon ? weapon->get_proficiency_index(agent.shield_hand_free == 0) : -1;
    if (!record || index < 0)
        return kNoClassProficiency;
    return record->get_proficiency(index);
}

bool has_shield_in_hand(const Agent& agent)
{
    const script::ItemKind* kind = wielded_kind(agent, 1);
    return kind && kind->is_shield();
}

// Bare hands count as melee here; a caller that needs a real weapon has to test for null itself.
bool is_melee_or_none(const script::ItemKind* kind) { return !kind || is_melee_type(kind->get_type()); }

// Stretches the movement by a random 0 to 20 percent, never shortens it. Two calls draw
// separately, so even agents moving alike are predicted a little differently.
core::Vec4 predicted(const Agent& agent, float ahead)
{
    return agent.position + smoothed_velocity_of(agent) * ((1.0f + kVelocitySpread * ai_rand()) * ahead);
}

// What the fighter makes of the situation this decision.
struct MeleeView {
    const script::ItemKind* weapon = nullptr;
    const script::ItemKind* target_weapon = nullptr;
    float distance = 0.0f;  // D, now
    float reach = 0.0f;
    bool in_reach = false;
    bool threat = false;
    bool target_reaches = false;  // the target's reach exceeds the predicted distance
    bool couched = false;
    bool shield = false;
    bool mounted = false;
    float proficiency = 0.0f;
    int32_t level = 0;
};

// Takes all measurements of one decision at once, so that the handlers judge by the same numbers.
// It uses three random draws whatever the combat state: one for the error, then one each for the
// target's and the agent's predicted position.
MeleeView look_at(Agent& agent, Agent& target)
{
    MeleeView v;
    v.weapon = wielded_kind(agent, 0);
    v.target_weapon = wielded_kind(target, 0);
    v.mounted = agent.has_mount();
    v.shield = has_shield_in_hand(agent);
    v.level = ai_troop_level(agent);
    v.proficiency = weapon_proficiency(agent, v.weapon);
    v.distance = distance_3d(agent.position, target.position);
    const int32_t reduce = config::settings::battle_ai.iReduceBattleAi;
    const float error = melee_error_factor(reduce, ai_rand());
    const int32_t speed_rating = agent.get_wielded_item(0).get_speed_rating();
    // Slower weapons look further ahead: a rating of 80 gives 1.25 times the error factor, 125
    // gives 0.8 times. Bare hands or a rating of 0 use the factor as it is, which also avoids a
    // division by zero.
    float ahead = v.weapon && speed_rating > 0 ? error * kSpeedRatingScale / static_cast<float>(speed_rating) : error;
    // Part of the swing is already behind a fighter whose attack is being readied, so half the
    // look-ahead is left.
    if (agent.ai.combat_state == kCombatReadying && agent.attack.attack_phase == kAttackReadying)
        ahead *= 0.5f;
    const core::Vec4 target_then = predicted(target, ahead);
    float gap = distance_3d(predicted(agent, ahead), target_then);
    if (!v.mounted) {
        // On foot the agent's own speed shortens the gap once more, whatever its direction: a
        // predicted gap of 3 at speed 2 and 0.5 ahead becomes 2. A moving soldier therefore counts
        // as in reach earlier.
        gap -= length_3d(smoothed_velocity_of(agent)) * ahead;
    } else {
        // For a rider the prediction counts only if his own riding brings him closer than staying
        // put would. Otherwise, also when he stands still, the present distance plus 0.2 is used.
        const float standing = distance_3d(agent.position, target_then);
        if (gap >= standing)
            gap = v.distance + kMountedNotCloser;
    }
    // The length is in centimetres: 100 gives a reach of 2.1, or 1.8 from horseback, and 0.7 more
    // against a mounted target.
    v.reach = v.weapon ? static_cast<float>(v.weapon->weapon_length) / kCentimetres + kReachExtra : kUnarmedReach;
    if (v.mounted)
        v.reach -= kMountedReachLoss;
    if (target.has_mount())
        v.reach += kMountedTargetReach;
    v.in_reach = gap < v.reach;
    // The foe's reach is judged more generously than the agent's own: a length of 100 gives (1.0 +
    // 1.9) * 1.3 = 3.77, bare hands 3.25. Defence can thus start before the agent itself is in
    // reach.
    const float target_reach = (v.target_weapon ? static_cast<float>(v.target_weapon->weapon_length) / kCentimetres +
                                                      kTargetReachExtra
                                                : kUnarmedReach) *
                               kTargetReachFactor;
    const core::Vec4 towards = agent.position - target.position;
    const float towards_length = std::hypot(towards.x, towards.y);
    // A positive product means that the agent lies in the half plane in front of the target; at
    // zero distance nobody counts as faced.
    const bool faces = towards_length > 0.0f && (target.facing.x * towards.x + target.facing.y * towards.y) > 0.0f;
    v.target_reaches = target_reach > gap;
    v.threat = faces && v.target_reaches;
    // A lance couched on a charging horse and facing the target.
    const core::Vec4 to_target = target.position - agent.position;
    const float to_length = std::hypot(to_target.x, to_target.y);
    const float facing = to_length > 0.0f ? (agent.facing.x * to_target.x + agent.facing.y * to_target.y) / to_length
                                          : 0.0f;
    const bool lance = v.weapon && v.weapon->has_flag(kItemFlagLance);
    // v.mounted is tested first so that get_mount is not called for a fighter on foot.
    const bool charging = v.mounted && agent.get_mount().channels[kLowerChannel].action == kCouchedRidingAction;
    v.couched = (lance && charging && v.distance < kCouchDistance && agent.couching_lance != 0 &&
                 facing > kCouchFacing) ||
                (agent.is_couching_lance() && facing > kCouchedFacing);
    return v;
}

void battle_cry(Agent& agent) { agent.play_voice(true, kBattleCryVoice); }

bool quiet_mission()
{
    const Mission* m = mission();
    return m && (m->template_flags & kTemplateQuiet) != 0;
}

// The order matters: the guard bit comes first, then the priority action that ends the decision,
// then the attack, and last the defences, which may overrule the attack's state.
void decide_free(Agent& agent, Agent& target, const MeleeView& v)
{
    AgentAi& ai = agent.ai;
    const bool lance = v.weapon && v.weapon->has_flag(kItemFlagLance);
    const bool target_armed = v.target_weapon != nullptr;
    const bool target_missile = target_armed && !is_melee_type(v.target_weapon->get_type()) &&
                                !v.target_weapon->is_shield();
    // A lance bearer keeps the shield down against a melee weapon but raises it against a missile
    // weapon; a couched lance rules the shield out altogether.
    const bool shield_up = v.shield && target_armed && (!lance || target_missile) && !v.couched;
    if (shield_up) {
        ai.decision_word |= kInputDefendHold;
    } else if (((v.level > kShieldBearerLevel && v.shield) || !v.weapon) && !v.couched &&
               v.distance < kShieldUpDistance) {
        ai.decision_word |= kInputDefendHold;
    }
    // No attack can be started during a priority action. A soldier on foot who was walking forward
    // walks back instead, and a shield bearer goes over to blocking.
    if (agent.is_in_priority_action()) {
        if (agent.is_human() && !v.mounted && (ai.input_word & kInputForward) != 0)
            ai.input_word = (ai.input_word & ~kInputForward) | kInputBackward;
        if (v.shield) {
            ai.melee_timer.reset_delayed(kBlockTimeBase + kBlockTimeSpread * ai_rand());
            ai.combat_state = kCombatBlocking;
        }
        return;
    }
    const float level = static_cast<float>(v.level);
    const int32_t target_phase = target.attack.attack_phase;
    // The timers count as still running while they read below zero. A defence that ended early
    // leaves melee_timer running, so the three defences below stay closed until its delay is over.
    const bool timer_passed = ai.melee_timer.get_elapsed_seconds() >= 0.0f;
    if (v.in_reach && !v.couched &&
        (v.mounted || ai_rand() < kAttackChanceBase + kAttackChancePerPoint * v.proficiency)) {
        // A rider in reach needs no draw. On foot the chance grows with proficiency: 0.7 at 50,
        // and certain from 125 upwards.
        ai.aim_timer.reset();
        ai.combat_state = kCombatReadying;
    }
    // A blow on its way is met even by a fighter about to strike: the
    // block or parry takes the place of its own attack.
    if (v.shield && is_melee_or_none(v.target_weapon) && v.target_weapon && timer_passed && v.threat &&
        ((target_phase == kAttackReadying && ai_rand() < kBlockReadyChance - kBlockReadyPerLevel * level) ||
         (target_phase == kAttackReleasing && ai_rand() < kBlockReleaseChance + kBlockReleasePerLevel * level))) {
        // Low levels fall for a blow being readied, high levels wait for the real one. At level 10
        // the chance is 0.2 against readying and 1.0 against releasing; from level 30 readying is
        // ignored.
        ai.melee_timer.reset_delayed(kBlockTimeBase + kBlockTimeSpread * ai_rand());
        ai.combat_state = kCombatBlocking;
    } else if (!v.weapon && !v.target_weapon && timer_passed && v.target_reaches &&
               ((target_phase == kAttackReadying && ai_rand() < kUnarmedReadyChance + kUnarmedReadyPerLevel * level) ||
                (target_phase == kAttackReleasing &&
                 ai_rand() < kBlockReleaseChance + kBlockReleasePerLevel * level))) {
        // Between two unarmed fighters the foe's reach is enough, it need not face the agent. Here
        // a higher level reacts more often to readying too: 0.6 at level 10.
        ai.melee_timer.reset_delayed(kBlockTimeBase + kBlockTimeSpread * ai_rand());
        ai.combat_state = kCombatBlocking;
    } else if (!v.shield && !v.couched && !(v.weapon && v.weapon->has_flag(kItemFlagNoParry)) && timer_passed &&
               v.target_weapon && is_melee_type(v.target_weapon->get_type()) && target_phase != kAttackIdle &&
               v.threat && ai_rand() < kParryChance + kParryPerPoint * v.proficiency) {
        // The chance is 0.6 at proficiency 50 and certain from 90. Unlike a block it does not
        // depend on level, nor on whether the foe is readying or releasing.
        ai.melee_timer.reset_delayed(kParryTimeBase + kParryTimeSpread * ai_rand());
        ai.combat_state = kCombatParrying;
    }
    if (ai_rand() < kCryChance && v.distance < kCryDistance && !v.mounted && !quiet_mission() &&
        ai_rand() < kCryFurtherChance)
        battle_cry(agent);
}

// The foe's attack is over: end the defence, often with a counter-attack.
void end_defence(AgentAi& ai, float counter_chance)
{
    // The counter-attack is held for at least 0.2, because decide_readying lets nothing go while
    // aim_timer reads below zero. melee_timer is left alone.
    if (ai_rand() < counter_chance) {
        ai.aim_timer.reset_delayed(kCounterDelay);
        ai.combat_state = kCombatReadying;
    } else {
        ai.combat_state = kCombatFree;
    }
}

void decide_readying(Agent& agent, const MeleeView& v, const AiDecisionState& state)
{
    AgentAi& ai = agent.ai;
    if (!v.mounted && !quiet_mission() && ai_rand() < kReadyingCryChance)
        battle_cry(agent);
    // The direction chosen first is kept for as long as the attack is held; choosing anew on each
    // call could change it in mid-swing.
    uint32_t direction_bit = state.previous_decision & kInputAnyAttack;
    if (direction_bit == 0)
        direction_bit = attack_direction_to_bit(agent.choose_attack_direction());
    ai.decision_word |= direction_bit;
    const float held = ai.aim_timer.get_elapsed_seconds();
    // Nothing is released or given up before the attack phase has really reached readying and any
    // counter-attack delay is over.
    if (agent.attack.attack_phase == kAttackReadying && held >= 0.0f) {
        if (v.in_reach) {
            const int32_t reduce = config::settings::battle_ai.iReduceBattleAi;
            const int32_t rating = agent.get_wielded_item(0).get_speed_rating();
            const float scale = kSpeedRatingScale /
                                static_cast<float>(rating > 0 ? rating : static_cast<int32_t>(kSpeedRatingScale));
            // From here aim_timer limits the released state. At level 9 with no reduction and a
            // rating of 100 it is 4.9 / 49 + 0.6 = 0.7; each step of reduction adds 0.25, and a
            // slower weapon stretches the whole. A rating of 0 or less counts as 100.
            ai.aim_timer.reset_delayed((kReleaseLevelFactor / (static_cast<float>(v.level) + kReleaseLevelOffset) +
                                        kReleasePerReduce * static_cast<float>(reduce) + kReleaseBase) *
                                       scale);
            ai.combat_state = kCombatReleasing;
            // Letting go of the attack bit is what releases the blow, so this must come after the
            // bit was set above.
            ai.decision_word &= ~kInputAnyAttack;
        } else if (held > kHeldTooLong || v.distance > kTooFarFactor * v.reach) {
            // The defend bit takes the place of the attack bit, so that giving up does not look
            // like the release above.
            ai.decision_word = (ai.decision_word & ~kInputAnyAttack) | kInputDefendHold;
            ai.combat_state = kCombatFree;
        }
    }
    // Comes last so that it overrules a release decided in this same call.
    if (agent.is_in_priority_action())
        ai.combat_state = kCombatFree;
}

// Would the released blow get through the target's guard?
bool blow_would_land(Agent& agent, const Agent& target)
{
    // Both ends of the probe lie 1.2 above the agents' positions. A result of 0 is taken as
    // getting through; recoil is needed for the call but not read afterwards.
    const core::Vec4 from = agent.position + core::Vec4{0.0f, 0.0f, kProbeFromHeight, 0.0f};
    const core::Vec4 to = target.position + core::Vec4{0.0f, 0.0f, kProbeToHeight, 0.0f};
    float recoil = 1.0f;
    return resolve_agent_hit(agent.id(), target.id(), nullptr, from, to, agent.attack.direction, recoil) == 0;
}

void decide_released(Agent& agent, Agent& target, const MeleeView& v)
{
    AgentAi& ai = agent.ai;
    const int32_t upper = agent.channels[kUpperChannel].action;
    // The fighter is free again when the time limit is over, when the upper body's action decodes
    // to phase 1, or when a priority action takes over.
    if (ai.aim_timer.get_elapsed_seconds() >= 0.0f || decode_attack_action(upper).phase == 1 ||
        agent.is_in_priority_action()) {
        ai.combat_state = kCombatFree;
        return;
    }
    // A shield bearer never reaches the probe below. He may drop the blow early against a
    // defending foe who is no threat, at 3 percent per call.
    if (v.shield) {
        if (target.attack.defend_phase != 0 && !v.threat && ai_rand() < kShieldGiveUpChance)
            ai.combat_state = kCombatFree;
        return;
    }
    // The cheap tests stand before the probe, which resolves a whole hit.
    if (v.weapon && is_melee_type(v.weapon->get_type()) && !v.threat && blow_would_land(agent, target)) {
        const int32_t reduce = config::settings::battle_ai.iReduceBattleAi;
        // With proficiency 100 the chance is 0.2 at no reduction and 0.1 at a reduction of 2; from
        // 4 upwards it is nil.
        if (ai_rand() < static_cast<float>(kProbeReduceBase - reduce) * v.proficiency * kProbeGiveUpPerPoint)
            ai.combat_state = kCombatFree;
    }
}

}  // namespace

void decide_ai_melee(Agent& agent, Agent& target, const AiDecisionState& state)
{
    AgentAi& ai = agent.ai;
    const MeleeView v = look_at(agent, target);
    // The state is read once, so a state set by a handler is acted on in the next call, not in
    // this one.
    switch (ai.combat_state) {
    case kCombatFree:
    case kCombatPreparing:
        decide_free(agent, target, v);
        break;
    case kCombatParrying:
        ai.decision_word |= kInputDefendHold;
        // Once the foe is idle, a call before the time limit gives 0.9 * 0.4 = 0.36 for a
        // counter-attack, 0.54 for going free and 0.1 for holding on.
        if (ai.melee_timer.get_elapsed_seconds() >= 0.0f)
            ai.combat_state = kCombatFree;
        else if (target.attack.attack_phase == kAttackIdle && ai_rand() < kEndChance)
            end_defence(ai, kCounterChance);
        break;
    case kCombatReadying:
        decide_readying(agent, v, state);
        break;
    case kCombatReleasing:
        decide_released(agent, target, v);
        break;
    case kCombatBlocking:
        ai.decision_word |= kInputDefendHold;
        // A block ends as soon as a melee or unarmed foe is idle, with a counter-attack in 60
        // percent of cases. Against a missile weapon the timer alone ends it.
        if (is_melee_or_none(v.target_weapon) && target.attack.attack_phase == kAttackIdle)
            end_defence(ai, 1.0f - kBlockEndChance);
        // The state is tested again because end_defence may just have set a counter-attack, which
        // an expired timer would otherwise turn back into free.
        if (ai.combat_state == kCombatBlocking && ai.melee_timer.get_elapsed_seconds() >= 0.0f)
            ai.combat_state = kCombatFree;
        break;
    default:
        // A state this machine does not handle falls back to free, so the fighter cannot get stuck
        // in it.
        ai.combat_state = kCombatFree;
        break;
    }
}

}  // namespace zyn::mission
