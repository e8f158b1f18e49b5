// The AI's target choosers and formation places: nearer enemies, archers
// and lightly engaged enemies are worth more, a fleeing enemy is left to
// riders, a rider prefers what lies in front of it, and a formation's
// spacing and facing place each member.

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "mission/agent/agent.h"
#include "mission/ai/ai_crowd.h"
#include "mission/ai/ai_decisions.h"
#include "mission/ai/ai_fixture.h"
#include "mission/ai/ai_move_flags.h"
#include "mission/ai/ai_targets.h"
#include "mission/teams/division.h"
#include "mission/teams/team.h"
#include "script/items/item_kind.h"
#include "script/record_fixture.h"

namespace zyn::mission {
namespace {

class AiTargetsTest : public AiTest {
protected:
    void SetUp() override
    {
        AiTest::SetUp();
        script::ItemText bow;
        bow.id = "itm_bow";
        bow.flags = script::kItemTypeBow;
        load_item_kinds({bow});
    }
    static void give_bow(Agent& agent)
    {
        agent.items[0] = script::ItemSlot(0, 0);
        agent.wielded[0] = 0;
    }

    // A crowd for comparing the searches over the agents' spots with the
    // walks over their records: on a lattice, so that many stand equally
    // far; humans and horses, some ridden, looking every way; alive and
    // fallen; teams with every relation; men whose own relations are
    // overridden; listed enemies; when `moving`, each runs some way. Then
    // the spots are copied, and after the copy men fall and ids are freed:
    // their spots still say alive, and a search must look at the men
    // themselves.
    static void spread_crowd_and_track(std::mt19937& draw, bool moving = false)
    {
        Mission& m = the_mission();
        const auto pick = [&draw](int32_t n) { return static_cast<int32_t>(draw() % static_cast<uint32_t>(n)); };
        constexpr int32_t kCrowd = 150;
        constexpr int32_t kTeams = 3;
        constexpr int32_t kRelations[] = {kRelationHostile, kRelationNeutral, kRelationFriendly};
        for (int32_t a = 0; a < kTeams; ++a)
            for (int32_t b = 0; b < kTeams; ++b)
                m.get_team_relations(a).relations[static_cast<size_t>(b)] = a == b ? kRelationFriendly
                                                                                   : kRelations[pick(3)];
        std::vector<Agent*> crowd;
        for (int32_t i = 0; i < kCrowd; ++i) {
            const int32_t team = pick(kTeams + 1) - 1;
            Agent& agent = pick(6) == 0 ? add_agent(kAgentHorse, team) : add_fighter(team, 0.0f, 0.0f);
            agent.position = core::Vec4{static_cast<float>(pick(13) - 6), static_cast<float>(pick(13) - 6),
                                        static_cast<float>(pick(2)), 0.0f};
            const float yaw = static_cast<float>(pick(16)) * 0.3926991f;
            agent.look.direction = core::Vec4{std::cos(yaw), std::sin(yaw), 0.0f, 0.0f};
            agent.frame.f = agent.look.direction;
            if (pick(8) == 0)
                agent.status = pick(2) == 0 ? kAgentKilled : kAgentWounded;
            if (moving && pick(2) == 0)
                agent.smoothed_velocity = {static_cast<float>(pick(9) - 4), static_cast<float>(pick(9) - 4), 0.0f};
            crowd.push_back(&agent);
        }
        for (Agent* agent : crowd) {
            Agent& other = *crowd[static_cast<size_t>(pick(kCrowd))];
            if (agent->is_human() && other.kind == kAgentHorse && other.rider == -1 && pick(3) == 0) {
                agent->mount = other.id();
                other.rider = agent->id();
            }
            agent->attacker_count = pick(3);
            if (pick(10) == 0)
                agent->set_relation_override(crowd[static_cast<size_t>(pick(kCrowd))]->id(), kRelations[pick(3)]);
            if (pick(2) == 0)
                list_enemies(*agent,
                             {crowd[static_cast<size_t>(pick(kCrowd))], crowd[static_cast<size_t>(pick(kCrowd))]});
        }
        m.agent_spots.track(m.agent_pool);
        for (int32_t i = 0; i < kCrowd / 10; ++i) {
            Agent& fallen = *crowd[static_cast<size_t>(pick(kCrowd))];
            if (fallen.live == 0)
                continue;
            if (pick(2) == 0) {
                fallen.status = kAgentKilled;
            } else {
                ASSERT_TRUE(m.agent_pool.free(fallen.id()));
            }
        }
    }

