// The server's mission events (deaths, removals, missiles' ends, mounts,
// cell steps, sounds, hits, orders...) as a client's mission receives them:
// each built into its server event, read back from the bits and applied to
// a client-mode mission; the builders clamping what does not fit a field;
// and hostile events (ids out of range or not live, huge numbers) changing
// nothing and leaving a line in the log.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/context/game_context.h"
#include "core/tasks/game_clock.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "mission/network/mission_event_apply.h"
#include "mission/network/mission_network.h"
#include "mission/network/mission_network_state.h"
#include "mission/scene_floor.h"
#include "network/events/mission_event_forms.h"
#include "network/session_world.h"
#include "scene/physics/physics_bridge.h"
#include "scene/scene.h"
#include "script/items/item_kind.h"
#include "script/record_fixture.h"
#include "script/records/troop.h"
#include "support/log_capture.h"
#include "support/seam_guard.h"
#include "support/temp_home.h"
#include "wire/bits/bit_stream.h"

namespace zyn::network {
namespace {

using mission::MissionEvent;
using Kind = mission::MissionEventKind;

// Item kinds are numbered by their place in the list that SetUp passes to load_item_kinds, so
// these four numbers must stay in step with its order: sword 0, horse 1, bow 2, arrows 3.
constexpr int32_t kMissionEventsSword = 0;
constexpr int32_t kHorse = 1;
constexpr int32_t kBow = 2;
constexpr int32_t kArrows = 3;
// The number of the one troop that SetUp loads.
constexpr int32_t kFootman = 0;
// Doubles as a team number. SetUp sizes the team list to kLocalPlayer + 1, giving teams 0 and 1,
// and the division commander case looks for its result in team kLocalPlayer.
constexpr int32_t kLocalPlayer = 1;
// In milliseconds. The attack delay cases take 0.8 of it, 0.08 s, off the delay that arrives, so
// changing it means changing their numbers too.
constexpr int32_t kPing = 100;

// The client's agents, missiles and object.
constexpr int32_t kPlayerAgent = 1;
// A man of team 1 on foot. He is also the shooter of the missiles, and later the second man to
// mount the horse.
constexpr int32_t kOther = 2;
constexpr int32_t kRider = 3;
constexpr int32_t kMount = 4;
constexpr int32_t kDoomed = 5;
constexpr int32_t kFallen = 6;
// The four missiles take ids 7 to 10, one for each way of ending that the first test tries.
constexpr int32_t kFirstMissile = 7;
constexpr int32_t kMissiles = 4;
constexpr int32_t kArrowsOnGround = 20;

// The network as a client's mission sees it: it plays as player 1 with a
// ping of 100 ms, and sends nothing.
class ClientSide final : public mission::MissionNetwork {
public:
    ClientSide()
    {
        // The reset comes first because the lines after it fill in entries of the table it sets
        // up: the local player's index and the server's peer 0.
        peers.reset_peer_table(4, wire::NetworkSide::client);
        peers.local_player_index = kLocalPlayer;
        wire::Peer& server = peers.peer_at(0);  // a client's round trip is its server's
        server.state = wire::PeerState::connected;
        server.ping = kPing;
    }
    // Hands out a pointer to this object's own table, so the object must outlive whoever asks for
    // the peers through the seam.
    [[nodiscard]] wire::SessionPeers session_peers() override { return {nullptr, &peers}; }

    wire::PeerTable peers;
};

EventContext module_event_context()
{
    // Building and reading both take their settings from here, so the two ends agree on how an
    // event is laid out. Object sounds are switched on over the client's usual settings.
    EventContext context = SessionWorld::settings(core::NetworkMode::client).events;
    context.objects_make_sound = true;
    return context;
}

// The event as it travels: built as the server builds it, read back from its bits.
bool event_through_the_wire(const MissionEvent& sent, MissionEvent& received)
{
    // False means that the event did not survive the trip: the builder refused it, the reader
    // could not make sense of its bits, or the values made no mission event. Tests use this both
    // to require a passage and to find out that there is none.
    wire::NetworkEvent event;
    if (!build_mission_event(sent, module_event_context(), event))
        return false;
    wire::BitStream stream;
    stream.write_bits_from_bytes(event.payload, event.bit_count);
    // The stream was just written to, so the cursor goes back to the first bit before the same
    // bits are read.
    stream.set_cursor(0);
    EventValues values;
    if (!read_event_values(EventDirection::server_to_client, event.type, stream, module_event_context(), values))
        return false;
    // Reading past the end is recorded as a failure without stopping, so the caller still gets the
    // converted event and can compare its fields.
    EXPECT_FALSE(stream.read_failed());
    return mission_event_from_values(values, received);
}

MissionEvent mission_event_of(Kind kind)
{
    // Fields other than the kind keep their defaults, and some cases lean on that: a mount event
    // whose other agent is left unset is a dismount.
    MissionEvent event;
    event.kind = kind;
    return event;
}

core::Position event_frame_at(float x, float y, float z)
{
    core::Position frame;
    // The rotation is the identity, so tests that use this frame vary nothing but the place.
    frame.set_identity();
    frame.origin = core::Vec4{x, y, z, 0.0f};
    return frame;
}

class MissionEventsTest : public script::RecordTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up before items and troops are loaded through it, and torn down
        // last in TearDown.
        script::RecordTest::SetUp();
        script::ItemText sword;
        sword.id = "itm_sword";
        sword.flags = script::kItemTypeOneHanded;
        script::ItemText horse;
        horse.id = "itm_horse";
        horse.flags = script::kItemTypeHorse;
        horse.hit_points = 90;
        script::ItemText bow;
        bow.id = "itm_bow";
        bow.flags = script::kItemTypeBow;
        script::ItemText arrows;
        arrows.id = "itm_arrows";
        arrows.flags = script::kItemTypeArrows;
        arrows.max_ammo = 30;
        // The order of this list gives the item kinds their numbers. Troops are loaded after it
        // because the footman's inventory names the sword by its number.
        load_item_kinds({sword, horse, bow, arrows});
        script::TroopText footman;
        footman.id = "trp_footman";
        footman.inventory = {{kMissionEventsSword, 0}};
        load_troops(footman.text(), 1);

