// What the server owns of its players and its mission, mirrored by every
// client: a player who leaves is told to the others, its mission's leave
// triggers run and its agent dies (a networked campaign's server runs the
// campaign's leave triggers instead); a team or troop change and the two
// sets of mission options reach every client, within their limits.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/context/script_registers.h"
#include "core/random/crt_random.h"
#include "core/files/text_file_reader.h"
#include "network/session_world.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/script_host.h"
#include "script/records/mission_template.h"
#include "script/records/troop.h"
#include "script/record_fixture.h"
#include "script/script_fixture.h"
#include "script/triggers/campaign_triggers.h"
#include "script/triggers/simple_trigger.h"
#include "support/seam_guard.h"
#include "support/temp_home.h"
#include "support/test_statements.h"
#include "wire/network_clock_fixture.h"
#include "wire/packets/network_clock.h"

namespace zyn::network {
namespace {

// The trigger code the mission templates below are given for a leaving player. The campaign test
// writes the same number as text in its trigger file, so a change here must be made there too.
constexpr int32_t kPlayerLeftCode = -29;

// Shared ground for the tests below: one server with the clients Alice and Bob. A test calls
// start() first, then acts through the server or Alice, lets the world run, and reads what Bob's
// session has mirrored.
class PlayerLeaveAndChoicesTest : public ::testing::Test {
protected:
    // The slots are looked up after both clients have joined. A failed join returns from start()
    // alone, not from the calling test, and leaves both slots at -1.
    void start(bool switch_on = false)
    {
        const SessionSettings client_settings = SessionWorld::settings(core::NetworkMode::client, switch_on);
        world.start_server(SessionWorld::settings(core::NetworkMode::hosted_server, switch_on));
        world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
        alice = world.add_client("Alice", core::EngineString(), client_settings);
        bob = world.add_client("Bob", core::EngineString(), client_settings);
        ASSERT_TRUE(
            world.run_until([&] { return world.client(alice).has_joined() && world.client(bob).has_joined(); }));
        // The condition is never true, so the wait is not cut short and runs to its limit of 10.
        // The tests use this form to let messages travel when there is no single event to wait
        // for.
        world.run_until([] { return false; }, 10);
        alice_slot = world.server_slot_of(alice);
        bob_slot = world.server_slot_of(bob);
    }
    // Counts over the session's whole list of applied events, so a test with several steps must
    // take the count before a step and compare the difference.
    int32_t applied(int32_t client, ServerEvent type)
    {
        const std::vector<int32_t> types = world.client(client).session->applied_server_event_types();
        return static_cast<int32_t>(std::count(types.begin(), types.end(), static_cast<int32_t>(type)));
    }
    // The result is a reference into the client's own peer table, not a copy. Callers hold that
    // client's session lock for as long as they read it.
    const wire::Peer& seen_by(int32_t client, int32_t slot)
    {
        return world.client(client).session->peers().peer_at(slot);
    }

    void expect_mission_options_reach_the_clients(bool switch_on);
    void expect_skin_and_release_reach_the_clients(bool switch_on);