    // Two or three armies on a wide field, in companies of a team's men in
    // close order (the armies' ids interleaved, as they spawn by turns; the
    // first companies in contact), so that most chunks of a team's list of spots lie far from an asker;
    // some men stand equally far, some ride, some have listed enemies.
    // Teams 0 and 1 fight each other; team 2 is friendly, neutral or
    // hostile to them. After the spots are copied some men run far off and
    // are copied again (their chunks' boxes must grow to hold them), one
    // to past where squares stay finite, and some fall.
    static void spread_companies_and_track(std::mt19937& draw, int32_t teams)
    {
        Mission& m = the_mission();
        const auto pick = [&draw](int32_t n) { return static_cast<int32_t>(draw() % static_cast<uint32_t>(n)); };
        const auto place = [&pick](int32_t span) { return static_cast<float>(pick(2 * span + 1) - span); };
        constexpr int32_t kMen = 360;
        constexpr int32_t kCompany = 24;
        constexpr int32_t kFile = 4;
        constexpr float kSpacing = 1.5f;
        constexpr int32_t kRelations[] = {kRelationHostile, kRelationNeutral, kRelationFriendly};
        for (int32_t team = 0; team < kRelationTeamCount; ++team)
            m.get_team_relations(team).reset(team);
        const int32_t third = kRelations[pick(3)];
        for (int32_t team = 0; team < 2; ++team) {
            m.get_team_relations(team).relations[2] = third;
            m.get_team_relations(2).relations[static_cast<size_t>(team)] = third;
        }
        std::vector<core::Vec4> companies;
        std::vector<Agent*> men;
        for (int32_t i = 0; i < kMen; ++i) {
            const int32_t team = i % teams;
            const int32_t rank = i / teams;
            const size_t company = static_cast<size_t>(team * kMen + rank / kCompany);
            if (companies.size() <= company)
                companies.resize(company + 1);
            // The first companies of the armies meet; the others stand anywhere.
            if (rank % kCompany == 0)
                companies[company] = rank == 0 && team > 0
                                         ? companies[0] + core::Vec4{7.0f * static_cast<float>(team), 0, 0, 0}
                                         : core::Vec4{place(150), place(150), place(2), 0.0f};
            const core::Vec4& at = companies[company];
            Agent& man = add_fighter(team, at.x + kSpacing * static_cast<float>(rank % kFile),
                                     at.y + kSpacing * static_cast<float>(rank % kCompany / kFile));
            man.position.z = at.z;
            man.attacker_count = pick(3);
            if (pick(8) == 0)
                mount(man);
            men.push_back(&man);
        }
        for (Agent* man : men) {
            if (pick(2) == 0)
                list_enemies(*man, {men[static_cast<size_t>(pick(kMen))], men[static_cast<size_t>(pick(kMen))]});
        }
        m.agent_spots.track(m.agent_pool);
        for (int32_t i = 0; i < kMen / 8; ++i) {
            Agent& runner = *men[static_cast<size_t>(pick(kMen))];
            runner.position = runner.position + core::Vec4{place(200), place(200), 0.0f, 0.0f};
            m.agent_spots.copy(m.agent_pool, runner);
        }
        Agent& far_off = *men[static_cast<size_t>(pick(kMen))];
        far_off.position.x = 1.0e20f;
        m.agent_spots.copy(m.agent_pool, far_off);
        for (int32_t i = 0; i < kMen / 20; ++i)
            men[static_cast<size_t>(pick(kMen))]->status = kAgentKilled;
        EXPECT_TRUE(m.agent_spots.teams_complete()) << "nobody changed sides or joined";
    }

    // After the spots were copied, men change sides and one joins, each
    // copied again: the team lists of the spots no longer hold them, and
    // the searches must walk every spot.
    static void change_sides_and_join(std::mt19937& draw)
    {
        Mission& m = the_mission();
        EXPECT_TRUE(m.agent_spots.teams_complete());
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id)) {
            if (draw() % 10u == 0)
                m.get_agent(id).set_team(static_cast<int32_t>(draw() % 3u));
        }
        Agent& joined = add_fighter(static_cast<int32_t>(draw() % 3u), 0.5f, 0.5f);
        m.agent_spots.copy(m.agent_pool, joined);
        EXPECT_FALSE(m.agent_spots.teams_complete()) << "the lists lack the men who changed sides or joined";
    }

