// The agent values a server replicates beyond place, heading, look and
// actions, over real sessions: what each soldier's hands wield, the kinds,
// data words and modes of its weapon slots, its health, team, movement
// flags and crouch reach the client's agent of that id; values out of
// range travel as the nearest their field can carry; what a server sends
// that names nothing of the client's is logged and changes nothing.

#include "network/mission_over_sessions_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "network/replication/agent_replicated_fields.h"

namespace zyn::network {
namespace {

class AgentFieldsOverSessionsTest : public MissionOverSessionsTest {
protected:
    // The server's men on foot and riders, by id.
    std::vector<int32_t> servers_men() const
    {
        std::vector<int32_t> men;
        for (int32_t id = server_mission.agent_pool.first_live_index(); id < server_mission.agent_pool.count_in_use();
             server_mission.agent_pool.next_live_index(id))
            if (server_mission.get_agent(id).is_human())
                men.push_back(id);
        return men;
    }
};

struct FieldCase {
    const char* what;
    std::function<void(mission::Agent&)> change;       // on the server's agent
    std::function<bool(const mission::Agent&)> shown;  // by the client's agent
};

// Each case changes one man of the server's; the client's man of that id
// shows it. Several fields of one man change at once where the cases share him.
TEST_P(AgentFieldsOverSessionsTest, TheClientsMenWieldHoldAndSideAsTheServersDo)
{
    int32_t alice = -1;
    ASSERT_NO_FATAL_FAILURE(join_alice_playing_the_mission(alice));
    const std::vector<int32_t> men = servers_men();
    ASSERT_GE(men.size(), 4u);
    const FieldCase cases[] = {
        {"puts the sword away", [](mission::Agent& a) { a.wielded[0] = -1; },
         [](const mission::Agent& a) { return a.wielded[0] == -1; }},
        {"takes arrows into slot 1, 7 of them used",
         [](mission::Agent& a) { a.items[1] = script::ItemSlot(kArrows, 7); },
         [](const mission::Agent& a) { return a.items[1].kind == kArrows && a.items[1].word == 7u; }},
        {"holds slot 1 in the shield hand", [](mission::Agent& a) { a.wielded[1] = 1; },
         [](const mission::Agent& a) { return a.wielded[1] == 1; }},
        {"wounded to 13.4", [](mission::Agent& a) { a.set_health(13.4f); },
         [](const mission::Agent& a) { return a.health == 14.0f && a.health_ceiling == 14; }},
        {"changes to team 3", [](mission::Agent& a) { a.team = 3; },
         [](const mission::Agent& a) { return a.team == 3; }},
        {"crouches", [](mission::Agent& a) { a.crouching = 1; },
         [](const mission::Agent& a) { return a.crouching == 1; }},
        {"walks in gait 2", [](mission::Agent& a) { a.movement_flags = 0x10012u; },
         [](const mission::Agent& a) { return (a.movement_flags & 0xFFu) == 0x12u; }},
        {"turns the sword to its other mode", [](mission::Agent& a) { a.alternate_mode[0] = 1; },
         [](const mission::Agent& a) { return a.alternate_mode[0] == 1; }},
        {"healed past what the field carries", [](mission::Agent& a) { a.set_health(5000.0f); },
         [](const mission::Agent& a) { return a.health_ceiling == 2046; }},
        {"empties slot 2 and writes its word",
         [](mission::Agent& a) { a.items[2] = script::ItemSlot(-1, 0x01020304u); },
         [](const mission::Agent& a) { return a.items[2].kind == -1 && a.items[2].word == 0x01020304u; }},
    };
    std::vector<int32_t> changed;
    // The health cases go to different men: the later would hide the earlier.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int32_t id = men[i % men.size()];
        cases[i].change(server_mission.get_agent(id));
        changed.push_back(id);
    }
    const auto all_shown = [&] {
        for (size_t i = 0; i < std::size(cases); ++i)
            if (!cases[i].shown(client_mission().get_agent(changed[i])))
                return false;
        return true;
    };
    EXPECT_TRUE(world.run_until(all_shown));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_TRUE(cases[i].shown(client_mission().get_agent(changed[i])))
            << "agent " << changed[i] << " " << cases[i].what;
    for (int32_t id : men) {
        EXPECT_EQ(client_mission().get_agent(id).wielded, server_mission.get_agent(id).wielded) << id;
        EXPECT_EQ(client_mission().get_agent(id).team, server_mission.get_agent(id).team) << id;
    }
}

struct RefusedValue {
    int32_t field;
    int32_t value;
    const char* logged;  // after "Synchronization error: agent <id> "
};

// A server's value that names no slot, item kind or team of the client's
// changes nothing and is logged; the slot a hand already wields, sent again,
// leaves a swing in progress alone.
TEST_P(AgentFieldsOverSessionsTest, ValuesThatNameNothingOfTheClientsChangeNothing)
{
    test_support::TempHome home;
    test_support::LogCapture log{home.path()};
    int32_t alice = -1;
    ASSERT_NO_FATAL_FAILURE(join_alice_playing_the_mission(alice));
    const int32_t man = servers_men().front();
    mission::Agent& got = client_mission().get_agent(man);
    const RefusedValue refused[] = {
        {kWeaponHandField, 5, "wields slot 5 in hand 0"},
        {kWeaponHandField + 1, -3, "wields slot -3 in hand 1"},
        {kFirstItemKindField + 1, 999, "holds item kind 999 in slot 1"},
        {kTeamField, 8, "joins team 8"},
    };
    for (const RefusedValue& bad : refused) {
        const std::array<int32_t, mission::kHandCount> wielded = got.wielded;
        const int32_t kind = got.items[1].kind;
        const int32_t team = got.team;
        world.client(alice).session->mission_side().apply_agent_field(man, bad.field,
                                                                      ReplicatedAgentValue{bad.value, 0.0f, {}});
        EXPECT_TRUE(log.logged("Synchronization error: agent " + std::to_string(man) + " " + bad.logged)) << bad.logged;
        EXPECT_EQ(got.wielded, wielded) << bad.logged;
        EXPECT_EQ(got.items[1].kind, kind) << bad.logged;
        EXPECT_EQ(got.team, team) << bad.logged;
    }

    got.attack.attack_phase = 2;
    world.client(alice).session->mission_side().apply_agent_field(man, kWeaponHandField,
                                                                  ReplicatedAgentValue{got.wielded[0], 0.0f, {}});
    EXPECT_EQ(got.attack.attack_phase, 2) << "the slot it wields, again";
}

// What the server may send to undo a state: no team, an emptied slot,
// nothing wielded; and the movement flags' low byte alone travels.
TEST_P(AgentFieldsOverSessionsTest, ValuesThatUndoAStateAreTakenAndTheFlagsKeepTheirHighBits)
{
    int32_t alice = -1;
    ASSERT_NO_FATAL_FAILURE(join_alice_playing_the_mission(alice));
    const int32_t man = servers_men().front();
    mission::Agent& got = client_mission().get_agent(man);
    got.movement_flags = 0x10000u;
    struct Step {
        const char* what;
        int32_t field;
        int32_t value;
        std::function<bool(const mission::Agent&)> shown;
    };
    const Step steps[] = {
        {"joins team 2", kTeamField, 2, [](const mission::Agent& a) { return a.team == 2; }},
        {"joins no team", kTeamField, -1, [](const mission::Agent& a) { return a.team == -1; }},
        {"takes arrows into slot 1", kFirstItemKindField + 1, kArrows,
         [](const mission::Agent& a) { return a.items[1].kind == kArrows; }},
        {"holds slot 1 in hand 1", kWeaponHandField + 1, 1, [](const mission::Agent& a) { return a.wielded[1] == 1; }},
        {"holds nothing in hand 1", kWeaponHandField + 1, -1,
         [](const mission::Agent& a) { return a.wielded[1] == -1; }},
        {"empties slot 1", kFirstItemKindField + 1, -1, [](const mission::Agent& a) { return a.items[1].kind == -1; }},
        {"walks in gait 2", kMovementFlagsField, 0x12,
         [](const mission::Agent& a) { return a.movement_flags == 0x10012u; }},
        {"stops", kMovementFlagsField, 0, [](const mission::Agent& a) { return a.movement_flags == 0x10000u; }},
    };
    for (const Step& step : steps) {
        world.client(alice).session->mission_side().apply_agent_field(man, step.field,
                                                                      ReplicatedAgentValue{step.value, 0.0f, {}});
        EXPECT_TRUE(step.shown(got)) << step.what;
    }
}

// Applied again, a place is taken by a man on foot and a horse, never by a
// rider (his horse carries him); other fields by anyone.
TEST_P(AgentFieldsOverSessionsTest, OnlyARidersPlaceIsNotTakenAgain)
{
    int32_t alice = -1;
    ASSERT_NO_FATAL_FAILURE(join_alice_playing_the_mission(alice));
    int32_t rider = -1;
    int32_t walker = -1;
    for (int32_t id : servers_men())
        (server_mission.get_agent(id).mount >= 0 ? rider : walker) = id;
    ASSERT_GE(rider, 0);
    ASSERT_GE(walker, 0);
    const int32_t horse = client_mission().get_agent(rider).mount;
    ASSERT_GE(horse, 0);
    struct Case {
        const char* what;
        int32_t agent;
        int32_t field;
        bool again;
    };
    const Case cases[] = {
        {"a rider's place", rider, kCellOffsetField, false},
        {"a rider's wielded slot", rider, kWeaponHandField, true},
        {"a man on foot's place", walker, kCellOffsetField, true},
        {"a horse's place", horse, kCellOffsetField, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(accepts_value_again(client_mission().get_agent(c.agent), c.field), c.again) << c.what;
}

// A rider's place is its horse's: the server stops stamping it once the man
// mounts, and the client does not put a rider back at the place it last got
// for him when it applies old values again, seconds later.
TEST_P(AgentFieldsOverSessionsTest, ARidersOldPlaceIsNotAppliedAgainOnceHisHorseCarriesHim)
{
    int32_t alice = -1;
    ASSERT_NO_FATAL_FAILURE(join_alice_playing_the_mission(alice));
    int32_t rider = -1;
    for (int32_t id : servers_men())
        if (server_mission.get_agent(id).mount >= 0)
            rider = id;
    ASSERT_GE(rider, 0);
    mission::Agent& got = client_mission().get_agent(rider);
    ASSERT_GE(got.mount, 0) << "the client's man rides too";
    // A place the server gave him before he mounted reaches the client.
    {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        world.server->set_replicated_vector(rider, core::Vec3(1.5f, 2.5f, 0.25f));
    }
    const auto at_old_place = [&] {
        return std::fabs(got.position.x - (20.0f * static_cast<float>(got.network_cell[0]) + 1.5f)) < 0.02f &&
               std::fabs(got.position.y - (20.0f * static_cast<float>(got.network_cell[1]) + 2.5f)) < 0.02f;
    };
    ASSERT_TRUE(world.run_until(at_old_place)) << "a fresh value is applied";
    // His horse carries him on; nothing new of his place comes.
    got.position.x += 6.0f;
    const float carried_x = got.position.x;
    bool put_back = false;
    for (int32_t frame = 0; frame < 150 && !put_back; ++frame) {
        world.frame();
        put_back = at_old_place();
    }
    EXPECT_FALSE(put_back) << "the rider stays where his horse carried him";
    EXPECT_EQ(got.position.x, carried_x);
}

INSTANTIATE_TEST_SUITE_P(Transports, AgentFieldsOverSessionsTest,
                         ::testing::Values(WorldTransport::memory, WorldTransport::udp),
                         [](const ::testing::TestParamInfo<WorldTransport>& info) {
                             return info.param == WorldTransport::memory ? "link" : "udp";
                         });

}  // namespace
}  // namespace zyn::network
