// The end of an agent's fight: killed or knocked out, the fall and the
// death cry, a horse's rider thrown off; and the kill-feed icon of a hit.

#include <algorithm>
#include <cmath>

#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "core/log/log.h"
#include "core/random/random_draws.h"
#include "mission/agent/animation/action.h"
#include "mission/agent/animation/action_channel.h"
#include "mission/agent/agent.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/agent/ragdoll/ragdoll_bodies.h"
#include "mission/agent/combat/hit.h"
#include "mission/agent/combat/hit_armour.h"
#include "mission/agent/combat/hit_reactions.h"
#include "core/text/language_table.h"
#include "mission/agent/combat/kill_feed.h"
#include "mission/agent/agent_network_events.h"
#include "mission/mission.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

// Carries out what happens when a blow would end an agent. die is the entry: it credits the kill,
// lets a protected agent recover instead, and otherwise follows one path for humans and another
// for horses. Both set the status, start a fall, run the script triggers and tell the clients.
// Much of the fall is chosen from pending_hit, so that must still describe the fatal blow.
// take_killing_shot comes last on both paths because it shortens the ragdoll delay set earlier.
// classify_kill_icon stands apart and only fills in fields of a hit record.
constexpr int32_t kKillTrigger = -26;
constexpr int32_t kSurviveTrigger = -27;
constexpr int32_t kRiderThrownTrigger = -56;
constexpr uint64_t kTroopFlagAlwaysDies = 0x80;
constexpr int32_t kSkillSurgery = 10;
constexpr float kSpareBase = 0.25f;
constexpr float kSpareStep = 0.04f;
constexpr int32_t kVoiceDeath = 0;
constexpr float kRiderlessBehaviourPeriod = 10.0f;
constexpr float kHorseFallSpeed = 3.5f;
constexpr int32_t kHorseFallFast = 569;
constexpr int32_t kHorseFallSlow = 568;
constexpr int32_t kRiderThrownFast = 438;
constexpr int32_t kRiderThrownSlow = 437;
constexpr float kHorseKnockBackSeconds = 2.4f;
constexpr float kDismountSeconds = 2.0f;
constexpr float kFastFallLength = 1.0f;
constexpr float kKnockBackSeconds = 0.6f;
constexpr float kSurvivePush = -0.6f;
constexpr int32_t kDeathMounted[3] = {434, 435, 436};
constexpr int32_t kDeathFromBehind = 433;
constexpr int32_t kDeathHead = 428;
constexpr int32_t kDeathBody = 430;
constexpr int32_t kDeathHeadSide = 431;
constexpr int32_t kDeathSide = 429;
constexpr int32_t kDeathFront = 432;
constexpr float kHeadDeathChance = 0.7f;
constexpr float kSideDeath = 0.3f;
constexpr int32_t kHeadBone = 9;
constexpr int32_t kHorseHeadBone = 7;
constexpr uint64_t kItemFlagSecondIcon = 1ull << 26;
constexpr int32_t kCustomIconShift = 56;
constexpr uint64_t kCustomIconMask = 0x7;

constexpr float kMinActionLength = 0.01f;
constexpr float kDefaultActionLength = 0.5f;

Mission& death_mission() { return *mission(); }

// The duration of an action's first sequence; 0.5 s without one.
float action_length(const Agent& agent, int32_t action)
{
    const ActionTable& table = agent.get_actions();
    if (action < 0 || action >= table.count())
        return kDefaultActionLength;
    const Action& record = table.get(action);
    if (record.sequence_count <= 0 || !record.sequences)
        return kDefaultActionLength;
    const float duration = record.sequence(0).animation.duration;
    return duration < kMinActionLength ? kDefaultActionLength : duration;
}