        // The mission must exist before the first use of m(), which dereferences the current
        // mission.
        mission::mission_holder().create_mission();
        scene::physics_bridge().start();
        ASSERT_TRUE(
            scene::physics_bridge().create_world(core::Vec4{-200, -200, -200, 0}, core::Vec4{200, 200, 200, 0}));
        m().scene = std::make_unique<scene::Scene>();
        // A flat floor at height 0, reaching 100 to each side of the origin, under the agents and
        // the dropped arrows.
        mission::add_scene_floor(*m().scene, -100.0f, -100.0f, 100.0f, 100.0f, 0.0f);
        // The teams are made before the agents, since the spawn states below name teams 0 and 1.
        m().teams.resize(kLocalPlayer + 1);
        for (int32_t team = 0; team <= kLocalPlayer; ++team)
            m().get_team(team).reset(team);
        // Set before the states are applied, so that the mission is filled the way a client's is,
        // from what a server describes. TearDown puts single player back.
        core::game_context().network_mode = core::NetworkMode::client;
        // The clock is a global shared with other tests, so its value is kept here and restored in
        // TearDown.
        m_saved_clock = core::clock_ticks[core::kMissionClock];

        spawn(kPlayerAgent, 0, 0.0f);
        spawn(kOther, 1, 4.0f);
        // Rider and horse name each other. The rider is applied first, when agent 4 does not exist
        // yet, so a spawn state has to be accepted with a link to an agent that is still to come.
        mission::AgentSpawnState rider = soldier(kRider, 0, 8.0f);
        rider.mount = kMount;
        // The horse reuses the soldier's state but belongs to no team (-1), carries no sword in
        // its first slot, and gets a horse kind and a rider.
        mission::AgentSpawnState steed = soldier(kMount, -1, 8.0f);
        steed.items[0] = -1;
        steed.horse_kind = kHorse;
        steed.rider = kRider;
        ASSERT_TRUE(mission::apply_agent_spawn_state(m(), rider));
        ASSERT_TRUE(mission::apply_agent_spawn_state(m(), steed));
        spawn(kDoomed, 1, 12.0f);
        // Spawned already dead, to serve as the corpse that may fade and as the dead agent that
        // cannot die again.
        mission::AgentSpawnState fallen = soldier(kFallen, 1, 16.0f);
        fallen.dead = true;
        ASSERT_TRUE(mission::apply_agent_spawn_state(m(), fallen));
        // Events that name no agent, such as the attack delay, act on this one.
        m().player_agent = kPlayerAgent;
        // Each pass launches one arrow, with ids 7, 8, 9 and 10 at x = 0, 1, 2 and 3, flying along
        // y from the bow of kOther.
        for (int32_t i = 0; i < kMissiles; ++i) {
            mission::MissileFlightState arrow;
            arrow.missile = kFirstMissile + i;
            arrow.position = core::Vec3(static_cast<float>(i), 2.0f, 1.5f);
            arrow.direction = core::Vec3(0.0f, 1.0f, 0.0f);
            arrow.speed = 40.0f;
            arrow.shooter = kOther;
            arrow.missile_kind = kArrows;
            arrow.launcher_kind = kBow;
            ASSERT_TRUE(mission::apply_missile_state(m(), arrow));
        }
        mission::MissionObjectState dropped;
        dropped.object = kArrowsOnGround;
        dropped.type = mission::kObjectDroppedItem;
        dropped.kind = kArrows;
        dropped.value = 5;
        dropped.frame = event_frame_at(3.0f, 4.0f, 0.0f);
        ASSERT_TRUE(mission::apply_mission_object_state(m(), dropped));
    }
    void TearDown() override
    {
        // The mission is emptied and destroyed before the physics it was built on shuts down, the
        // reverse of the order in SetUp. m() cannot be used after the destroy call.
        m().clear();
        mission::mission_holder().destroy_mission();
        scene::physics_bridge().shut_down();
        core::clock_ticks[core::kMissionClock] = m_saved_clock;
        core::game_context().network_mode = core::NetworkMode::single_player;
        script::RecordTest::TearDown();
    }

    static mission::Mission& m() { return *mission::mission(); }

