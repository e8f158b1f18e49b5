/*
 * Applies two kinds of message to a running mission: events a server has decided, which a client
 * replays through apply_mission_event, and requests from players, which the remaining public
 * functions carry out. An event goes through one switch to the code for its kind, which checks the
 * ids and numbers it needs, then changes the agent, missile, object or team named. A request must
 * first match a player to an agent that player controls. Nothing is kept between calls; all state
 * lives in the Mission passed in. The result is true when the message was accepted, even if it
 * left nothing to do, and false when it was refused, with a warning in the log.
 */
#include "mission/network/mission_event_apply.h"

#include <algorithm>
#include <cmath>

#include "config/battle_settings.h"
#include "core/log/log.h"
#include "mission/agent/agent.h"
#include "mission/agent/agent_sounds.h"
#include "mission/agent/animation/action.h"
#include "mission/agent/animation/action_channel.h"
#include "mission/agent/combat/hit_feedback.h"
#include "mission/missiles/missile.h"
#include "mission/mission.h"
#include "mission/network/network_players.h"
#include "mission/objects/prop_event_apply.h"
#include "mission/teams/order_message.h"
#include "mission/teams/team.h"
#include "sound/sound_system.h"

namespace zyn::mission {

namespace {

// What a server may name: ids that fit their fields, numbers within what
// this mission and the module have.
constexpr int32_t kLargestAgentId = 1022;     // an id + 1 in 10 bits
// Missile ids travel without the + 1 that agent ids have, so the full 10-bit range 0 to 1023 is
// usable here, while agents stop at 1022 because 1022 + 1 = 1023 already fills the field.
constexpr int32_t kLargestMissileId = 1023;   // 10 bits
constexpr int32_t kLargestObjectId = 16383;   // 14 bits
constexpr int32_t kLargestBone = 63;          // 6 bits
constexpr int32_t kLargestDeathAction = 510;  // an id + 1 in 9 bits
constexpr int32_t kLargestKillIcon = 31;      // 5 bits
// With the + 3 offset, cell -3 is stored as 0 and cell 124 as 127, the largest value 7 bits hold.
// Changing either bound means changing the offset or the field width as well.
constexpr int32_t kLargestCell = 124;         // a cell + 3 in 7 bits
constexpr int32_t kSmallestCell = -3;
constexpr int32_t kLargestDamageType = 3;  // 2 bits
constexpr int32_t kAxes = 3;

// In seconds this is 0.8 ms for each millisecond of ping, so four fifths of the ping is taken off
// a delay.
constexpr float kPingDelayPerMs = 0.0008f;  // of an attack delay, per millisecond of the player's ping
// Seconds. A remainder at or below this is dropped instead of being started as a delay.
constexpr float kShortestAttackDelay = 0.01f;
constexpr uint32_t kDefaultBloodColour = 0xFF660202;
constexpr float kShortestDirection = 1e-6f;

// A leap: the lift, the action on the lower channel and the sound above
// and below the water, for a horse and for a man on foot.
struct Leap {
    // Added to the vertical part of the agent's impulse for the frame.
    float lift;
    int32_t action;
    int32_t slot;
    int32_t slot_in_water;
};
constexpr Leap kHorseLeap{6.0f, 560, 33, 35};
constexpr Leap kFootLeap{4.5f, 3, 29, 31};
constexpr float kLeapPitchSpread = 0.1f;
constexpr int32_t kFallAction = 4;

// The phrase for an event kind in the refusal warning, worded to be followed by "names". The four
// kinds of stuck missile share one phrase, and kinds without a case of their own, such as the prop
// events, read as "an event".
const char* kind_name(MissionEventKind kind)
{
    switch (kind) {
    case MissionEventKind::attack_delay:
        return "an attack delay";
    case MissionEventKind::object_removed:
        return "an object removal";
    case MissionEventKind::object_sound:
        return "an object sound";
    case MissionEventKind::agent_sound:
        return "an agent sound";
    case MissionEventKind::hit_effects:
        return "a hit effect";
    case MissionEventKind::agent_jump:
        return "a jump";
    case MissionEventKind::agent_scripted_jump:
        return "a script's jump";
    case MissionEventKind::agent_mount:
        return "a mount";
    case MissionEventKind::horse_rider:
        return "a horse's rider";
    case MissionEventKind::agent_removed:
        return "an agent removal";
    case MissionEventKind::division_commander:
        return "a division commander";
    case MissionEventKind::agent_fade:
        return "a fade-out";
    case MissionEventKind::agent_fall:
        return "a fall";
    case MissionEventKind::agent_cell_step:
        return "a cell step";
    case MissionEventKind::missile_ended:
        return "a missile's end";
    case MissionEventKind::missile_in_scene:
    case MissionEventKind::missile_in_bone:
    case MissionEventKind::missile_in_object:
    case MissionEventKind::missile_in_shield:
        return "a stuck missile";
    case MissionEventKind::order_message:
        return "an order message";
    case MissionEventKind::agent_death:
        return "a death";
    default:
        return "an event";
    }
}

// Both ends are included. Callers pass a count less one as the high end, so an empty table gives
// high = -1 and even index 0 is refused.
bool is_in(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

// One refused event: what was wrong with it, in the log.
bool refuse(const MissionEvent& event, const char* what, int32_t value)
{
    // The text is put together from three parts, for example "a mount names cell 130, which this
    // mission does not have", so `what` has to read well between "names" and a number.
    core::log_warning("Synchronization error: %s names %s %d, which this mission does not have", kind_name(event.kind),
                      what, value);
    // The result is false in every case, which lets a caller check, log and leave in one return
    // statement.
    return false;
}

// The range test comes first, so the mission is asked only about ids that could have come from the
// 10-bit field.
bool is_live_agent_id(const Mission& m, int32_t id) { return is_in(id, 0, kLargestAgentId) && m.is_live_agent(id); }
// Accepts -1 as "nobody". A caller that gets true must still test for -1 before it calls
// get_agent.
bool is_agent_or_none(const Mission& m, int32_t id) { return id == -1 || is_live_agent_id(m, id); }

// NaN and infinity are both turned away. A NaN would otherwise spread through every sum it enters,
// such as a position plus an offset.
bool is_finite(const core::Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool is_finite(const core::Position& frame) { return is_finite_frame(frame); }

bool apply_attack_delay(Mission& m, const MissionEvent& event)
{
    if (!std::isfinite(event.seconds) || event.seconds < 0.0f)
        return refuse(event, "a delay of", static_cast<int32_t>(event.seconds));
    if (!m.is_live_agent(m.player_agent))
        return true;  // the player has no agent to hold back
    // The server's delay began when it was sent, so part of it has already passed when the event
    // arrives. The local player's ping decides how much is taken off.
    const NetworkPlayers players = network_players();
    const float rest = event.seconds -
                       kPingDelayPerMs * static_cast<float>(players.player_ping(players.local_player()));
    // With a delay of 0.5 s and a ping of 100 ms, 0.5 - 0.08 = 0.42 s is left and started. With a
    // ping of 650 ms the rest is -0.02 s, so the wait is already over and nothing is started; the
    // event still counts as applied.
    if (rest > kShortestAttackDelay)
        m.get_agent(m.player_agent).delay_attacks(rest);
    return true;
}

bool apply_object_sound(Mission& m, const MissionEvent& event)
{
    if (!is_in(event.object, 0, kLargestObjectId) || !m.is_live_mission_object(event.object))
        return refuse(event, "object", event.object);
    // The upper bound is the number of sounds loaded, so the same event can be valid with one
    // module and refused with another.
    if (!is_in(event.sound, 0, sound::sound_system().sound_count() - 1))
        return refuse(event, "sound", event.sound);
    m.get_mission_object(event.object).play_sound(false, event.sound, event.flags);
    return true;
}

bool apply_agent_sound(Mission& m, const MissionEvent& event)
{
    if (!is_in(event.sound_type, 0, 2))
        return refuse(event, "sound type", event.sound_type);
    // The type decides what event.sound means: for a slot it indexes the engine's fixed table of
    // sounds, for the other two types it is a sound number of the module. The bound below has to
    // follow that choice.
    const bool slot = event.sound_type == static_cast<int32_t>(AgentSoundType::slot);
    sound::SoundSystem& system = sound::sound_system();
    if (!is_in(event.sound, 0, slot ? sound::kEngineSoundCount - 1 : system.sound_count() - 1))
        return refuse(event, slot ? "sound slot" : "sound", event.sound);
    if (!is_finite(event.position) || !std::isfinite(event.pitch))
        return refuse(event, "a position of", 0);
    // Only a slot sound may come without an agent. The other types with agent -1 go on to the
    // live-agent check below and are refused there.
    if (event.agent == -1 && slot) {
        // A slot sound at a place, attached to no agent.
        const int32_t module_sound = system.engine_sound_ids[event.sound];
        // A negative entry means the slot has no module sound assigned. That is not an error in
        // the event, so it is accepted in silence.
        if (module_sound < 0)
            return true;
        sound::SoundPlayRequest request;
        request.position = event.position;
        request.frequency_factor = event.pitch;
        system.play_sound(module_sound, request, 0);
        return true;
    }
    if (!is_live_agent_id(m, event.agent))
        return refuse(event, "agent", event.agent);
    m.get_agent(event.agent)
        .emit_sound(false, static_cast<AgentSoundType>(event.sound_type), event.own, event.sound, event.sound,
                    event.position, event.pitch);
    return true;
}

bool apply_hit_effects(Mission& m, const MissionEvent& event)
{
    // Only the range is checked here. An id that fits but has no live agent on this client is
    // tolerated, because the other agent may still be enough to show the hit.
    for (int32_t named : {event.agent, event.other_agent})
        if (!is_in(named, -1, kLargestAgentId))
            return refuse(event, "agent", named);
    if (!is_in(event.damage_type, 0, kLargestDamageType))
        return refuse(event, "damage type", event.damage_type);
    if (!is_finite(event.offset) || !is_finite(event.other_offset) || !is_finite(event.direction) ||
        !std::isfinite(event.strength))
        return refuse(event, "a point of", 0);
    // An agent that is not live here becomes -1. If the event names attacker 12, already gone, and
    // victim 40, still live, attacker is -1 and victim 40, and the effects are played for the
    // victim alone.
    const int32_t attacker = is_agent_or_none(m, event.agent) ? event.agent : -1;
    const int32_t victim = is_agent_or_none(m, event.other_agent) ? event.other_agent : -1;
    // The hit is where the agents it names put it; with neither here there is no place to show it.
    core::Vec3 point;
    // Each offset is relative to its own agent: `offset` to the attacker, `other_offset` to the
    // victim. The attacker is preferred when both are live. Using the agent's position on this
    // client keeps the hit on the body the player sees, even if the server has it slightly
    // elsewhere.
    if (attacker >= 0)
        point = m.get_agent(attacker).position.to_vec3() + event.offset;
    else if (victim >= 0)
        point = m.get_agent(victim).position.to_vec3() + event.other_offset;
    else
        return refuse(event, "agent", event.agent >= 0 ? event.agent : event.other_agent);
    // The blood colour is the fixed default, not a value read from the event.
    m.play_hit_effects(attacker, victim, point, event.direction, event.strength, event.damage_type,
                       kDefaultBloodColour);
    return true;
}

bool apply_jump(Mission& m, const MissionEvent& event)
{
    if (!is_live_agent_id(m, event.agent))
        return refuse(event, "agent", event.agent);
    Agent& agent = m.get_agent(event.agent);
    // Any agent that is not human leaps as a horse, with the higher lift and its own action and
    // sounds.
    const Leap& leap = agent.is_human() ? kFootLeap : kHorseLeap;
    // Off the ground, as the server's own leap leaves it: an idle agent
    // would not take up the lift.
    agent.grounded = 0;
    // Added, not assigned, so an impulse the agent has already gathered this frame is kept.
    agent.frame_impulse[2] += leap.lift;
    (void)agent.set_action(kLowerChannel, leap.action);
    // The water test compares the agent's own height with the water level at this moment: below it
    // the in-water slot is played, at or above it the ordinary one.
    agent.play_sound(false, agent.position.z < m.water_level ? leap.slot_in_water : leap.slot, -1, kLeapPitchSpread);
    return true;
}

// The server's script made the agent jump: the client's agent chooses its
// movement from its own speed, as the server's did, and waits out the jump's
// cooldown; it does not leap.
bool apply_scripted_jump(Mission& m, const MissionEvent& event)
{
    if (!is_live_agent_id(m, event.agent))
        return refuse(event, "agent", event.agent);
    Agent& agent = m.get_agent(event.agent);
    (void)agent.choose_movement_action(agent.local_speed[0], agent.local_speed[1]);
    // The jump's wait is kept in the kTimerKickCooldown timer and lasts fJumpCooldown from the
    // battle settings.
    agent.state_timers[kTimerKickCooldown].reset_delayed(config::settings::battle.fJumpCooldown);
    return true;
}

// Links a rider and a horse from the rider's side. All checks come before the first write, so a
// refused mount leaves both agents as they were.
bool apply_mount(Mission& m, const MissionEvent& event)
{
    if (!is_live_agent_id(m, event.agent) || !m.get_agent(event.agent).is_human())
        return refuse(event, "rider", event.agent);
    // The horse may be -1, which takes the rider off. A human named as the horse is refused.
    if (!is_agent_or_none(m, event.other_agent) ||
        (event.other_agent >= 0 && m.get_agent(event.other_agent).is_human()))
        return refuse(event, "horse", event.other_agent);
    for (int32_t cell : event.cells)
        if (!is_in(cell, kSmallestCell, kLargestCell))
            return refuse(event, "cell", cell);
    Agent& rider = m.get_agent(event.agent);
    rider.mount = event.other_agent;
    // Rider and mount are recorded on both agents, and the two must agree. With other_agent -1
    // there is no horse to write to, so only the rider's side changes; the horse's side is cleared
    // by a horse_rider event with -1.
    if (event.other_agent >= 0)
        m.get_agent(event.other_agent).rider = event.agent;
    // The three cells replace the old ones outright and become the base to which later cell steps
    // are added.
    rider.network_cell = event.cells;
    return true;
}

// The same link from the horse's side: here `agent` is the horse and `other_agent` the rider, the
// reverse of a mount event. Only the horse's record is written.
bool apply_horse_rider(Mission& m, const MissionEvent& event)
{
    if (!is_live_agent_id(m, event.agent) || m.get_agent(event.agent).is_human())
        return refuse(event, "horse", event.agent);
    if (!is_agent_or_none(m, event.other_agent) ||
        (event.other_agent >= 0 && !m.get_agent(event.other_agent).is_human()))
        return refuse(event, "rider", event.other_agent);
    m.get_agent(event.agent).rider = event.other_agent;
    return true;
}

bool apply_division_commander(Mission& m, const MissionEvent& event)
{
    // The event does not name a team. The local player's number is used as the team index, so the
    // change lands in the player's own command group, and a number outside the mission's teams is
    // refused.
    const int32_t team = network_players().local_player();
    if (!is_in(team, 0, m.team_count() - 1))
        return refuse(event, "command group", team);
    Team& record = m.get_team(team);
    if (!is_in(event.division, 0, static_cast<int32_t>(record.divisions.size()) - 1))
        return refuse(event, "division", event.division);
    if (!is_agent_or_none(m, event.agent))
        return refuse(event, "agent", event.agent);
    // An agent of -1 passes the check above and is handed on as no commander.
    record.set_division_commander(event.division, event.agent);
    return true;
}

bool apply_fade(Mission& m, const MissionEvent& event)
{
    if (!is_live_agent_id(m, event.agent))
        return refuse(event, "agent", event.agent);
    Agent& agent = m.get_agent(event.agent);
    // Only the dead become corpses: a living agent is not faded on a server's word.
    if (agent.is_alive())
        return refuse(event, "living agent", event.agent);
    // Since a living agent is refused above, a fade has an effect only after the agent's death has
    // been applied.
    agent.start_fade_out();
    return true;
}

bool apply_fall(Mission& m, const MissionEvent& event)
{
    if (!is_live_agent_id(m, event.agent))
        return refuse(event, "agent", event.agent);
    Agent& agent = m.get_agent(event.agent);
    // A value of 0, or an agent on a mount, is accepted without starting the fall action.
    if (event.value != 0 && !agent.has_mount())
        (void)agent.set_action(kLowerChannel, kFallAction);
    return true;
}

// Moves one of the agent's three network cells by one: `value` picks the axis and `flags` the
// direction. Cells (10, 4, 0) with value 2 and flags 0 become (10, 4, 1); with flags set they
// become (10, 4, -1).
bool apply_cell_step(Mission& m, const MissionEvent& event)
{
    if (!is_in(event.value, 0, kAxes - 1))
        return refuse(event, "axis", event.value);
    if (!is_live_agent_id(m, event.agent))
        return refuse(event, "agent", event.agent);
    int32_t& cell = m.get_agent(event.agent).network_cell[static_cast<size_t>(event.value)];
    // The step is relative, so order and number matter: a step applied twice moves the cell twice.
    // Mount and death events set the cells outright and so end any drift.
    cell += event.flags != 0 ? -1 : 1;
    return true;
}

// The missile's end as the server saw it: the state, what it stuck in,
// where; then the flight ends here too. An end the missile already has is
// not repeated.
bool apply_missile_end(Mission& m, const MissionEvent& event)
{
    if (!is_in(event.missile, 0, kLargestMissileId) || !m.is_live_missile(event.missile))
        return refuse(event, "missile", event.missile);
    if (!is_finite(event.frame))
        return refuse(event, "a frame of missile", event.missile);
    // These defaults describe a missile that ended without sticking in anything, and missile_ended
    // keeps them all. The switch fills in only what its kind of end needs, so ids left unused in
    // the event are never read.
    int32_t state = kMissileEnded;
    int32_t stuck_agent = -1;
    int32_t stuck_object = -1;
    int32_t bone = -1;
    switch (event.kind) {
    case MissionEventKind::missile_in_scene:
        state = kMissileInScene;
        break;
    case MissionEventKind::missile_in_bone:
        state = kMissileInBone;
        stuck_agent = event.agent;
        bone = event.bone;
        if (!is_in(bone, 0, kLargestBone))
            return refuse(event, "bone", bone);
        break;
    case MissionEventKind::missile_in_object:
        state = kMissileInObject;
        stuck_object = event.object;
        // Checked before any field of the missile is written, so a refused event leaves the flight
        // running.
        if (!is_in(stuck_object, 0, kLargestObjectId) || !m.is_live_mission_object(stuck_object))
            return refuse(event, "object", stuck_object);
        break;
    case MissionEventKind::missile_in_shield:
        state = kMissileInShield;
        stuck_agent = event.agent;
        // A shield hit has no bone of its own in the event; this fixed value stands for the
        // shield.
        bone = kMissileShieldBone;
        break;
    default:
        break;
    }
    // The state is tested as well as the id, because a bone or shield hit with agent -1 would
    // otherwise slip through as "no agent". Scene and object hits keep stuck_agent at -1 and skip
    // the check.
    if (stuck_agent != -1 || state == kMissileInBone || state == kMissileInShield)
        if (!is_live_agent_id(m, stuck_agent))
            return refuse(event, "agent", stuck_agent);
    Missile& missile = m.get_missile(event.missile);
    // A repeat is recognised by the state, the agent and the object together. It returns true
    // because the missile is already as the server wants it.
    if (missile.state == state && missile.stuck_agent == stuck_agent && missile.stuck_object == stuck_object)
        return true;
    missile.state = state;
    missile.stuck_agent = stuck_agent;
    missile.stuck_object = stuck_object;
    missile.stuck_bone = bone;
    // An ended missile has no resting place, so its stored frame is left alone.
    if (state != kMissileEnded)
        missile.stuck_frame = event.frame;
    missile.stick();
    return true;
}

bool apply_order_message(Mission& m, const MissionEvent& event)
{
    if (!is_in(event.value, kOrderMessageSelection, kOrderMessageOrder))
        return refuse(event, "message kind", event.value);
    // The count is checked before any value is added, so a message is shown whole or not at all.
    if (static_cast<int32_t>(event.values.size()) > kOrderMessageValueLimit)
        return refuse(event, "value count", static_cast<int32_t>(event.values.size()));
    // In a message from another player the agent stays -1. The test for player >= 0 keeps a
    // message without a sender from being taken for the local player's own when the local number
    // is negative too.
    OrderMessage message;
    message.player = event.player;
    // The message is this player's: its agent commands.
    message.agent = event.player >= 0 && event.player == network_players().local_player() ? m.player_agent : -1;
    message.kind = event.value;
    for (int32_t value : event.values)
        message.add_value(value);
    message.display();
    return true;
}

bool apply_death(Mission& m, const MissionEvent& event)
{
    if (!is_live_agent_id(m, event.agent))
        return refuse(event, "agent", event.agent);
    // The killer need only be in range, not live: it may have been removed here before the news of
    // the death arrives, and the death must still be applied.
    if (!is_in(event.other_agent, -1, kLargestAgentId))
        return refuse(event, "killer", event.other_agent);
    if (!is_in(event.value, 0, kLargestKillIcon))
        return refuse(event, "kill icon", event.value);
    // `counter` holds an action only in this form of the event. In the other form it is neither
    // checked nor used.
    const bool with_action = event.flags == kDeathFormWithAction;
    if (with_action && !is_in(event.counter, -1, kLargestDeathAction))
        return refuse(event, "death action", event.counter);
    // The cells count as absent only when all three hold the marker. If one differs, all three are
    // taken as real cells and checked as such.
    const bool with_cells = event.cells !=
                            std::array<int32_t, 3>{kDeathCellsAbsent, kDeathCellsAbsent, kDeathCellsAbsent};
    for (int32_t cell : event.cells)
        if (with_cells && !is_in(cell, kSmallestCell, kLargestCell))
            return refuse(event, "cell", cell);
    Agent& agent = m.get_agent(event.agent);
    // This also turns away a second death for the same agent, so die() is not run twice.
    if (!agent.is_alive())
        return refuse(event, "living agent", event.agent);
    // The server decided this death: nothing here keeps the agent alive. A
    // death action this module lacks only leaves the fall unanimated.
    agent.no_death = 0;
    // die() comes before the action and the cells, so the agent is already dead when the server's
    // details are laid over it.
    agent.die(event.other_agent, event.value);
    // The earlier check covers only what the field can hold; this one covers what the module has.
    // With 500 actions, 505 passes the first and fails here: the log gets a warning, but the death
    // stands and the result is still true. An action of -1 means none was chosen, and an agent
    // that is not human does not take the action.
    if (with_action && event.counter >= agent.get_actions().count())
        core::log_warning("Synchronization error: a death names action %d, which this module does not have",
                          event.counter);
    else if (with_action && event.counter >= 0 && agent.is_human())
        (void)agent.set_action(kLowerChannel, event.counter);
    if (with_cells)
        agent.network_cell = event.cells;
    return true;
}

}  // namespace

// Hands an event to the code for its kind. A kind that is not listed is logged and refused, so a
// new kind needs a case here, and one in kind_name if its refusals are to be readable.
bool apply_mission_event(Mission& m, const MissionEvent& event)
{
    switch (event.kind) {
    case MissionEventKind::attack_delay:
        return apply_attack_delay(m, event);
    case MissionEventKind::object_removed:
        // The object must be live, so a removal that arrives twice is refused the second time.
        if (!is_in(event.object, 0, kLargestObjectId) || !m.is_live_mission_object(event.object))
            return refuse(event, "object", event.object);
        m.remove_mission_object(event.object, false);
        return true;
    case MissionEventKind::object_sound:
        return apply_object_sound(m, event);
    case MissionEventKind::agent_sound:
        return apply_agent_sound(m, event);
    case MissionEventKind::hit_effects:
        return apply_hit_effects(m, event);
    case MissionEventKind::agent_jump:
        return apply_jump(m, event);
    case MissionEventKind::agent_scripted_jump:
        return apply_scripted_jump(m, event);
    case MissionEventKind::agent_mount:
        return apply_mount(m, event);
    case MissionEventKind::horse_rider:
        return apply_horse_rider(m, event);
    case MissionEventKind::agent_removed:
        if (!is_live_agent_id(m, event.agent))
            return refuse(event, "agent", event.agent);
        m.remove_agent(event.agent, false);
        return true;
    case MissionEventKind::division_commander:
        return apply_division_commander(m, event);
    case MissionEventKind::agent_fade:
        return apply_fade(m, event);
    case MissionEventKind::agent_fall:
        return apply_fall(m, event);
    case MissionEventKind::agent_cell_step:
        return apply_cell_step(m, event);
    // Five kinds share one handler, which looks at the kind again to choose the missile's final
    // state.
    case MissionEventKind::missile_ended:
    case MissionEventKind::missile_in_scene:
    case MissionEventKind::missile_in_bone:
    case MissionEventKind::missile_in_object:
    case MissionEventKind::missile_in_shield:
        return apply_missile_end(m, event);
    case MissionEventKind::order_message:
        return apply_order_message(m, event);
    case MissionEventKind::agent_death:
        return apply_death(m, event);
    // Carries no ids to check, so it cannot be refused.
    case MissionEventKind::hit_confirmed:
        play_hit_confirmation_sound();
        return true;
    // Scene prop events: moves, animations and hits.
    case MissionEventKind::prop_hit:
    case MissionEventKind::prop_animation:
    case MissionEventKind::prop_animation_stop:
    case MissionEventKind::prop_position:
    case MissionEventKind::prop_used:
        return apply_prop_event(m, event);
    case MissionEventKind::prop_animation_from:
        return apply_prop_event(m, event);
    default:
        core::log_warning("Synchronization error: mission event %d is not one a client applies",
                          static_cast<int32_t>(event.kind));
        return false;
    }
}

// Marks the player's agent as asked to release its shot. Only the flag is set here; the shot
// itself is not loosed by this function.
bool apply_release_request(Mission& m, int32_t player)
{
    for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
         m.agent_pool.next_live_index(id)) {
        Agent& agent = m.get_agent(id);
        // All three conditions are needed: a dead agent of the same player may still be in the
        // pool, and one not under remote control must not take the request. The first match ends
        // the search.
        if (agent.network_player == player && agent.controller == kControllerRemotePlayer && agent.is_alive()) {
            agent.release_requested = 1;
            return true;
        }
    }
    core::log_warning("Player %d asked to release a shot but controls no living agent", player);
    return false;
}

namespace {

// Whether `agent` is the live agent of `player`.
bool is_own_agent(const Mission& m, int32_t player, int32_t agent)
{
    // The live test must come first, since get_agent is reached only for an id that passed it. It
    // does not ask whether the agent is alive; callers that need that test it themselves.
    return m.is_live_agent(agent) && m.get_agent(agent).network_player == player;
}

// A request refused: one line naming the player, the agent and what was asked of it.
bool refuse_request(int32_t player, int32_t agent, const core::EngineString& asked)
{
    core::log_warning("Player %d asked agent %d to %s, but that agent is not its own", player, agent, asked.c_str());
    return false;
}

}  // namespace

// Starts or stops the use of a scene prop, depending on `stop`. Ownership is settled first, so a
// player cannot act through another player's agent; the same opening check guards the three
// requests that follow.
bool apply_prop_use_request(Mission& m, int32_t player, int32_t agent, int32_t object, bool stop)
{
    if (!is_own_agent(m, player, agent))
        return refuse_request(player, agent, core::EngineString::format("use scene prop %d", object));
    m.start_using_scene_prop(agent, object, stop);
    return true;
}

bool apply_pick_up_request(Mission& m, int32_t player, int32_t agent, int32_t object)
{
    if (!is_own_agent(m, player, agent))
        return refuse_request(player, agent, core::EngineString::format("pick up item %d", object));
    m.pick_up_item(agent, object);
    return true;
}

bool apply_drop_request(Mission& m, int32_t player, int32_t agent, int32_t hand)
{
    if (!is_own_agent(m, player, agent))
        return refuse_request(player, agent, core::EngineString::format("drop the item of hand %d", hand));
    // The range is -1 to kHandCount - 1, so -1 is a valid request too and is passed on unchanged.
    if (!is_in(hand, -1, kHandCount - 1)) {
        core::log_warning("Player %d asked agent %d to drop the item of hand %d, which it does not have", player, agent,
                          hand);
        return false;
    }
    m.drop_wielded_item(agent, hand);
    return true;
}

bool apply_order_point_request(Mission& m, int32_t player, int32_t agent, const core::Vec3& point)
{
    if (!is_own_agent(m, player, agent))
        return refuse_request(player, agent, core::EngineString("order its divisions to a point"));
    Agent& commander = m.get_agent(agent);
    // Ownership alone is not enough to command: an agent that has died but is still in the pool
    // passes the check above and is stopped here, as is a point with a NaN or infinite coordinate.
    if (!commander.is_alive() || !is_finite(point)) {
        core::log_warning("Player %d asked agent %d to order its divisions to a point, but that agent cannot command",
                          player, agent);
        return false;
    }
    // The order takes four components; the request has only a point, so the fourth is 0.
    commander.order_divisions_to_position(core::Vec4{point.x, point.y, point.z, 0.0f});
    return true;
}

}  // namespace zyn::mission