// Kill-feed icons.
enum KillIcon : int32_t {
    kIconHeadShot = 0,
    kIconCouchedLance = 1,
    kIconPunch = 2,
    kIconBow = 4,
    kIconCrossbow = 5,
    kIconAxeThrow = 6,
    kIconKnifeThrow = 7,
    kIconJavelin = 8,
    kIconStoneThrow = 9,
    kIconPistol = 10,
    kIconMusket = 11,
    kIconSwordOne = 12,
    kIconSwordTwo = 13,
    kIconAxeOne = 14,
    kIconAxeTwo = 15,
    kIconBlunt = 16,
    kIconSpear = 17,
    kIconMorningStar = 18,
    kIconMaul = 19,
    kIconCustomBase = 19,
};
constexpr int32_t kHitKindFists = 5;
constexpr int32_t kHitKindWeapon = 6;

// The campaign wears the player's horse that falls under him: a lame one
// may die for good, another may go lame, each time with a chance of 0.2.
constexpr float kHorseWearChance = 0.2f;
constexpr int32_t kModifierLame = 30;
constexpr int32_t kModifierCrippled = 31;
constexpr uint64_t kItemFlagNoWear = 1ull << 12;
constexpr uint32_t kFellDeadColour = 0xffdd6655;
constexpr uint32_t kCrippledColour = 0xffeebbbb;

// Works directly on the player troop's horse slot, so the change outlasts the mission. The old
// slot is copied first because update_player_item needs both the item before and the item after.
void wear_players_horse(const Agent& horse)
{
    Mission& m = death_mission();
    const script::ItemKind* kind = horse.horse_item.find_kind();
    const int32_t troop = m.campaign.player_troop;
    if ((m.template_flags & kTemplateHorsesHittable) == 0 || (kind && kind->has_flag(kItemFlagNoWear)) || troop < 0 ||
        troop >= script::troop_count())
        return;
    script::ItemSlot& slot = script::get_troop(troop).equipment[script::kEquipmentHorse];
    if (slot.kind < 0)
        return;
    const script::ItemSlot old_slot = slot;
    const int32_t modifier = slot.get_modifier();
    // One draw decides for either case, and it is made only after every condition has passed. Four
    // times in five nothing happens to the horse.
    if (core::random_unit_float() >= kHorseWearChance)
        return;
    if (modifier == kModifierLame || modifier == kModifierCrippled) {
        core::show_screen_message(core::localize(core::EngineString("ui_horse_fell_dead")), kFellDeadColour);
        // An empty slot takes the horse away for good, unlike the other branch, which keeps the
        // item and only changes its modifier.
        slot = script::ItemSlot();
    } else {
        core::show_screen_message(core::localize(core::EngineString("ui_horse_crippled")), kCrippledColour);
        slot.set_modifier(kModifierLame);
    }
    m.update_player_item(old_slot, slot);
}

// The shot that killed the body pushes its ragdoll: the ragdoll starts at
// once, its force bone the shot's bone, the push rising a little and
// harder against a body that ran into the shot.
constexpr float kShotLift = 0.2f;
constexpr float kLowestShotLift = -0.1f;
constexpr float kHighestShotLift = 0.5f;
constexpr float kRunningSpeed = 1.0f;  // forward, units per second
constexpr float kHeadOnShare = -0.5f;  // the shot's share along the facing below which it meets him head on
constexpr float kHeadOnPush = 1.5f;
constexpr float kShotRagdollDelay = 0.001f;  // seconds until the ragdoll may start
constexpr float kShortShot = 1e-10f;