    // Soldiers share y = 10 and differ in x, which SetUp spaces 4 apart. The command group follows
    // the team, and the cell starts at {0, 0, 0}, from which the cell step cases count.
    static mission::AgentSpawnState soldier(int32_t id, int32_t team, float x)
    {
        mission::AgentSpawnState state;
        state.agent = id;
        state.troop = kFootman;
        state.team = team;
        state.command_group = team;
        state.items[0] = kMissionEventsSword;
        state.position = core::Vec3(x, 10.0f, 0.0f);
        state.cell = {0, 0, 0};
        return state;
    }
    // Returns nothing because ASSERT_TRUE can be used only in functions returning void.
    static void spawn(int32_t id, int32_t team, float x)
    {
        ASSERT_TRUE(mission::apply_agent_spawn_state(m(), soldier(id, team, x)));
    }

    // Applies what arrived, as the client's network game does.
    static bool arrive(const MissionEvent& sent)
    {
        // False covers two outcomes, an event that could not travel and one that the mission
        // refused. Tests that must tell them apart call the two steps themselves.
        MissionEvent received;
        if (!event_through_the_wire(sent, received))
            return false;
        return mission::apply_mission_event(m(), received);
    }

    // The number of agents, missiles and objects alive, and every agent's
    // status, links, cells and timers: what a refused event must leave alone.
    struct Snapshot {
        // One row per live agent, starting with its id, so that one agent replaced by another
        // shows up even when the count stays the same. The rows are 64 bits wide to hold the start
        // of a timer.
        std::vector<std::array<int64_t, 9>> agents;
        int32_t missiles = 0;
        int32_t objects = 0;
        bool operator==(const Snapshot&) const = default;
    };
    static Snapshot snapshot()
    {
        Snapshot s;
        const mission::Mission& mission = m();
        // The pool may have gaps, so the walk goes from live id to live id: next_live_index moves
        // id forward itself, and the loop ends when id reaches the count in use.
        for (int32_t id = mission.agent_pool.first_live_index(); id < mission.agent_pool.count_in_use();
             mission.agent_pool.next_live_index(id)) {
            const mission::Agent& a = mission.get_agent(id);
            // The melee timer at index 2 is the one an attack delay moves, so a refused event that
            // still delayed the player would show here.
            s.agents.push_back({id, a.status, a.mount, a.rider, a.network_cell[0], a.network_cell[1], a.network_cell[2],
                                static_cast<int64_t>(a.melee_timers[2].start), a.death_state});
        }
        for (int32_t id = mission.missile_pool.first_live_index(); id < mission.missile_pool.count_in_use();
             mission.missile_pool.next_live_index(id))
            ++s.missiles;
        for (int32_t id = mission.mission_object_pool.first_live_index();
             id < mission.mission_object_pool.count_in_use(); mission.mission_object_pool.next_live_index(id))
            ++s.objects;
        return s;
    }

    FixtureSites m_sites;  // the site the client's mission plays
    test_support::TempHome m_home;
    // Must be declared before m_network. Members are destroyed in reverse order, so the guard that
    // points at this object goes first.
    ClientSide m_client_side;
    test_support::SeamGuard<mission::MissionNetwork> m_network{mission::mission_network_seam(), &m_client_side};
    uint64_t m_saved_clock = 0;
};

