/*
 * Builds the table of 570 battle actions and prints it as the text of actions.txt. make_actions
 * first puts a plain stand in every slot, then overwrites slots by action number through small
 * helpers that bundle bone masks, priority, hold flags and one slice of an animation. A slot's
 * index is the action's number and the text carries it only by position, so the table must keep
 * its length and order. Where ranges overlap the later write wins, so the order of the loops
 * matters.
 */
#include "sample_actions.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

#include "mission/agent/animation/action.h"
#include "mission/agent/animation/action_numbers.h"

namespace {

using namespace zyn::mission;

// Priorities of the action families: a request replaces what the channel
// holds only when its priority is not lower.
constexpr uint32_t kMovePriority = 1;
// Above the moves, so a walk requested on the legs cannot replace a crouch, and below melee, so an
// attack can take the upper body from a crouched stand.
constexpr uint32_t kCrouchPriority = 10;
// Attacks and blocks: a block begins only over an upper body holding at
// most this priority (cancelling an attack being readied or just released),
// and the defence clears a lingering block pose at it; a kick is refused
// over 30 or more, yet allowed during an attack's release. Holding more, a
// first block would never let the next one in.
constexpr uint32_t kMeleePriority = 15;
constexpr uint32_t kCheerPriority = 30;
constexpr uint32_t kJumpPriority = 40;
constexpr uint32_t kWieldPriority = 40;
constexpr uint32_t kCouchPriority = 50;
constexpr uint32_t kCombatPriority = 60;
// Above attacks, blocks, couching and ranged actions, so none of those can replace a recoil or a
// blocked blow while it holds the channel.
constexpr uint32_t kReactionPriority = 70;
constexpr uint32_t kMountPriority = 80;
constexpr uint32_t kFlinchPriority = 80;
constexpr uint32_t kKnockdownPriority = 90;
// The highest value here: of the actions in this table, only another death can replace a death.
constexpr uint32_t kDeathPriority = 100;

constexpr uint32_t kLegs = kActionBoneMask1;
constexpr uint32_t kBody = kActionBoneMask2;
constexpr uint32_t kWholeBody = kActionBoneMask1 | kActionBoneMask2 | kActionBoneMask3;

// Blend bytes: n means (n - 1) / 10 s.
constexpr uint32_t kBlendQuick = 2;  // 0.1 s
constexpr uint32_t kBlendSoft = 4;   // 0.3 s
constexpr uint32_t kLoop = kSequenceLoops;
// Footstep events at a quarter and three quarters of a stride.
constexpr uint32_t kStepEvents = 64u | (191u << 8);

// Leaves the event word, displacement and ragdoll delay at zero for callers to set afterwards. The
// first frame may lie above the last: standing up lists the crouch from frame 10 to 0 and
// dismounting lists the mount from 30 to 0, so one animation serves both ways.
SampleSequence seq(const char* anim, int32_t first, int32_t last, float duration, uint32_t flags)
{
    SampleSequence s;
    s.anim = anim;
    s.first_frame = first;
    s.last_frame = last;
    s.duration = duration;
    s.flags = flags;
    return s;
}

// The two flag words are easily swapped, and the compiler cannot tell them apart: flags takes the
// bone masks and the follow-mount flag, channel_flags the priority in its low bits with the hold,
// speed and forced-duration flags.
SampleAction action(std::string name, uint32_t flags, uint32_t channel_flags, std::vector<SampleSequence> sequences,
                    bool horse = false)
{
    return {std::move(name), flags, channel_flags, std::move(sequences), horse};
}

SampleAction stand(std::string name)
{
    return action(std::move(name), kLegs, kMovePriority, {seq("anim_human_idle", 0, 40, 4.0f, kLoop | kBlendSoft)});
}

SampleAction stance(std::string name)
{
    return action(std::move(name), kLegs, kMovePriority,
                  {seq("anim_human_stand_ready", 0, 40, 4.0f, kLoop | kBlendSoft)});
}

SampleAction moving(std::string name, const char* anim, int32_t last, float duration)
{
    SampleSequence s = seq(anim, 0, last, duration, kLoop | kBlendQuick | kSequenceFootsteps | kSequenceWalkPhase);
    // Set after the call because seq leaves it at zero. Only the two low bytes are used: 64 / 255
    // is 0.251 and 191 / 255 is 0.749.
    s.event_word = kStepEvents;
    return action(std::move(name), kLegs, kMovePriority | kChannelForcedDuration, {s});
}

// The hold differs by caller: poses that wait for a next action pass kChannelHoldUntilReplaced,
// movements that must finish pass kChannelHoldToEnd, and the resting lance poses and crouched
// stands pass 0. The sequence does not loop unless the caller adds that flag itself, as the
// block's hold does.
SampleAction upper(std::string name, const char* anim, int32_t first, int32_t last, float duration, uint32_t priority,
                   uint32_t hold)
{
    return action(std::move(name), kBody, priority | hold, {seq(anim, first, last, duration, kBlendQuick)});
}

SampleAction riding(std::string name, float duration)
{
    return action(std::move(name), kLegs | kActionFollowMountProgress, kMovePriority,
                  {seq("anim_human_ride", 0, 40, duration, kLoop | kBlendSoft)});
}

SampleAction horse_move(std::string name, const char* anim, int32_t last, float duration)
{
    SampleSequence s = seq(anim, 0, last, duration, kLoop | kBlendSoft | kSequenceFootsteps);
    s.event_word = kStepEvents;
    return action(std::move(name), kLegs, kMovePriority | kChannelForcedDuration, {s}, true);
}

// A direction outside 0..2 falls to the overswing clip. All four clips share one frame layout,
// which lets add_attack_group cut them at the same frames.
const char* attack_anim(int32_t direction)
{
    switch (direction) {
    case 0:
        return "anim_human_thrust";
    case 1:
        return "anim_human_swing_right";
    case 2:
        return "anim_human_swing_left";
    default:
        return "anim_human_overswing";
    }
}

// Used only to build action names. A shield group, whose direction is 5, gets "any" in its names.
const char* direction_name(int32_t direction)
{
    switch (direction) {
    case 0:
        return "thrust";
    case 1:
        return "right";
    case 2:
        return "left";
    case 3:
        return "overswing";
    default:
        return "any";
    }
}

// The five actions of an attack group: ready (held until replaced), release
// and the third (played to their end), all at the melee priority, and the
// two follow-ups.
void add_attack_group(std::vector<SampleAction>& actions, const AttackGroup& group)
{
    const char* anim = attack_anim(group.direction);
    const std::string stem = std::string("attack_") + std::to_string(group.base) + "_" +
                             direction_name(group.direction);
    const uint32_t speed = kChannelWeaponSpeed;
    // Ready stops on frame 10 and holds there; the release starts from that same frame and the end
    // starts from 30, where the release stopped, so the arm does not jump between them.
    actions[static_cast<size_t>(group.base)] = upper(stem + "_ready", anim, 0, 10, 0.5f, kMeleePriority | speed,
                                                     kChannelHoldUntilReplaced);
    actions[static_cast<size_t>(group.base + 1)] = upper(stem + "_release", anim, 10, 30, 0.45f, kMeleePriority | speed,
                                                         kChannelHoldToEnd);
    // The end follows the release number directly, while the two reactions have numbers of their
    // own in the group. All three play the return slice 30..40: the end takes 0.3 s at priority
    // 15, the reactions 0.5 s at 70, so a new attack can replace the end but not a reaction.
    const int32_t others[3] = {group.base + 2, group.reaction_a, group.reaction_b};
    const char* names[3] = {"_end", "_recoil", "_bounce"};
    for (int32_t i = 0; i < 3; ++i) {
        const uint32_t priority = i == 0 ? kMeleePriority : kReactionPriority;
        actions[static_cast<size_t>(others[i])] = upper(stem + names[i], anim, 30, 40, i == 0 ? 0.3f : 0.5f,
                                                        priority | speed, kChannelHoldToEnd);
    }
}

// The five actions of a defence group: ready (held), hold (looped), end,
// all at the block's priority, and two reactions to a blocked blow.
void add_defend_group(std::vector<SampleAction>& actions, const DefendGroup& group)
{
    // Direction 5 picks the shield clip and every other value the weapon parry. Both clips raise
    // the arm by frame 6, keep it still to 12 and lower it by 20, so the same cuts fit either.
    const char* anim = group.direction == 5 ? "anim_human_shield_block" : "anim_human_parry";
    const std::string stem = std::string("defend_") + std::to_string(group.base) + "_" +
                             direction_name(group.direction);
    // Frames 6 and 12 have equal keys in both block clips, so the loop shows no seam however long
    // the block is held.
    SampleAction hold = upper(stem + "_hold", anim, 6, 12, 1.0f, kMeleePriority, kChannelHoldUntilReplaced);
    hold.sequences[0].flags |= kLoop;
    actions[static_cast<size_t>(group.base)] = upper(stem + "_ready", anim, 0, 6, 0.25f, kMeleePriority,
                                                     kChannelHoldUntilReplaced);
    actions[static_cast<size_t>(group.base + 1)] = hold;
    actions[static_cast<size_t>(group.base + 2)] = upper(stem + "_end", anim, 12, 20, 0.3f, kMeleePriority,
                                                         kChannelHoldToEnd);
    // Both reactions start from the raised pose at frame 6 and differ only in name and length, 0.4
    // s against 0.7 s. At priority 70 they replace a held block, which has 15.
    actions[static_cast<size_t>(group.base + 3)] = upper(stem + "_reaction_light", anim, 6, 20, 0.4f, kReactionPriority,
                                                         kChannelHoldToEnd);
    actions[static_cast<size_t>(group.base + 4)] = upper(stem + "_reaction_heavy", anim, 6, 20, 0.7f, kReactionPriority,
                                                         kChannelHoldToEnd);
}

// Replaces the whole slot, so the last call for a number decides. The index is not checked: the
// number must lie in 0..kSampleActionCount - 1.
void set(std::vector<SampleAction>& actions, int32_t number, SampleAction made)
{
    actions[static_cast<size_t>(number)] = std::move(made);
}

// Serves men and horses, so the caller names the skeleton. It is held until replaced, so the body
// does not go back to a stand when the clip ends. The ragdoll delay of 0.8 is half of the 1.6 s
// duration.
SampleAction death(std::string name, const char* anim, bool horse)
{
    SampleSequence s = seq(anim, 0, 40, 1.6f, kBlendQuick);
    s.ragdoll_delay = 0.8f;
    return action(std::move(name), kWholeBody, kDeathPriority | kChannelHoldUntilReplaced, {s}, horse);
}

SampleAction flinch(std::string name, float duration, uint32_t priority)
{
    return upper(std::move(name), "anim_human_flinch", 0, 15, duration, priority, kChannelHoldToEnd);
}

std::vector<SampleAction> make_actions()
{
    // Sized once and never appended to, so index and action number stay the same thing throughout.
    std::vector<SampleAction> a(static_cast<size_t>(kSampleActionCount));
    // Every number stands first, so the numbers without a part of their own below still play something.
    for (int32_t n = 0; n < kSampleActionCount; ++n)
        a[static_cast<size_t>(n)] = stand("stand_" + std::to_string(n));

    // Stands, jumps and landings.
    set(a, 0, stand("stand_unarmed"));
    set(a, 1, stand("stand"));
    set(a, 2, stand("stand_relaxed"));
    set(a, 3,
        action("jump", kLegs | kBody, kJumpPriority | kChannelHoldToEnd,
               {seq("anim_human_jump", 0, 10, 0.4f, kBlendQuick)}));
    set(a, 4,
        action("jump_end", kLegs | kBody, kJumpPriority | kChannelHoldToEnd,
               {seq("anim_human_jump", 10, 20, 0.4f, kBlendQuick)}));
    set(a, 5,
        action("land", kLegs, kJumpPriority | kChannelHoldToEnd, {seq("anim_human_jump", 14, 20, 0.3f, kBlendQuick)}));
    set(a, 6,
        action("land_hard", kLegs | kBody, kJumpPriority | kChannelHoldToEnd,
               {seq("anim_human_crouch", 0, 20, 0.8f, kBlendQuick)}));
    set(a, 7, stance("stand_alarmed"));
    set(a, 8, stance("stand_one_handed"));
    set(a, 9, stance("stand_two_handed"));
    set(a, 10, stance("stand_polearm"));
    set(a, 11, stance("stand_crossbow"));
    // Turning in place: 12..19 by stance, left then right.
    for (int32_t n = 12; n <= 19; ++n)
        set(a, n,
            moving(std::string(n % 2 == 0 ? "turn_left_" : "turn_right_") + std::to_string(n), "anim_human_turn", 20,
                   0.8f));
    // Running 26..73 and walking 74..121, every direction and stance.
    for (int32_t n = 26; n <= 73; ++n)
        set(a, n, moving("run_" + std::to_string(n), "anim_human_run", 24, 0.7f));
    for (int32_t n = 74; n <= 121; ++n)
        set(a, n, moving("walk_" + std::to_string(n), "anim_human_walk", 32, 1.1f));

    // Crouching, riding, mounting.
    set(a, 123,
        action("crouch", kLegs, kCrouchPriority | kChannelHoldUntilReplaced,
               {seq("anim_human_crouch", 0, 10, 0.5f, kBlendQuick)}));
    set(a, 124,
        action("stand_up", kLegs, kCrouchPriority | kChannelHoldToEnd,
               {seq("anim_human_crouch", 10, 0, 0.5f, kBlendQuick)}));
    set(a, 125, riding("ride_stand", 4.0f));
    set(a, 126, riding("ride_walk", 1.2f));
    set(a, 127, upper("ride_lance_up", "anim_human_couch", 0, 0, 1.0f, kMovePriority, 0));
    set(a, kActionCouchedLanceReaction,
        upper("couched_lance_hit", "anim_human_couch", 10, 0, 0.5f, kReactionPriority, kChannelHoldToEnd));
    set(a, 129, riding("ride_trot", 0.8f));
    set(a, 130, riding("ride_canter", 0.7f));
    set(a, 131, riding("ride_gallop", 0.5f));
    set(a, 132,
        upper("couch_lance_shield", "anim_human_couch", 0, 10, 0.6f, kCouchPriority, kChannelHoldUntilReplaced));
    set(a, 133, upper("couch_lance", "anim_human_couch", 0, 10, 0.6f, kCouchPriority, kChannelHoldUntilReplaced));
    set(a, 134, riding("ride_rear", 1.0f));
    set(a, 135, moving("step", "anim_human_walk", 8, 0.3f));
    set(a, 136, riding("ride_jump", 0.5f));
    set(a, 137, riding("ride_land", 0.5f));
    set(a, 138, riding("ride_run_back", 0.8f));
    set(a, 139, riding("ride_turn", 0.8f));
    set(a, 140,
        action("mount", kWholeBody, kMountPriority | kChannelHoldToEnd,
               {seq("anim_human_mount", 0, 30, 1.2f, kBlendQuick)}));
    set(a, kActionDismount,
        action("dismount", kWholeBody, kMountPriority | kChannelHoldToEnd,
               {seq("anim_human_mount", 30, 0, 1.0f, kBlendQuick)}));
    set(a, 142, upper("ride_lance_rest", "anim_human_couch", 0, 0, 1.0f, kMovePriority, 0));

    // Wielding and putting away: 143..174 (even numbers put away, odd ones draw).
    for (int32_t n = 143; n <= 174; ++n)
        set(a, n,
            upper(std::string(n % 2 == 0 ? "unwield_" : "wield_") + std::to_string(n), "anim_human_wield", 0, 20, 0.6f,
                  kWieldPriority, kChannelHoldToEnd));

    // Ranged weapons: aiming (held), releases and reloads.
    for (int32_t n = 175; n <= 199; ++n)
        set(a, n,
            upper("aim_" + std::to_string(n), "anim_human_bow", 0, 15, 0.8f, kCombatPriority | kChannelWeaponSpeed,
                  kChannelHoldUntilReplaced));
    // Must come after the loop over 175..199, which has just made five of these numbers aims; 472
    // lies outside it and replaces a stand. The slice starts at 25 although the aim stopped at 15,
    // but the bow clip keeps one pose from 15 to 25, so nothing jumps.
    for (int32_t n : {179, 181, 183, 195, 198, 472})
        set(a, n,
            upper("release_" + std::to_string(n), "anim_human_bow", 25, 35, 0.4f, kCombatPriority, kChannelHoldToEnd));
    // The throw starts at frame 10, where the ready poses of the next loop are held. Both loops
    // overwrite aims, so they too must stay below the 175..199 loop.
    for (int32_t n : {187, 189, 191, 193})
        set(a, n,
            upper("throw_" + std::to_string(n), "anim_human_throw", 10, 30, 0.5f, kCombatPriority | kChannelWeaponSpeed,
                  kChannelHoldToEnd));
    for (int32_t n : {186, 188, 190, 192})
        set(a, n,
            upper("throw_ready_" + std::to_string(n), "anim_human_throw", 0, 10, 0.5f,
                  kCombatPriority | kChannelWeaponSpeed, kChannelHoldUntilReplaced));
    for (int32_t n : {184, 185, 196, 199, 473, 474, 475, 483})
        set(a, n,
            upper("reload_" + std::to_string(n), "anim_human_reload", 0, 60, 2.0f,
                  kCombatPriority | kChannelWeaponSpeed, kChannelHoldToEnd));

    // Melee attacks and defences.
    for (const AttackGroup& group : kAttackGroups)
        add_attack_group(a, group);
    // Each group fills five numbers in a row from its base, so bases must lie at least five apart.
    // A number shared with an attack group would end up as the defence, since this loop runs
    // later.
    for (const DefendGroup& group : kDefendGroups)
        add_defend_group(a, group);

    // Hit reactions: mounted flinches 388..391, flinches on foot 404..407,
    // heavy reactions 416..426, the bumped archer 439.
    for (int32_t n = 384; n <= 427; ++n)
        set(a, n, flinch("flinch_" + std::to_string(n), n >= 416 ? 0.8f : 0.5f, kFlinchPriority));
    set(a, 439, flinch("aim_bumped", 0.4f, kFlinchPriority));

    // Deaths 428..436 (434..436 mounted), a rider thrown by its falling horse 437..438.
    for (int32_t n = 428; n <= 436; ++n)
        set(a, n, death("death_" + std::to_string(n), "anim_human_death", false));
    for (int32_t n : {437, 438})
        set(a, n,
            action("thrown_off_" + std::to_string(n), kWholeBody, kKnockdownPriority | kChannelHoldToEnd,
                   {seq("anim_human_knockdown", 0, 40, 2.4f, kBlendQuick)}));
    set(a, 440,
        action("knocked_down", kWholeBody, kKnockdownPriority | kChannelHoldToEnd,
               {seq("anim_human_knockdown", 0, 40, 2.0f, kBlendQuick)}));
    set(a, 441,
        upper("knocked_down_upper", "anim_human_knockdown", 0, 40, 2.0f, kKnockdownPriority, kChannelHoldToEnd));
    set(a, 442, upper("cheer", "anim_human_cheer", 0, 30, 1.5f, kCheerPriority, kChannelHoldToEnd));

    // Crouched stands (played on the upper channel) and the braced weapon.
    for (int32_t n = 466; n <= 470; ++n)
        set(a, n, upper("stand_crouched_" + std::to_string(n), "anim_human_crouch", 10, 20, 2.0f, kCrouchPriority, 0));
    set(a, 476, upper("brace_or_couch", "anim_human_couch", 0, 10, 0.6f, kCouchPriority, kChannelHoldUntilReplaced));

    // The horse: gaits 553..563, the neck 564..566, a hit 567 and falls 568..569.
    set(a, 553,
        action("horse_stand", kLegs, kMovePriority, {seq("anim_horse_stand", 0, 40, 4.0f, kLoop | kBlendSoft)}, true));
    set(a, 554, horse_move("horse_walk", "anim_horse_walk", 32, 1.3f));
    set(a, 555, horse_move("horse_trot", "anim_horse_trot", 20, 0.7f));
    set(a, 556, horse_move("horse_canter", "anim_horse_canter", 24, 0.6f));
    set(a, 557, horse_move("horse_gallop", "anim_horse_gallop", 16, 0.45f));
    set(a, 558,
        action("horse_stand_still", kLegs, kMovePriority, {seq("anim_horse_stand", 0, 40, 4.0f, kLoop | kBlendSoft)},
               true));
    set(a, 559,
        action("horse_rear", kWholeBody, kCouchPriority | kChannelHoldToEnd,
               {seq("anim_horse_rear", 0, 40, 1.6f, kBlendQuick)}, true));
    set(a, 560,
        action("horse_jump", kWholeBody, kJumpPriority | kChannelHoldToEnd,
               {seq("anim_horse_jump", 0, 10, 0.4f, kBlendQuick)}, true));
    set(a, 561,
        action("horse_land", kWholeBody, kJumpPriority | kChannelHoldToEnd,
               {seq("anim_horse_jump", 10, 20, 0.4f, kBlendQuick)}, true));
    set(a, 562, horse_move("horse_walk_back", "anim_horse_walk", 32, 1.6f));
    set(a, 563, horse_move("horse_turn", "anim_horse_walk", 32, 1.3f));
    set(a, 564,
        action("horse_neck_right", kBody, kMovePriority, {seq("anim_horse_neck", 0, 10, 0.5f, kBlendSoft)}, true));
    set(a, 565,
        action("horse_neck_left", kBody, kMovePriority, {seq("anim_horse_neck", 10, 20, 0.5f, kBlendSoft)}, true));
    set(a, 566, action("horse_rein_in", kBody, kMovePriority, {seq("anim_horse_neck", 0, 0, 0.5f, kBlendSoft)}, true));
    set(a, 567,
        action("horse_hit", kBody, kFlinchPriority | kChannelHoldToEnd,
               {seq("anim_horse_knockback", 0, 30, 0.8f, kBlendQuick)}, true));
    set(a, 568, death("horse_fall", "anim_horse_death", true));
    set(a, 569, death("horse_fall_running", "anim_horse_death", true));
    return a;
}

// Six significant digits hide the float's rounding: 0.45f, stored as about 0.449999988, prints as
// 0.45, and 4.0f prints as 4.
std::string number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

const std::vector<SampleAction>& sample_actions()
{
    // Built on the first call only; C++ runs the initialiser of a local static once even if
    // threads call together. The reference handed out stays valid until the program ends.
    static const std::vector<SampleAction> actions = make_actions();
    return actions;
}

// The text starts with the action count. Each action then has a line with its name, both flag
// words and its sequence count, followed by one indented line per sequence. Single spaces split
// the fields, so action and animation names must contain none.
std::string write_sample_actions()
{
    const std::vector<SampleAction>& actions = sample_actions();
    std::string text = std::to_string(actions.size()) + "\n";
    for (const SampleAction& action : actions) {
        text += action.name + " " + std::to_string(action.flags) + " " + std::to_string(action.channel_flags) + " " +
                std::to_string(action.sequences.size()) + "\n";
        for (const SampleSequence& s : action.sequences) {
            // A plain stand's line begins "4 anim_human_idle 0 40", followed by flags, event word,
            // displacement and ragdoll delay. Flag words are written in decimal: the two footstep
            // events read 48960, which is 191 * 256 + 64.
            text += "  " + number(s.duration) + " " + s.anim + " " + std::to_string(s.first_frame) + " " +
                    std::to_string(s.last_frame) + " " + std::to_string(s.flags) + " " + std::to_string(s.event_word) +
                    " " + number(s.displacement[0]) + " " + number(s.displacement[1]) + " " +
                    number(s.displacement[2]) + " " + number(s.ragdoll_delay) + "\n";
        }
    }
    return text;
}