    // The agent's list of the nearest enemies, bit for bit.
    static std::vector<int32_t> nearby_enemies(Agent& agent)
    {
        agent.collect_nearby_enemies();
        std::vector<int32_t> list;
        for (int32_t i = 0; i < agent.ai.enemy_count; ++i) {
            const EnemyListEntry& entry = agent.ai.enemies[static_cast<size_t>(i)];
            list.insert(list.end(), {entry.agent, std::bit_cast<int32_t>(entry.squared_distance),
                                     std::bit_cast<int32_t>(entry.delta.x), std::bit_cast<int32_t>(entry.delta.y)});
        }
        return list;
    }

    // What each search gives each live agent of the crowd, first while the
    // spots are trusted, then walking the records: the same.
    struct Search {
        const char* what;
        std::function<std::vector<int32_t>(Agent&)> find;
    };
    // The choice of a target within the reach under the flags.
    struct Reach {
        const char* what;
        float reach;
        uint32_t flags;
    };
    static Search in_reach(const Reach& r)
    {
        return {r.what,
                [&r](Agent& agent) { return std::vector<int32_t>{agent.choose_target_in_range(r.reach, r.flags)}; }};
    }
    static void expect_spots_give_what_records_give(const std::vector<Search>& searches)
    {
        Mission& m = the_mission();
        const auto every_agent_asks = [&m, &searches] {
            std::vector<std::vector<int32_t>> found;
            for (const Search& search : searches)
                for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
                     m.agent_pool.next_live_index(id))
                    found.push_back(search.find(m.get_agent(id)));
            return found;
        };
        const std::vector<std::vector<int32_t>> by_spots = every_agent_asks();
        m.agent_spots.stop_tracking();
        const std::vector<std::vector<int32_t>> by_records = every_agent_asks();
        ASSERT_EQ(by_spots.size(), by_records.size());
        const size_t per_search = by_spots.size() / searches.size();
        for (size_t i = 0; i < by_spots.size(); ++i)
            EXPECT_EQ(by_spots[i], by_records[i]) << searches[i / per_search].what << ", asker " << i % per_search;
        for (size_t s = 0; s < searches.size(); ++s) {
            size_t found = 0;
            for (size_t i = s * per_search; i < (s + 1) * per_search; ++i)
                found += !by_records[i].empty() && by_records[i].front() >= 0 ? 1 : 0;
            EXPECT_GT(found, 0U) << searches[s].what << ": the crowd has men to find";
        }
    }
};

TEST_F(AiTargetsTest, MeleeTargetWeighsDistanceWeaponsAttackersAndFlight)
{
    // Each case: the agent at the origin, enemy A and enemy B on the +y
    // axis; the margins exceed the 20 % random share.
    struct Enemy {
        float distance;
        bool archer;
        bool rides;
        int32_t attackers;
        bool flees;
    };
    struct Case {
        const char* what;
        bool agent_rides;
        Enemy a;
        Enemy b;
        bool a_wins;
    };
    const Case cases[] = {
        {"the nearer enemy", false, {2, false, false, 0, false}, {6, false, false, 0, false}, true},
        {"an archer counts half again", false, {2, false, false, 0, false}, {2.5f, true, false, 0, false}, false},
        {"an enemy many fight counts less", false, {2, false, false, 4, false}, {3, false, false, 0, false}, false},
        {"a fleeing enemy is left alone on foot",
         false,
         {1, false, false, 0, true},
         {5, false, false, 0, false},
         false},
        {"a rider chases a fleeing rider", true, {1, false, true, 0, true}, {25, false, false, 0, false}, true},
    };
    for (const Case& c : cases) {
        Agent& agent = add_fighter(kOwnTeam, 0.0f, 0.0f);
        if (c.agent_rides)
            mount(agent);
        Agent* enemies[2] = {};
        const Enemy* specs[2] = {&c.a, &c.b};
        for (int32_t i = 0; i < 2; ++i) {
            const Enemy& e = *specs[i];
            Agent& enemy = add_fighter(kEnemyTeam, 0.0f, e.distance);
            if (e.archer)
                give_bow(enemy);
            if (e.rides)
                mount(enemy);
            enemy.attacker_count = e.attackers;
            if (e.flees)
                enemy.ai.behaviour = kBehaviourRunAway;
            enemies[i] = &enemy;
        }
        list_enemies(agent, {enemies[0], enemies[1]});
        for (int32_t draw = 0; draw < 20; ++draw)
            EXPECT_EQ(agent.choose_melee_target(), (c.a_wins ? enemies[0] : enemies[1])->id()) << c.what;
        the_mission().agent_pool.clear();
    }
}

