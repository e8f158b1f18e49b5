// Parties walking the test map: across it over the bridge and through the
// pass, at the speed the clock allows, following, standing, engaging,
// leaving tracks, and the same walk again from the same seed.

#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "campaign/map/map_track.h"
#include "campaign/parties/party_movement_fixture.h"
#include "campaign/world_map/map_terrain.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "core/random/crt_random.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::campaign {

namespace {

// Steps parties over the test map in hundredths of an hour and checks where they end up, how they
// turn and what they leave behind. A test spawns its parties, gives an order such as move_to_point
// or follow_party, then repeats the pair of moving the campaign clock and calling map_step. spawn
// holds back the AI and behaviour timers, so orders and fields set by the test stay in force
// between steps. walk_to does the same for a single party and also records the route;
// print_fatal_and_exit serves the one test that expects the program to end.
constexpr int32_t kMovementBehaviourEngage = 4;
constexpr int32_t kBehaviourHidden = 8;
constexpr int32_t kPlayerAttacks = 0;
constexpr int32_t kPlayerAttacked = 1;
constexpr int32_t kHumanControl = 2;

const core::Vec2 kWestPlain{2.5f, 2.5f};
const core::Vec2 kEastSteppe{14.5f, 2.5f};

// only_land starts true and one step off land clears it, while the crossing flags start false and
// one step on the face sets them.
struct Walk {
    float hours = 0.0f;
    float length = 0.0f;
    bool arrived = false;
    bool only_land = true;
    bool crossed_bridge = false;
    bool crossed_pass = false;
};

// Gives the order once and steps until arrival or max_hours, so a stuck party ends the loop with
// arrived still false. The face is sampled after each step, so one passed entirely within a step
// would go unnoticed.
Walk walk_to(Party& party, const core::Vec2& destination, float max_hours)
{
    Walk walk;
    party.move_to_point(destination);
    while (walk.hours < max_hours) {
        const core::Vec3 before = party.position;
        // 1000 ticks are 0.01 of the fixture's 100000 ticks per hour, so the clock and the hours
        // given to map_step must be changed together.
        core::clock_ticks[core::kCampaignClock] += 1000;  // a hundredth of an hour
        party.map_step(0.01f);
        walk.hours += 0.01f;
        walk.length += std::hypot(party.position.x - before.x, party.position.y - before.y);
        const int32_t code = map_mesh()->faces[static_cast<size_t>(party.current_face)].kind;
        walk.only_land = walk.only_land && is_land_terrain(code);
        walk.crossed_bridge = walk.crossed_bridge || party.current_face == fixture_face(7, 4);
        walk.crossed_pass = walk.crossed_pass || party.current_face == fixture_face(12, 8);
        if (std::hypot(party.position.x - destination.x, party.position.y - destination.y) < 1e-4f) {
            walk.arrived = true;
            break;
        }
    }
    return walk;
}

void print_fatal_and_exit(const core::EngineString& message)
{
    // The tags mark the message for the death test's regular expression. The flush follows because
    // _Exit ends the process without the normal shutdown.
    std::fprintf(stderr, "<fatal>%s</fatal>\n", message.c_str());
    std::fflush(stderr);
    std::_Exit(42);
}

}  // namespace

TEST_F(PartyMovementTest, ALandPartyCrossesTheMapOverTheBridgeAndThroughThePassOnLandAlone)
{
    Party& party = spawn({regulars(10)}, kWestPlain.x, kWestPlain.y);
    const Walk walk = walk_to(party, kEastSteppe, 10.0f);
    EXPECT_TRUE(walk.arrived);
    EXPECT_TRUE(walk.only_land);
    EXPECT_TRUE(walk.crossed_bridge);
    EXPECT_TRUE(walk.crossed_pass);
    EXPECT_EQ(party.current_face, fixture_face(14, 2));
    // The height follows the map's plane z = 0.1 x + 0.05 y.
    EXPECT_NEAR(party.position.z, 0.1f * kEastSteppe.x + 0.05f * kEastSteppe.y, 1e-4f);
}