// Every kind a server sends, through its bits into the client's mission,
// with what it must have done there.
TEST_F(MissionEventsTest, EachEventOfTheServersMissionRepeatsItsEffectInTheClientsMission)
{
    struct Case {
        const char* name;
        MissionEvent event;
        std::function<void(const mission::Mission&)> expect;
    };
    // The cases run in the order they are added, against one mission, and later ones start from
    // what earlier ones left. Moving a case can change the result that another expects.
    std::vector<Case> cases;
    const auto agent_event = [](Kind kind, int32_t agent) {
        MissionEvent e = mission_event_of(kind);
        e.agent = agent;
        return e;
    };
    {
        MissionEvent e = agent_event(Kind::agent_death, kDoomed);
        // The killer. The cells sent with the death become the dead agent's own network cell,
        // which the second check reads.
        e.other_agent = kOther;
        e.value = 3;
        e.flags = mission::kDeathFormWithAction;
        e.counter = 7;  // an action this module lacks: the death stands, unanimated
        e.cells = {1, 2, 0};
        cases.push_back({"a death", e, [](const mission::Mission& c) {
                             EXPECT_FALSE(c.get_agent(kDoomed).is_alive());
                             EXPECT_EQ(c.get_agent(kDoomed).network_cell, (std::array<int32_t, 3>{1, 2, 0}));
                         }});
    }
    // Fading needs a corpse: kFallen was spawned dead, while the same event for a living agent is
    // refused in the hostile test.
    cases.push_back({"a corpse fades", agent_event(Kind::agent_fade, kFallen), [](const mission::Mission& c) {
                         EXPECT_EQ(c.get_agent(kFallen).death_state, mission::kDeathCorpse);
                     }});
    {
        MissionEvent e = agent_event(Kind::agent_cell_step, kOther);
        // For a cell step, value is the axis (0 to 2) and flags the direction, 1 for down. From
        // {0, 0, 0}, axis 1 downwards gives {0, -1, 0}.
        e.value = 1;
        e.flags = 1;
        cases.push_back({"a cell step down along y", e, [](const mission::Mission& c) {
                             EXPECT_EQ(c.get_agent(kOther).network_cell, (std::array<int32_t, 3>{0, -1, 0}));
                         }});
        // push_back copied the first event, so e can be changed for the second. That step starts
        // where the first ended: axis 2 upwards turns {0, -1, 0} into {0, -1, 1}.
        e.value = 2;
        e.flags = 0;
        cases.push_back({"a cell step up along z", e, [](const mission::Mission& c) {
                             EXPECT_EQ(c.get_agent(kOther).network_cell, (std::array<int32_t, 3>{0, -1, 1}));
                         }});
    }
    {
        // The other agent is left unset, which means no mount. This event is checked on the
        // rider's link and the next one on the horse's.
        MissionEvent dismount = agent_event(Kind::agent_mount, kRider);
        dismount.cells = {0, 0, 0};
        cases.push_back({"the rider dismounts", dismount,
                         [](const mission::Mission& c) { EXPECT_EQ(c.get_agent(kRider).mount, -1); }});
        MissionEvent riderless = agent_event(Kind::horse_rider, kMount);
        cases.push_back({"the horse loses its rider", riderless,
                         [](const mission::Mission& c) { EXPECT_EQ(c.get_agent(kMount).rider, -1); }});
        // The horse is free after the two cases before. A single mount event must set both links,
        // the man's mount and the horse's rider.
        MissionEvent mount = agent_event(Kind::agent_mount, kOther);
        mount.other_agent = kMount;
        // These cells replace the agent's cell outright, unlike a step: {0, -1, 1} becomes {-2, 3,
        // 0}.
        mount.cells = {-2, 3, 0};
        cases.push_back({"another man mounts it", mount, [](const mission::Mission& c) {
                             EXPECT_EQ(c.get_agent(kOther).mount, kMount);
                             EXPECT_EQ(c.get_agent(kMount).rider, kOther);
                             EXPECT_EQ(c.get_agent(kOther).network_cell, (std::array<int32_t, 3>{-2, 3, 0}));
                         }});
    }
    {
        // Read while the list is being built, not when the case runs, so no case placed before
        // this one may change the player's upward impulse. The jump must add 4.5 to it.
        const float before = m().get_agent(kPlayerAgent).frame_impulse[2];
        cases.push_back({"a jump", agent_event(Kind::agent_jump, kPlayerAgent), [before](const mission::Mission& c) {
                             EXPECT_FLOAT_EQ(c.get_agent(kPlayerAgent).frame_impulse[2], before + 4.5f);
                         }});
    }
    {
        // A script's jump: the agent waits out the jump's cooldown and makes no leap.
        const float lift = m().get_agent(kOther).frame_impulse[2];
        // Kept so that the case can also show that the action was not 3 beforehand; otherwise
        // finding no action 3 afterwards would say less.
        const int32_t lower = m().get_agent(kOther).channels[mission::kLowerChannel].action;
        cases.push_back({"a script's jump", agent_event(Kind::agent_scripted_jump, kOther),
                         [lift, lower](const mission::Mission& c) {
                             const mission::Agent& agent = c.get_agent(kOther);
                             EXPECT_FLOAT_EQ(agent.frame_impulse[2], lift) << "no leap";
                             EXPECT_NE(agent.channels[mission::kLowerChannel].action, 3) << "not the leap's action";
                             EXPECT_NE(lower, 3);
                             // A timer set ahead of the clock reports negative elapsed time, so
                             // negating it gives the wait that remains: 2 seconds right after the
                             // event.
                             EXPECT_NEAR(-agent.state_timers[mission::kTimerKickCooldown].get_elapsed_seconds(), 2.0f,
                                         0.01f);
                         }});
    }
    {
        // An attack delay names no agent; it falls on the player's own, kPlayerAgent. The start of
        // the melee timer is kept to show that it does not move.
        const uint64_t before = m().get_agent(kPlayerAgent).melee_timers[2].start;
        MissionEvent shorter = mission_event_of(Kind::attack_delay);
        // With the ping of 100 ms the share taken off is 0.8 * 0.1 = 0.08 s. A delay of 0.05 s is
        // smaller, so nothing is left to wait.
        shorter.seconds = 0.05f;  // less than 0.8 of the 100 ms ping's share: nothing
        cases.push_back({"an attack delay the ping eats", shorter, [before](const mission::Mission& c) {
                             EXPECT_EQ(c.get_agent(kPlayerAgent).melee_timers[2].start, before);
                         }});
        MissionEvent longer = mission_event_of(Kind::attack_delay);
        longer.seconds = 0.5f;
        // 0.5 s less 0.08 s leaves 0.42 s from now on the mission clock. This counts on the clock
        // standing still until the case runs.
        const uint64_t expected = core::clock_ticks[core::kMissionClock] + core::clock_units_to_ticks(0.5f - 0.08f);
        cases.push_back({"an attack delay less the ping", longer, [expected](const mission::Mission& c) {
                             // The leeway of 0.011 s is a little more than one step of 0.01 s, the
                             // precision with which the delay travels.
                             EXPECT_NEAR(static_cast<double>(c.get_agent(kPlayerAgent).melee_timers[2].start),
                                         static_cast<double>(expected),
                                         static_cast<double>(core::clock_units_to_ticks(0.011f)));
                         }});
    }
    {
        // The event carries a division and an agent but no team. The commander lands in the local
        // player's team 1, even though kPlayerAgent itself was spawned in team 0.
        MissionEvent e = agent_event(Kind::division_commander, kPlayerAgent);
        e.division = 4;
        cases.push_back(
            {"a division commander of the local player's group", e, [](const mission::Mission& c) {
                 // The callback receives a const mission, and the cast serves only to call
                 // get_team. The mission behind it is not a const object, so the cast is well
                 // defined.
                 EXPECT_EQ(const_cast<mission::Mission&>(c).get_team(kLocalPlayer).get_division(4).commander,
                           kPlayerAgent);
             }});
    }
    {
        // Builds what the four endings have in common. A missile is gone after its ending, so each
        // case takes an id of its own.
        const auto missile_end = [](Kind kind, int32_t missile) {
            MissionEvent e = mission_event_of(kind);
            e.missile = missile;
            e.frame = event_frame_at(1.0f, 2.0f, 0.0f);
            return e;
        };
        // The id is captured by value, because the returned check is stored in the list and runs
        // long after this block has ended.
        const auto gone = [](int32_t missile) {
            return [missile](const mission::Mission& c) { EXPECT_FALSE(c.is_live_missile(missile)); };
        };
        cases.push_back(
            {"a missile stuck in the ground", missile_end(Kind::missile_in_scene, kFirstMissile), gone(kFirstMissile)});
        MissionEvent bone = missile_end(Kind::missile_in_bone, kFirstMissile + 1);
        bone.agent = kOther;
        bone.bone = 5;
        cases.push_back({"a missile stuck in a bone", bone, gone(kFirstMissile + 1)});
        MissionEvent shield = missile_end(Kind::missile_in_shield, kFirstMissile + 2);
        shield.agent = kOther;
        cases.push_back({"a missile stuck in a shield", shield, gone(kFirstMissile + 2)});
        cases.push_back(
            {"a missile that ended", missile_end(Kind::missile_ended, kFirstMissile + 3), gone(kFirstMissile + 3)});
    }
    {
        MissionEvent e = mission_event_of(Kind::object_removed);
        e.object = kArrowsOnGround;
        cases.push_back({"an object removed", e,
                         [](const mission::Mission& c) { EXPECT_FALSE(c.is_live_mission_object(kArrowsOnGround)); }});
    }
    // The first case killed this agent, and this one still finds it: death leaves an agent's id in
    // use, and only the removal frees it.
    cases.push_back({"an agent removed", agent_event(Kind::agent_removed, kDoomed),
                     [](const mission::Mission& c) { EXPECT_FALSE(c.is_live_agent(kDoomed)); }});
    {
        MissionEvent e = agent_event(Kind::agent_fall, kPlayerAgent);
        // The fall has no lasting result to compare here, so the case checks that it is accepted
        // and that the agent is still there.
        e.value = 1;
        cases.push_back({"a fall", e, [](const mission::Mission& c) { EXPECT_TRUE(c.is_live_agent(kPlayerAgent)); }});
    }

    // Opened after the setup and after the cases are built, so the lines read below come from
    // applying the events.
    test_support::LogCapture log{m_home.path()};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stops the whole test at the first refused event, since the cases after it would start
        // from the wrong state.
        ASSERT_TRUE(arrive(c.event));
        c.expect(m());
    }
    // Events that were applied must not have complained. The one exception is the death that names
    // action 7, and its line must be present, as the last check demands.
    for (const std::string& line : log.lines()) {
        const bool unanimated = line.find("names action 7") != std::string::npos;
        EXPECT_TRUE(unanimated || line.find("Synchronization error") == std::string::npos) << line;
    }
    EXPECT_TRUE(log.logged("Synchronization error: a death names action 7, which this module does not have"));
}