TEST_F(AiTargetsTest, WithoutListedEnemiesTheNearestEnemyHumanOfTheMissionIsTaken)
{
    Agent& agent = add_fighter(kOwnTeam, 0.0f, 0.0f);
    add_fighter(kOwnTeam, 1.0f, 0.0f);  // a friend nearer than any enemy
    add_fighter(kEnemyTeam, 7.0f, 0.0f);
    const Agent& near = add_fighter(kEnemyTeam, 0.0f, -4.0f);
    add_agent(kAgentHorse, kEnemyTeam).position = core::Vec4{0.5f, 0.0f, 0.0f, 0.0f};
    Agent& dead = add_fighter(kEnemyTeam, 0.0f, 2.0f);
    dead.status = kAgentKilled;
    EXPECT_EQ(agent.choose_melee_target(), near.id());
    EXPECT_EQ(agent.choose_ranged_target(), near.id()) << "no listed enemy in sight either";
    EXPECT_EQ(agent.choose_best_listed_enemy(), -1);

    the_mission().agent_pool.clear();
    Agent& alone = add_fighter(kOwnTeam, 0.0f, 0.0f);
    EXPECT_EQ(alone.choose_melee_target(), -1);
}

// The listed enemies only narrow the search for the nearest enemy: a list
// made a while ago (men have moved, died or changed sides since) never
// hides a nearer enemy, and of two equally near the lower id wins.
TEST_F(AiTargetsTest, TheNearestEnemyHumanIsFoundWhateverTheListHolds)
{
    enum class Winner { listed, other, lower_id };
    struct Case {
        const char* what;
        float listed_y;  // the listed man, on the +y axis
        int32_t listed_team;
        bool listed_alive;
        bool listed_befriended;  // the archer's own relation to him overridden as friendly
        float other_y;           // an enemy left off the list, on the -y axis
        Winner winner;
    };
    const Case cases[] = {
        {"the listed enemy is the nearest", 3.0f, kEnemyTeam, true, false, 8.0f, Winner::listed},
        {"an unlisted enemy came nearer", 20.0f, kEnemyTeam, true, false, 5.0f, Winner::other},
        {"the listed man is a friend now", 1.0f, kOwnTeam, true, false, 6.0f, Winner::other},
        {"the archer befriended the listed man of the enemy team", 1.0f, kEnemyTeam, true, true, 6.0f, Winner::other},
        {"the listed enemy has fallen", 1.0f, kEnemyTeam, false, false, 6.0f, Winner::other},
        {"both as near", 4.0f, kEnemyTeam, true, false, 4.0f, Winner::lower_id},
    };
    for (const Case& c : cases) {
        Agent& archer = add_fighter(kOwnTeam, 0.0f, 0.0f);
        give_bow(archer);
        add_fighter(kOwnTeam, 0.5f, 0.5f);  // a friend nearer than any enemy
        const Agent& other = add_fighter(kEnemyTeam, 0.0f, -c.other_y);
        Agent& listed = add_fighter(c.listed_team, 0.0f, c.listed_y);
        if (!c.listed_alive)
            listed.status = kAgentKilled;
        if (c.listed_befriended)
            archer.set_relation_override(listed.id(), kRelationFriendly);
        list_enemies(archer, {&listed});
        // Nobody is in sight here, so the choice falls back to the nearest enemy.
        const int32_t expected = c.winner == Winner::listed  ? listed.id()
                                 : c.winner == Winner::other ? other.id()
                                                             : std::min(listed.id(), other.id());
        EXPECT_EQ(archer.choose_ranged_target(), expected) << c.what;
        the_mission().agent_pool.clear();
    }
}

// While the agents step, the search for the nearest enemy walks the
// agents' compact spots instead of their records (only the hostile teams'
// lists of them, while those are complete): for every agent of a crowd it
// finds exactly what the walk over the records finds, also in the rounds
// where, after the spots were copied, men change sides and new men join
// (whom the team lists do not hold: every spot is walked then).
TEST_F(AiTargetsTest, TheNearestEnemySearchOverSpotsFindsWhatTheRecordsGive)
{
    Mission& m = the_mission();
    std::mt19937 draw(49);
    constexpr int32_t kRounds = 8;
    for (int32_t round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        spread_crowd_and_track(draw);
        if (round % 2 == 1)
            change_sides_and_join(draw);
        expect_spots_give_what_records_give(
            {{"nearest enemy", [&m](Agent& agent) { return std::vector<int32_t>{nearest_enemy_human(agent, m)}; }}});
        m.agent_pool.clear();
    }
}