TEST_F(PartyMovementTest, TheTravelTimeIsThePathLengthOverTheSpeed)
{
    Party& party = spawn({regulars(10)}, kWestPlain.x, kWestPlain.y);
    const float speed = party.get_current_speed();
    ASSERT_GT(speed, 0.0f);
    const Walk walk = walk_to(party, kEastSteppe, 10.0f);
    ASSERT_TRUE(walk.arrived);
    // The last step counts as a full hundredth of an hour even if the party arrives partway
    // through it, and the speed is read just once before the walk, so the times may differ by 5
    // percent.
    EXPECT_NEAR(walk.hours, walk.length / speed, 0.05f * walk.hours);
    // The way over the bridge and through the pass, not a detour.
    const float by_the_crossings = std::hypot(5.0f, 2.0f) + std::hypot(5.0f, 4.0f) + std::hypot(2.0f, 6.0f);
    // The legs run from (2.5, 2.5) to the bridge at (7.5, 4.5), the pass at (12.5, 8.5) and the
    // goal at (14.5, 2.5): 5.39 + 6.40 + 6.32 = 18.11. A walker may clip the corners of the
    // crossing faces, so the walk must lie between 17.93 and 22.64.
    EXPECT_GT(walk.length, by_the_crossings * 0.99f);
    EXPECT_LT(walk.length, by_the_crossings * 1.25f);
}

TEST_F(PartyMovementTest, TheSameSeedLeavesEveryPartyAtBitIdenticalPositions)
{
    // The table's first block of records is made before either run: a new
    // record draws its own random values when it is constructed.
    campaign().remove_party(make_party({}));
    // Reseeds, then spawns and orders the parties in the same sequence, so that both runs draw the
    // same random values. The clock is not set back: 300 steps are 3 hours, so the first run
    // starts at noon and the second at 15:00.
    const auto run = [this] {
        core::crt_srand(7);
        Party& walker = spawn({regulars(10)}, kWestPlain.x, kWestPlain.y);
        Party& follower = spawn({regulars(4)}, 4.5f, 6.5f);
        Party& companion = spawn({regulars(30)}, 3.5f, 9.5f);
        walker.move_to_point(kEastSteppe);
        follower.follow_party(walker.id);
        companion.accompany_party(walker.id);
        std::vector<core::Vec3> positions;
        for (int32_t i = 0; i < 300; ++i) {
            step({&walker, &follower, &companion});
            for (const Party* party : {&walker, &follower, &companion})
                positions.push_back(party->position);
        }
        for (Party* party : {&walker, &follower, &companion})
            campaign().remove_party(party->id);
        return positions;
    };
    const std::vector<core::Vec3> first = run();
    const std::vector<core::Vec3> second = run();
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].x, second[i].x) << i;
        EXPECT_EQ(first[i].y, second[i].y) << i;
        EXPECT_EQ(first[i].z, second[i].z) << i;
    }
}

TEST_F(PartyMovementTest, AFollowerStopsOnePointTwoRadiiShortOfTheParty)
{
    Party& leader = spawn({regulars(10)}, 5.5f, 5.5f);
    Party& follower = spawn({regulars(10)}, 2.4f, 5.5f);
    follower.follow_party(leader.id);
    // 200 steps are 2 hours. The leader has no order and stands still while the follower closes
    // the 3.1 between them.
    for (int32_t i = 0; i < 200; ++i)
        step({&leader, &follower});
    EXPECT_NEAR(distance_2d(follower, leader), follower.radius * 1.2f, 1e-4f);
}

TEST_F(PartyMovementTest, APartyExactlyAtItsWaypointKeepsItsBearing)
{
    Party& party = spawn({regulars(10)}, 3.5f, 3.5f);
    // No order is given, so the waypoint is where the party stands and the heading has no length.
    // A bearing worked out from it would overwrite this arbitrary value.
    party.bearing = 1.234f;
    step({&party});
    EXPECT_TRUE(party.is_at_waypoint());
    EXPECT_EQ(party.bearing, 1.234f);
    EXPECT_EQ(party.position.x, 3.5f);
    EXPECT_EQ(party.position.y, 3.5f);
}