void take_killing_shot(Agent& victim)
{
    // An impulse_bone of -1 means no shot is waiting, and the agent's ordinary ragdoll delay then
    // stands.
    AgentRagdoll& ragdoll = victim.ragdoll;
    if (ragdoll.impulse_bone < 0 || !agent_skeleton(victim))
        return;
    // A vector of almost no length cannot be normalized, so a fixed direction along y replaces it.
    core::Vec3 push = ragdoll.impulse_vector.length() < kShortShot ? core::Vec3{0.0f, 1.0f, 0.0f}
                                                                   : ragdoll.impulse_vector.normalized();
    // The lift is added after normalizing, then limited. A level shot with z = 0 rises by 0.2,
    // while a steep downward one with z = -0.5 becomes -0.3 and is held at -0.1.
    push.z = std::clamp(push.z + kShotLift, kLowestShotLift, kHighestShotLift);
    // Both conditions are needed: the victim moves forward faster than 1, and the push points
    // against his facing. The factor comes after the clamp, so z may reach 0.75.
    if (victim.local_speed[1] > kRunningSpeed && push.dot(victim.facing.to_vec3()) < kHeadOnShare)
        push = push * kHeadOnPush;
    ragdoll.force_bone = ragdoll.impulse_bone;
    ragdoll.force_vector = push;
    // Replaces the longer delay that die has already set from the length of the fall. Called
    // before that, this short delay would be overwritten.
    victim.ragdoll_timer.reset_delayed(kShotRagdollDelay);
    // Marks the shot as used, so it is not applied a second time.
    ragdoll.impulse_bone = -1;
}

}  // namespace

// Sets the icon and the kind of a hit this agent received. The icon starts as the head shot, which
// is 0, and stays so for a ranged hit on the head and for items that no branch below recognizes.
// The item's own custom icon, if it has one, is applied last and overrides the type's icon.
void Agent::classify_kill_icon(Hit& hit) const
{
    hit.kill_icon = kIconHeadShot;
    const script::ItemKind* kind = hit.weapon.find_kind();
    if (!kind) {
        hit.kill_icon = kIconPunch;
        hit.kind = kHitKindFists;
        return;
    }
    hit.kind = kHitKindWeapon;
    const int32_t type = kind->get_type();
    const int32_t swing_type = kind->get_damage_type(false);
    const bool second = kind->has_flag(kItemFlagSecondIcon);
    if (is_ranged_item_type(type)) {
        // Humans and horses have different skeletons, so the head is bone 9 on one and bone 7 on
        // the other. Only ranged items reach this test; a melee blow to the head shows its
        // weapon's icon.
        if (hit.bone == (is_human() ? kHeadBone : kHorseHeadBone))
            return;  // a head shot shows the head-shot icon, whatever the item asks
        if (type == script::kItemTypeBow) {
            hit.kill_icon = kIconBow;
        } else if (type == script::kItemTypeCrossbow) {
            hit.kill_icon = kIconCrossbow;
        } else if (type == script::kItemTypePistol) {
            hit.kill_icon = kIconPistol;
        } else if (type == script::kItemTypeMusket) {
            hit.kill_icon = kIconMusket;
        } else {
            // The style field is compared as a whole value, so 0x30000 is a case of its own and
            // not a mix of 0x10000 and 0x20000.
            switch (kind->capabilities & 0xff000) {
            case 0x10000:
                hit.kill_icon = kIconStoneThrow;
                break;
            case 0x20000:
                hit.kill_icon = kIconKnifeThrow;
                break;
            case 0x30000:
                hit.kill_icon = kIconAxeThrow;
                break;
            case 0x40000:
                hit.kill_icon = kIconJavelin;
                break;
            default:
                break;
            }
        }
    } else if (type == script::kItemTypeOneHanded) {
        hit.kill_icon = swing_type == 2 || swing_type == 1 ? kIconBlunt
                        : swing_type == 0                  ? (second ? kIconAxeOne : kIconSwordOne)
                                                           : kIconSwordOne;
    } else if (type == script::kItemTypeTwoHanded) {
        hit.kill_icon = swing_type == 2   ? kIconMaul
                        : swing_type == 1 ? kIconMorningStar
                        : swing_type == 0 ? (second ? kIconAxeTwo : kIconSwordTwo)
                                          : kIconSwordTwo;
    } else if (type == script::kItemTypePolearm) {
        Mission& m = death_mission();
        // The order guards the lookups: the attacker may be gone by now, so he must be known to be
        // live before get_agent is asked about him.
        const bool couching = m.is_live_agent(hit.attacker) && m.get_agent(hit.attacker).has_mount() &&
                              m.get_agent(hit.attacker).is_couching_lance();
        hit.kill_icon = couching ? kIconCouchedLance : kIconSpear;
    }
    // Three bits from bit 56 up give 0 to 7, where 0 means no custom icon. A value of 1 gives icon
    // 20, the first after the maul, and 7 gives 26.
    const auto custom = static_cast<int32_t>((kind->flags >> kCustomIconShift) & kCustomIconMask);
    if (custom != 0)
        hit.kill_icon = kIconCustomBase + custom;
}