// The same for the choice of a target in reach (on foot and riding, ahead
// only or all round; for choosers of humans only without the sight check
// the spots are walked) and for the list of the nearest enemies (order,
// distances and ties as the records give; over the hostile teams' lists
// merged in id order while those are complete, and in the rounds where men
// change sides and join, over every spot).
TEST_F(AiTargetsTest, TheInReachAndNearbyEnemySearchesOverSpotsFindWhatTheRecordsGive)
{
    Mission& m = the_mission();
    constexpr uint32_t kEnemyHumans = kSeeNotFriends | kSeeNotNeutrals | kSeeHumansOnly;
    const Reach reaches[] = {
        {"enemy humans within 5 m", 5.0f, kEnemyHumans},
        {"enemy humans ahead within 40 m", 40.0f, kEnemyHumans | kSeeInFront},
        {"enemy humans exactly 3 m away or nearer", 3.0f, kEnemyHumans},
        {"any human but enemies within 4 m", 4.0f, kSeeNotEnemies | kSeeHumansOnly},
        {"horses within 6 m (records)", 6.0f, kSeeHorsesOnly},
    };
    std::mt19937 draw(4949);
    constexpr int32_t kRounds = 6;
    for (int32_t round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        spread_crowd_and_track(draw);
        if (round % 2 == 1)
            change_sides_and_join(draw);
        std::vector<Search> searches;
        for (const Reach& r : reaches)
            searches.push_back(in_reach(r));
        searches.push_back({"nearby enemies", nearby_enemies});
        expect_spots_give_what_records_give(searches);
        m.agent_pool.clear();
    }
}

// The count of friends in an archer's line of fire, over the spots while
// the agents step: for every man of a moving crowd shooting at others of
// it, the same sum, bit for bit, as the walk over the records, also where
// a low `enough` stops it early.
TEST_F(AiTargetsTest, TheFriendsInTheLineOfFireCountOverSpotsGivesWhatTheRecordsGive)
{
    Mission& m = the_mission();
    std::mt19937 draw(494949);
    constexpr int32_t kRounds = 6;
    constexpr int32_t kTargets = 4;
    for (int32_t round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        spread_crowd_and_track(draw, true);
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            if (m.get_agent(id).is_human())
                give_bow(m.get_agent(id));
        const auto sums = [&m](float enough) {
            return [&m, enough](Agent& archer) {
                std::vector<int32_t> found;
                for (int32_t k = 1; k <= kTargets; ++k) {
                    const int32_t id = (archer.id() + k * 37) % m.agent_pool.count_in_use();
                    if (!m.is_live_agent(id))
                        continue;
                    const float sum = friends_in_line_of_fire(archer, m.get_agent(id), enough);
                    found.push_back(sum > 0.0f ? std::bit_cast<int32_t>(sum) : -1);
                }
                return found;
            };
        };
        expect_spots_give_what_records_give({{"every friend", sums(std::numeric_limits<float>::max())},
                                             {"friends until the shot is blocked", sums(0.9f)},
                                             {"friends until any counts", sums(0.0f)}});
        m.agent_pool.clear();
    }
}

// The crowd a melee soldier weighs, over the spots while the agents step:
// for every agent of a crowd (riders, horses, the fallen, men whose own
// relations are overridden, men of no team), the same enemy and friend
// sums, bit for bit, and the same close enemies as the walk over the
// records; also after men fall (through their death, which copies them
// again), change sides and join.
TEST_F(AiTargetsTest, TheCrowdWeightsOverSpotsAreTheRecordsWeightsBitForBit)
{
    Mission& m = the_mission();
    std::mt19937 draw(4900049);
    constexpr int32_t kRounds = 6;
    const auto weights = [&m](Agent& agent) {
        const Crowd crowd = weigh_crowd(agent, m);
        // First whether he weighs anybody at all.
        const float all = crowd.enemy_weight + crowd.friend_weight;
        return std::vector<int32_t>{all > 0.0f ? std::bit_cast<int32_t>(all) : -1,
                                    crowd.last_close_enemy,
                                    crowd.close_enemies,
                                    std::bit_cast<int32_t>(crowd.enemy_weight),
                                    std::bit_cast<int32_t>(crowd.friend_weight),
                                    std::bit_cast<int32_t>(crowd.enemy_vector.x),
                                    std::bit_cast<int32_t>(crowd.enemy_vector.y),
                                    std::bit_cast<int32_t>(crowd.enemy_vector.z),
                                    std::bit_cast<int32_t>(crowd.friend_vector.x),
                                    std::bit_cast<int32_t>(crowd.friend_vector.y),
                                    std::bit_cast<int32_t>(crowd.friend_vector.z)};
    };
    int32_t fell = 0;
    for (int32_t round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        spread_crowd_and_track(draw, true);
        // The helper's men fell and left without a copy, which the mission
        // never does within the loops: the spots are copied afresh.
        m.agent_spots.track(m.agent_pool);
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id)) {
            Agent& man = m.get_agent(id);
            if (man.is_alive() && draw() % 8 == 0) {
                man.die(-1, 0);
                fell += man.is_alive() ? 0 : 1;
            }
        }
        if (round % 2 == 1)
            change_sides_and_join(draw);
        expect_spots_give_what_records_give({{"crowd weights", weights}});
        m.agent_pool.clear();
    }
    EXPECT_GT(fell, 0) << "men fell after their spots were copied";
}

