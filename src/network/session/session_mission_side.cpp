/*
 * Turns what a network session receives into changes to a mission, and reads a mission back into
 * what the session sends. Handlers that touch the mission fetch it through target_mission() on
 * each call and do nothing to it when there is none. Ids from the network are tested against the
 * agent pool before an agent is fetched here. Events, joins, departures and replicated fields go
 * into a bounded record under a mutex before they are acted on, so the record also holds those
 * that had no effect. The mutex covers that record alone, not the mission.
 */
#include "network/session/session_mission_side.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/context/script_registers.h"
#include "core/log/log.h"
#include "core/text/language_table.h"
#include "mission/mission.h"
#include "mission/network/mission_event_apply.h"
#include "mission/network/mission_network_state.h"
#include "mission/objects/mission_object.h"
#include "network/events/agent_factor_event.h"
#include "network/replication/agent_replicated_fields.h"
#include "network/join/join_messages.h"
#include "network/events/mission_event_forms.h"
#include "network/events/mission_event_values.h"
#include "network/events/network_message_hook.h"
#include "network/events/server_event_actions.h"
#include "network/replication/replication.h"
#include "script/records/mission_template.h"
#include "script/triggers/campaign_triggers.h"
#include "script/triggers/simple_trigger.h"
#include "ui/manager/ui_manager.h"

namespace zyn::network {
namespace {

constexpr int32_t kPlayerJoinedTrigger = -15;
constexpr int32_t kPlayerLeftTrigger = -29;
// The bits of the mission's network values that hold the one-bit mission options.
constexpr uint32_t kFirstOptionBit = 0;
constexpr uint32_t kFourthOptionBit = 3;
constexpr uint32_t kFifthOptionBit = 4;
constexpr uint32_t kPropTurningFlag = 1;       // a prop animation's `value` is its turn
constexpr float kHundredthsOfDegree = 100.0f;  // the turn's unit
constexpr uint32_t kErrorColor = 0xFFFF5555u;

struct StatusMessage {
    int32_t status;
    const char* key;
};

// Searched from the top, and the first row with the status wins. Several statuses may share a key,
// as 8 and 10 do. A status without a row, such as 6 or 13, yields null, and connection_ended()
// then shows nothing.
constexpr StatusMessage kStatusMessages[] = {
    {2, "ui_error_server_full"},
    {3, "ui_error_server_full_for_non_private"},
    {4, "ui_error_server_password_incorrect"},
    {7, "ui_error_username_taken"},
    {8, "ui_unable_to_connect_to_server"},
    {9, "ui_connection_to_server_is_lost"},
    {10, "ui_unable_to_connect_to_server"},
    {11, "ui_error_banned_from_server"},
    {12, "ui_kicked_from_server"},
    {14, "ui_data_file_mismatch"},
    {15, "ui_unable_to_bind_socket"},
    {16, "ui_synchronization_error"},
};

// Leaves `event` and `agent_value` at their defaults; callers that have one fill it in afterwards.
SessionMissionSide::Told told_of(SessionMissionSide::Told::Kind kind, int32_t player, int32_t value = 0)
{
    SessionMissionSide::Told told;
    told.kind = kind;
    told.player = player;
    told.value = value;
    return told;
}

// Compares exactly, without a tolerance, so the slightest drift from the initial frame counts as a
// move and is sent to a joining peer.
bool same_frame(const core::Position& a, const core::Position& b)
{
    return a.s == b.s && a.f == b.f && a.u == b.u && a.origin == b.origin;
}

// A scene prop's place for a joining peer: where it stands when it moved
// from where the site put it, then the rest of a running animation (from
// where it stands, over the time and turn still to go).
void send_prop_state(const mission::MissionObject& object, int32_t id, const EventContext& context,
                     const std::function<void(const wire::NetworkEvent&)>& send)
{
    // Object id and frame are set once and serve both events below; only the kind and the
    // animation's own values change between them.
    wire::NetworkEvent event;
    mission::MissionEvent moved;
    moved.object = id;
    moved.frame = object.current_frame;
    if (!same_frame(object.current_frame, object.initial_frame)) {
        moved.kind = mission::MissionEventKind::prop_position;
        if (build_mission_event(moved, context, event))
            send(event);
    }
    // A negative state means no animation is running, so the position, if it was sent, is all the
    // peer needs. The position goes first because the animation event starts from where the prop
    // stands.
    if (object.animation_state < 0)
        return;
    // Splits the animation into done and still to go. With a duration of 4 s, 1 s elapsed and a
    // spin of 90 degrees, `left` is 3 s, `done` 0.25 and `turn` 67.5 degrees. After 5 s the clamps
    // give 0 s left, `done` 1 and no turn.
    const float elapsed = object.animation_timer.get_elapsed_seconds();
    const float left = std::max(0.0f, object.animation_duration - elapsed);
    // A zero duration counts as finished, which also avoids dividing by zero.
    const float done = object.animation_duration > 0.0f ? std::min(1.0f, elapsed / object.animation_duration) : 1.0f;
    const float turn = object.animation_spin * (1.0f - done);
    moved.kind = mission::MissionEventKind::prop_animation_from;
    moved.target = object.animation_target;
    moved.seconds = left;
    moved.flags = turn != 0.0f ? kPropTurningFlag : 0u;
    // The value is an integer, so the turn travels in hundredths of a degree: 67.5 becomes 6750.
    moved.value = static_cast<int32_t>(std::lround(turn * kHundredthsOfDegree));
    if (build_mission_event(moved, context, event))
        send(event);
}

// The event type is copied into `value` as well, so an entry can be told apart without opening its
// event.
SessionMissionSide::Told told_event(SessionMissionSide::Told::Kind kind, int32_t player, const EventValues& event)
{
    SessionMissionSide::Told told = told_of(kind, player, event.type);
    told.event = event;
    return told;
}

}  // namespace

const char* connection_status_message_key(int32_t status)
{
    for (const StatusMessage& message : kStatusMessages)
        if (message.status == status)
            return message.key;
    return nullptr;
}

// When following the running mission, the answer can differ from one call to the next and can be
// null. Each handler therefore takes the pointer once, tests it and works with that copy.
mission::Mission* SessionMissionSide::target_mission() const { return m_follows_running ? mission::mission() : m_own; }

// Drops the oldest entry before adding when the record is full, so it never exceeds kRecordLimit:
// the 257th entry pushes out the first. The mutex is not recursive, so a caller must not already
// hold it.
void SessionMissionSide::remember(Told told)
{
    std::lock_guard<std::mutex> hold(m_mutex);
    if (m_told.size() >= kRecordLimit)
        m_told.pop_front();
    m_told.push_back(std::move(told));
}

// Copies while holding the lock, so the caller can walk the result while new entries are being
// added.
std::vector<SessionMissionSide::Told> SessionMissionSide::told() const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return std::vector<Told>(m_told.begin(), m_told.end());
}