// Picks the fall by elimination, so the order of the tests matters: mounted first, then a blow
// from behind, then the bone hit, then the direction of the swing. It reads pending_hit and may
// draw random numbers, which is why die calls it only where this machine has authority.
int32_t Agent::choose_death_action(int32_t killer) const
{
    // The remainder protects the three-entry table: a draw of exactly 1.0 would give index 3,
    // which folds back to 0.
    if (has_mount())
        return kDeathMounted[static_cast<int32_t>(core::random_unit_float() * 3.0f) % 3];
    Mission& m = death_mission();
    const core::Vec4 from = m.is_live_agent(killer) ? m.get_agent(killer).position : core::Vec4{};
    // The dot product is zero or negative when the killer stands level with the victim or behind
    // his facing.
    if ((from - position).dot3(facing) <= 0.0f)
        return kDeathFromBehind;
    const bool missile = (pending_hit.flags & kHitFlagMissile) != 0;
    // A missile to the head always gives this fall and draws nothing, since the test stops early.
    // A melee blow to the head gives it in about 0.7 of cases; the rest go on to kDeathHeadSide.
    if (pending_hit.bone == kHeadBone && (missile || core::random_unit_float() < kHeadDeathChance))
        return kDeathHead;
    if (pending_hit.bone == 0 || pending_hit.bone == 7)
        return kDeathBody;
    if (pending_hit.bone == kHeadBone)
        return kDeathHeadSide;
    if (missile || pending_hit.swing_direction.dot3(frame.s) <= kSideDeath)
        return kDeathSide;
    return kDeathFront;
}

// Replaces death for an agent marked no_death. A rider only flinches in the saddle, a man on foot
// is knocked down and pushed back, and the survive trigger runs for both. A horse skips all of
// that and just has its health restored.
void Agent::survive_killing_hit(int32_t killer)
{
    if (is_human()) {
        if (has_mount()) {
            const core::Vec4 from = death_mission().is_live_agent(killer) ? death_mission().get_agent(killer).position
                                                                          : core::Vec4{};
            const bool behind = (from - position).dot3(facing) <= 0.0f;
            const float across = pending_hit.swing_direction.dot3(frame.s);
            // A blow from behind outranks its sideways part. Otherwise 0.7 across counts as from
            // the right, -0.7 as from the left, and 0.2 as from the front.
            const int32_t side = behind           ? kHitFromBehind
                                 : across > 0.5f  ? kHitFromRight
                                 : -across > 0.5f ? kHitFromLeft
                                                  : kHitFromFront;
            (void)set_action(kUpperChannel, flinch_action(side, pending_hit.bone, true));
        } else {
            (void)set_action(kLowerChannel, kActionKnockDown);
            (void)set_action(kUpperChannel, kActionKnockDownUpper);
            grounded = 0;
            knock_back_timer.reset_delayed(kKnockBackSeconds);
            last_pusher = -1;
            // The negative factor pushes him against his own facing, whichever way the blow came.
            // It is added to the impulse, so other pushes of the same frame are kept.
            frame_impulse[0] += kSurvivePush * facing.x;
            frame_impulse[1] += kSurvivePush * facing.y;
        }
        core::ScriptRegisters& registers = core::script_registers();
        registers.set_trigger_param(0, index);
        registers.set_trigger_param(1, killer);
        registers.set_trigger_param(2, 0);
        death_mission().run_template_triggers(kSurviveTrigger);
    }
    // Done after the trigger has run, so the script still sees the health the blow left him with.
    set_health(max_health);
}