// A script's jump travels as the jump event (58), an agent's own leap as
// the leap event (23): a client must not play a leap the server never made.
TEST_F(MissionEventsTest, AScriptsJumpTravelsAsTheJumpEventAndALeapAsTheLeapEvent)
{
    struct Case {
        Kind kind;
        ServerEvent type;
    };
    // The names cross over: the mission's scripted jump is the wire's agent_jump, and the
    // mission's agent_jump is the wire's agent_leap. Pairing them by name would swap the two.
    for (const Case& c :
         {Case{Kind::agent_scripted_jump, ServerEvent::agent_jump}, Case{Kind::agent_jump, ServerEvent::agent_leap}}) {
        MissionEvent sent = mission_event_of(c.kind);
        sent.agent = kOther;
        wire::NetworkEvent built;
        ASSERT_TRUE(build_mission_event(sent, module_event_context(), built));
        EXPECT_EQ(built.type, static_cast<uint16_t>(c.type));
        MissionEvent received;
        ASSERT_TRUE(event_through_the_wire(sent, received));
        EXPECT_EQ(received.kind, c.kind);
        EXPECT_EQ(received.agent, kOther);
    }
    // The numbers are checked as well as the names, because built and read by the same code, a
    // renumbered enum would still make the round trip.
    EXPECT_EQ(static_cast<int32_t>(ServerEvent::agent_jump), 58);
    EXPECT_EQ(static_cast<int32_t>(ServerEvent::agent_leap), 23);
}