// Counts only entries still in the record, not all that ever happened. Once the record is full, a
// count can fall as older entries leave.
int32_t SessionMissionSide::count(Told::Kind kind) const
{
    std::lock_guard<std::mutex> hold(m_mutex);
    return static_cast<int32_t>(
        std::count_if(m_told.begin(), m_told.end(), [kind](const Told& t) { return t.kind == kind; }));
}

// Sends in dependency order: each agent's spawn before its factors, then missiles, then objects,
// and only then the props' positions and animations, which refer to objects by id. An event that
// cannot be built is skipped and the rest still go out.
void SessionMissionSide::send_full_state(int32_t player, const EventContext& context,
                                         const std::function<void(const wire::NetworkEvent&)>& send)
{
    remember(told_of(Told::Kind::full_state, player));
    mission::Mission* m = target_mission();
    if (m == nullptr)
        return;
    wire::NetworkEvent event;
    for (int32_t id = m->agent_pool.first_live_index(); id < m->agent_pool.count_in_use();
         m->agent_pool.next_live_index(id)) {
        if (build_agent_spawn_event(mission::agent_spawn_state(*m, id), m_widths, event))
            send(event);
        // The factors name the agent by id, so they follow its spawn event.
        for (int32_t factor = 0; factor < kSentAgentFactorCount; ++factor) {
            if (build_agent_factor_event(id, factor, sent_agent_factor(m->get_agent(id), factor), context, event))
                send(event);
        }
    }
    for (int32_t id = m->missile_pool.first_live_index(); id < m->missile_pool.count_in_use();
         m->missile_pool.next_live_index(id))
        if (build_missile_event(mission::missile_state(*m, id), m_widths, event))
            send(event);
    // Every mission object, the site's too: a client whose own mission already
    // holds one under that id keeps it and logs the duplicate.
    for (int32_t id = m->mission_object_pool.first_live_index(); id < m->mission_object_pool.count_in_use();
         m->mission_object_pool.next_live_index(id))
        if (build_mission_object_event(mission::mission_object_state(*m, id, -1), m_widths, event))
            send(event);
    // Every object is known by now, those of the site and those added.
    for (int32_t id = m->mission_object_pool.first_live_index(); id < m->mission_object_pool.count_in_use();
         m->mission_object_pool.next_live_index(id)) {
        const mission::MissionObject& object = m->get_mission_object(id);
        if (object.is_scene_prop())
            send_prop_state(object, id, context, send);
    }
}