// Ends the agent's fight. killer_passed may be a horse: the credited killer is then its rider,
// while the choice of the fall still uses the agent that was passed in. The human path returns
// early, and everything after it concerns a horse.
void Agent::die(int32_t killer_passed, int32_t icon)
{
    Mission& m = death_mission();
    const core::GameContext& context = core::game_context();
    const bool authority = !context.is_client();
    int32_t killer = killer_passed;
    if (m.is_live_agent(killer) && !m.get_agent(killer).is_human() && m.get_agent(killer).has_rider())
        killer = m.get_agent(killer).rider;  // a horse's kill is its rider's
    // Comes before any state is changed, so a protected agent keeps his prop, his status and his
    // place in the searches.
    if (no_death) {
        survive_killing_hit(killer);
        return;
    }
    // A fallen man lets go of the prop he used, and the player's HUD bar of it empties.
    if (used_prop != -1 && m.player_agent == id())
        m.prop_use_progress = -1.0f;
    prop_use_timer.reset();
    set_used_scene_prop(-1);
    frightened = 0;
    core::ScriptRegisters& registers = core::script_registers();

    if (is_human()) {
        // Only the authority chooses the fall, because the choice uses random draws that would
        // differ between machines. A client keeps -1, sets no action here and uses the default
        // ragdoll delay; the server sends the chosen action with the death.
        const int32_t action = authority ? choose_death_action(killer_passed) : -1;
        // No agent may go on naming the dead man as its spawn rider, so every live one that does
        // is reset to -1.
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id)) {
            if (m.get_agent(id).spawn_rider == index)
                m.get_agent(id).spawn_rider = -1;
        }
        if (context.is_multiplayer())
            show_kill_feed(*this, killer, icon);
        DeathOutcomeInputs in;
        in.knock_out_only_mission = (m.template_flags & kTemplateKnockOutOnly) != 0;
        in.has_troop = troop >= 0;
        if (in.has_troop) {
            in.troop_always_dies = (get_troop().flags & kTroopFlagAlwaysDies) != 0;
            in.hero = get_troop().is_hero();
        }
        in.damage_type = pending_hit.damage_type;
        // The chance to be spared is filled in only when the victim is friendly to a live player.
        // It grows with the party's surgery skill: at 5 it is 0.25 + 0.04 * 5 = 0.45.
        if (m.is_live_agent(m.player_agent) && m.get_agent_relation(m.player_agent, index) == kRelationFriendly) {
            const int32_t surgery = m.campaign.main_party_skill_level(kSkillSurgery);
            in.spare_chance = kSpareBase + kSpareStep * static_cast<float>(surgery);
        }
        int32_t outcome = choose_death_outcome(in, core::random_unit_float);
        registers.set_trigger_param(0, index);
        registers.set_trigger_param(1, killer);
        registers.set_trigger_param(2, outcome == kAgentWounded ? 1 : 0);
        // Cleared first, so that a result left over from an earlier trigger cannot overrule the
        // outcome. A script that sets 1 forces killed and 2 forces wounded; any other value keeps
        // the outcome chosen above.
        registers.trigger_result = 0;
        // Runs before the status and health change, so a script still finds him as he was and
        // learns the intended outcome from the third parameter.
        m.run_template_triggers(kKillTrigger);
        if (registers.trigger_result == 1)
            outcome = kAgentKilled;
        else if (registers.trigger_result == 2)
            outcome = kAgentWounded;
        status = outcome;
        m.agent_spots.copy(m.agent_pool, *this);  // the searches over the spots pass over him from now on
        // Also applies to a wounded man: only the status tells the two outcomes apart.
        set_health(0.0f);
        death_state = kDeathDying;
        state_timers[kTimerDeath].reset();
        mount_at_death = mount;
        // Lets the death action play out before the ragdoll takes over. A killing shot shortens
        // this at the end of the path.
        ragdoll_timer.reset_delayed(action_length(*this, action));
        marker_dirty = 1;
        // The horse that loses its rider is set to behaviour 0 with a period of 10 seconds and
        // marked as frightened.
        if (has_mount()) {
            Agent& horse = get_mount();
            horse.ai.behaviour = 0;
            horse.ai.behaviour_period = kRiderlessBehaviourPeriod;
            horse.frightened = 1;
            horse.state_timers[kTimerDeath].reset();
        }
        // The cry is left out only when the authority handles a scripted hit; a client plays it
        // whatever the flag says.
        if (!(authority && (pending_hit.flags & kHitFlagScripted) != 0))
            play_voice(false, kVoiceDeath);
        if (action >= 0)
            (void)set_action(kLowerChannel, action);
        if (context.is_server())
            send_agent_death(*this, killer, icon, action);  // the death's network side
        take_killing_shot(*this);
        return;
    }

    // A horse.
    set_health(0.0f);
    status = kAgentKilled;
    m.agent_spots.copy(m.agent_pool, *this);
    death_state = kDeathDying;
    state_timers[kTimerDeath].reset();
    // Has to run while the rider is still linked, since that link is what shows the horse to be
    // the player's. It is cut further down.
    if (context.is_single_player() && has_rider() && rider == m.player_agent)
        wear_players_horse(*this);
    const bool fast = local_speed[1] > kHorseFallSpeed;
    float length = kFastFallLength;
    // The rider is fetched now and kept in a local, because the links on both sides are cleared
    // before the last use of this pointer.
    Agent* thrown = has_rider() ? &get_rider() : nullptr;
    if (fast) {
        (void)set_action(kLowerChannel, kHorseFallFast);
        if (thrown) {
            // A fast fall hands the horse's speed to the rider so that he flies on with it; the
            // slow fall below stops him instead.
            thrown->velocity = velocity;
            (void)thrown->set_action(kLowerChannel, kRiderThrownFast);
        }
    } else {
        (void)set_action(kLowerChannel, kHorseFallSlow);
        // Only the slow fall waits for its action to end. The fast one keeps the fixed length of 1
        // second set above.
        length = action_length(*this, kHorseFallSlow);
        if (thrown) {
            thrown->velocity = {};
            (void)thrown->set_action(kLowerChannel, kRiderThrownSlow);
        }
    }
    play_voice(false, kVoiceDeath);
    knock_back_timer.reset_delayed(kHorseKnockBackSeconds);
    if (thrown) {
        thrown->frame_impulse = {};
        thrown->knock_back_timer.reset_delayed(kHorseKnockBackSeconds);
        thrown->grounded = 0;
        thrown->last_pusher = -1;
        // An armed timer of 2 seconds, which ends before the 2.4 second knock-back that the horse
        // and the rider share.
        thrown->contact_timer.reset_delayed(kDismountSeconds);
        thrown->contact_timer_armed = 1;
        if (authority) {
            registers.set_trigger_param(0, thrown->id());
            registers.set_trigger_param(1, index);
            // Runs before the rider's mount is cleared, so a script can still see which horse he
            // was on.
            m.run_template_triggers(kRiderThrownTrigger);
        }
        // The rider is taken off before his body is made and set up for standing on foot. He gets
        // a new proxy only if he has none.
        thrown->mount = -1;
        if (!thrown->proxy)
            thrown->create_character_proxy();
        thrown->set_proxy_on_foot();
    }
    ragdoll_timer.reset_delayed(length);
    rider = -1;
    registers.set_trigger_param(0, index);
    // The kill trigger comes after the rider is thrown and the horse is already marked dead, the
    // reverse of the human path. The third parameter is always 0, and no trigger result is read,
    // so a script cannot change a horse's fate here.
    registers.set_trigger_param(1, killer);
    registers.set_trigger_param(2, 0);
    m.run_template_triggers(kKillTrigger);
    if (context.is_server()) {
        send_agent_death(*this, killer, icon, -1);  // the death's network side
        // The thrown rider's cells followed the horse's while it rode, which
        // no client was told: its dismount carries them, after the death
        // that throws it there too.
        if (thrown)
            send_mount_change(*thrown, -1, *this, -1);
    }
    take_killing_shot(*this);
}

}  // namespace zyn::mission