// Events whose effect is shown, not kept: what arrives is what was sent,
// to the field's precision, and the client takes it.
TEST_F(MissionEventsTest, SoundsHitsAndOrderLinesArriveWithTheirValues)
{
    MissionEvent voice = mission_event_of(Kind::agent_sound);
    voice.agent = kOther;
    voice.sound_type = 2;
    voice.sound = 0;
    voice.own = true;
    voice.volume_class = 2;
    voice.position = core::Vec3(4.0f, 10.0f, 1.5f);
    voice.pitch = 1.1f;
    MissionEvent got;
    ASSERT_TRUE(event_through_the_wire(voice, got));
    EXPECT_EQ(got.kind, Kind::agent_sound);
    EXPECT_EQ(got.agent, kOther);
    EXPECT_EQ(got.sound_type, 2);
    EXPECT_TRUE(got.own);
    EXPECT_EQ(got.volume_class, 2);
    EXPECT_NEAR(got.position.y, 10.0f, 0.05f);
    EXPECT_NEAR(got.pitch, 1.1f, 0.08f);

    // A copy of the voice that still names kOther. As got also holds kOther from the first trip,
    // the -1 below shows that the reader clears the agent rather than leaving an old one behind.
    MissionEvent slot = voice;
    slot.sound_type = 0;
    slot.own = false;
    ASSERT_TRUE(event_through_the_wire(slot, got));
    EXPECT_EQ(got.sound_type, 0);
    EXPECT_EQ(got.agent, -1) << "a slot sound travels by place alone";

    MissionEvent hit = mission_event_of(Kind::hit_effects);
    hit.agent = kOther;
    hit.other_agent = kPlayerAgent;
    hit.offset = core::Vec3(0.5f, -0.25f, 1.2f);
    hit.other_offset = core::Vec3(-0.5f, 0.25f, 1.0f);
    // Deliberately three units long, so that arriving as y = 1 shows the vector being scaled to
    // unit length and not merely copied.
    hit.direction = core::Vec3(0.0f, 3.0f, 0.0f);
    hit.strength = 42.0f;
    hit.damage_type = 1;
    ASSERT_TRUE(event_through_the_wire(hit, got));
    EXPECT_EQ(got.agent, kOther);
    EXPECT_EQ(got.other_agent, kPlayerAgent);
    EXPECT_NEAR(got.offset.z, 1.2f, 0.02f);
    EXPECT_NEAR(got.other_offset.x, -0.5f, 0.02f);
    EXPECT_NEAR(got.direction.y, 1.0f, 0.02f) << "the direction travels as a unit vector";
    EXPECT_NEAR(got.strength, 42.0f, 0.25f);
    EXPECT_EQ(got.damage_type, 1);
    EXPECT_TRUE(mission::apply_mission_event(m(), got));

    MissionEvent order = mission_event_of(Kind::order_message);
    order.player = kLocalPlayer;
    order.value = 1;
    // A list with a -1 in the middle, to show that negative entries, the order and the length come
    // through unchanged.
    order.values = {3, -1, 2};
    ASSERT_TRUE(event_through_the_wire(order, got));
    EXPECT_EQ(got.player, kLocalPlayer);
    EXPECT_EQ(got.value, 1);
    EXPECT_EQ(got.values, (std::vector<int32_t>{3, -1, 2}));
    EXPECT_TRUE(mission::apply_mission_event(m(), got));

    // The hit confirmation carries nothing: the player it reaches is the shooter.
    MissionEvent confirmed = mission_event_of(Kind::hit_confirmed);
    confirmed.player = kLocalPlayer;
    ASSERT_TRUE(event_through_the_wire(confirmed, got));
    EXPECT_EQ(got.kind, Kind::hit_confirmed);
    EXPECT_TRUE(mission::apply_mission_event(m(), got));

    MissionEvent object_sound = mission_event_of(Kind::object_sound);
    object_sound.object = kArrowsOnGround;
    object_sound.sound = 0;
    // Sets bits 0 and 5, so a flags field cut to its lowest bits would lose one of them.
    object_sound.flags = 0x21;
    ASSERT_TRUE(event_through_the_wire(object_sound, got));
    EXPECT_EQ(got.kind, Kind::object_sound);
    EXPECT_EQ(got.object, kArrowsOnGround);
    EXPECT_EQ(got.flags, 0x21u);
}