// Whether friends block a shot is found on the friendly teams' lists of
// spots where they tell it, team after team instead of in id order: in two
// or three armies (the third team friendly, neutral or hostile to the
// others, the armies' ids interleaved), in a crowd of every relation with
// men of no listed team, overrides, riders, runners, the fallen and the
// freed, and in that crowd once men changed sides (the lists no longer
// tell), every man's answer for a shot at each of a few others is the
// plain walk's (its sum passing 0.9), blocked and clear alike.
TEST_F(AiTargetsTest, TheFriendsBlockingAShotFoundOnTheTeamListsAreThePlainWalks)
{
    Mission& m = the_mission();
    std::mt19937 draw(6060606);
    constexpr int32_t kShotsEach = 6;
    constexpr float kBlocked = 0.9f;
    int32_t blocked = 0;
    int32_t clear = 0;
    const auto every_man_shoots = [&] {
        std::vector<int32_t> ids;
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            ids.push_back(id);
        for (const int32_t a : ids) {
            const Agent& archer = m.get_agent(a);
            if (!archer.is_alive() || !archer.is_human())
                continue;
            for (int32_t shot = 0; shot < kShotsEach; ++shot) {
                const Agent& target = m.get_agent(ids[draw() % ids.size()]);
                const float speed = 40.0f + static_cast<float>(draw() % 30);  // m/s, as bows shoot
                FireBlockers none;
                const bool answer = friends_block_shot(archer, target, speed, none);
                const bool plain = !(friends_in_line_of_fire_at(archer, target, speed, kBlocked) <= kBlocked);
                ASSERT_EQ(answer, plain) << "man " << a << " at " << target.id();
                blocked += answer ? 1 : 0;
                clear += answer ? 0 : 1;
            }
        }
    };
    constexpr int32_t kRounds = 3;
    for (int32_t round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        for (const int32_t teams : {2, 3}) {
            spread_companies_and_track(draw, teams);
            every_man_shoots();
            m.agent_spots.stop_tracking();
            m.agent_pool.clear();
        }
        spread_crowd_and_track(draw, true);
        // The helper's men fell and left without a copy, which the mission
        // never does within the loops: the spots are copied afresh.
        m.agent_spots.track(m.agent_pool);
        every_man_shoots();
        change_sides_and_join(draw);
        every_man_shoots();
        m.agent_spots.stop_tracking();
        m.agent_pool.clear();
    }
    EXPECT_GT(blocked, 0) << "men in close order screen each other's shots";
    EXPECT_GT(clear, 0) << "and the men in front shoot clear";
}

