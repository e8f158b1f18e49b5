// The defence state machine: the defend input raises a block (a shield
// block or a weapon block in one of four directions), holds it, lets a
// player switch its direction early, and keeps the pose for 0.5 s after
// the input is let go. Blocking cancels an attack being readied or one
// released less than halfway that has struck nothing.

#include "core/context/game_context.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/agent.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/wielded_items.h"

namespace zyn::mission {

namespace {

// Each update reads the defend input and moves attack.defend_phase on, playing block actions on
// the upper channel. A block starts from idle with the ready action of a pair, goes through
// raising or straight to holding depending on melee.parry, and plays the pair's release action
// while held. The pair in use stays in melee.current_defend, and later steps compare the channel's
// action with it to see whether the block is still playing. Letting go and pressing again during a
// raise leads through restart_defence, which may choose another pair.
constexpr int32_t kDefendIdle = 0;
constexpr int32_t kDefendRaising = 1;
constexpr int32_t kDefendHolding = 2;
constexpr int32_t kMaxBlockPriority = 15;
constexpr int32_t kClearUpperAt15 = -15;
// A clear at priority 15 that also cancels the attack's history entry.
constexpr int32_t kCancelAttackAt15 = -static_cast<int32_t>(0x20000000u + 15u);
constexpr float kReleaseTooFar = 0.5f;
constexpr float kRestartReleaseTooFar = 0.4f;
constexpr float kClientRestartReleaseTooFar = 0.3f;
constexpr float kPoseLinger = 0.5f;
constexpr float kSwitchWhileRaising = 0.4f;
constexpr float kRaiseDone = 0.99f;
constexpr float kHoldRestart = 0.99f;
constexpr float kHoldSwitchProgress = 0.85f;
constexpr float kSlowItemDelay = 8.0f;        // seconds x 1 / speed rating before a slow item holds
constexpr uint32_t kItemFlagSlowBlock = 0x8;  // high word of the item flags (bit 35)
constexpr uint32_t kShieldCannotBlock = 0x4000;
constexpr int32_t kNoItemSpeed = 100;

// Whether the defence may go on this frame (g).
bool defence_may_go_on(Agent& agent)
{
    if ((agent.action_controls & kInputAnyDefend) == 0) {
        // Restarting the stamp while the input is up makes its elapsed time the length of the
        // current unbroken press.
        agent.melee.defend_held_stamp.reset();
        return false;
    }
    const script::ItemSlot* item = wielded_slot(agent, 1);
    const script::ItemKind* kind = item ? item->find_kind() : nullptr;
    if (!kind || (item_flags_low(kind) & kShieldCannotBlock) != 0) {
        item = wielded_slot(agent, 0);
        kind = item ? item->find_kind() : nullptr;
    }
    if (!kind || (item_flags_high(kind) & kItemFlagSlowBlock) == 0)
        return true;
    const int32_t speed = item->get_speed_rating();
    // A speed of zero or less counts as 100, which also avoids a division by zero. Speed 100 gives
    // 0.08 s and speed 80 gives 0.1 s.
    const float delay = kSlowItemDelay / static_cast<float>(speed > 0 ? speed : kNoItemSpeed);
    return agent.melee.defend_held_stamp.get_elapsed_seconds() > delay;
}

// The block pair for a block beginning now: a player's own choice, or the
// block direction of the hold bit (AI agents, players holding a block
// without a direction: automatic, or the mouse's in a network game whose
// first mission option is set).
ActionPair block_pair(const Agent& agent)
{
    // The chosen pair may hold -1 as its ready action, so callers must test for that before
    // playing it.
    if (!agent.is_ai() && (agent.action_controls & kInputDefendHold) == 0)
        return agent.melee.chosen_defend;
    return agent.choose_defend_actions(agent.choose_defend_bit(0));
}

}  // namespace

void Agent::update_defence()
{
    // Asked in every phase, since the call also keeps the held stamp up to date.
    const bool go_on = defence_may_go_on(*this);
    const bool defend_held = (action_controls & kInputAnyDefend) != 0;
    ActionChannel& upper = channels[kUpperChannel];
    const bool client = core::game_context().is_client();
    if (attack.defend_phase == kDefendIdle) {
        const ActionPhase phase = decode_attack_action(upper.action);
        // A slow item's delay matters here only while an attack is in phase 1; otherwise the held
        // input is enough.
        if ((defend_held && phase.phase != 1) || go_on) {
            if (phase.phase == 1) {
                // Elsewhere progress 0.4 may still be cancelled and 0.6 may not. On a client even
                // progress 0 exceeds -0.5, so it returns here.
                const float limit = client ? -kReleaseTooFar : kReleaseTooFar;
                if (upper.progress > limit || attack.hit_agent != 0 || attack.hit_horse != 0 || attack.struck_prop != 0)
                    return;
            }
            const ActionPair pair = block_pair(*this);
            // With no block to raise, the input can still cancel a melee attack, provided the
            // channel's priority is at most 15.
            if (pair.ready == -1 || upper.priority() > kMaxBlockPriority) {
                const script::ItemKind* weapon = wielded_kind(*this, 0);
                if (weapon && is_melee_type(weapon->get_type()) &&
                    (attack.attack_phase == kAttackReadying || attack.attack_phase == kAttackReleasing) &&
                    upper.priority() <= kMaxBlockPriority) {
                    attack.attack_phase = kAttackIdle;
                    set_action(kUpperChannel, kCancelAttackAt15);
                }
                return;
            }
            // Read before set_action changes the channel; the group stamp restarts only if the new
            // block belongs to another group.
            const int32_t replaced = upper.action;
            melee.current_defend = pair;
            attack.attack_phase = kAttackIdle;
            attack.defend_phase = melee.parry != 0 ? kDefendRaising : kDefendHolding;
            set_action(kUpperChannel, pair.ready);
            melee.defend_start_stamp.reset();
            melee.lance_couch_allowed = 0;
            if (defend_group_base(replaced) != defend_group_base(pair.ready))
                melee.block_group_stamp.reset();
            return;
        }
        // The phase test keeps this clear from wiping an action that is not a block and has since
        // taken the channel.
        if (melee.defend_start_stamp.get_elapsed_seconds() > kPoseLinger &&
            decode_defend_action(upper.action).phase >= 0)
            set_action(kUpperChannel, kClearUpperAt15);
        return;
    }
    if (attack.defend_phase == kDefendRaising) {
        // The ready action has ended or been replaced, so the next update plays the release
        // action.
        if (upper.action != melee.current_defend.ready) {
            attack.defend_phase = kDefendHolding;
            return;
        }
        if (defend_held && melee.released_during_raise != 0) {
            attack.attack_phase = kAttackIdle;
            set_action(kUpperChannel, kClearUpperAt15);
            restart_defence(melee.current_defend.ready);
            return;
        }
        // Remembered so that a later press in the same raise counts as a new one.
        if (!defend_held)
            melee.released_during_raise = 1;
        if (upper.progress <= kSwitchWhileRaising) {
            if ((action_controls & kInputDefendHold) == 0 && melee.chosen_defend.ready != melee.current_defend.ready &&
                melee.chosen_defend.ready != -1) {
                // Taken before the action changes; the new direction starts at half of it, so 0.3
                // becomes 0.15.
                const float progress = upper.progress;
                melee.current_defend = melee.chosen_defend;
                set_action(kUpperChannel, melee.current_defend.ready);
                set_start_progress(kUpperChannel, progress * 0.5f);
            }
            return;
        }
        // A block let go early still plays its raise to 0.99 before it is cleared.
        if (!defend_held) {
            if (upper.progress > kRaiseDone) {
                attack.defend_phase = kDefendIdle;
                if (decode_defend_action(upper.action).phase >= 0)
                    set_action(kUpperChannel, kClearUpperAt15);
            }
            return;
        }
        const bool remote_player_on_server = controller == kControllerRemotePlayer && core::game_context().is_server();
        // On the server a remote player's block waits in raising until the sync bit, which the
        // client sets below, is present in its controls.
        if (client || !remote_player_on_server || (action_controls & kInputBlockHoldSync) != 0) {
            attack.defend_phase = kDefendHolding;
            if (client)
                action_controls |= kInputBlockHoldSync;
            upper.progress = kSwitchWhileRaising;
        }
        return;
    }
    // Holding.
    if (go_on) {
        // Playing the action again from 0.99 keeps the pose up for as long as the input is held.
        if (upper.action != melee.current_defend.release || upper.progress >= kHoldRestart) {
            set_action(kUpperChannel, melee.current_defend.release);
        } else if ((action_controls & kInputDefendHold) == 0 &&
                   melee.chosen_defend.ready != melee.current_defend.ready && melee.chosen_defend.ready != -1) {
            const float progress = upper.progress;
            melee.current_defend = melee.chosen_defend;
            set_action(kUpperChannel, melee.current_defend.release);
            set_start_progress(kUpperChannel, progress * kHoldSwitchProgress);
        }
        return;
    }
    set_action(kUpperChannel, melee.current_defend.release);
    attack.defend_phase = kDefendIdle;
    attack.attack_phase = kAttackIdle;
    // Restarted so that the linger counts from the end of the hold, not from the raise.
    melee.defend_start_stamp.reset();
}

void Agent::restart_defence(int32_t action)
{
    const ActionChannel& upper = channels[kUpperChannel];
    const bool client = core::game_context().is_client();
    if (decode_attack_action(upper.action).phase == 1) {
        const float limit = client ? kClientRestartReleaseTooFar : kRestartReleaseTooFar;
        if (upper.progress > limit || attack.hit_agent != 0)
            return;
    }
    const ActionPair pair = block_pair(*this);
    // Pressing again for the direction just abandoned starts no new raise.
    if (pair.ready == action || pair.ready == -1 || upper.priority() > kMaxBlockPriority)
        return;
    melee.current_defend = pair;
    attack.defend_phase = kDefendRaising;
    // Left set, this would make the next raising step restart the block again while the input is
    // held.
    melee.released_during_raise = 0;
    attack.attack_phase = kAttackIdle;
    set_action(kUpperChannel, kClearUpperAt15);
    set_action(kUpperChannel, pair.ready);
}

}  // namespace zyn::mission