TEST_F(PartyMovementTest, APartyTurnsTowardItsHeading)
{
    Party& party = spawn({regulars(10)}, 3.5f, 3.5f);
    party.bearing = 0.0f;
    party.move_to_point({3.5f, 5.5f});
    for (int32_t i = 0; i < 20; ++i)
        step({&party});
    // Heading north, leaned a tenth off: atan2(0.1, 1) wrapped into [0, 2 pi).
    EXPECT_NEAR(party.bearing, std::atan2(0.1f, 1.0f), 1e-3f);
    // North is +y and bearing 0 faces it, so the lean leaves about 0.0997 radians in the bearing,
    // while direction stays the plain heading.
    EXPECT_FLOAT_EQ(party.direction.y, 1.0f);
}

TEST_F(PartyMovementTest, APartyWithoutTroopsHasNoSpeedAndStays)
{
    Party& party = spawn({}, 3.5f, 3.5f);
    EXPECT_EQ(party.compute_base_speed(), 0.0f);
    party.move_to_point({5.5f, 3.5f});
    for (int32_t i = 0; i < 50; ++i)
        step({&party});
    EXPECT_EQ(party.position.x, 3.5f);
    EXPECT_EQ(party.position.y, 3.5f);
}

TEST_F(PartyMovementTest, ADisabledAttachedOrHiddenPartyDoesNotMove)
{
    struct Case {
        const char* name;
        void (*prepare)(Party& party, Party& host);
    };
    const Case cases[] = {
        {"disabled", [](Party& party, Party&) { party.flags |= kPartyDisabled; }},
        {"attached", [](Party& party, Party& host) { campaign().attach_party(party.id, host.id); }},
        {"hidden", [](Party& party, Party&) { party.current_behaviour = kBehaviourHidden; }},
    };
    for (const Case& c : cases) {
        Party& host = spawn({regulars(5)}, 9.5f, 9.5f);
        Party& party = spawn({regulars(10)}, 3.5f, 3.5f);
        party.move_to_point({5.5f, 3.5f});
        // Applied after the order, so the party already has somewhere to go and the state set here
        // is what stops it. The hidden behaviour lasts because spawn holds back behaviour updates.
        c.prepare(party, host);
        for (int32_t i = 0; i < 20; ++i)
            step({&party});
        EXPECT_EQ(party.position.x, 3.5f) << c.name;
    }
}

TEST_F(PartyMovementTest, ACampaignClientLeavesTheMovingToItsServer)
{
    Party& party = spawn({regulars(10)}, 3.5f, 3.5f);
    party.move_to_point({5.5f, 3.5f});
    core::game_context().network_mode = core::NetworkMode::campaign_client;
    for (int32_t i = 0; i < 20; ++i)
        step({&party});
    EXPECT_EQ(party.position.x, 3.5f);
    // Puts the global mode back and serves as the counter-check: the same order, given once, now
    // moves the party.
    core::game_context().network_mode = core::NetworkMode::single_player;
    for (int32_t i = 0; i < 20; ++i)
        step({&party});
    EXPECT_GT(party.position.x, 3.5f);
}

TEST_F(PartyMovementTest, APartyGoingToAnotherIsHiddenOnceItReachesIt)
{
    constexpr int32_t kBehaviourGoToParty = 1;
    Party& party = spawn({regulars(10)}, 3.5f, 3.5f);
    Party& host = spawn({regulars(10)}, 4.5f, 3.5f);
    party.current_behaviour = kBehaviourGoToParty;
    party.current_target = host.id;
    party.follow_party(host.id);
    // Ends at the first step that changes the behaviour, or after an hour if none does. The host
    // is not stepped, so it stays in place.
    for (int32_t i = 0; i < 100 && party.current_behaviour == kBehaviourGoToParty; ++i)
        step({&party});
    EXPECT_EQ(party.current_behaviour, kBehaviourHidden);
    EXPECT_EQ(party.movement_mode, PartyMovement::none);
    EXPECT_LT(distance_2d(party, host), party.radius + host.radius);
}