// A choice that weighs target after target first weighs the friends who
// blocked its last blocked shot: for every man of a company of archers in
// ranks (a little out of line, some moving, some fallen) asking about the
// enemy company before it in a drawn order, with and without the spots,
// every answer is the plain walk's (its sum passing 0.9), also where a
// friend remembered from any of the last blocked shots fell, stepped aside
// or his id was freed between two targets, or the archer stepped aside.
TEST_F(AiTargetsTest, TheFriendsBlockingAShotWithRememberedBlockersAreThePlainWalks)
{
    Mission& m = the_mission();
    std::mt19937 draw(4949049);
    const auto jitter = [&draw](float span) { return span * (static_cast<float>(draw() % 1001) / 500.0f - 1.0f); };
    constexpr int32_t kRounds = 6;
    constexpr int32_t kRanks = 4;
    constexpr int32_t kFiles = 8;
    constexpr float kBlocked = 0.9f;
    int32_t blocked_while_remembering = 0;
    int32_t clear = 0;
    for (int32_t round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        std::vector<int32_t> enemies;
        for (int32_t rank = 0; rank < kRanks; ++rank)
            for (int32_t file = 0; file < kFiles; ++file) {
                Agent& archer = add_fighter(kOwnTeam, static_cast<float>(file) + jitter(0.3f),
                                            static_cast<float>(rank) + jitter(0.3f));
                give_bow(archer);
                if (draw() % 3 == 0)
                    archer.smoothed_velocity = {jitter(2.0f), jitter(2.0f), 0.0f};
                if (draw() % 12 == 0)
                    archer.status = kAgentKilled;
                const Agent& enemy = add_fighter(kEnemyTeam, jitter(12.0f) + 4.0f, 20.0f + jitter(8.0f));
                enemies.push_back(enemy.id());
            }
        if (round % 2 == 0)
            m.agent_spots.track(m.agent_pool);
        for (int32_t a = m.agent_pool.first_live_index(); a < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(a)) {
            Agent& archer = m.get_agent(a);
            if (archer.team != kOwnTeam || !archer.is_alive())
                continue;
            const float speed = 40.0f + static_cast<float>(draw() % 30);  // m/s, as bows shoot
            std::shuffle(enemies.begin(), enemies.end(), draw);
            FireBlockers blockers;
            for (const int32_t t : enemies) {
                if (!m.is_live_agent(t))
                    continue;
                const Agent& target = m.get_agent(t);
                const bool remembering = blockers.count > 0;
                const bool plain = !(friends_in_line_of_fire_at(archer, target, speed, kBlocked) <= kBlocked);
                const bool answer = friends_block_shot(archer, target, speed, blockers);
                ASSERT_EQ(answer, plain) << "archer " << a << " at " << t;
                blocked_while_remembering += remembering && answer ? 1 : 0;
                clear += answer ? 0 : 1;
                if (blockers.count > 0 && draw() % 16 == 0) {
                    const int32_t gone = blockers.ids[draw() % static_cast<uint32_t>(blockers.count)];
                    if (gone != a && m.is_live_agent(gone)) {
                        if (draw() % 2 == 0)
                            m.get_agent(gone).status = kAgentKilled;
                        else
                            ASSERT_TRUE(m.agent_pool.free(gone));
                    }
                }
                // The lines kept with the remembered friends hold only
                // while they and the archer stand where they stood.
                if (blockers.count > 0 && draw() % 6 == 0) {
                    const int32_t kept = blockers.ids[draw() % static_cast<uint32_t>(blockers.count)];
                    const int32_t moved = draw() % 4 == 0 ? a : kept;
                    if (m.is_live_agent(moved)) {
                        Agent& man = m.get_agent(moved);
                        man.position.x += jitter(0.4f);
                        man.position.y += jitter(0.4f);
                        m.agent_spots.copy(m.agent_pool, man);
                    }
                }
            }
        }
        m.agent_spots.stop_tracking();
        m.agent_pool.clear();
    }
    EXPECT_GT(blocked_while_remembering, 0) << "the rear ranks' shots are screened by the men who screened the last";
    EXPECT_GT(clear, 0) << "and the front rank's are clear";
}

// The searches that walk one team's list of spots in chunks, passing over
// the chunks that lie out of reach, find on a wide field of companies what
// the walks over the records find: the nearest enemy, the target in reach
// (on foot and riding, all round and ahead, near and far) and the list of
// the nearest enemies, ties and order included; also where men ran far
// after the spots were copied.
TEST_F(AiTargetsTest, TheSearchesOverChunksOfSpotsFindWhatTheRecordsGiveOnAWideField)
{
    Mission& m = the_mission();
    constexpr uint32_t kEnemyHumans = kSeeNotFriends | kSeeNotNeutrals | kSeeHumansOnly;
    const Reach reaches[] = {
        {"enemy humans within 300 m", 300.0f, kEnemyHumans},
        {"enemy humans ahead within 40 m", 40.0f, kEnemyHumans | kSeeInFront},
        {"enemy humans within 6 m", 6.0f, kEnemyHumans},
        {"friends within 300 m", 300.0f, kSeeNotEnemies | kSeeNotNeutrals | kSeeHumansOnly},
    };
    std::mt19937 draw(490049);
    constexpr int32_t kRounds = 6;
    for (int32_t round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        spread_companies_and_track(draw, 2 + round % 2);
        std::vector<Search> searches;
        searches.push_back(
            {"nearest enemy", [&m](Agent& agent) { return std::vector<int32_t>{nearest_enemy_human(agent, m)}; }});
        for (const Reach& r : reaches)
            searches.push_back(in_reach(r));
        searches.push_back({"nearby enemies", nearby_enemies});
        expect_spots_give_what_records_give(searches);
        m.agent_pool.clear();
    }
}

