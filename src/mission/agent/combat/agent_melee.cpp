// The melee attack state machine: an attack input becomes a ready action,
// a hold that builds power, a release whose weapon the hit sweep follows
// frame by frame, and then follow-through, recoil and the delay before the
// next attack. The combat input of players is read here too: which attack
// and block the held bits ask for, with short windows in which a fresh
// press may still change its mind.

#include <algorithm>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "core/random/random_draws.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/agent.h"
#include "mission/agent/agent_sounds.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/combat/combat_hooks.h"
#include "mission/agent/wielded_items.h"
#include "script/items/item_kind.h"
#include "script/triggers/trigger_context.h"

namespace zyn::mission {

namespace {

constexpr int32_t kWeaponUseTrigger = -51;
// Progress is compared with slightly less than 1.0 wherever an action counts as finished, for
// readying, releasing, follow-through and recoil alike.
constexpr float kFullReadiness = 0.99f;
constexpr float kPowerGrowth = 0.8f;   // per second at full readiness
constexpr float kPowerCatchUp = 0.6f;  // a further rate while below 1.0
// Power starts at 1.0 and grows by 0.8 a second, so the cap is reached about 0.375 seconds after
// full readiness.
constexpr float kMaxHoldPower = 1.3f;
constexpr float kDirectionChangeWait = 0.4f;
constexpr float kDirectionChangeProgress = 0.3f;
constexpr float kChargeCryArmDelay = 2.0f;
constexpr float kChargeCryRunTime = 5.0f;
constexpr float kChargeCryCooldown = 30.0f;
constexpr float kSwingSweepStart = 0.1f;  // swings enter the sweep section after this progress
constexpr float kSweepFirst = 0.2f;       // swings are swept above it
constexpr float kSweepLast = 0.9f;        // nothing is swept from it on
constexpr float kCouchedLanceHitWait = 2.0f;
constexpr float kCouchedLanceForget = 0.05f;  // per frame: the lance may strike a horse or prop again
constexpr float kThrustRecoilExtra = 0.2f;
constexpr float kBlockedDelay = 0.35f;
constexpr float kParriedDelay = 0.5f;
constexpr float kChamberedDelay = 0.4f;
constexpr int32_t kClearUpperAt15 = -15;
constexpr int32_t kMountedLanceReaction = 128;
constexpr int32_t kFootLanceReaction = 477;
constexpr float kDefendReselectWindow = 0.1f;
constexpr float kServerDefendReselectWindow = 0.15f;
constexpr float kParryWindow = 0.15f;
constexpr float kParryCooldown = 1.0f;
constexpr float kAttackReselectWindow = 0.13f;
constexpr float kHoldFactorRise = 0.5f;
constexpr float kHoldFactorPeak = 1.5f;
constexpr float kHoldFactorPeakEnd = 0.6f;
constexpr float kHoldFactorFallEnd = 1.1f;
constexpr float kHoldFactorLate = 1.2f;
constexpr float kHoldFactorFall = 0.6f;
constexpr float kHoldFactorAdjustedFall = 0.3f;

// Whether the lower-body action lets the agent begin an attack.
bool may_attack_in_lower_action(const Agent& agent) { return agent.may_attack_while_jumping(); }

// The weapon's use triggers at its release: they learn the agent, the
// wielded slot and its mesh, and the frame of the hand that holds it
// (the agent's own frame while no pose has placed the weapon).
void run_weapon_use_triggers(Agent& agent, const core::Position& weapon_frame)
{
    const int32_t slot = agent.wielded[0];
    const script::ItemSlot item = agent.get_wielded_item(0);
    script::ItemKind* kind = script::find_item_kind(item.kind);
    // Leaves before the shared trigger context and script registers are touched, so a weapon
    // without this trigger does not disturb them.
    if (!kind || !kind->triggers.has_trigger(kWeaponUseTrigger))
        return;
    script::TriggerContext& context = script::trigger_context();
    context.current_agent = agent.id();
    context.current_weapon_slot = slot;
    // The slot can lie outside the weapon slots, and the mesh array must not be indexed with it
    // then.
    context.current_meta_mesh = slot >= 0 && slot < kWeaponSlotCount ? agent.item_meshes[static_cast<size_t>(slot)]
                                                                     : nullptr;
    core::ScriptRegisters& registers = core::script_registers();
    // The x of the origin doubles as the mark of a blade frame that was never filled in. The
    // registers have to be set before process() runs the triggers that read them.
    registers.position_registers[1] = weapon_frame.origin.x == kMissingBladeFrame ? agent.frame : weapon_frame;
    registers.set_trigger_param(0, agent.id());
    kind->triggers.process(kWeaponUseTrigger);
}

}  // namespace

// Turns the time held at full readiness into a factor that rises, peaks and falls without a jump:
// 1.0 at 0 seconds, 1.4 at 0.4, 1.5 from 0.5 to 0.6, 1.35 at 0.85 and 1.2 at 1.1. From there it
// stays at 1.2, or with the adjusted setting loses 0.3 a second, which gives 0.93 at 2.0.
float AttackState::get_hold_factor() const
{
    const float t = hold_time;
    const bool adjusted = config::settings::battle.bAdjustedAttackHoldFactor;
    if (t >= kHoldFactorRise && t < kHoldFactorPeakEnd)
        return kHoldFactorPeak;
    float factor = 0.0f;
    if (t < kHoldFactorRise)
        factor = t + 1.0f;
    else if (t < kHoldFactorFallEnd)
        factor = kHoldFactorLate + (kHoldFactorFallEnd - t) * kHoldFactorFall;
    else
        factor = adjusted ? kHoldFactorLate - (t - kHoldFactorFallEnd) * kHoldFactorAdjustedFall : kHoldFactorLate;
    // The adjusted curve keeps falling with time, so the lower bound matters: it stops at 0.5
    // after about 3.4 seconds.
    return adjusted ? std::clamp(factor, 0.5f, 1.5f) : std::clamp(factor, 1.0f, 2.0f);
}

// Compares the held bits with those of the previous call, kept in sound_value, to tell a fresh
// press from a held one. The results are the chosen defence, the chosen attack and the parry flag;
// no action is started here.
void Agent::read_combat_input()
{
    const uint32_t defend = action_controls & kInputAnyDirectionalDefend;
    const uint32_t previous_defend = sound_value & kInputAnyDirectionalDefend;
    const uint32_t attack_bits = action_controls & kInputAnyAttack;
    const uint32_t previous_attack = sound_value & kInputAnyAttack;
    const core::GameContext& context = core::game_context();
    // The parry flag lasts for one call only.
    melee.parry = 0;
    if (defend != 0) {
        // Read before the stamp is reset below, so it measures from the press that began this
        // block. Changing direction while still holding does not extend the window.
        const float since = melee.defend_input_stamp.get_elapsed_seconds();
        if (previous_defend == 0) {
            melee.chosen_defend = choose_defend_actions(defend);
            // With synchronised directions a server allows 0.15 seconds for a change and other
            // machines 0.1. A change seen 0.12 seconds after the press is therefore still taken on
            // a server.
            melee.defend_input_stamp.reset();
        } else if (config::settings::battle.bSyncBlockDirections) {
            const float window = context.is_server() ? kServerDefendReselectWindow : kDefendReselectWindow;
            if (since < window)
                melee.chosen_defend = choose_defend_actions(defend);
            else if (defend != previous_defend && context.is_client())
                action_controls = (action_controls & ~kInputAnyDirectionalDefend) | previous_defend;
        } else if (since < kDefendReselectWindow) {
            melee.chosen_defend = choose_defend_actions(defend);
        }
    } else if (config::settings::battle.bParry && previous_defend != 0) {
        // A parry is a block tapped and let go. Released 0.1 seconds after the press it counts, at
        // 0.2 it does not, and more than one second must have passed since the last parry.
        if (melee.defend_input_stamp.get_elapsed_seconds() < kParryWindow &&
            melee.parry_stamp.get_elapsed_seconds() > kParryCooldown) {
            melee.parry_stamp.reset();
            melee.parry = 1;
        }
    }
    if (attack_bits != 0) {
        const bool fresh = previous_attack == 0;
        // An attack held behind a block is chosen anew when the block is let go, since its
        // direction may have changed after its own window closed.
        const bool defence_let_go = defend == 0 && previous_defend != 0;
        if (fresh || defence_let_go || melee.attack_input_stamp.get_elapsed_seconds() < kAttackReselectWindow) {
            melee.chosen_direction = attack_direction_of_bits(attack_bits);
            melee.chosen_attack = choose_attack_actions(melee.chosen_direction);
            // Only a fresh press restarts the window, so changing direction within the 0.13
            // seconds cannot prolong it.
            if (fresh)
                melee.attack_input_stamp.reset();
        }
    }
    // Must come last, as the tests above need the bits of the previous call.
    sound_value = action_controls;
}

// Advances the attack by one step. An attack begun here is not readied until the next call,
// because starting and readying are alternatives; the sweep runs in every phase, since a couched
// lance can strike without a release.
void Agent::update_melee_attack(float dt)
{
    Hit hit;
    hit.reset();
    ActionChannel& upper = channels[kUpperChannel];
    // An empty upper channel ends an attack in whatever phase it was, so an interrupted attack
    // cannot stay stuck.
    if (upper.action == -1)
        attack.attack_phase = kAttackIdle;
    // Leaving the readying phase by any path drops the armed cry, so it cannot sound during a
    // later attack.
    if (attack.attack_phase != kAttackReadying)
        melee.charge_cry_armed = 0;
    const bool attack_held = (action_controls & kInputAnyAttack) != 0;
    const bool defend_held = (action_controls & kInputAnyDefend) != 0;

    if (attack.attack_phase == kAttackIdle)
        start_melee_attack(attack_held, defend_held);
    else if (attack.attack_phase == kAttackReadying)
        ready_melee_attack(dt, attack_held);
    sweep_melee_attack(hit);
}

// An idle weapon starts the chosen attack when the defence, the attack delay
// and the lower body allow it; a player running at it arms the charge cry.
void Agent::start_melee_attack(bool attack_held, bool defend_held)
{
    // In defend phase 1 the attack may begin once the defence input is let go; in higher phases it
    // has to wait.
    const bool defence_allows = attack.defend_phase == 0 || (attack.defend_phase == 1 && !defend_held);
    if (defence_allows && melee_timers[2].get_elapsed_seconds() > 0.0f && may_attack_in_lower_action(*this)) {
        attack.power = 1.0f;
        if (attack_held && !defend_held) {
            // The AI's attack is decoded from its control bits at this moment, while a player's
            // was chosen earlier by read_combat_input with its reselect window.
            if (is_ai()) {
                melee.chosen_direction = attack_direction_of_bits(action_controls);
                melee.chosen_attack = choose_attack_actions(melee.chosen_direction);
            }
            attack.direction = melee.chosen_direction;
            // A ready action of -1 means there is no such attack, and the agent stays idle.
            if (melee.chosen_attack.ready != -1) {
                melee.current_attack = melee.chosen_attack;
                attack.attack_phase = kAttackReadying;
                set_action(kUpperChannel, melee.current_attack.ready);
                attack.defend_phase = 0;
                melee.lance_couch_allowed = 0;
                // The cry is for players on foot who have been running long enough and whose last
                // cry has cooled down. check_running_start keeps the running timer used here.
                if (!is_ai() && !has_mount() && step_flags[0] != 0 &&
                    melee.charge_cry_cooldown.get_elapsed_seconds() > 0.0f &&
                    melee_timers[1].get_elapsed_seconds() > kChargeCryRunTime) {
                    melee.charge_cry_armed = 1;
                    melee.charge_cry_stamp.reset_delayed(kChargeCryArmDelay);
                }
            }
        }
    }
}

// A readying attack grows in power while held, may change direction, and
// is released when let go at full readiness.
void Agent::ready_melee_attack(float dt, bool attack_held)
{
    ActionChannel& upper = channels[kUpperChannel];
    // The ready action is neither playing nor waiting, so the channel is cleared and the action
    // asked for again. Power, direction and release wait for a later call.
    if (melee.current_attack.ready != upper.action && melee.current_attack.ready != upper.requested) {
        set_action(kUpperChannel, kClearUpperAt15);
        set_action(kUpperChannel, melee.current_attack.ready);
    } else {
        // Power and hold time count only from full readiness, so a change of direction that plays
        // a new ready action starts both afresh.
        if (upper.progress < kFullReadiness) {
            attack.hold_time = 0.0f;
            attack.power = 1.0f;
        } else {
            attack.hold_time += dt;
            attack.power += kPowerGrowth * dt;
            if (attack.power < 1.0f)
                attack.power += kPowerCatchUp * dt;
            // While the attack is held, growth passes the cap again on each step, so the cry is
            // tested repeatedly. The cap is usually reached before the two seconds of the cry
            // stamp are over, and the cry then sounds as soon as they are.
            if (attack.power > kMaxHoldPower) {
                attack.power = kMaxHoldPower;
                if (melee.charge_cry_armed != 0 && melee.charge_cry_stamp.get_elapsed_seconds() >= 0.0f && !is_ai()) {
                    play_voice(true, kVoiceChargeCry);
                    melee.charge_cry_cooldown.reset_delayed(kChargeCryCooldown);
                    melee.charge_cry_armed = 0;
                }
            }
        }
        if (attack_held) {
            // A player may switch attacks early in the ready action, below 0.3 progress and no
            // sooner than 0.4 seconds after the last switch. Later than that the attack keeps its
            // direction.
            if (!is_ai() && melee.current_attack.ready == upper.action && melee.chosen_attack.ready != upper.action &&
                melee.direction_change_stamp.get_elapsed_seconds() > kDirectionChangeWait &&
                upper.progress < kDirectionChangeProgress) {
                attack.direction = melee.chosen_direction;
                if (melee.chosen_attack.ready != -1) {
                    melee.current_attack = melee.chosen_attack;
                    set_action(kUpperChannel, melee.current_attack.ready);
                    melee.direction_change_stamp.reset();
                }
            }
        } else if (melee.current_attack.ready == upper.action && upper.progress > kFullReadiness) {
            if (melee.current_attack.release == -1) {
                attack.attack_phase = kAttackIdle;
            } else {
                set_action(kUpperChannel, melee.current_attack.release);
                attack.attack_phase = kAttackReleasing;
                // The sounds depend on the built-up power, so they must play before it is set back
                // to 1.0. The hold time is not reset here, and get_hold_factor still reflects this
                // hold during the release.
                play_swing_sounds(*this, attack.power);
                // Copied before the blade frames are marked missing; afterwards the use triggers
                // would get the agent's own frame instead of the hand's.
                const core::Position weapon_frame = attack.blade_frame();
                attack.mark_blade_frames_missing();
                attack.power = 1.0f;
                // What the previous swing struck is forgotten, so the new one begins with a clean
                // record.
                attack.hit_agent = 0;
                attack.hit_horse = 0;
                attack.struck_prop = 0;
                attack.crushed_through = 0;
                attack.plain_block = 0;
                run_weapon_use_triggers(*this, weapon_frame);
            }
        }
    }
}

// The sweep decision, in every state: a releasing swing or a couched lance
// sweeps, and what it meets decides the recoil.
void Agent::sweep_melee_attack(Hit& hit)
{
    ActionChannel& upper = channels[kUpperChannel];
    const bool lance = is_couching_lance();
    // After striking from horseback a couched lance waits two seconds before it may strike again.
    const bool lance_may_strike = lance && melee.couched_lance_hit_stamp.get_elapsed_seconds() > kCouchedLanceHitWait;
    // The release action must be both playing and requested, so a release that is about to be
    // replaced no longer hits. A thrust counts from its first frame, a swing only after 0.1
    // progress.
    const bool releasing = attack.attack_phase == kAttackReleasing && upper.action == melee.current_attack.release &&
                           upper.requested == melee.current_attack.release &&
                           (attack.direction == kDirectionThrust || upper.progress > kSwingSweepStart);
    // Nothing can strike now, so this is where follow-through and recoil return to idle once their
    // action has run out.
    if (!releasing && !lance_may_strike) {
        if (attack.attack_phase == kAttackFollowThrough && upper.progress > kFullReadiness)
            attack.attack_phase = kAttackIdle;
        else if (attack.attack_phase == kAttackRecoiling && (upper.action == -1 || upper.progress > kFullReadiness))
            attack.attack_phase = kAttackIdle;
        return;
    }
    if (lance) {
        attack.direction = kDirectionThrust;
        // A lance stays levelled without new releases to clear these records, so a chance of 1 in
        // 20 per call does it, on average every twenty calls.
        if (core::random_unit_float() < kCouchedLanceForget) {
            attack.hit_horse = 0;
            attack.struck_prop = 0;
        }
    }
    if (!lance_may_strike) {
        // A swing is swept between 0.2 and 0.9 progress and a thrust from its start up to 0.9. At
        // 0.95 the attack hits nothing but is still releasing; past 0.99 it becomes idle. A lance
        // that may strike has no such window.
        if (upper.progress >= kSweepLast || (attack.direction != kDirectionThrust && upper.progress <= kSweepFirst)) {
            if (upper.progress > kFullReadiness)
                attack.attack_phase = kAttackIdle;
            return;
        }
    }
    if (lance)
        attack.power = 1.0f;
    float recoil = 1.0f;
    const script::ItemSlot* weapon = wielded_slot(*this, 0);
    // Bare hands are swept with a default slot, as hit_sweep takes a reference and cannot be given
    // a null weapon.
    const script::ItemSlot no_weapon;
    // The sweep fills in the hit and may scale the recoil, which multiplies the delays below.
    const int32_t outcome = hit_sweep(*this, weapon ? *weapon : no_weapon, hit, attack, recoil);
    const float extra = attack.direction == kDirectionThrust ? kThrustRecoilExtra : 0.0f;
    const bool mounted = has_mount();
    auto lance_reaction = [&]() { set_action(kUpperChannel, mounted ? kMountedLanceReaction : kFootLanceReaction); };
    // Any contact makes a couched lance react. On horseback it also starts the two second wait and
    // uses up readiness above zero; a negative readiness is kept as it is.
    if (outcome != kSweepNothing && lance) {
        lance_reaction();
        if (mounted) {
            melee.couched_lance_hit_stamp.reset();
            if (lance_readiness > 0.0f)
                lance_readiness = 0.0f;
        }
    }
    const int32_t release = melee.current_attack.release;
    switch (outcome) {
    case kSweepSceneStruck:
    case kSweepMissileStuck:
    case kSweepBlocked:
    case kSweepFriendInTheWay:
    case kSweepNeutralStruck:
        if (lance) {
            lance_reaction();
        } else {
            // At a recoil of 1.0 a stopped swing waits 0.35 seconds and a stopped thrust 0.35 +
            // 0.2 = 0.55.
            delay_attacks(kBlockedDelay * recoil + extra);
            set_action(kUpperChannel, attack_reaction_action_b(release));
        }
        attack.attack_phase = kAttackRecoiling;
        break;
    // A timed parry costs more than a plain block, 0.5 seconds for a swing and 0.7 for a thrust at
    // a recoil of 1.0, and plays the other reaction action.
    case kSweepTimedParry:
        if (!lance) {
            delay_attacks(kParriedDelay * recoil + extra);
            set_action(kUpperChannel, attack_reaction_action_a(release));
            attack.attack_phase = kAttackRecoiling;
        }
        break;
    case kSweepChamberBlock:
        if (!lance) {
            // Unlike the other delays, this one has no extra for a thrust.
            delay_attacks(kChamberedDelay * recoil);
            set_action(kUpperChannel, attack_reaction_action_b(release));
            attack.attack_phase = kAttackRecoiling;
        }
        break;
    case kSweepAgentStruck: {
        const float threshold = core::game_context().is_single_player()
                                    ? config::settings::battle.fInterruptThreshold
                                    : config::settings::battle.fInterruptThresholdMultiplayer;
        // A blow that does enough damage carries on into follow-through, and so does every
        // bare-handed one. A weaker weapon hit bounces back, though no attack delay is added here.
        if (hit.damage >= threshold || weapon == nullptr) {
            attack.attack_phase = kAttackFollowThrough;
        } else {
            set_action(kUpperChannel, attack_reaction_action_b(release));
            attack.attack_phase = kAttackRecoiling;
        }
        // Skips the idle checks below, so the phase just set lasts until a later call sees its
        // action finish.
        return;
    }
    default:
        break;
    }
    // These three outcomes go to idle within the same call, leaving the attack delay and the
    // reaction action to hold back the next attack. After a struck scene, stuck missile, friend or
    // neutral the recoiling phase remains until the action has run out.
    if (outcome == kSweepBlocked || outcome == kSweepTimedParry || outcome == kSweepChamberBlock)
        attack.attack_phase = kAttackIdle;
    else if (upper.progress > kFullReadiness)
        attack.attack_phase = kAttackIdle;
}

// Shows the ready action ahead of the real start: it sets the direction, the current attack and
// the action but leaves attack_phase alone, so no power is built. It relies on the choice already
// made by read_combat_input.
void Agent::predict_melee_attack_start()
{
    const ActionChannel& upper = channels[kUpperChannel];
    constexpr int32_t kPredictionPriority = 10;
    // An empty channel is free; otherwise an action of priority 10 or more is not replaced by a
    // prediction.
    if (upper.action != -1 && upper.priority() >= kPredictionPriority)
        return;
    if (melee_timers[2].get_elapsed_seconds() < 0.0f || !may_attack_in_lower_action(*this))
        return;
    if ((action_controls & kInputAnyAttack) == 0 || (action_controls & kInputAnyDefend) != 0)
        return;
    attack.direction = melee.chosen_direction;
    if (can_attack_in_direction(melee.chosen_direction) && melee.chosen_attack.ready != -1) {
        melee.current_attack = melee.chosen_attack;
        set_action(kUpperChannel, melee.current_attack.ready);
    }
}

// Marks the agent as running when it moves forward on foot with a free upper body, and is neither
// walking nor in one of the jump actions 3 to 6.
void Agent::check_running_start()
{
    constexpr int32_t kFirstJumpAction = 3;
    constexpr int32_t kLastJumpAction = 6;
    constexpr float kRunStartDelay = 2.0f;
    constexpr uint32_t kWalking = 0x10;
    const int32_t lower = channels[kLowerChannel].action;
    if (!is_human() || movement_input[1] <= 0 || has_mount() || channels[kUpperChannel].action != -1 ||
        (movement_flags & kWalking) != 0 || (lower >= kFirstJumpAction && lower <= kLastJumpAction))
        return;
    step_flags[1] = 1;
    // The timer is set only while step_flags[0] is still zero, so a run already under way keeps
    // its time. start_melee_attack needs both the flag and the timer to arm the charge cry.
    if (step_flags[0] == 0)
        melee_timers[1].reset_delayed(kRunStartDelay);
}

}  // namespace zyn::mission