TEST_F(PartyMovementTest, TheMapEntityStandsAtThePartyTurnedByItsBearingAndFadesWithItsVisibility)
{
    struct Case {
        float visibility;
        bool visible;
    };
    // The cutoff for showing the entity lies between 0.01 and 0.02, while the shadow fades in
    // proportion: visibility 0.8 gives a strength of 0.4.
    const Case cases[] = {{0.8f, true}, {0.02f, true}, {0.01f, false}, {0.0f, false}};
    for (const Case& c : cases) {
        Party& party = spawn({regulars(10)}, 3.5f, 3.5f);
        party.map_entity = map_scene()->add_entity();
        party.visibility = c.visibility;
        party.bearing = 0.5f;
        party.move_to_point({3.5f, 5.5f});
        step({&party});
        const scene::Entity& entity = *party.map_entity;
        EXPECT_EQ(entity.visible, c.visible) << c.visibility;
        EXPECT_FLOAT_EQ(entity.shadow_strength, c.visibility * 0.5f) << c.visibility;
        EXPECT_EQ(entity.frame.origin.x, party.position.x);
        EXPECT_EQ(entity.frame.origin.z, party.position.z);
        EXPECT_NEAR(entity.frame.s.x, std::cos(party.bearing), 1e-5f);
        EXPECT_TRUE(entity.moved);
        // The scene owns the entity and the party outlives this round, so the party's pointer is
        // cleared as soon as the entity is gone.
        map_scene()->remove_entity(entity.id);
        party.map_entity = nullptr;
    }
    Party& main = spawn({regulars(10)}, 3.5f, 3.5f);
    campaign().main_party = main.id;
    main.map_entity = map_scene()->add_entity();
    main.visibility = 0.0f;
    step({&main});
    EXPECT_TRUE(main.map_entity->visible) << "the player's party is always shown";
    map_scene()->remove_entity(main.map_entity->id);
    main.map_entity = nullptr;
}

TEST_F(PartyMovementTest, AStepLeavesATrackWithTheSizeTemplateAndVariantBits)
{
    Party& party = spawn({regulars(10), prisoners(3)}, 2.5f, 5.5f);
    party.party_template = 5;
    party.move_to_point({6.5f, 5.5f});
    for (int32_t i = 0; i < 100 && campaign().map_tracks.empty(); ++i)
        step({&party});
    ASSERT_EQ(campaign().map_tracks.size(), 1u);
    const MapTrack& track = campaign().map_tracks.front();
    // Prisoners count toward the size: 10 + 3 = 13.
    EXPECT_EQ(track.packed & kTrackSizeMask, 13u);
    EXPECT_EQ((track.packed >> kTrackTemplateShift) & 0xFFu, 5u);
    EXPECT_LE((track.packed >> kTrackVariantShift) & 0xFFu, 15u);
    EXPECT_EQ(track.packed & kTrackBattle, 0u);
    // Midway between where the party stood and where it is, heading east.
    EXPECT_NEAR(track.x, (2.5f + party.position.x) * 0.5f, 1e-4f);
    // Bearings are measured from north, so due east is minus a quarter turn: atan2(-1, 0) = -pi /
    // 2.
    EXPECT_NEAR(track.direction, std::atan2(-1.0f, 0.0f), 1e-4f);
    EXPECT_EQ(party.last_track_point.x, party.position.x);
    EXPECT_GE(party.track_threshold, 0.5f);
    EXPECT_LT(party.track_threshold, 1.9f);
}

