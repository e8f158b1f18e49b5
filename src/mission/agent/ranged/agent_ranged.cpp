// The per-frame step of a bow, crossbow, thrown weapon or firearm in the
// weapon hand: the weapon's look kept in line with the animation (the
// string drawn, the bolt shown, the javelin leaving the hand), the attack
// input turned into aiming, release and reloading, the refusals with their
// message once per press, the volley gate of advanced formations, and the
// shot. It shares the melee state with the melee machine: 0 idle, 1
// aiming, 2 throw released, 5 reloading, 6 throw follow-through.

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "core/context/game_context.h"
#include "core/text/language_table.h"
#include "core/log/log.h"
#include "core/context/script_registers.h"
#include "mission/agent/animation/action_numbers.h"
#include "mission/agent/agent.h"
#include "mission/agent/agent_pending_steps.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/agent/wielded_items.h"
#include "mission/network/network_players.h"
#include "mission/teams/division.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "mission/missiles/missile.h"
#include "resources/meshes/meta_mesh.h"
#include "script/items/item_kind.h"
#include "script/triggers/trigger_context.h"
#include "sound/sound_system.h"
#include "wire/peers/player_random_sequence.h"

namespace zyn::mission {

namespace {

// Runs one step of a ranged weapon: it first looks up the ammunition, the reload action and the
// attack actions, then poses the meshes from the upper channel's progress, then calls the handler
// for attack.attack_phase. That order matters, because the handlers read ranged.reload_action and
// ranged.actions as chosen in the same step. A phase lasts only while the expected action plays on
// the upper channel, so an interrupted animation drops the agent back to idle. Bows pay ammunition
// at the shot, thrown weapons when the missile leaves the hand, reloadable weapons when the reload
// ends; clients skip that payment.
constexpr int32_t kReloadOnFoot = 184;
constexpr int32_t kReloadMounted = 185;
constexpr int32_t kReloadPhasedBase = 473;
constexpr int32_t kReloadStyle70 = 196;
constexpr int32_t kReloadStyle70Staged = 483;
constexpr int32_t kReloadStyle80 = 199;
// Bits 8 to 11 of the slot word hold the reload stage, 0 to 15; a word of 0x200 gives stage 2.
constexpr uint32_t kReloadStageMask = 0xf00;
constexpr int32_t kReloadStageShift = 8;

constexpr uint32_t kNoMountedReload = 0x100000;         // item flag: cannot be reloaded on horseback
constexpr uint32_t kHighNoReloadWhileWalking = 0x4000;  // high item flag
constexpr uint32_t kHighNoMountedReloadMoving = 0x100000;
constexpr uint32_t kHighCapabilityReloadStyle = 0xf0;
constexpr uint32_t kReloadBits70 = 0x70;
constexpr uint32_t kReloadBits80 = 0x80;
// Division::volley_timers
constexpr size_t kVolleyAll = 0;
constexpr size_t kVolleyLeft = 1;
constexpr size_t kVolleyMiddle = 2;
constexpr size_t kVolleyRight = 3;
constexpr uint32_t kStyleMask = 0xff000;
constexpr uint32_t kMovementKeys = 0xf;

constexpr float kHorseStill = 0.1f;
constexpr float kReloadDone = 0.99f;
constexpr float kReloadCancellable = 0.8f;
constexpr float kReleaseFull = 0.99f;
// The server tests a remote player's release against the two lower Remote limits, so a release
// made at full draw on the client still passes if the server's animation lags a little, say at
// 0.93.
constexpr float kReleaseFullRemote = 0.9f;
constexpr float kReleaseShort = 0.2f;
constexpr float kReleaseShortRemote = 0.15f;
// Decides both when the weapon mesh is hidden and when the missile is launched, so the weapon
// leaves the hand in the same step the missile appears. Keep both uses on one value.
constexpr float kThrowLeavesHand = 0.25f;
constexpr float kThrowEnds = 0.98f;
constexpr float kVolleyWindow = 2.0f;  // seconds a volley order lets a third shoot
constexpr float kPlayerShotPause = 0.5f;
constexpr float kReleasePitchSpread = 0.1f;
constexpr uint32_t kMeshShown = 0xffff;
constexpr int32_t kCancelAimRequest = -(0x20000000 + 10);
constexpr int32_t kCancelReloadRequest = -60;
constexpr int32_t kReloadStartTrigger = -105;
constexpr int32_t kReloadEndTrigger = -106;
constexpr int32_t kReleaseTrigger = -51;
constexpr int32_t kHoldingBone = 19;
constexpr uint32_t kMessageColour = 0xfffffefb;
constexpr uint32_t kHorsebackColour = 0xfffffeff;
constexpr int32_t kReleaseBowSound = 37;
constexpr int32_t kReleaseCrossbowSound = 38;
// The throw phases test the playing action against this list, not against ranged.actions.release.
// A thrown release action missing here would end the throw in idle before the missile is launched.
constexpr int32_t kThrownReleases[] = {187, 189, 191, 193};

// The crossbow's string drawn over the reload, by riding and on foot.
struct DrawWindow {
    float from;
    float to;
};
// Both windows are fractions of the reload's progress. Mounted, a progress of 0.33 is halfway from
// 0.16 to 0.5 and gives vertex time 50; on foot the same time is reached at 0.53.
constexpr DrawWindow kMountedDraw{0.16f, 0.5f};
constexpr DrawWindow kFootDraw{0.4f, 0.66f};
constexpr float kBowDrawShown = 0.3f;
constexpr float kBowDrawStart = 0.46f;
constexpr float kBowDrawSpan = 0.4f;
constexpr float kFullAnimTime = 100.0f;

// These types carry their own load in the weapon slot, so they can be empty while ammunition
// remains elsewhere, and they can shoot when loaded even with no ammunition left.
bool is_reloadable(int32_t type)
{
    return type == script::kItemTypeCrossbow || type == script::kItemTypePistol || type == script::kItemTypeMusket;
}

// Thrown weapons are left out on purpose: the loop that hides unused ammunition relies on this
// test, and would otherwise hide carried throwing weapons too.
bool is_launcher_ammunition_type(int32_t type)
{
    return type == script::kItemTypeArrows || type == script::kItemTypeBolts || type == script::kItemTypeBullets;
}

bool plays_thrown_release(const ActionChannel& upper)
{
    return std::find(std::begin(kThrownReleases), std::end(kThrownReleases), upper.action) != std::end(kThrownReleases);
}

// Picks the sound from bits 12 to 19 of the capabilities; 0x20000 gives 41. Styles outside the
// four return -1, which the caller takes as no sound.
int32_t throw_sound(const script::ItemKind& kind)
{
    switch (static_cast<uint32_t>(kind.capabilities) & kStyleMask) {
    case 0x40000:
        return 39;
    case 0x30000:
        return 40;
    case 0x20000:
        return 41;
    case 0x10000:
        return 42;
    default:
        return -1;
    }
}

// Vertical speed is left out. Components of 0.03 and 0.04 give 0.05, which still counts as
// standing under kHorseStill.
float horizontal_speed(const Agent& horse)
{
    return std::sqrt(horse.local_speed[0] * horse.local_speed[0] + horse.local_speed[1] * horse.local_speed[1]);
}

void run_reload_trigger(Agent& agent, int32_t code)
{
    core::script_registers().set_trigger_param(0, agent.id());
    mission()->run_template_triggers(code);
}

void show_refusal(const char* key, uint32_t colour)
{
    core::show_screen_message(core::localize(core::EngineString(key)), colour);
}

// Covers only the first kWeaponSlotCount meshes and gives null for an empty hand or a missing
// ammunition slot. The entries after them hold the meshes of missiles stuck in shields, so the
// range check also keeps those apart.
resources::MetaMesh* slot_mesh(Agent& agent, int32_t slot)
{
    return slot >= 0 && slot < kWeaponSlotCount ? agent.item_meshes[static_cast<size_t>(slot)] : nullptr;
}

// Sets a slot mesh's visibility; whether it changed.
bool show_slot_mesh(resources::MetaMesh* mesh, bool shown)
{
    const uint32_t mask = shown ? kMeshShown : kMeshHidden;
    // A missing mesh or an unchanged mask reports false, which lets the bow code rebuild the
    // quiver meshes only on a real change instead of on each step.
    if (!mesh || mesh->visibility_mask() == mask)
        return false;
    mesh->set_visibility_mask(mask);
    return true;
}

// Callers pass mode 1 while the time follows the animation and mode 0 for a resting pose, with
// time running from 0 to kFullAnimTime.
void set_vertex_anim(resources::MetaMesh* mesh, int32_t mode, float time)
{
    if (!mesh)
        return;
    mesh->set_static_vertex_buffer_flag(mode);
    mesh->set_vertex_anim_time(time);
}

// The volley gate of an AI archer in an advanced formation: a third of the
// formation shoots while the volley order for it, or for all, is fresh.
bool volley_allows(const Agent& agent)
{
    // Players, agents without a division and battles without advanced formations are never held
    // back by volleys.
    if (!config::settings::battle_ai.bUseAdvancedFormation || !agent.is_ai() || agent.get_division() < 0)
        return true;
    const Division& own = agent.get_division_record();
    if (own.free_fire)
        return true;
    int32_t members = 0;
    const Division* last = &own;
    // Linked divisions shoot as one body: the loop adds up their members and ends on the last of
    // the chain, whose timers then count for all of them. The guard bounds the walk, so links that
    // form a ring cannot hang it.
    for (int32_t guard = 0; guard < kTeamDivisionCount; ++guard) {
        members += last->member_count;
        if (last->link < 0 || last->link >= kTeamDivisionCount)
            break;
        last = &agent.get_team().divisions[static_cast<size_t>(last->link)];
    }
    if (last->volley_timers[kVolleyAll].get_elapsed_seconds() <= kVolleyWindow)
        return true;
    // With 20 members a third is 6: slots up to 6 follow the left timer, 7 to 12 the middle one,
    // and 13 upwards the right one, which also takes the remainder of the division.
    const int32_t third = members / 3;
    const int32_t i = agent.formation_slot;
    const size_t timer = i <= third ? kVolleyLeft : (i <= 2 * third ? kVolleyMiddle : kVolleyRight);
    return last->volley_timers[timer].get_elapsed_seconds() <= kVolleyWindow;
}

}  // namespace

// Leaves -1 when no reload is possible, for instance mounted with a kNoMountedReload weapon of no
// special style. The general choice comes first and the style bits may then override it. Since
// this is chosen anew each step, a change of mount or stage during a reload can change the result,
// and continue_reload then ends the reload because the playing action no longer matches.
void Agent::choose_reload_action(const script::ItemKind* kind)
{
    ranged.reload_action = -1;
    const script::ItemSlot* wielded_item = wielded_slot(*this, 0);
    const int32_t stage = wielded_item
                              ? static_cast<int32_t>((wielded_item->word & kReloadStageMask) >> kReloadStageShift)
                              : 0;
    if (config::settings::battle.bUseCrossbowAsFirearm) {
        // With stage 2 this gives action 475. Without a wielded slot there is no stage to read, so
        // the action stays -1.
        if (wielded_item)
            ranged.reload_action = kReloadPhasedBase + stage;
    } else if (!has_mount()) {
        ranged.reload_action = kReloadOnFoot;
    } else if (!kind || !kind->has_flag(kNoMountedReload)) {
        ranged.reload_action = kReloadMounted;
    }
    const uint32_t style = capability_high(kind) & kHighCapabilityReloadStyle;
    const bool phased = config::settings::battle.bUsePhasedReload;
    // Without phased reloading a style has one fixed action. With it, this style has one action
    // for stage 0 and another shared by the later stages, while the 0x80 style has an action for
    // each stage.
    if (style == kReloadBits70) {
        if (!phased)
            ranged.reload_action = kReloadStyle70;
        else if (wielded_item)
            ranged.reload_action = stage != 0 ? kReloadStyle70Staged : kReloadStyle70;
    } else if (style == kReloadBits80) {
        if (!phased)
            ranged.reload_action = kReloadStyle80;
        else if (wielded_item)
            ranged.reload_action = kReloadPhasedBase + stage;
    }
}

// Does nothing when the main hand holds no item kind, so the phase and the meshes then stay as
// they were.
void Agent::update_ranged_reload()
{
    Mission& m = *mission();
    const core::GameContext& context = core::game_context();
    const script::ItemSlot weapon = get_wielded_item(0);
    const script::ItemKind* kind = weapon.find_kind();
    if (!kind)
        return;
    const int32_t type = kind->get_type();
    ActionChannel& upper = channels[kUpperChannel];
    const float progress = upper.progress;
    const bool local_player = m.player_agent == id() && controller == kControllerLocalPlayer;
    const bool player = m.player_agent == id();

    // Preparation.
    const AmmoFound ammo = find_ammo(-1);
    choose_reload_action(kind);
    ranged.actions = choose_attack_actions(kDirectionThrust);
    // Only the ammunition that find_ammo chose may show; arrows, bolts and bullets in the other
    // weapon slots are hidden on each step.
    for (int32_t slot = 0; slot < kWeaponSlotCount; ++slot) {
        const script::ItemKind* held = items[static_cast<size_t>(slot)].find_kind();
        if (slot != ammo.slot && held && is_launcher_ammunition_type(held->get_type()))
            (void)show_slot_mesh(slot_mesh(*this, slot), false);
    }

    // The weapon's look.
    resources::MetaMesh* weapon_mesh = slot_mesh(*this, wielded[0]);
    resources::MetaMesh* ammo_mesh = slot_mesh(*this, ammo.slot);
    const script::ItemSlot* held_slot = wielded_slot(*this, 0);
    // The slot counts rounds used, not rounds left, so a weapon is empty once the used amount
    // reaches the maximum. Shooting adds one and a reload brings the count down again.
    const bool empty = held_slot && held_slot->get_used_amount() >= held_slot->get_max_ammo();
    if (type == script::kItemTypeCrossbow) {
        // The test for -1 matters: without it, a channel whose action is also -1 would be taken
        // for a reload.
        if (ranged.reload_action >= 0 && upper.action == ranged.reload_action) {
            const DrawWindow draw = has_mount() ? kMountedDraw : kFootDraw;
            set_vertex_anim(weapon_mesh, 1,
                            std::clamp((progress - draw.from) / (draw.to - draw.from), 0.0f, 1.0f) * kFullAnimTime);
        } else if (weapon_mesh) {
            // Outside a reload the string is either fully drawn, when loaded, or at rest, when
            // empty. The bolt is shown on the same condition, except when crossbows act as
            // firearms.
            set_vertex_anim(weapon_mesh, 0, empty ? 0.0f : kFullAnimTime);
            if (!config::settings::battle.bUseCrossbowAsFirearm)
                (void)show_slot_mesh(ammo_mesh, !empty);
        }
    } else if (type == script::kItemTypeBow && weapon_mesh) {
        // Between 0.3 and 0.46 the arrow is already visible while the string stays at rest. After
        // that the string follows the hand: 0.66 gives time 50, and from 0.86 on it stays at 100.
        if (ranged.actions.ready >= 0 && upper.action == ranged.actions.ready && progress > kBowDrawShown) {
            if (progress <= kBowDrawStart)
                set_vertex_anim(weapon_mesh, 0, 0.0f);
            else
                set_vertex_anim(weapon_mesh, 1,
                                std::clamp((progress - kBowDrawStart) / kBowDrawSpan, 0.0f, 1.0f) * kFullAnimTime);
            if (show_slot_mesh(ammo_mesh, true))
                update_quiver_meshes();
        } else {
            set_vertex_anim(weapon_mesh, 0, 0.0f);
            // Outside the aiming pose the nocked arrow is hidden. On a client the player's own
            // agent skips the quiver rebuild here.
            if (show_slot_mesh(ammo_mesh, false) && !(context.is_client() && player))
                update_quiver_meshes();
        }
    } else if (type == script::kItemTypeThrown && weapon_mesh) {
        // Any action other than the release brings the weapon back into the hand, so the next
        // throwing weapon appears as soon as the release animation is over.
        if (ranged.actions.release < 0 || upper.action != ranged.actions.release) {
            (void)show_slot_mesh(weapon_mesh, true);
            update_quiver_meshes();
        } else if (progress > kThrowLeavesHand) {
            (void)show_slot_mesh(weapon_mesh, false);
        }
    }

    // A message shows once per press.
    if ((action_controls & kInputAnyAttack) == 0)
        ranged.message_shown = 0;

    // By the state.
    switch (attack.attack_phase) {
    case kRangedIdle:
        start_ranged_attack(*kind, ammo, local_player);
        break;
    case kRangedAiming:
        aim_ranged_weapon(*kind, local_player);
        break;
    case kRangedReloading:
        continue_reload(*kind);
        break;
    case kRangedThrowReleased:
        // An interruption before the missile has left ends the throw without a launch and without
        // using ammunition.
        if (type != script::kItemTypeThrown || !plays_thrown_release(upper)) {
            attack.attack_phase = kRangedIdle;
        } else if (progress > kThrowLeavesHand) {
            (void)release_missile();
            // Must follow release_missile, which calls find_ammo for itself; taking the piece
            // first could change which ammunition it finds, or leave none.
            if (!context.is_client())
                (void)consume_ammo(1);
            // Leaving the phase at once keeps the throw to a single missile, although progress
            // stays above the launch limit for the rest of the animation.
            attack.attack_phase = kRangedThrowFollowThrough;
        }
        break;
    case kRangedThrowFollowThrough:
        if (!plays_thrown_release(upper) || progress > kThrowEnds)
            attack.attack_phase = kRangedIdle;
        break;
    default:
        // The phase field is shared with melee, so a value left by a melee weapon may arrive here
        // and is brought back to idle.
        attack.attack_phase = kRangedIdle;
        break;
    }
}

// Called only from idle. A press leads to a reload, to aiming or to a refusal; the defend input
// blocks all three. The empty weapon is dealt with first, so the code further down can take a
// reloadable weapon to be loaded.
void Agent::start_ranged_attack(const script::ItemKind& kind, const AmmoFound& ammo, bool local_player)
{
    Mission& m = *mission();
    const core::GameContext& context = core::game_context();
    const int32_t type = kind.get_type();
    const ActionChannel& upper = channels[kUpperChannel];
    if ((action_controls & kInputAnyAttack) == 0 || (action_controls & kInputAnyDefend) != 0 ||
        !may_attack_while_jumping())
        return;
    const script::ItemSlot* held = wielded_slot(*this, 0);
    const bool empty = held && held->get_used_amount() >= held->get_max_ammo();
    if (is_reloadable(type) && empty) {
        // ammo.left counts what can still be loaded, while ammo.carried tells a player who used
        // everything up from one who brought none.
        if (ammo.left <= 0) {
            if (local_player && !ranged.message_shown)
                show_refusal(ammo.carried <= 0 ? "ui_you_are_not_carrying_any_bolts" : "ui_no_more_bolts",
                             kMessageColour);
            ranged.message_shown = 1;
            return;
        }
        if (has_mount() && kind.has_flag(kNoMountedReload)) {
            if (m.player_agent == id() && !ranged.message_shown)
                show_refusal("ui_cant_reload_this_weapon_on_horseback", kHorsebackColour);
            ranged.message_shown = 1;
            return;
        }
        const uint32_t high = item_flags_high(&kind);
        // On foot a reload action must exist, and some weapons refuse to start while a movement
        // key is held. Mounted, some weapons need the horse to be nearly still. These refusals are
        // silent.
        if (!has_mount()) {
            if (ranged.reload_action < 0)
                return;
            if ((high & kHighNoReloadWhileWalking) != 0 && (action_controls & kMovementKeys) != 0)
                return;
        } else if ((high & kHighNoMountedReloadMoving) != 0 && horizontal_speed(get_mount()) > kHorseStill) {
            return;
        }
        // A client enters the phase without starting the animation itself. On its next step
        // continue_reload goes back to idle unless the reload action is by then playing on the
        // upper channel.
        if (context.is_client()) {
            attack.attack_phase = kRangedReloading;
        } else if (set_action(kUpperChannel, ranged.reload_action)) {
            attack.attack_phase = kRangedReloading;
            update_quiver_meshes();
        }
        run_reload_trigger(*this, kReloadStartTrigger);
        return;
    }
    // An elapsed time below zero means the pause set after the client player's last shot is still
    // running. The attack bits are cleared so that the press is dropped, as it is while a reload
    // action is still playing.
    if ((local_player && m.player_shot_timer.get_elapsed_seconds() < 0.0f) ||
        (ranged.reload_action >= 0 && upper.action == ranged.reload_action)) {
        action_controls &= ~kInputAnyAttack;
        return;
    }
    if (ammo.left > 0 || is_reloadable(type)) {
        // The attack record is shared with melee, so results of an earlier strike are cleared
        // before this attack uses it.
        attack.power = 1.0f;
        attack.hit_agent = 0;
        attack.hit_horse = 0;
        attack.struck_prop = 0;
        attack.crushed_through = 0;
        attack.plain_block = 0;
        if (ranged.actions.ready >= 0) {
            attack.attack_phase = kRangedAiming;
            (void)set_action(kUpperChannel, ranged.actions.ready);
            state_timers[kTimerRangedRiding].reset();
        }
        return;
    }
    if (local_player && !ranged.message_shown) {
        if (ammo.carried <= 0)
            show_refusal(type == script::kItemTypeBow ? "ui_you_are_not_carrying_any_arrows"
                                                      : "ui_you_are_not_carrying_any_bolts",
                         kMessageColour);
        else if (type == script::kItemTypeBow)
            show_refusal("ui_no_more_arrows", kMessageColour);
    }
    if (local_player)
        ranged.message_shown = 1;
}

void Agent::aim_ranged_weapon(const script::ItemKind& kind, bool local_player)
{
    Mission& m = *mission();
    const core::GameContext& context = core::game_context();
    const int32_t type = kind.get_type();
    ActionChannel& upper = channels[kUpperChannel];
    // Another action has taken over the channel, so the aim is lost; no shot is made and no
    // ammunition is used.
    if (upper.action != ranged.actions.ready) {
        attack.attack_phase = kRangedIdle;
        return;
    }
    const float progress = upper.progress;
    // Short-aim weapons may shoot from 0.2 of the ready action, others only from 0.99. At 0.5 a
    // crossbow shoots when the input is let go, while a bow goes on aiming.
    const bool short_aim = type == script::kItemTypeCrossbow || type == script::kItemTypeMusket ||
                           (type == script::kItemTypePistol && config::settings::battle.bShorterPistolAiming);
    bool release = false;
    // For a remote player the server ignores the attack input and waits for the client's release
    // request, because the client decides the moment of the shot.
    if (context.is_server() && controller == kControllerRemotePlayer && network_player >= 0) {
        if (release_requested) {
            release = progress > kReleaseFullRemote || (short_aim && progress > kReleaseShortRemote);
            if (!release) {
                // Keeps the player's sequence in step with the client, which drew for its shot.
                if (wire::PlayerRandomSequence* sequence = network_players().random_sequence(network_player)) {
                    (void)sequence->next();
                    (void)sequence->next();
                }
                // Setting the defend bits sends a refused request through the cancel just below,
                // so the server ends the aim instead of shooting later.
                action_controls |= kInputAnyDefend;
            }
        }
    } else if ((action_controls & kInputAnyAttack) == 0) {
        // Letting go of the attack input is what shoots. An AI archer stopped by the volley gate
        // keeps aiming and tries again on the next step.
        release = (progress > kReleaseFull || (short_aim && progress > kReleaseShort)) && volley_allows(*this);
    }
    if ((action_controls & kInputAnyDefend) != 0) {
        (void)set_action(kUpperChannel, kCancelAimRequest);
        attack.attack_phase = kRangedIdle;
        return;
    }
    if (!release) {
        // A release that came too early is turned back into a held attack, so the aim goes on.
        if (context.is_client() && local_player)
            action_controls |= kInputAnyAttack;
        return;
    }
    if (context.is_client()) {
        // Agents of others are not shot from here on a client; their phase stays at aiming.
        if (!local_player)
            return;
        // Must be filled in before release_missile, which draws from the same sequence: the
        // counter then marks the point where this shot's draws begin.
        MissionEvent request;
        request.kind = MissionEventKind::release_request;
        request.agent = id();
        if (wire::PlayerRandomSequence* sequence = network_players().random_sequence(network_players().local_player()))
            request.counter = sequence->counter;
        mission_network().send_event(request);
    }
    // Marks one round as used. A weapon holding a single round is empty after this, and the next
    // press goes to the reload branch of start_ranged_attack.
    if (is_reloadable(type) && wielded[0] >= 0)
        (void)items[static_cast<size_t>(wielded[0])].add_amount(1);
    (void)set_action(kUpperChannel, ranged.actions.release);
    int32_t sound = -1;
    if (type == script::kItemTypeThrown) {
        // The missile waits until the hand opens, so the throw gets a phase of its own; the sound
        // and the release trigger still run now. Other weapons shoot in this same step and go
        // straight back to idle.
        attack.attack_phase = kRangedThrowReleased;
        sound = throw_sound(kind);
    } else {
        (void)release_missile();
        if (!context.is_client() && type == script::kItemTypeBow)
            (void)consume_ammo(1);
        if (context.is_client() && local_player)
            m.player_shot_timer.reset_delayed(kPlayerShotPause);
        attack.attack_phase = kRangedIdle;
        if (type == script::kItemTypeBow)
            sound = kReleaseBowSound;
        else if (type == script::kItemTypeCrossbow)
            sound = kReleaseCrossbowSound;
    }
    if (sound >= 0)
        play_sound(true, sound, sound, kReleasePitchSpread);
    run_release_trigger(kind);
}

// Ends in one of three ways: the action is gone, the reload is cancelled, or progress passes 0.99.
// Cancelling and finishing run the end trigger; losing the action only stops the sound.
void Agent::continue_reload(const script::ItemKind& kind)
{
    const core::GameContext& context = core::game_context();
    ActionChannel& upper = channels[kUpperChannel];
    if (upper.action != ranged.reload_action || ranged.reload_action < 0) {
        attack.attack_phase = kRangedIdle;
        stop_reload_sound();
        return;
    }
    const float progress = upper.progress;
    const uint32_t high = item_flags_high(&kind);
    bool cancel = (action_controls & kInputAnyDefend) != 0 ||
                  (movement_controls & (kCommandDismount | kCommandMount | kCommandJump)) != 0;
    // Movement cancels a reload only for players, and only before 0.8. The defend input and the
    // mount, dismount and jump commands cancel at any progress, for AI agents too.
    if (!cancel && !is_ai() && progress < kReloadCancellable) {
        if (!has_mount()) {
            const bool walking = (action_controls & kMovementKeys) != 0;
            // Walking breaks off the plain reload on foot, unless crossbows act as firearms; other
            // reload actions are broken off only for weapons with the flag.
            cancel = walking && ((upper.action == kReloadOnFoot && !config::settings::battle.bUseCrossbowAsFirearm) ||
                                 (high & kHighNoReloadWhileWalking) != 0);
        } else {
            cancel = (high & kHighNoMountedReloadMoving) != 0 && horizontal_speed(get_mount()) > kHorseStill;
        }
    }
    if (cancel) {
        if (!context.is_client())
            (void)set_action(kUpperChannel, kCancelReloadRequest);
        attack.attack_phase = kRangedIdle;
        run_reload_trigger(*this, kReloadEndTrigger);
        stop_reload_sound();
        return;
    }
    if (progress <= kReloadDone)
        return;
    if (!context.is_client()) {
        if (const int32_t slot = wielded[0];
            slot >= 0 && slot < kWeaponSlotCount && items[static_cast<size_t>(slot)].find_kind()) {
            script::ItemSlot& held = items[static_cast<size_t>(slot)];
            const int32_t used = held.get_used_amount();
            // consume_ammo may give less than asked. With 3 rounds used and 2 available the slot
            // keeps 1 as used, so the weapon is only partly loaded.
            const int32_t loaded = consume_ammo(used);
            held.set_amount_byte(used - loaded);
            update_quiver_meshes();
            // Puts the stage back to 0, so that the next phased reload starts from its first
            // action.
            held.word &= ~kReloadStageMask;
        }
    }
    attack.attack_phase = kRangedIdle;
    run_reload_trigger(*this, kReloadEndTrigger);
}

// The channel the reload's sound events started it on (agent_step_sounds.cpp).
void Agent::stop_reload_sound()
{
    sound::SoundChannelIndex& channel = sound_channels[kReloadSoundChannel];
    if (channel.get() < 0)
        return;
    (void)sound::sound_system().stop_sound_channel(channel.get());
    // Forgetting the index keeps a later call from stopping a channel that by then may play
    // another sound.
    channel.set(-1);
}

void Agent::run_release_trigger(const script::ItemKind& kind)
{
    (void)kind;
    // Looks the kind up again because processing the triggers needs a mutable one, which the const
    // parameter cannot give.
    script::ItemKind& weapon = script::get_item_kind(get_wielded_item(0).kind);
    if (!weapon.triggers.has_trigger(kReleaseTrigger))
        return;
    script::TriggerContext& context = script::trigger_context();
    context.current_agent = id();
    context.current_meta_mesh = slot_mesh(*this, wielded[0]);
    core::ScriptRegisters& registers = core::script_registers();
    // If the bone cannot be found, position register 1 keeps its earlier value.
    core::Position hold;
    if (find_agent_bone_frame(*this, kHoldingBone, hold))
        registers.position_registers[1] = hold;
    registers.set_trigger_param(0, id());
    weapon.triggers.process(kReleaseTrigger);
    // The mesh belongs to this agent only for the length of the trigger, so the pointer is cleared
    // to keep later scripts from reaching it.
    context.current_meta_mesh = nullptr;
}

}  // namespace zyn::mission