// Accepts only creation events travelling from server to client; the same type coming from a
// client is refused. The payload is read with `m_widths`, which must match the sender's, or every
// field after the first mismatch is read from the wrong bits.
bool SessionMissionSide::read_foreign_payload(EventDirection direction, int32_t type, wire::BitStream& stream,
                                              EventValues& values) const
{
    if (direction != EventDirection::server_to_client || !is_mission_creation_event(type))
        return false;
    return read_mission_creation_payload(type, stream, m_widths, values);
}

void SessionMissionSide::apply_client_event(int32_t player, const EventValues& event)
{
    remember(told_event(Told::Kind::client_event, player, event));
    // Script events are handled before the mission is looked up, so the module's script receives
    // them even when no mission exists.
    if (is_client_script_event(event.type)) {
        // The last argument tells the hook whether this is the string form of the script event.
        run_network_message_hook(player, event, event.type == static_cast<uint16_t>(ClientEvent::script_string_event));
        return;
    }
    mission::Mission* m = target_mission();
    if (m != nullptr && event.type == static_cast<uint16_t>(ClientEvent::reload_request))
        (void)mission::apply_release_request(*m, player);
}

// Recorded under the same kind as apply_client_event(), so count(client_event) covers both paths.
// The player goes along with the agent to each mission function. The results are discarded, so a
// refused request gets no answer from here, and other event types end in the default case.
void SessionMissionSide::apply_agent_request(int32_t player, int32_t agent, const EventValues& event)
{
    remember(told_event(Told::Kind::client_event, player, event));
    mission::Mission* m = target_mission();
    if (m == nullptr)
        return;
    switch (static_cast<ClientEvent>(event.type)) {
    case ClientEvent::use_scene_prop:
        (void)mission::apply_prop_use_request(*m, player, agent, event.int_at(0), event.int_at(1) != 0);
        break;
    case ClientEvent::pick_up_item:
        (void)mission::apply_pick_up_request(*m, player, agent, event.int_at(0));
        break;
    case ClientEvent::drop_item:
        (void)mission::apply_drop_request(*m, player, agent, event.int_at(0));
        break;
    case ClientEvent::division_order_point:
        (void)mission::apply_order_point_request(*m, player, agent, event.vector_at(0));
        break;
    default:
        break;
    }
}

// The running mission's triggers hear of a player who joined.
void SessionMissionSide::player_joined(int32_t player, bool campaign_server)
{
    remember(told_of(Told::Kind::joined, player));
    // A campaign server returns from this branch before any mission lookup, so its join triggers
    // run even without a mission. Otherwise the template's triggers run, and never both sets.
    if (campaign_server) {
        core::script_registers().set_trigger_param(0, player);
        script::campaign_simple_triggers().process(kPlayerJoinedTrigger);
        return;
    }
    mission::Mission* m = target_mission();
    // The template number indexes the template table, so a mission without a valid one runs no
    // triggers.
    if (m == nullptr || m->template_no < 0 || m->template_no >= script::mission_template_count())
        return;
    // The slot must be in trigger parameter 0 before process() is called, since the triggers run
    // inside that call.
    core::script_registers().set_trigger_param(0, player);
    script::get_mission_template(m->template_no).triggers.process(kPlayerJoinedTrigger);
}

// Triggers run first and the agent dies last, so the scripts still find it as the player left it.
// Unlike player_joined(), the campaign branch does not return, because the agent's death has to
// follow in both cases.
void SessionMissionSide::player_left(int32_t player, int32_t agent, bool campaign_server)
{
    remember(told_of(Told::Kind::left, player));
    if (campaign_server) {
        core::script_registers().set_trigger_param(0, player);
        script::campaign_simple_triggers().process(kPlayerLeftTrigger);
    }
    mission::Mission* m = target_mission();
    if (m == nullptr)
        return;
    // The campaign server is excluded here because its own triggers have already run above.
    // Without the test, one departure would run two sets.
    if (!campaign_server && m->template_no >= 0 && m->template_no < script::mission_template_count()) {
        core::script_registers().set_trigger_param(0, player);
        script::get_mission_template(m->template_no).triggers.process(kPlayerLeftTrigger);
    }
    // The default agent of -1 is harmless: kill_agent() checks the range itself. It also checks
    // again whether the agent is alive, which matters because the triggers have just run.
    kill_agent(agent);
}