// A value that does not fit its field travels as the nearest the field can
// carry, and the fields after it arrive whole.
TEST_F(MissionEventsTest, TheBuilderClampsValuesIntoTheirFieldsSoTheNextFieldsArriveWhole)
{
    MissionEvent mount = mission_event_of(Kind::agent_mount);
    // An agent travels as its id + 1, leaving 0 for no agent. Ten bits hold at most 1023, so 5000
    // arrives as 1022.
    mount.agent = 5000;
    mount.other_agent = kMount;
    // A cell runs from -3 to 124, a span of 127 that fills 7 bits. So 500 drops to 124, -60 rises
    // to -3, and 7 passes as it is.
    mount.cells = {500, -60, 7};
    MissionEvent got;
    ASSERT_TRUE(event_through_the_wire(mount, got));
    EXPECT_EQ(got.agent, 1022) << "the largest id + 1 in 10 bits";
    EXPECT_EQ(got.other_agent, kMount);
    EXPECT_EQ(got.cells, (std::array<int32_t, 3>{124, -3, 7}));

    MissionEvent bone = mission_event_of(Kind::missile_in_bone);
    // A missile id has no place set aside for none, so ten bits reach 1023 here, one more than for
    // an agent. The bone is held to 63, the most that 6 bits carry.
    bone.missile = 4000;
    bone.agent = kOther;
    bone.bone = 99;
    // In a bone's frame, places start at -10 and go in steps of 0.02 up to -10 + 1023 * 0.02 =
    // 10.46. So x = -60 arrives as -10 and y = 30 as 10.46.
    bone.frame = event_frame_at(-60.0f, 30.0f, 0.5f);
    ASSERT_TRUE(event_through_the_wire(bone, got));
    EXPECT_EQ(got.missile, 1023);
    EXPECT_EQ(got.agent, kOther);
    EXPECT_EQ(got.bone, 63);
    EXPECT_NEAR(got.frame.origin.x, -10.0f, 1e-4f) << "a bone frame's origin starts at -10";
    EXPECT_NEAR(got.frame.origin.y, -10.0f + 1023 * 0.02f, 1e-3f);
    EXPECT_NEAR(got.frame.origin.z, 0.5f, 0.02f);

    MissionEvent landed = mission_event_of(Kind::missile_in_scene);
    landed.missile = 3;
    // A frame in the scene has a wider field, from -50 in steps of 0.01. Its top is -50 + 131071 *
    // 0.01 = 1260.71, where y = 2000 ends up.
    landed.frame = event_frame_at(-60.0f, 2000.0f, 1.0f);
    ASSERT_TRUE(event_through_the_wire(landed, got));
    EXPECT_NEAR(got.frame.origin.x, -50.0f, 1e-4f) << "-60 becomes -50";
    EXPECT_NEAR(got.frame.origin.y, 1260.71f, 0.01f);
    EXPECT_NEAR(got.frame.origin.z, 1.0f, 0.011f);

    MissionEvent delay = mission_event_of(Kind::attack_delay);
    // The longest delay that travels is 255 steps of 0.01 s, or 2.55 s.
    delay.seconds = 10.0f;
    ASSERT_TRUE(event_through_the_wire(delay, got));
    EXPECT_NEAR(got.seconds, 2.55f, 1e-4f);

    MissionEvent death = mission_event_of(Kind::agent_death);
    death.agent = kDoomed;
    // Below the field's range, so it rises to -1, no agent. Above their ranges, the value 99 falls
    // to 31 and the action 9999 to 510. The cells come after these and must still read {1, 1, 1}.
    death.other_agent = -7;
    death.value = 99;
    death.flags = mission::kDeathFormWithAction;
    death.counter = 9999;
    death.cells = {1, 1, 1};
    ASSERT_TRUE(event_through_the_wire(death, got));
    EXPECT_EQ(got.agent, kDoomed);
    EXPECT_EQ(got.other_agent, -1);
    EXPECT_EQ(got.value, 31);
    EXPECT_EQ(got.counter, 510);
    EXPECT_EQ(got.cells, (std::array<int32_t, 3>{1, 1, 1}));

    // An axis is refused rather than clamped: 3 pulled down to 2 would turn a meaningless step
    // into a real one along z.
    MissionEvent step = mission_event_of(Kind::agent_cell_step);
    step.agent = kOther;
    step.value = 3;  // no such axis: it does not travel
    wire::NetworkEvent built;
    EXPECT_FALSE(build_mission_event(step, module_event_context(), built));
}

