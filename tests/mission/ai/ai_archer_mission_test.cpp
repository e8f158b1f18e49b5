// An AI archer of a started battle facing an enemy across open ground,
// left to the mission's own frame: the behaviour, movement and decision
// layers think for it on their timers, its decisions reach its controls
// after the reaction delay, the Sample's animations draw the bow and the
// arrows leave the quiver as missiles.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <vector>

#include "core/math/math_constants.h"
#include "core/random/crt_random.h"
#include "mission/agent/combat/hit.h"
#include "mission/ai/ai_crowd.h"
#include "mission/ai/ai_decisions.h"
#include "mission/ai/ai_sample_battle_fixture.h"
#include "mission/mission.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "mission/teams/team_relations.h"
#include "script/items/item_kind.h"

namespace zyn::mission {
namespace {

constexpr int32_t kMainParty = 3;
constexpr int32_t kEnemyParty = 5;
constexpr float kAiArcherMissionFrame = 1.0f / 60.0f;
constexpr int32_t kRangedBehaviour = 5;
using core::kPi;
constexpr int32_t kAiAlarmed = 0x1;  // the AI's alarm bit (AgentAi::ai_flags)

class AiArcherMissionTest : public SampleBattleAiTest {
protected:
    // A battle of `ours` men on team 0 and `theirs` on team 1, each side's
    // men in `m_ours` and `m_theirs`.
    void start(int32_t ours, int32_t theirs = 1)
    {
        campaign().parties = {
            {kMainParty, {.stacks = {{kSoldier, ours, 0, 0, 0}}}},
            {kEnemyParty, {.stacks = {{kSoldier, theirs, 0, 0, 0}}}},
        };
        the_mission().prepare(0, 0, 0, 0, {-1, kEnemyParty}, 0, 1);
        the_mission().start();
        the_mission().get_team_relations(0).relations[1] = kRelationHostile;
        the_mission().get_team_relations(1).relations[0] = kRelationHostile;
        m_ours = humans_of_team(0);
        m_theirs = humans_of_team(1);
        ASSERT_EQ(static_cast<int32_t>(m_ours.size()), ours);
        ASSERT_EQ(static_cast<int32_t>(m_theirs.size()), theirs);
    }

    // Four archers in a line, shooting at four swordsmen 28 m off who
    // charge them.
    void start_charge_at_archers()
    {
        start(4, 4);
        ASSERT_FALSE(HasFatalFailure());
        for (size_t i = 0; i < m_ours.size(); ++i) {
            arm(*m_ours[i], "itm_hunting_bow", "itm_field_arrows", 8.0f + 1.5f * static_cast<float>(i), 2.0f, 0.0f);
            set_shooting_at(*m_ours[i], *m_theirs[i]);
        }
        for (size_t i = 0; i < m_theirs.size(); ++i) {
            arm(*m_theirs[i], "itm_arming_sword", nullptr, 8.0f + 1.5f * static_cast<float>(i), 30.0f, kPi);
            m_theirs[i]->ai.ai_flags |= kAiAlarmed;
        }
    }

    // Five archers in two ranks, the front screening the rear from part of
    // the field, shooting at four swordsmen who charge them; the last
    // swordsman stands beyond sight.
    void start_two_ranks_of_archers()
    {
        start(5, 4);
        ASSERT_FALSE(HasFatalFailure());
        for (size_t i = 0; i < m_ours.size(); ++i) {
            const float x = 8.0f + 1.2f * static_cast<float>(i % 3);
            const float y = i < 3 ? 2.0f : 5.0f;
            arm(*m_ours[i], "itm_hunting_bow", "itm_field_arrows", x, y, 0.0f);
            set_shooting_at(*m_ours[i], *m_theirs[i % m_theirs.size()]);
        }
        for (size_t i = 0; i < m_theirs.size(); ++i) {
            const float y = i + 1 < m_theirs.size() ? 30.0f : 340.0f;
            arm(*m_theirs[i], "itm_arming_sword", nullptr, 4.0f + 5.0f * static_cast<float>(i), y, kPi);
            m_theirs[i]->ai.ai_flags |= kAiAlarmed;
        }
    }