void SessionMissionSide::apply_mission_options(const MissionOptions& options)
{
    mission::Mission* m = target_mission();
    if (m == nullptr)
        return;
    // The word is rebuilt from zero, so an option that was turned off is cleared too. The first
    // and fifth options alone give 1 | 16 = 17; bits 1 and 2 stay 0 here.
    uint32_t bits = 0;
    bits |= options.first ? 1u << kFirstOptionBit : 0u;
    bits |= options.fourth ? 1u << kFourthOptionBit : 0u;
    bits |= options.fifth ? 1u << kFifthOptionBit : 0u;
    m->network_values.options = bits;
}

void SessionMissionSide::apply_mount_controls(float x, float y)
{
    mission::Mission* m = target_mission();
    // Each id is tested before its agent is fetched: first the local player, then that player's
    // mount.
    if (m == nullptr || !m->is_live_agent(m->player_agent))
        return;
    const mission::Agent& player = m->get_agent(m->player_agent);
    // The side's own mission: another than the program's may be the one it plays.
    if (!player.is_alive() || !m->is_live_agent(player.mount))
        return;
    m->get_agent(player.mount).target_velocity = {x, y};
}

void SessionMissionSide::apply_ragdoll_impulse(int32_t agent, int32_t bone, const core::Vec3& impulse)
{
    mission::Mission* m = target_mission();
    if (m == nullptr || !m->is_live_agent(agent))
        return;
    mission::Agent& dying = m->get_agent(agent);
    // The push needs a ragdoll that is already running and has an index. An impulse that arrives
    // earlier is dropped, not kept for later.
    if (dying.ragdoll.active == 0 || dying.ragdoll.index < 0)
        return;
    dying.push_ragdoll_bone(impulse, bone);
}

// Callers may pass an id straight from a peer, -1 included, since is_agent_alive() rejects ids out
// of range, empty pool slots and agents already dead.
void SessionMissionSide::kill_agent(int32_t agent)
{
    mission::Mission* m = target_mission();
    if (m == nullptr || !is_agent_alive(agent))
        return;
    // A death plays out in the program's mission (its corpses, kill feed and
    // events); another mission's agent cannot die there.
    if (m != mission::mission()) {
        core::log_warning("Network: agent %d of a mission that is not running cannot be killed", agent);
        return;
    }
    // Both arguments are -1 because nobody is credited with this death.
    m->get_agent(agent).die(-1, -1);
}

// Asks only that the pool slot is live, not that the agent is alive, so a dead agent still in the
// pool loses its player too. The agent stays in the mission and passes to the AI.
void SessionMissionSide::release_player_agent(int32_t agent)
{
    mission::Mission* m = target_mission();
    if (m == nullptr || agent < 0 || agent >= m->agent_pool.count_in_use() || !m->is_live_agent(agent))
        return;
    mission::Agent& released = m->get_agent(agent);
    released.network_player = -1;
    released.controller = mission::kControllerAi;
}

// The order of the tests matters: the mission must exist and the id must be inside the pool before
// the slot is examined, and the slot must be live before its agent is asked whether it is alive.
bool SessionMissionSide::is_agent_alive(int32_t agent) const
{
    const mission::Mission* m = target_mission();
    return m != nullptr && agent >= 0 && agent < m->agent_pool.count_in_use() && m->is_live_agent(agent) &&
           m->get_agent(agent).is_alive();
}

int32_t SessionMissionSide::team_relation(int32_t team_a, int32_t team_b) const
{
    const mission::Mission* m = target_mission();
    return m == nullptr ? 0 : m->get_team_relation(team_a, team_b);
}