    // The clock and the sites come before the world because members are destroyed in reverse
    // order: both are there when the world is built and still there when it is torn down.
    wire::DrivenNetworkClock clock;
    FixtureSites sites;
    SessionWorld world{WorldTransport::memory};
    // alice and bob are client numbers for world.client(), while alice_slot and bob_slot index the
    // server's peer table. The two kinds are not interchangeable, and -1 means start() has not
    // filled them in.
    int32_t alice = -1;
    int32_t bob = -1;
    int32_t alice_slot = -1;
    int32_t bob_slot = -1;
};

TEST_F(PlayerLeaveAndChoicesTest, APlayerWhoLeavesIsToldToTheOthersAfterItsTriggersRanAndItsAgentDied)
{
    DuelTemplate duel;
    ASSERT_EQ(script::mission_template_count(), 1);
    duel.add_trigger(kPlayerLeftCode, 1);
    TriggeredPlayers operations;
    // The guard is declared after operations, so it is destroyed first and the executor it points
    // to is still alive then.
    test_support::SeamGuard<script::OperationExecutor> running{script::operation_executor_seam(), &operations};
    world.server_mission.template_no = 0;
    start();
    const ProgramMissionTurn turn(world.server_mission);
    world.place_agent(0, core::Vec3(1.0f, 2.0f, 0.0f));
    // Ties agent 0 to Alice's slot, so that her leaving has an agent to kill.
    world.server->set_player_agent(alice_slot, 0);
    world.run_until([] { return false; }, 5);
    // A baseline of zero: the one event waited for below can then come from nothing but Alice's
    // leaving.
    ASSERT_EQ(applied(bob, ServerEvent::player_left), 0);

    world.client(alice).session->stop(0.0);
    world.client(alice).silent = true;
    // Bob's receipt is the signal for the checks that follow. No further turn is run, so the
    // server must have run the triggers and killed the agent by the time Bob applies the event.
    ASSERT_TRUE(world.run_until([&] { return applied(bob, ServerEvent::player_left) == 1; }));
    // Comparing the whole list catches a second run and a run for the wrong player alike. The
    // braces make a list of one element: for slot 1 it is {1}, not one zero.
    EXPECT_EQ(operations.players, std::vector<int64_t>{alice_slot}) << "the leave triggers ran once, for Alice";
    EXPECT_FALSE(world.server_mission.get_agent(0).is_alive()) << "her agent died";
    {
        // The block ends the server's lock before Bob's is taken, so this test does not hold the
        // two session locks together.
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        const wire::Peer& slot = world.server->peers().peer_at(alice_slot);
        EXPECT_FALSE(slot.in_use());
        // Three minutes are 180 seconds. Asking for more than 170 leaves ten seconds for the
        // network time that has passed since the slot was freed.
        EXPECT_GT(slot.reuse_after, wire::network_seconds() + 170.0) << "a player's slot rests three minutes";
    }
    std::lock_guard<std::recursive_mutex> hold(world.client(bob).session->lock());
    EXPECT_FALSE(seen_by(bob, alice_slot).in_use()) << "Bob forgot her";
}

TEST_F(PlayerLeaveAndChoicesTest, TeamAndTroopChoicesReachEveryClientWithinTheirLimits)
{
    start();
    const ProgramMissionTurn turn(world.server_mission);
    world.place_agent(0, core::Vec3(1.0f, 2.0f, 0.0f));
    world.server->set_player_agent(alice_slot, 0);
    world.server->set_player_team(alice_slot, 1);  // she dies and starts again on team 1
    world.run_until([] { return false; }, 8);
    ASSERT_FALSE(world.server_mission.get_agent(0).is_alive());
    // Agent 0 has just died from the team change, so Alice gets a new living agent 1. The first
    // two rows below need one that can be seen to stay alive.
    world.place_agent(1, core::Vec3(1.0f, 2.0f, 0.0f));
    world.server->set_player_agent(alice_slot, 1);
    world.run_until([] { return false; }, 8);
    struct Case {
        const char* what;
        int32_t team;
        int32_t troop;  // -2: no troop change
        int32_t sent;   // events 14 or 15 that reach Bob
        int32_t team_after;
        bool alive_after;
    };
    // The rows build on one another, so their order matters. Rows one and two leave team 1 and the
    // living agent alone; row three moves her to team 0, which sends one event and kills agent 1;
    // the last two start from that state. Troop -1 sends nothing because she has chosen no troop
    // yet.
    const Case cases[] = {
        {"the current team sends nothing", 1, -2, 0, 1, true},
        {"team 4 is ignored", 4, -2, 0, 1, true},
        {"team 0 is taken and the agent dies", 0, -2, 1, 0, false},
        {"a troop beyond the module's is ignored", 0, 5, 0, 0, false},
        {"troop -1 is the current one", 0, -1, 0, 0, false},
    };
    for (const Case& c : cases) {
        // Both event types are added up, so a row that should send nothing also fails if the other
        // type of event turns up.
        const int32_t before = applied(bob, ServerEvent::player_team) + applied(bob, ServerEvent::player_troop);
        if (c.troop == -2)
            world.server->set_player_team(alice_slot, c.team);
        else
            world.server->set_player_troop(alice_slot, c.troop);
        world.run_until([] { return false; }, 8);
        EXPECT_EQ(applied(bob, ServerEvent::player_team) + applied(bob, ServerEvent::player_troop) - before, c.sent)
            << c.what;
        std::lock_guard<std::recursive_mutex> hold(world.client(bob).session->lock());
        EXPECT_EQ(seen_by(bob, alice_slot).team, c.team_after) << c.what;
        EXPECT_EQ(world.server_mission.get_agent(1).is_alive(), c.alive_after) << c.what;
    }
}

// The module's troops for a test (three of them), gone again afterwards.
class ThreeTroops {
public:
    // The leading "3" is the record count and must match the number of ids in the list. If the
    // file cannot be opened no troops are read, which the test's check of troop_count() would
    // show.
    ThreeTroops()
    {
        std::string records;
        for (const char* id : {"trp_footman", "trp_archer", "trp_rider"}) {
            test_support::TroopText troop;
            troop.id = id;
            records += troop.text();
        }
        core::TextFileReader reader;
        if (reader.open(core::EngineString(m_home.write_file("troops.txt", "3\n" + records).c_str())))
            script::read_troops(reader, 2);
    }
    // The troops are global to the program. Left loaded, they would change what counts as beyond
    // the module's in tests that run later.
    ~ThreeTroops() { script::clear_troops(); }
    // A copy would clear the global troops when it is destroyed, while the original was still
    // counting on them.
    ThreeTroops(const ThreeTroops&) = delete;
    ThreeTroops& operator=(const ThreeTroops&) = delete;

private:
    test_support::TempHome m_home;
};

TEST_F(PlayerLeaveAndChoicesTest, ATroopChoiceAndItsClearingReachEveryClient)
{
    const ThreeTroops troops;
    ASSERT_EQ(script::troop_count(), 3);
    start();
    struct Case {
        const char* what;
        int32_t troop;
        int32_t sent;  // events 15 that reach Bob
        int32_t troop_after;
    };
    // Valid troops are 0 to 2, so 3 is the first one refused. Here -1 does send an event, because
    // the current troop is 2; the same call is silent when the troop is already -1. Each row
    // starts from the troop the one before left.
    const Case cases[] = {
        {"troop 2 is taken", 2, 1, 2},
        {"the current troop sends nothing", 2, 0, 2},
        {"troop 3 is beyond the module's", 3, 0, 2},
        {"-1 clears the troop and is told", -1, 1, -1},
        {"troop 0 after the clearing", 0, 1, 0},
    };
    for (const Case& c : cases) {
        const int32_t before = applied(bob, ServerEvent::player_troop);
        world.server->set_player_troop(alice_slot, c.troop);
        world.run_until([] { return false; }, 8);
        EXPECT_EQ(applied(bob, ServerEvent::player_troop) - before, c.sent) << c.what;
        std::lock_guard<std::recursive_mutex> hold(world.client(bob).session->lock());
        EXPECT_EQ(seen_by(bob, alice_slot).troop, c.troop_after) << c.what;
    }
}

TEST(PlayerLeaveOnACampaignServerTest, TheCampaignsLeaveTriggersRunInPlaceOfTheMissions)
{
    wire::DrivenNetworkClock clock;
    FixtureSites sites;
    DuelTemplate duel;
    // The mission has a leave trigger of its own as well. If it ran, the player list checked at
    // the end would have a third entry.
    duel.add_trigger(kPlayerLeftCode, 1);
    test_support::TempHome home;
    // The same block serves all three campaign triggers, so they differ in their codes alone and
    // each run adds the player to the same list.
    const std::string block = script::block_text({{script::kOpDisplayMessage, {2}}});
    // -28.6 rounds to the leave code as well; -15 is the join code.
    core::TextFileReader reader;
    ASSERT_TRUE(reader.open(core::EngineString(
        home.write_file("simple_triggers.txt", "3\n-29 " + block + "-28.6 " + block + "-15 " + block).c_str())));
    script::campaign_simple_triggers().read(reader, "Simple");
    // Reading a file with a count of 0 empties the global triggers again. As a local object it
    // does so even when a failed ASSERT leaves the test early, and since the world is declared
    // later, the world is gone by then.
    struct TriggersCleared {
        ~TriggersCleared()
        {
            core::TextFileReader none;
            test_support::TempHome empty;
            if (none.open(core::EngineString(empty.write_file("none.txt", "0\n").c_str())))
                script::campaign_simple_triggers().read(none, "Simple");
        }
    } cleared;
    TriggeredPlayers operations;
    test_support::SeamGuard<script::OperationExecutor> running{script::operation_executor_seam(), &operations};

    SessionWorld world{WorldTransport::memory};
    world.server_mission.template_no = 0;
    world.start_server(SessionWorld::settings(core::NetworkMode::campaign_server));
    world.server->set_player_limits(kWorldPlayerLimit, kWorldPlayerLimit);
    const int32_t alice = world.add_client("Alice", core::EngineString(),
                                           SessionWorld::settings(core::NetworkMode::campaign_client));
    const int32_t bob = world.add_client("Bob", core::EngineString(),
                                         SessionWorld::settings(core::NetworkMode::campaign_client));
    // The server has them both in the campaign once its join triggers ran for each.
    ASSERT_TRUE(world.run_until([&] { return operations.players.size() == 2; }));
    const int32_t alice_slot = world.server_slot_of(alice);
    // Drops the two entries of the join triggers, so that the list holds just what Alice's leaving
    // adds.
    operations.players.clear();

    world.client(alice).session->stop(0.0);
    world.client(alice).silent = true;
    ASSERT_TRUE(world.run_until([&] {
        const std::vector<int32_t> types = world.client(bob).session->applied_server_event_types();
        return std::count(types.begin(), types.end(), static_cast<int32_t>(ServerEvent::player_left)) == 1;
    }));
    // Two entries, one for the trigger at -29 and one for that at -28.6. With Alice in slot 1 the
    // list is {1, 1}; the join trigger at -15 adds nothing.
    EXPECT_EQ(operations.players, (std::vector<int64_t>{alice_slot, alice_slot}))
        << "the campaign's two leave triggers ran for her, the mission's none";
}

// With the compatibility switch a server tells everyone of a player's new
// skin and of a player who let go of its agent; without it neither travels.
void PlayerLeaveAndChoicesTest::expect_skin_and_release_reach_the_clients(bool switch_on)
{
    start(switch_on);
    const ProgramMissionTurn turn(world.server_mission);
    world.place_agent(0, core::Vec3(1.0f, 2.0f, 0.0f));
    world.server->set_player_agent(alice_slot, 0);
    // Sets the agent's own link back to its player, so that the last check can tell whether the
    // release cleared it to -1 or left it alone.
    world.server_mission.get_agent(0).network_player = alice_slot;
    world.run_until([] { return false; }, 8);
    int32_t skin = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(world.client(bob).session->lock());
        ASSERT_EQ(seen_by(bob, alice_slot).agent, 0);
        skin = seen_by(bob, alice_slot).skin;
    }
    // Any skin but the present one will do: 0 becomes 1, and anything else becomes 0. The first
    // call is therefore a real change.
    const int32_t other_skin = skin == 0 ? 1 : 0;
    EXPECT_EQ(world.server->set_player_skin(alice_slot, other_skin), switch_on);
    // Asks for the skin the server holds at this point, which is other_skin if the call above was
    // taken and the old skin if it was refused. The answer is false either way.
    EXPECT_FALSE(world.server->set_player_skin(alice_slot, switch_on ? other_skin : skin)) << "the skin it has";
    EXPECT_EQ(world.server->detach_player_agent(alice_slot), switch_on);
    world.run_until([] { return false; }, 8);
    std::lock_guard<std::recursive_mutex> hold(world.client(bob).session->lock());
    EXPECT_EQ(seen_by(bob, alice_slot).skin, switch_on ? other_skin : skin);
    EXPECT_EQ(seen_by(bob, alice_slot).agent, switch_on ? -1 : 0);
    EXPECT_EQ(world.server_mission.get_agent(0).network_player, switch_on ? -1 : alice_slot)
        << "the AI takes the released agent over";
}

TEST_F(PlayerLeaveAndChoicesTest, ASkinAndAnAgentsReleaseReachTheClientsWithTheSwitch)
{
    expect_skin_and_release_reach_the_clients(true);
}

TEST_F(PlayerLeaveAndChoicesTest, ASkinAndAnAgentsReleaseStayOnTheServerWithoutTheSwitch)
{
    expect_skin_and_release_reach_the_clients(false);
}

// A seed drawn for the next mission is the one its announcement carries,
// whatever the engine's random sequence gave meanwhile.
TEST_F(PlayerLeaveAndChoicesTest, ARolledSeedIsTheNextAnnouncedMissionsSeed)
{
    start();
    // The random state is shared by the whole program, so it is kept here and put back at the end
    // of the test.
    const uint32_t saved = core::crt_rand_state();
    core::crt_srand(5);
    // Learns the first two draws after seed 5. Seeding with 5 again then replays them: the roll
    // takes the first, and the extra draw uses up the second.
    const uint32_t first = static_cast<uint32_t>(core::crt_rand());
    const uint32_t second = static_cast<uint32_t>(core::crt_rand());
    core::crt_srand(5);
    world.server->roll_next_mission_seed();
    (void)core::crt_rand();  // another draw before the announcement
    EXPECT_EQ(world.server->announce_next_mission(SessionWorld::mission()).seed, first);
    // Same start, but with no roll. The extra draw takes the first value, so the announcement has
    // to draw the second itself, which also shows that the earlier rolled seed was used up.
    core::crt_srand(5);
    (void)core::crt_rand();
    EXPECT_EQ(world.server->announce_next_mission(SessionWorld::mission()).seed, second) << "unrolled: drawn then";
    core::crt_set_rand_state(saved);
}

// Both sets of mission options, set on a server with or without the
// switch; Bob's client runs build 1112, which does not know the second set.
void PlayerLeaveAndChoicesTest::expect_mission_options_reach_the_clients(bool switch_on)
{
    start(switch_on);
    MissionOptions options;
    options.first = true;
    options.second = 3;
    options.third = 4;
    options.fourth = true;
    options.fifth = false;
    // Each client's own options 4 and 5 are the other way round.
    MissionOptions own;
    own.fifth = true;
    // The clients' own values go in before the server's, so whatever the server sends overwrites
    // them and whatever it does not send stays visible.
    for (int32_t client : {alice, bob})
        world.client(client).session->set_multiplayer_mission_options(own);
    world.server->set_multiplayer_mission_options(options);
    {
        std::lock_guard<std::recursive_mutex> hold(world.server->lock());
        // Changes the version in the server's record of Bob, not Bob's client. It has to be done
        // before the second set is sent, as that is when it must count.
        world.server->peers().peer_at(bob_slot).version = 1112;
    }
    const std::array<bool, 5> second_set{true, false, true, false, true};
    world.server->set_multiplayer_mission_options_2(second_set);
    world.run_until([] { return false; }, 10);
    for (int32_t client : {alice, bob}) {
        const MissionOptions& got = world.client(client).session->mission_options();
        EXPECT_TRUE(got.first);
        EXPECT_EQ(got.second, 3);
        EXPECT_EQ(got.third, 4);
        // The server has option 4 on and 5 off, the clients 4 off and 5 on. With the switch the
        // clients end with on and off, without it they keep off and on.
        EXPECT_EQ(got.fourth, switch_on) << "options 4 and 5 travel only with the switch; else the client's stay";
        EXPECT_EQ(got.fifth, !switch_on);
    }
    EXPECT_EQ(world.server_mission.network_values.mission_option(0), 1) << "the server's mission reads option 1";
    EXPECT_EQ(world.server_mission.network_values.mission_option(3), 1) << "and option 4";
    EXPECT_EQ(world.client(alice).session->mission_options_2(), second_set);
    // An empty array is five times false, while the set sent holds three trues, so a set that did
    // reach Bob would show.
    EXPECT_EQ(world.client(bob).session->mission_options_2(), (std::array<bool, 5>{})) << "build 1112 gets none";
}

TEST_F(PlayerLeaveAndChoicesTest, TheMissionOptionsReachTheClientsWithoutTheSwitch)
{
    expect_mission_options_reach_the_clients(false);
}

TEST_F(PlayerLeaveAndChoicesTest, TheMissionOptionsReachTheClientsWithTheSwitch)
{
    expect_mission_options_reach_the_clients(true);
}

}  // namespace
}  // namespace zyn::network