TEST_F(PartyMovementTest, AnEngagingPartyThatReachesItsTargetStartsTheEncounter)
{
    struct Case {
        const char* name;
        bool engager_is_main;
        bool target_engages_back;
        int32_t encounter_kind;  // -1: no player encounter
    };
    // The engager is party_a in all three rows. What separates the last two is the target's own
    // behaviour: if it is engaging the main party in turn, the player counts as attacked, although
    // it was the player who walked up.
    const Case cases[] = {
        {"AI party", false, false, -1},
        {"main party", true, false, kPlayerAttacks},
        {"main party, engaged back", true, true, kPlayerAttacked},
    };
    for (const Case& c : cases) {
        // Reset for each row, so that a kind left by the row before cannot pass for this one's.
        campaign().encounter_kind = -1;
        Party& engager = spawn({regulars(10)}, 3.5f, 3.5f);
        Party& target = spawn({regulars(10)}, 4.5f, 3.5f);
        campaign().main_party = c.engager_is_main ? engager.id : -1;
        engager.current_behaviour = kMovementBehaviourEngage;
        engager.current_target = target.id;
        engager.follow_party(target.id);
        if (c.target_engages_back) {
            target.current_behaviour = kMovementBehaviourEngage;
            target.current_target = engager.id;
        }
        for (int32_t i = 0; i < 100 && !engager.is_in_battle(); ++i)
            step({&engager});
        // The lookup below needs the id of a real event, so a failure has to stop the test here.
        ASSERT_TRUE(engager.is_in_battle()) << c.name;
        const MapEvent& battle = campaign().map_events.get(engager.get_map_event());
        EXPECT_EQ(battle.kind, kMapEventBattle) << c.name;
        // The battle holds both; who attacked shows in the player's encounter kind.
        EXPECT_EQ(battle.party_a, engager.id) << c.name;
        EXPECT_EQ(battle.party_b, target.id) << c.name;
        EXPECT_EQ(target.get_map_event(), engager.get_map_event()) << c.name;
        EXPECT_EQ(campaign().encounter_kind, c.encounter_kind) << c.name;
        EXPECT_EQ(engager.movement_mode, PartyMovement::none) << c.name;
        EXPECT_EQ(target.path_valid, 0) << c.name;
        EXPECT_LT(distance_2d(engager, target), engager.radius + target.radius) << c.name;
    }
}

TEST_F(PartyMovementTest, AnEscortingPlayerPartyNeverOutrunsItsTarget)
{
    constexpr int32_t kBehaviourEscort = 10;
    Party& escort = spawn({regulars(1)}, 3.5f, 3.5f);
    Party& slow = spawn({regulars(200)}, 4.0f, 3.5f);
    escort.control_kind = kHumanControl;
    // One regular must be faster than 200, or the check in the loop would hold without any limit
    // at work.
    ASSERT_GT(escort.get_current_speed(), slow.get_current_speed());
    escort.current_behaviour = kBehaviourEscort;
    escort.current_target = slow.id;
    escort.move_to_point({9.5f, 3.5f});
    slow.move_to_point({9.5f, 3.5f});
    for (int32_t i = 0; i < 20; ++i) {
        const float before = escort.position.x;
        step({&escort, &slow});
        EXPECT_LE(escort.position.x - before, slow.get_current_speed() * kStepHours * 1.0001f) << i;
    }
}

TEST_F(PartyMovementTest, PlacingAPartyOffTheMapIsFatal)
{
    // Made with make_party because spawn would place the party at once, and the fatal error would
    // then strike outside the child process.
    Party& party = *campaign().get_party(make_party({regulars(3)}, 40.0f, -3.0f));
    party.set_name(core::EngineString("Lost Band"));
    // EXPECT_EXIT runs the block in a child process, so neither the hook nor the exit touches this
    // one. The hook's code 42 tells the fatal error from any other ending.
    EXPECT_EXIT(
        {
            core::set_fatal_error_hook(&print_fatal_and_exit);
            party.place_on_map();
        },
        ::testing::ExitedWithCode(42), "<fatal>.*Unable to position party Lost Band at \\(40.00, -3.00\\).</fatal>");
}

}  // namespace zyn::campaign