void SessionMissionSide::apply_server_event(const EventValues& event)
{
    // The player is -1 because the event comes from the server and not from a player's slot.
    remember(told_event(Told::Kind::server_event, -1, event));
    // The server's script events reach the module whether or not a mission runs.
    if (is_server_script_event(event.type)) {
        run_network_message_hook(0, event, event.type == static_cast<uint16_t>(ServerEvent::script_string_event));
        return;
    }
    mission::Mission* m = target_mission();
    if (m == nullptr)
        return;
    // From here the event is offered to one group of types after another, and the first that
    // claims it ends the call. A type that none claims has been recorded and is otherwise ignored.
    if (is_server_event_action(event.type)) {
        (void)apply_server_event_action(*m, event);
        return;
    }
    // Players' agents and rounds: the agent must be one of the mission's.
    if (event.type == static_cast<uint16_t>(ServerEvent::player_agent)) {
        // Value 0 is the player and value 1 the agent. A negative agent is not an error and is
        // passed over in silence; only an id that should exist but does not is logged.
        if (m->is_live_agent(event.int_at(1)))
            m->set_player_agent(event.int_at(0), event.int_at(1));
        else if (event.int_at(1) >= 0)
            core::log_message("Synchronization error: player %d takes agent %d, which is not in the mission",
                              event.int_at(0), event.int_at(1));
        return;
    }
    if (event.type == static_cast<uint16_t>(ServerEvent::reset_round)) {
        m->reset_round();
        return;
    }
    if (event.type == static_cast<uint16_t>(ServerEvent::agent_factor)) {  // script operations on agents
        (void)apply_agent_factor_event(*m, event);
        return;
    }
    mission::MissionEvent applied;
    // The conversion doubles as the test: it returns false for types that have no mission event
    // form, and those go on to the creation events.
    if (mission_event_from_values(event, applied)) {
        (void)mission::apply_mission_event(*m, applied);
        return;
    }
    if (!is_mission_creation_event(event.type))
        return;
    switch (static_cast<ServerEvent>(event.type)) {
    case ServerEvent::agent_spawn:
        (void)mission::apply_agent_spawn_state(*m, agent_spawn_from_values(event));
        break;
    case ServerEvent::missile:
        (void)mission::apply_missile_state(*m, missile_from_values(event));
        break;
    case ServerEvent::mission_object_spawn:
        (void)mission::apply_mission_object_state(*m, mission_object_from_values(event));
        break;
    default:
        break;
    }
}

namespace {

// What a client assumes of each agent field, the same for every agent.
const std::array<int32_t, kAgentFieldCount>& default_agent_fields()
{
    // Built once, on the first call, by the lambda; later calls return the same array. C++ makes
    // this initialisation of a local static happen exactly once even if threads arrive together.
    static const std::array<int32_t, kAgentFieldCount> defaults = [] {
        std::array<int32_t, kAgentFieldCount> fields{};
        for (int32_t field = 0; field < kAgentFieldCount; ++field)
            fields[static_cast<size_t>(field)] = default_value(ReplicationRow::agents, field).integer;
        return fields;
    }();
    return defaults;
}

}  // namespace

void SessionMissionSide::collect_agents(std::vector<AgentSnapshot>& agents) const
{
    const std::array<int32_t, kAgentFieldCount>& defaults = default_agent_fields();
    const mission::Mission* m = target_mission();
    // The prepared snapshots are copied, so the caller may change its list without altering them.
    if (m == nullptr) {
        agents = agents_without_mission;
        return;
    }
    // Clearing before resizing resets every element; resizing alone would keep values from the
    // previous refresh. The index is the agent id, so a free slot stays as a gap with `live`
    // false: 10 slots with id 3 free give 10 snapshots.
    agents.clear();
    agents.resize(static_cast<size_t>(std::min(m->agent_pool.count_in_use(), kMaxReplicatedAgents)));
    // The agents' members are asked for a few agents ahead, live or not.
    constexpr int32_t kAgentsAhead = 4;
    const int32_t count = static_cast<int32_t>(agents.size());
    for (int32_t id = m->agent_pool.first_live_index(); id < count; m->agent_pool.next_live_index(id)) {
        // The bound keeps the look-ahead inside the pool: with 10 agents, id 5 prefetches 9 and id
        // 6 prefetches nothing.
        if (id + kAgentsAhead < count)
            prefetch_agent_fields(m->get_agent(id + kAgentsAhead));
        const mission::Agent& agent = m->get_agent(id);
        AgentSnapshot& snapshot = agents[static_cast<size_t>(id)];
        snapshot.live = true;
        snapshot.alive = agent.is_alive();
        snapshot.is_horse = agent.kind == mission::kAgentHorse;
        snapshot.rider = agent.rider;
        snapshot.mount = agent.mount;
        snapshot.position = core::Vec3(agent.position.x, agent.position.y, agent.position.z);
        // The facing is sent flat, with its height component set to zero.
        snapshot.facing = core::Vec3(agent.facing.x, agent.facing.y, 0.0f);
        snapshot.motion[0] = agent.local_speed[0];
        snapshot.motion[1] = agent.local_speed[1];
        snapshot.motion[2] = agent.facing_yaw;
        // The fields this program keeps no state for stay at what a client assumes.
        std::copy(defaults.begin(), defaults.end(), snapshot.fields);
        // Must come after the defaults are copied, since it overwrites the fields that the agent
        // does have state for.
        take_agent_fields(agent, snapshot.fields);
    }
}