// What a hostile or confused server may send: every one is refused with a
// line in the log, and the client's mission stays as it was.
TEST_F(MissionEventsTest, AHostileEventChangesNothingAndIsLogged)
{
    struct Case {
        const char* name;
        MissionEvent event;
    };
    std::vector<Case> cases;
    // Starts from an event with defaults and lets the case set just the fields that make it wrong.
    const auto with = [](Kind kind, const std::function<void(MissionEvent&)>& fill) {
        MissionEvent e = mission_event_of(kind);
        fill(e);
        return e;
    };
    // 1022 is the largest agent id the field can carry, so it arrives unchanged and the refusal
    // must come from the client's own check.
    cases.push_back(
        {"a death of an agent out of range", with(Kind::agent_death, [](MissionEvent& e) { e.agent = 1022; })});
    cases.push_back({"a death of a dead agent", with(Kind::agent_death, [](MissionEvent& e) { e.agent = kFallen; })});
    cases.push_back({"a removal of a free id", with(Kind::agent_removed, [](MissionEvent& e) { e.agent = 900; })});
    cases.push_back({"a negative agent", with(Kind::agent_removed, [](MissionEvent& e) { e.agent = -5; })});
    cases.push_back({"a living agent faded", with(Kind::agent_fade, [](MissionEvent& e) { e.agent = kOther; })});
    cases.push_back({"a cell step along a fourth axis", with(Kind::agent_cell_step, [](MissionEvent& e) {
                         e.agent = kOther;
                         e.value = 3;
                     })});
    // Both agents are live, so what must be refused is the target: kPlayerAgent is a man, not a
    // horse.
    cases.push_back({"a mount on a man", with(Kind::agent_mount, [](MissionEvent& e) {
                         e.agent = kOther;
                         e.other_agent = kPlayerAgent;
                     })});
    cases.push_back({"a horse mounting", with(Kind::agent_mount, [](MissionEvent& e) { e.agent = kMount; })});
    cases.push_back({"a rider of a man", with(Kind::horse_rider, [](MissionEvent& e) { e.agent = kOther; })});
    cases.push_back({"a missile out of range", with(Kind::missile_ended, [](MissionEvent& e) { e.missile = 5000; })});
    cases.push_back(
        {"a missile never launched", with(Kind::missile_in_scene, [](MissionEvent& e) { e.missile = 600; })});
    // The missile is live and the agent is not. The agent has to be checked before the missile is
    // ended, or the snapshot would count one missile fewer. The next case asks the same with an
    // object.
    cases.push_back({"a missile in a free agent's bone", with(Kind::missile_in_bone, [](MissionEvent& e) {
                         e.missile = kFirstMissile;
                         e.agent = 700;
                         e.bone = 2;
                     })});
    cases.push_back({"a missile in a free object", with(Kind::missile_in_object, [](MissionEvent& e) {
                         e.missile = kFirstMissile;
                         e.object = 300;
                     })});
    cases.push_back({"a free object removed", with(Kind::object_removed, [](MissionEvent& e) { e.object = 16000; })});
    // The agent is valid and the division is not; the case after this one turns that round, so
    // both fields are shown to be checked.
    cases.push_back({"a huge division", with(Kind::division_commander, [](MissionEvent& e) {
                         e.division = 127;
                         e.agent = kOther;
                     })});
    cases.push_back({"a commander who is not here", with(Kind::division_commander, [](MissionEvent& e) {
                         e.division = 1;
                         e.agent = 500;
                     })});
    cases.push_back({"a voice of a free agent", with(Kind::agent_sound, [](MissionEvent& e) {
                         e.agent = 800;
                         e.sound_type = 1;
                         e.sound = 0;
                     })});
    cases.push_back({"a sound past the module's", with(Kind::agent_sound, [](MissionEvent& e) {
                         e.agent = kOther;
                         e.sound_type = 1;
                         e.sound = 1 << 20;
                     })});
    cases.push_back({"a hit between agents not here", with(Kind::hit_effects, [](MissionEvent& e) {
                         e.agent = 600;
                         e.other_agent = 601;
                     })});
    // The player is real and the kind of order is not. The same event with value 1 is accepted in
    // the test of sounds, hits and orders.
    cases.push_back({"an order of an unknown kind", with(Kind::order_message, [](MissionEvent& e) {
                         e.player = kLocalPlayer;
                         e.value = 9;
                     })});
    cases.push_back({"a jump of a free agent", with(Kind::agent_jump, [](MissionEvent& e) { e.agent = 1000; })});
    cases.push_back(
        {"a script's jump of a free agent", with(Kind::agent_scripted_jump, [](MissionEvent& e) { e.agent = 1000; })});
    // Release requests go from a client to the server, where apply_release_request handles them,
    // so a client's mission must turn one away.
    cases.push_back({"a release request from a server", with(Kind::release_request, [](MissionEvent&) {})});

    test_support::LogCapture log{m_home.path()};
    // Taken once, before the first case, so a change made by one event also fails the comparisons
    // after it.
    const Snapshot before = snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that a line left by an earlier event cannot pass for this
        // one's.
        log.clear();
        // Applied as it would arrive when it can be built, and directly when not.
        MissionEvent received;
        // When the trip fails, received may be partly filled and is ignored. The case's own event
        // then goes straight to the mission, whose checks must hold without the builder's help.
        const MissionEvent& applied = event_through_the_wire(c.event, received) ? received : c.event;
        EXPECT_FALSE(mission::apply_mission_event(m(), applied));
        EXPECT_EQ(snapshot(), before);
        bool logged = false;
        for (const std::string& line : log.lines())
            logged = logged || line.find("Synchronization error") != std::string::npos;
        EXPECT_TRUE(logged);
    }
}

// On a server, a release request marks the agent the asking player
// controls, and only that one.
TEST_F(MissionEventsTest, AReleaseRequestMarksOnlyTheAgentOfThePlayerWhoAsked)
{
    // The fixture sets up a client, and this test needs the server's side. TearDown resets the
    // mode, so nothing is restored here.
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    mission::Agent& own = m().get_agent(kOther);
    // Two agents under remote control with different players, 3 and 4, so that marking by
    // controller alone would mark both and fail.
    own.network_player = 3;
    own.controller = mission::kControllerRemotePlayer;
    mission::Agent& someone_elses = m().get_agent(kPlayerAgent);
    someone_elses.network_player = 4;
    someone_elses.controller = mission::kControllerRemotePlayer;

    test_support::LogCapture log{m_home.path()};
    EXPECT_TRUE(mission::apply_release_request(m(), 3));
    EXPECT_EQ(own.release_requested, 1);
    EXPECT_EQ(someone_elses.release_requested, 0);
    // Drops whatever the accepted request logged, so the line looked for below belongs to player
    // 5.
    log.clear();
    EXPECT_FALSE(mission::apply_release_request(m(), 5)) << "player 5 controls nobody";
    EXPECT_EQ(someone_elses.release_requested, 0);
    EXPECT_TRUE(log.logged("Player 5 asked to release a shot but controls no living agent"));
}

}  // namespace
}  // namespace zyn::network