    // The line-of-fire test written out plainly: a rider's arc, the sight
    // line, then the whole sum of the friends' weights against the limit.
    static int32_t plain_line_of_fire(Agent& asker, int32_t target)
    {
        constexpr float kBlockedSum = 0.9f;
        Mission& m = the_mission();
        if (!m.is_live_agent(target))
            return kFireNotInSight;
        if (shooter_state(asker).outside_arc)
            return kFireWrongAngle;
        if (!asker.has_line_of_sight(target, nullptr))
            return kFireNotInSight;
        return friends_in_line_of_fire(asker, m.get_agent(target)) > kBlockedSum ? kFireNearAllies : kFireInSight;
    }

    // Six seconds of the battle's frames; after each frame's animation
    // step, ask(asker, others) for every alive human and the ids of every
    // other live agent.
    void run_every_man_asking_at_every_other(
        const std::function<void(Agent& asker, const std::vector<int32_t>& others)>& ask)
    {
        Mission& m = the_mission();
        m.update_listener = [&m, &ask](MissionUpdateStep step) {
            if (step != MissionUpdateStep::animation)
                return;
            for (int32_t a = m.agent_pool.first_live_index(); a < m.agent_pool.count_in_use();
                 m.agent_pool.next_live_index(a)) {
                Agent& asker = m.get_agent(a);
                if (!asker.is_alive() || !asker.is_human())
                    continue;
                std::vector<int32_t> others;
                for (int32_t t = m.agent_pool.first_live_index(); t < m.agent_pool.count_in_use();
                     m.agent_pool.next_live_index(t))
                    if (t != a)
                        others.push_back(t);
                ask(asker, others);
            }
        };
        for (int32_t frame = 0; frame < 60 * 6 && !HasFailure(); ++frame)
            m.update(kAiArcherMissionFrame, false);
        m.update_listener = nullptr;
    }

    // Twelve seconds of the battle's frames, check() called after each
    // loop of the agents' steps (while their spots still hold them).
    void run_charge_checking_each_loop(const std::function<void()>& check)
    {
        Mission& m = the_mission();
        m.update_listener = [&check](MissionUpdateStep step) {
            if (step == MissionUpdateStep::horses || step == MissionUpdateStep::animation)
                check();
        };
        for (int32_t frame = 0; frame < 60 * 12 && !HasFailure(); ++frame)
            m.update(kAiArcherMissionFrame, false);
        m.update_listener = nullptr;
    }

    static void arm(Agent& agent, const char* weapon, const char* ammunition, float x, float y, float yaw)
    {
        for (script::ItemSlot& slot : agent.items)
            slot = script::ItemSlot();
        agent.items[0] = script::ItemSlot(script::find_item_kind_by_id(weapon));
        if (ammunition)
            agent.items[1] = script::ItemSlot(script::find_item_kind_by_id(ammunition), 0);
        agent.wielded = {0, -1};
        place_ai(agent, x, y, yaw);
    }

    // A swordsman who stays where he is put and fights nobody.
    static void arm_bystander(Agent& agent, float x, float y, float yaw)
    {
        arm(agent, "itm_arming_sword", nullptr, x, y, yaw);
        agent.ai.behaviour = 0;
        agent.ai.behaviour_period = 1.0e6f;
        agent.ai.movement_period = 1.0e6f;
        agent.ai.fight = 0;
    }

    // Shooting at the enemy as behaviour selection leaves an archer that
    // sees one: behaviour "ranged", the enemy its behaviour and combat target.
    static void set_shooting_at(Agent& archer, const Agent& enemy)
    {
        archer.ai.ai_flags |= kAiAlarmed;
        archer.ai.behaviour = kRangedBehaviour;
        archer.ai.behaviour_target_agent = enemy.id();
        archer.ai.combat_target = enemy.id();
        archer.ai.behaviour_period = 1.0e6f;
        archer.ai.movement_period = 0.0f;
    }