TEST_F(AiTargetsTest, BestListedEnemyIsNearAndLittleEngaged)
{
    Agent& agent = add_fighter(kOwnTeam, 0.0f, 0.0f);
    Agent& near_busy = add_fighter(kEnemyTeam, 0.0f, 2.0f);
    Agent& farther_free = add_fighter(kEnemyTeam, 0.0f, 3.0f);
    list_enemies(agent, {&near_busy, &farther_free});
    EXPECT_EQ(agent.choose_best_listed_enemy(), near_busy.id());
    near_busy.attacker_count = 3;  // 40 / 10 against 28.6 / 7
    EXPECT_EQ(agent.choose_best_listed_enemy(), farther_free.id());
}

TEST_F(AiTargetsTest, ARiderPrefersTheEnemyInFrontOnFootTheNearestCounts)
{
    struct Case {
        const char* what;
        bool rides;
        bool ahead_wins;
    };
    const Case cases[] = {
        {"a rider: 20 m ahead beats 10 m aside", true, true},
        {"on foot: 10 m aside beats 20 m ahead", false, false},
    };
    for (const Case& c : cases) {
        Agent& agent = add_fighter(kOwnTeam, 0.0f, 0.0f);
        agent.frame.f = core::Vec4{0.0f, 1.0f, 0.0f, 0.0f};
        if (c.rides)
            mount(agent);
        const Agent& ahead = add_fighter(kEnemyTeam, 0.0f, 20.0f);
        const Agent& aside = add_fighter(kEnemyTeam, 10.0f, 0.0f);
        add_fighter(kOwnTeam, 0.0f, 3.0f);  // friends are no targets
        const int32_t chosen = agent.choose_target_in_range(300.0f, kSeeNotFriends | kSeeNotNeutrals | kSeeHumansOnly);
        EXPECT_EQ(chosen, c.ahead_wins ? ahead.id() : aside.id()) << c.what;
        EXPECT_EQ(agent.choose_target_in_range(5.0f, kSeeNotFriends | kSeeNotNeutrals | kSeeHumansOnly), -1) << c.what;
        the_mission().agent_pool.clear();
    }
}

TEST_F(AiTargetsTest, FormationPlacesFollowSpacingFacingAndMount)
{
    struct Case {
        const char* what;
        int32_t spacing;
        core::Vec4 facing;
        bool rides;
        float side;
        float depth;
        float x;
        float y;
    };
    const Case cases[] = {
        {"tight ranks facing +y", 1, {0, 1, 0, 0}, false, 2.0f, -1.0f, 10.0f + 1.4f, 20.0f - 0.7f},
        {"normal spacing facing +y", 4, {0, 1, 0, 0}, false, 2.0f, -1.0f, 12.0f, 19.0f},
        {"wide spacing facing +x", 5, {1, 0, 0, 0}, false, 2.0f, -1.0f, 10.0f - 1.65f, 20.0f - 3.3f},
        {"widest spacing", 6, {0, 1, 0, 0}, false, 1.0f, 0.0f, 12.5f, 20.0f},
        {"a rider needs more room", 4, {0, 1, 0, 0}, true, 2.0f, -1.0f, 10.0f + 3.2f, 20.0f - 1.6f},
    };
    for (const Case& c : cases) {
        Agent& agent = add_fighter(kOwnTeam, 0.0f, 0.0f);
        if (c.rides)
            mount(agent);
        Division& division = agent.get_formation_division();
        division.spacing = c.spacing;
        division.facing = c.facing;
        division.target_position = core::Vec4{10.0f, 20.0f, 5.0f, 0.0f};
        agent.ai.formation_offset = {c.side, c.depth, 0.0f, 0.0f};
        core::Vec4 place;
        agent.get_formation_position(place);
        EXPECT_NEAR(place.x, c.x, 1e-4f) << c.what;
        EXPECT_NEAR(place.y, c.y, 1e-4f) << c.what;
        EXPECT_FLOAT_EQ(place.z, 0.0f) << c.what << ": the ground below (none here)";
        the_mission().agent_pool.clear();
    }
}

}  // namespace
}  // namespace zyn::mission