void SessionMissionSide::apply_agent_field(int32_t agent, int32_t field, const ReplicatedAgentValue& value, bool again)
{
    Told told = told_of(Told::Kind::agent_field, agent, field);
    told.agent_value = value;
    remember(std::move(told));
    mission::Mission* m = target_mission();
    if (m == nullptr)
        return;
    if (!m->is_live_agent(agent)) {
        core::log_message("Synchronization error: replicated value %d for agent %d, which is not in the mission", field,
                          agent);
        return;
    }
    mission::Agent& body = m->get_agent(agent);
    // A repeated value is applied only if the agent accepts that field again; a first arrival
    // skips this test.
    if (again && !accepts_value_again(body, field))
        return;
    // The qualifier is needed: without it the name would find this member function, which hides
    // the free one.
    network::apply_agent_field(body, field, value);
}

void SessionMissionSide::apply_control_state(int32_t agent, const ControlState& control, bool input_read,
                                             uint32_t commands) const
{
    mission::Mission* m = target_mission();
    if (m == nullptr || !m->is_live_agent(agent))
        return;
    mission::Agent& body = m->get_agent(agent);
    if (!body.is_alive() || !body.is_human())
        return;
    // Without newly read input the held controls stay as they were, while the commands below are
    // still added.
    if (input_read)
        body.apply_remote_controls(control.flags, control.look, control.yaw);
    // Commands are merged, not assigned, so those of several packets add up: 1 and then 4 leave
    // both bits set, 5. Assigning would lose the earlier one.
    body.movement_controls |= commands;
}

// On false `control` is left untouched, so the caller must test the result before sending it.
bool SessionMissionSide::local_control_state(ControlState& control) const
{
    const mission::Mission* m = target_mission();
    if (m == nullptr || !m->is_live_agent(m->player_agent))
        return false;
    const mission::Agent& player = m->get_agent(m->player_agent);
    if (!player.is_alive())
        return false;
    control.look = core::Vec3(player.look.direction.x, player.look.direction.y, player.look.direction.z);
    control.flags = player.action_controls;
    control.words[0] = player.movement_controls;
    control.words[1] = player.control_extra;
    control.yaw = player.look.yaw;
    return true;
}

void SessionMissionSide::apply_own_agent_state(const OwnAgentState& state)
{
    mission::Mission* m = target_mission();
    // Nothing is corrected unless the mission has client correction switched on.
    if (m == nullptr || !m->client_correction || !m->is_live_agent(m->player_agent))
        return;
    const mission::Agent& player = m->get_agent(m->player_agent);
    // For a mounted player the correction goes to the horse: agent 5 riding agent 9 gives body 9.
    const int32_t body = player.has_mount() ? player.mount : m->player_agent;
    mission::PlayerCorrection correction;
    correction.acknowledged = state.acknowledged;
    correction.position = core::Vec4{state.position.x, state.position.y, state.position.z, 0.0f};
    correction.local_speed = {state.side_speed, state.forward_speed};
    correction.facing_yaw = state.facing_yaw;
    m->apply_player_correction(body, correction);
}

void SessionMissionSide::start_mission(const MissionDescription& mission)
{
    remember(told_of(Told::Kind::started, -1, mission.site));
}

// Recorded before the key is looked up, so a status that shows nothing still leaves a trace.
void SessionMissionSide::connection_ended(int32_t status)
{
    remember(told_of(Told::Kind::ended, -1, status));
    const char* key = connection_status_message_key(status);
    if (key == nullptr)
        return;
    // Joins two translated parts into one line, the general error word, a colon and the reason for
    // this status.
    core::EngineString text = core::localize(core::EngineString("ui_error"));
    text.append_cstr(": ");
    text.append(core::localize(core::EngineString(key)));
    // The text is passed as an argument and not as the format, so a percent sign in a translation
    // is printed as it is.
    core::log_message("%s", text.c_str());
    ui::ui_manager().display_message(text, kErrorColor);
}

}  // namespace zyn::network