    std::vector<Agent*> m_ours;
    std::vector<Agent*> m_theirs;
};

TEST_F(AiArcherMissionTest, AnAiArcherLoosesArrowsAtAnEnemyFortyMetresAwayWithinSeconds)
{
    struct Case {
        const char* what;
        int32_t archers;  // side by side in a rank 1.5 m apart, the enemy ahead of the middle one
    };
    const Case cases[] = {
        {"a lone archer", 1},
        {"a rank of archers", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start(c.archers);
        ASSERT_FALSE(HasFatalFailure());
        const std::vector<Agent*> archers = m_ours;
        Agent& enemy = *m_theirs[0];
        arm_bystander(enemy, 10.0f, 42.0f, kPi);  // facing -y, standing
        int32_t quivers = 0;
        for (size_t i = 0; i < archers.size(); ++i) {
            const float x = 10.0f + 1.5f * (static_cast<float>(i) - static_cast<float>(archers.size() / 2));
            arm(*archers[i], "itm_hunting_bow", "itm_field_arrows", x, 2.0f, 0.0f);  // facing +y
            set_shooting_at(*archers[i], enemy);
            quivers += archers[i]->count_ammo();
        }
        ASSERT_GT(quivers, 0);
        constexpr int32_t kFrames = 60 * 8;
        int32_t in_flight = 0;
        for (int32_t frame = 0; frame < kFrames; ++frame) {
            the_mission().update(kAiArcherMissionFrame, false);
            in_flight = std::max(in_flight, the_mission().missile_pool.live_count());
        }
        int32_t left = 0;
        for (const Agent* archer : archers)
            left += archer->count_ammo();
        EXPECT_GE(quivers - left, c.archers) << "every archer looses at least one arrow in 8 s";
        EXPECT_GT(in_flight, 0) << "arrows fly";
        the_mission().clear();
    }
}

// A friend who steps into the shot as the archer is about to loose makes
// him hold the drawn bow, and the arrow goes as soon as the friend has
// passed, without drawing again from the start.
TEST_F(AiArcherMissionTest, AnArcherHoldsTheDrawWhileAFriendStandsInTheShot)
{
    start(2);
    ASSERT_FALSE(HasFatalFailure());
    Agent& archer = *m_ours[0];
    Agent& friend_ = *m_ours[1];
    Agent& enemy = *m_theirs[0];
    arm_bystander(enemy, 10.0f, 32.0f, kPi);
    arm_bystander(friend_, 30.0f, 2.0f, 0.0f);  // well out of the way
    arm(archer, "itm_hunting_bow", "itm_field_arrows", 10.0f, 2.0f, 0.0f);
    set_shooting_at(archer, enemy);
    const int32_t quiver = archer.count_ammo();
    // Until the aim is about to be done.
    int32_t frame = 0;
    for (; frame < 60 * 10; ++frame) {
        the_mission().update(kAiArcherMissionFrame, false);
        if (archer.ai.combat_state == kCombatPreparing && archer.ai.aim_timer.get_elapsed_seconds() > -0.1f)
            break;
    }
    ASSERT_EQ(archer.ai.combat_state, kCombatPreparing) << "the archer draws within 10 s";
    ASSERT_EQ(archer.count_ammo(), quiver);
    // A friend right in the shot, 5 m ahead, for 1 s.
    friend_.position = archer.position + (enemy.position - archer.position) * 0.2f;
    friend_.snap_to_ground(false);
    for (int32_t i = 0; i < 60; ++i)
        the_mission().update(kAiArcherMissionFrame, false);
    EXPECT_EQ(archer.ai.combat_state, kCombatPreparing) << "he holds the draw";
    EXPECT_EQ(archer.count_ammo(), quiver) << "and does not shoot his friend";
    // The friend steps aside: the arrow goes well before a new draw could end.
    friend_.position.x += 20.0f;
    friend_.snap_to_ground(false);
    for (int32_t i = 0; i < 60 && archer.count_ammo() == quiver; ++i)
        the_mission().update(kAiArcherMissionFrame, false);
    EXPECT_EQ(archer.count_ammo(), quiver - 1) << "he looses within a second of the way clearing";
}

// A blow that makes a drawing archer flinch stops his weapon use: the bow
// he was bending springs back straight, the frame his weapon use stops.
TEST_F(AiArcherMissionTest, AFlinchThatStopsTheDrawUnbendsTheBow)
{
    constexpr int32_t kFlinch = 384;  // upper body, priority 80
    start(1);
    ASSERT_FALSE(HasFatalFailure());
    Agent& archer = *m_ours[0];
    Agent& enemy = *m_theirs[0];
    arm_bystander(enemy, 10.0f, 32.0f, kPi);
    arm(archer, "itm_hunting_bow", "itm_field_arrows", 10.0f, 2.0f, 0.0f);
    set_shooting_at(archer, enemy);
    resources::MetaMesh* bow = archer.item_meshes[0];
    ASSERT_NE(bow, nullptr);
    ASSERT_NE(bow->get_mesh(0, 0), nullptr);
    // The Sample's bow is drawn still; its string gets two key frames to
    // bend through, as a module's animated bow has.
    resources::Mesh& string = *bow->get_mesh(0, 0);
    resources::VertexAnimKeys& keys = string.geometry_owner().anim_keys;
    keys.frames.resize(2);
    keys.times = {0, 100};
    keys.count = 2;
    for (int32_t frame = 0; frame < 60 * 10 && string.target_anim_time <= 0.0f; ++frame)
        the_mission().update(kAiArcherMissionFrame, false);
    ASSERT_GT(string.target_anim_time, 0.0f) << "the bow bends within 10 s";
    ASSERT_TRUE(archer.set_action(kUpperChannel, kFlinch));
    the_mission().update(kAiArcherMissionFrame, false);
    EXPECT_EQ(archer.channels[kUpperChannel].action, kFlinch);
    EXPECT_FLOAT_EQ(string.target_anim_time, 0.0f) << "the stopped draw leaves the bow straight";
}

// An archer whose target stands behind a friend turns to an enemy he can
// hit rather than wait for the friend to move.
TEST_F(AiArcherMissionTest, AnArcherWhoseTargetIsBehindAFriendShootsAnotherEnemy)
{
    start(2, 2);
    ASSERT_FALSE(HasFatalFailure());
    Agent& archer = *m_ours[0];
    Agent& friend_ = *m_ours[1];
    Agent& hidden = *m_theirs[0];
    Agent& open = *m_theirs[1];
    arm_bystander(hidden, 10.0f, 27.0f, kPi);  // straight ahead, behind the friend
    arm_bystander(open, 22.0f, 30.0f, kPi);    // off to the right, in clear view
    arm_bystander(friend_, 10.0f, 8.0f, kPi);
    arm(archer, "itm_hunting_bow", "itm_field_arrows", 10.0f, 2.0f, 0.0f);
    set_shooting_at(archer, hidden);
    archer.ai.movement_period = 1.0e6f;  // he stays where he stands
    const int32_t quiver = archer.count_ammo();
    for (int32_t frame = 0; frame < 60 * 8 && archer.count_ammo() == quiver; ++frame) {
        the_mission().update(kAiArcherMissionFrame, false);
        friend_.position.x = 10.0f;  // the friend keeps his place in the line
        friend_.position.y = 8.0f;
    }
    EXPECT_EQ(archer.ai.combat_target, open.id()) << "he takes the enemy in clear view";
    EXPECT_LT(archer.count_ammo(), quiver) << "and shoots him";
}

// The target choice asks only whether the way is clear, and asks the
// friends in the shot before the sight line: in a battle left to the
// mission's frame, every man's answer for every other man is what the full
// line-of-fire test gives, through its outcomes (in sight, friends in the
// way, out of sight), also when asked as a choice asks, weighing first the
// friends who blocked his last target.
TEST_F(AiArcherMissionTest, TheClearWayAnswerIsTheFullLineOfFireTestsInSight)
{
    start_two_ranks_of_archers();
    ASSERT_FALSE(HasFatalFailure());
    std::array<int32_t, 4> outcomes{};
    int32_t blocked_while_remembering = 0;
    run_every_man_asking_at_every_other([&outcomes, &blocked_while_remembering](Agent& asker,
                                                                                const std::vector<int32_t>& others) {
        // As a target choice asks: one shooter state and one memory of
        // blockers for all his targets.
        const int32_t a = asker.id();
        const ShooterState shooter = shooter_state(asker);
        FireBlockers blockers;
        for (const int32_t t : others) {
            const bool clear = asker.is_line_of_fire_clear(t);
            const bool remembering = blockers.count > 0;
            const bool by_choice = is_line_of_fire_clear_for(asker, shooter, t, blockers);
            EXPECT_EQ(by_choice, clear) << "agent " << a << " at " << t << " weighing the friends who blocked his last";
            blocked_while_remembering += remembering && !by_choice ? 1 : 0;
            const int32_t full = asker.check_line_of_fire(t);
            ASSERT_GE(full, 0);
            ASSERT_LT(full, 4);
            ++outcomes[static_cast<size_t>(full)];
            EXPECT_EQ(clear, full == kFireInSight) << "agent " << a << " at " << t << ": " << full;
        }
    });
    EXPECT_GT(outcomes[kFireInSight], 0);
    EXPECT_GT(outcomes[kFireNearAllies], 0);
    EXPECT_GT(outcomes[kFireNotInSight], 0);
    EXPECT_GT(blocked_while_remembering, 0) << "shots screened by the friends who screened the last";
}

// A shot found blocked keeps its blockers for the target choice that
// follows it: in a battle left to the mission's frame, every man's line of
// fire at every other man, asked so, is the plain test's answer; and where
// friends block it, the choice that starts from them takes the same target
// with the same draws as a choice that starts from nothing.
TEST_F(AiArcherMissionTest, AChoiceAfterABlockedShotIsThePlainChoice)
{
    start_two_ranks_of_archers();
    ASSERT_FALSE(HasFatalFailure());
    int32_t blocked = 0;
    int32_t chosen_past_blockers = 0;
    run_every_man_asking_at_every_other(
        [&blocked, &chosen_past_blockers](Agent& asker, const std::vector<int32_t>& others) {
            const int32_t a = asker.id();
            for (const int32_t t : others) {
                FireBlockers kept;
                const int32_t keeping = check_line_of_fire_keeping(asker, t, kept);
                ASSERT_EQ(keeping, plain_line_of_fire(asker, t)) << "agent " << a << " at " << t;
                if (keeping != kFireNearAllies) {
                    EXPECT_EQ(kept.count, 0) << "agent " << a << " at " << t << ": " << keeping;
                    continue;
                }
                ++blocked;
                EXPECT_GT(kept.count, 0) << "agent " << a << " at " << t;
                const uint32_t draws = core::crt_rand_state();
                const int32_t plain = asker.choose_ranged_target();
                const uint32_t after = core::crt_rand_state();
                core::crt_set_rand_state(draws);
                EXPECT_EQ(choose_ranged_target_from(asker, kept), plain) << "agent " << a << " after " << t;
                EXPECT_EQ(core::crt_rand_state(), after) << "agent " << a << " after " << t;
                chosen_past_blockers += plain != t && plain >= 0 ? 1 : 0;
            }
        });
    EXPECT_GT(blocked, 0) << "shots blocked by friends";
    EXPECT_GT(chosen_past_blockers, 0) << "choices that moved on from a blocked target";
}

// The searches over every agent trust the agents' spots while the agents
// step: in a battle left to the mission's frame (archers shooting at
// swordsmen who charge them), after each loop of steps every alive man's
// spot (and smoothed velocity) still holds him as he is, though each man
// moved in his own step after his spot was copied.
TEST_F(AiArcherMissionTest, EveryAliveMansSpotHoldsHimAfterEachLoopOfSteps)
{
    start_charge_at_archers();
    ASSERT_FALSE(HasFatalFailure());
    Mission& m = the_mission();
    int32_t checked = 0;
    const core::Vec4 start_place = m_theirs[0]->position;
    run_charge_checking_each_loop([&m, &checked] {
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id)) {
            const Agent& agent = m.get_agent(id);
            if (!agent.is_alive() || !agent.is_human())
                continue;
            ASSERT_LT(id, m.agent_spots.size());
            const AgentSpot& spot = m.agent_spots.at(id);
            EXPECT_EQ(spot.alive_human, 1) << "agent " << id;
            EXPECT_EQ(spot.team, agent.team) << "agent " << id;
            EXPECT_TRUE(spot.position.x == agent.position.x && spot.position.y == agent.position.y &&
                        spot.position.z == agent.position.z)
                << "agent " << id;
            const core::Vec4& velocity = m.agent_spots.velocity_at(id);
            EXPECT_TRUE(velocity.x == agent.smoothed_velocity[0] && velocity.y == agent.smoothed_velocity[1] &&
                        velocity.z == agent.smoothed_velocity[2] && velocity.w == 0.0f)
                << "agent " << id;
            ++checked;
        }
    });
    EXPECT_GT(checked, 0);
    EXPECT_FALSE(m.agent_spots.tracking()) << "outside the loops the searches walk the records";
    const core::Vec4 moved = m_theirs[0]->position - start_place;
    EXPECT_GT(moved.dot3(moved), 1.0f) << "the swordsmen charge";
}

// The searches pass over a chunk of a team's list of spots by its box:
// in the same battle, after each loop of steps, every alive man his team's
// list holds lies in his chunk's box, and the least distance the box gives
// any man on the field is no more than his own from the spot.
TEST_F(AiArcherMissionTest, EveryListedMansSpotLiesInHisChunksBoxAfterEachLoopOfSteps)
{
    start_charge_at_archers();
    ASSERT_FALSE(HasFatalFailure());
    Mission& m = the_mission();
    int32_t checked = 0;
    run_charge_checking_each_loop([&m, &checked] {
        const AgentSpots& spots = m.agent_spots;
        for (int32_t team = 0; team < kRelationTeamCount; ++team) {
            const std::vector<int32_t>& ids = spots.team_ids(team);
            for (size_t i = 0; i < ids.size(); ++i) {
                const int32_t id = ids[i];
                if (!m.is_live_agent(id) || !m.get_agent(id).is_alive() || m.get_agent(id).team != team)
                    continue;
                const SpotChunk& chunk = spots.chunk(team, static_cast<int32_t>(i) / AgentSpots::kChunkSize);
                const core::Vec4& p = m.get_agent(id).position;
                EXPECT_TRUE(chunk.low.x <= p.x && p.x <= chunk.high.x && chunk.low.y <= p.y && p.y <= chunk.high.y &&
                            chunk.low.z <= p.z && p.z <= chunk.high.z)
                    << "agent " << id;
                for (int32_t a = m.agent_pool.first_live_index(); a < m.agent_pool.count_in_use();
                     m.agent_pool.next_live_index(a)) {
                    const core::Vec4 difference = p - m.get_agent(a).position;
                    EXPECT_LE(chunk.least_squared_distance(m.get_agent(a).position), difference.dot3(difference))
                        << "agent " << id << " from " << a;
                }
                ++checked;
            }
        }
    });
    EXPECT_GT(checked, 0);
}

// The crowd a melee soldier weighs walks the spots while the agents step,
// trusting them for who is an alive human and where: in a brawl of
// swordsmen left to the mission's frame, where now and then a man falls to
// a mortal blow, after each loop of steps every live agent's spot says
// alive human exactly when he is one (those who fell in the loop too), at
// his place and of his team; and each alive man's crowd over the spots
// (copied again, as the next loop does) is his crowd over the records, bit
// for bit.
TEST_F(AiArcherMissionTest, TheSpotsHoldExactlyTheAliveMenAndTheirCrowdsAfterEachLoopOfSteps)
{
    start(5, 5);
    ASSERT_FALSE(HasFatalFailure());
    for (size_t i = 0; i < m_ours.size(); ++i) {
        arm(*m_ours[i], "itm_arming_sword", nullptr, 8.0f + 1.2f * static_cast<float>(i), 2.0f, 0.0f);
        m_ours[i]->ai.ai_flags |= kAiAlarmed;
    }
    for (size_t i = 0; i < m_theirs.size(); ++i) {
        arm(*m_theirs[i], "itm_arming_sword", nullptr, 8.0f + 1.2f * static_cast<float>(i), 5.0f, kPi);
        m_theirs[i]->ai.ai_flags |= kAiAlarmed;
    }
    Mission& m = the_mission();
    const auto bits = [](const Crowd& c) {
        return std::vector<int32_t>{c.close_enemies,
                                    c.last_close_enemy,
                                    std::bit_cast<int32_t>(c.enemy_weight),
                                    std::bit_cast<int32_t>(c.friend_weight),
                                    std::bit_cast<int32_t>(c.enemy_vector.x),
                                    std::bit_cast<int32_t>(c.enemy_vector.y),
                                    std::bit_cast<int32_t>(c.enemy_vector.z),
                                    std::bit_cast<int32_t>(c.friend_vector.x),
                                    std::bit_cast<int32_t>(c.friend_vector.y),
                                    std::bit_cast<int32_t>(c.friend_vector.z)};
    };
    int32_t fallen = 0;
    int32_t crowds = 0;
    int32_t loops = 0;
    m.update_listener = [&](MissionUpdateStep step) {
        if (step != MissionUpdateStep::horses)
            return;
        // Now and then a man of either side takes a mortal blow from an
        // enemy, which fells him in his next step.
        if (++loops % 40 == 0) {
            std::vector<Agent*>& side = loops % 80 == 0 ? m_ours : m_theirs;
            std::vector<Agent*>& enemies = loops % 80 == 0 ? m_theirs : m_ours;
            const auto victim = std::find_if(side.begin(), side.end(), [](const Agent* a) { return a->is_alive(); });
            const auto attacker = std::find_if(enemies.begin(), enemies.end(),
                                               [](const Agent* a) { return a->is_alive(); });
            if (victim != side.end() && attacker != enemies.end()) {
                Hit blow;
                blow.attacker = (*attacker)->id();
                blow.damage = 1000.0f;
                blow.raw_damage = 1000.0f;
                (*victim)->keep_strongest_hit(blow);
            }
        }
        int32_t alive = 0;
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id)) {
            const Agent& agent = m.get_agent(id);
            ASSERT_LT(id, m.agent_spots.size());
            const AgentSpot& spot = m.agent_spots.at(id);
            const bool alive_human = agent.is_alive() && agent.is_human();
            alive += alive_human ? 1 : 0;
            ASSERT_EQ(spot.alive_human, alive_human ? 1 : 0) << "agent " << id;
            if (alive_human) {
                ASSERT_TRUE(spot.team == agent.team && spot.position.x == agent.position.x &&
                            spot.position.y == agent.position.y && spot.position.z == agent.position.z)
                    << "agent " << id;
            }
        }
        fallen = static_cast<int32_t>(m_ours.size() + m_theirs.size()) - alive;
        m.agent_spots.track(m.agent_pool);
        std::vector<std::vector<int32_t>> by_spots;
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id)) {
            if (m.get_agent(id).is_alive())
                by_spots.push_back(bits(weigh_crowd(m.get_agent(id), m)));
        }
        m.agent_spots.stop_tracking();
        size_t i = 0;
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id)) {
            if (m.get_agent(id).is_alive()) {
                ASSERT_EQ(by_spots[i++], bits(weigh_crowd(m.get_agent(id), m))) << "agent " << id;
            }
        }
        crowds += static_cast<int32_t>(i);
    };
    for (int32_t frame = 0; frame < 60 * 30 && !HasFailure() && fallen < 6; ++frame)
        m.update(kAiArcherMissionFrame, false);
    m.update_listener = nullptr;
    EXPECT_GE(fallen, 6) << "men fell in the brawl";
    EXPECT_GT(crowds, 0);
}

}  // namespace
}  // namespace zyn::mission
