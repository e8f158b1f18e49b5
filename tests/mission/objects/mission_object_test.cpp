/*
 * Exercises mission objects from creation to removal: animation, hit points, entry numbers,
 * expiry, riding on props, timed use, switching and sounds. Many tests load a prop kind from text,
 * add an object of it, step it by hand and then read its fields, the values its trigger traced or
 * the events the network recorded. The mission clock and the frame time given to update are
 * separate inputs, so a test has to move the clock itself before time passes for an animation or a
 * lifetime. Tests that look at entities give the mission a scene before they add objects.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "core/context/script_registers.h"
#include "mission/agent/combat/combat_controls.h"
#include "mission/mission.h"
#include "mission/objects/mission_object_fixture.h"
#include "scene/entities/entity.h"
#include "scene/sites/scene_object_file.h"
#include "script/interpreter/operand.h"

namespace zyn::mission {
namespace {

class MissionObjectStepTest : public PlacedObjectTest {
protected:
    // spr_door (kind 0): traces register `traced` in its trigger of `code`.
    void load_door(int32_t code, int32_t traced, int32_t hit_points = 0)
    {
        // The 1 that ends the first record line announces one trigger, whose code and statement
        // block follow. The block only traces a register, so each run of the trigger leaves one
        // number in the executor's trace.
        load_props("1\nspr_door 0 " + std::to_string(hit_points) + " none none 1\n" + std::to_string(code) + "\n" +
                   script::block_text({{script::kTestTrace, {register_operand(traced)}}}));
    }
    int32_t add_door(const core::Position& frame)
    {
        return the_mission().add_mission_object(kObjectAddedProp, 0, 0, frame, -1, -1);
    }
};

TEST_F(MissionObjectStepTest, AnAnimatedPropReachesItsTargetAndSignalsTheEndOnce)
{
    give_scene();
    load_door(kTriggerPropAnimationEnded, 0);
    const int32_t id = add_door(frame_at(0, 0, 0));
    MissionObject& door = the_mission().get_mission_object(id);
    ASSERT_NE(door.entity, nullptr);

    door.start_animation(2.0f, frame_at(10, 0, 0), 0.0f);
    advance_seconds(1.0f);
    door.update(1.0f);
    EXPECT_NEAR(door.current_frame.origin.x, 5.0f, 1e-4f) << "half-way after half the time";
    EXPECT_NEAR(door.entity->frame.origin.x, 5.0f, 1e-4f) << "the entity follows";
    EXPECT_TRUE(m_executor.trace.empty());

    // The clock now stands at 2.5 s, past the duration of 2 s, so position must be held at the
    // target and not run on to 12.5. The extra update afterwards would add a second id to the
    // trace if the end were signalled again.
    advance_seconds(1.5f);
    door.update(1.5f);
    door.update(0.1f);
    EXPECT_EQ(door.current_frame.origin.x, 10.0f) << "lands exactly on the target";
    EXPECT_EQ(door.animation_state, -1);
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{id})) << "the end trigger runs once, with the id in reg0";
}

TEST_F(MissionObjectStepTest, AnAnimationOfNoDurationEndsOnTheFirstStep)
{
    load_door(kTriggerPropAnimationEnded, 0);
    const int32_t id = add_door(frame_at(1, 2, 3));
    MissionObject& door = the_mission().get_mission_object(id);
    // Elapsed time and duration are both 0, so a plain ratio of the two would be 0 / 0. The object
    // still has to land on its target, and the end trigger has to run although the frame time is
    // 0.
    door.start_animation(0.0f, frame_at(4, 5, 6), 0.0f);
    door.update(0.0f);
    door.update(0.0f);
    EXPECT_EQ(door.current_frame.origin, (core::Vec4{4, 5, 6, 0}));
    EXPECT_EQ(m_executor.trace.size(), 1u);
}

TEST_F(MissionObjectStepTest, TheMovingTriggerCountsHundredthsDownOnRealStepsOnly)
{
    load_door(kTriggerPropAnimating, 1);
    const int32_t id = add_door(frame_at(0, 0, 0));
    MissionObject& door = the_mission().get_mission_object(id);
    // The trigger finds the time left in register 1: after 0.5 s of 2 s it is 1.5 s, traced as
    // 150, and after 1.5 s it is 0.5 s, traced as 50. The update of frame time 0 between them adds
    // nothing.
    door.start_animation(2.0f, frame_at(0, 10, 0), 0.0f);
    advance_seconds(0.5f);
    door.update(0.5f);
    door.update(0.0f);
    advance_seconds(1.0f);
    door.update(1.0f);
    EXPECT_EQ(m_executor.trace, (std::vector<int64_t>{150, 50})) << "no run on steps of frame time 0";
}

TEST_F(MissionObjectStepTest, ASpinTurnsTheFrameAboutItsSideAxisAndIsKept)
{
    load_door(kTriggerPropAnimationEnded, 0);
    const int32_t id = add_door(frame_at(0, 0, 0));
    MissionObject& door = the_mission().get_mission_object(id);
    // The target frame is unturned, so a landing that simply copied it would lose the spin. The
    // clock goes a second past the end to show that the turn stops at 90 degrees and stays in the
    // frame.
    door.start_animation(1.0f, frame_at(0, 0, 0), 90.0f);
    advance_seconds(2.0f);
    door.update(2.0f);
    // The sign is left open, so either direction of turning passes. The side axis is what the
    // frame turns about and therefore must not move.
    EXPECT_NEAR(std::fabs(door.current_frame.f.z), 1.0f, 1e-4f) << "forward turned a quarter about the side axis";
    EXPECT_NEAR(door.current_frame.s.x, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(door.spin_angle, 90.0f);
    EXPECT_FLOAT_EQ(door.spin_done, 90.0f);
}

TEST_F(MissionObjectStepTest, AnAnimationStartedHalfWayStartsWhereTheObjectStands)
{
    load_door(kTriggerPropAnimationEnded, 0);
    const int32_t id = add_door(frame_at(0, 0, 0));
    MissionObject& door = the_mission().get_mission_object(id);
    door.start_animation(2.0f, frame_at(10, 0, 0), 0.0f);
    advance_seconds(1.0f);
    // No update ran since the first start, so the stored frame is still at x = 0. The second start
    // must work out from the clock where the object stands, 10 * 1 / 2 = 5, or the door would jump
    // back.
    door.start_animation(1.0f, frame_at(5, 10, 0), 0.0f);
    EXPECT_NEAR(door.animation_start.origin.x, 5.0f, 1e-4f);
    // Half of the second animation's single second takes y from 0 to 5, while x stays at 5 because
    // start and target agree on it.
    advance_seconds(0.5f);
    door.update(0.5f);
    EXPECT_NEAR(door.current_frame.origin.x, 5.0f, 1e-4f);
    EXPECT_NEAR(door.current_frame.origin.y, 5.0f, 1e-4f);
    door.stop_animation();
    EXPECT_EQ(door.animation_state, -1);
    EXPECT_TRUE(m_executor.trace.empty()) << "stopping is no end";
}

// An object added at run time into a slot used before starts with its own
// kind's hit points, not with what the slot's previous object was left with.
TEST_F(MissionObjectStepTest, ObjectsAddedAtRunTimeTakeTheirKindsHitPoints)
{
    give_scene();
    load_door(kTriggerPropAnimationEnded, 0, 300);
    Mission& m = the_mission();
    const int32_t first = add_door(frame_at(0, 0, 0));
    // The odd value marks the slot, so hit points carried over to the next object would show up as
    // 5 and not 300.
    m.get_mission_object(first).hit_points = 5.0f;
    m.remove_mission_object(first, false);

    const int32_t door = add_door(frame_at(0, 0, 0));
    // The test says something about leftovers only if the same slot comes back, hence the
    // assertion that stops it otherwise.
    ASSERT_EQ(door, first) << "the freed slot is handed out again";
    EXPECT_FLOAT_EQ(m.get_mission_object(door).hit_points, 300.0f);
    EXPECT_FLOAT_EQ(m.get_mission_object(door).full_hit_points, 300.0f);

    m.get_mission_object(door).hit_points = 7.0f;
    m.remove_mission_object(door, false);
    // Kind 0 is the door's number among the prop kinds too. An item must not look there, or it
    // would get 300 hit points.
    const int32_t item = m.add_mission_object(kObjectDroppedItem, 0, 0, frame_at(0, 0, 0), -1, -1);
    ASSERT_EQ(item, door);
    EXPECT_FLOAT_EQ(m.get_mission_object(item).hit_points, kDefaultObjectHitPoints);
}

TEST_F(MissionObjectStepTest, SceneFileRecordsBecomeObjectsWithTheirHitPoints)
{
    scene::SceneObjectRecord prop;
    prop.kind = kObjectSceneProp;
    prop.name = "spr_door";
    prop.frame = frame_at(1, 2, 3);
    prop.variation_1 = 4;
    prop.variation_2 = 9;
    prop.scale = core::Vec3{2, 2, 2};
    prop.value = 250;
    // Differs from the prop only in kind and value, so the different handling of hit points comes
    // from the kind: a prop takes them from the record's value, an item gets the default.
    scene::SceneObjectRecord item = prop;
    item.kind = kObjectSceneItem;
    item.value = 100;

    MissionObject from_prop;
    from_prop.read(prop);
    EXPECT_FLOAT_EQ(from_prop.hit_points, 250.0f) << "the prop kind's, as the scene resolved it";
    EXPECT_EQ(from_prop.initial_frame.origin, (core::Vec4{1, 2, 3, 0}));
    EXPECT_EQ(from_prop.current_frame.origin, (core::Vec4{1, 2, 3, 0}));
    EXPECT_EQ(from_prop.value, 4);
    EXPECT_EQ(from_prop.second_value, 9);
    EXPECT_EQ(from_prop.scale, (core::Vec3{2, 2, 2}));
    EXPECT_FALSE(from_prop.added_in_mission);

    MissionObject from_item;
    from_item.read(item);
    EXPECT_FLOAT_EQ(from_item.hit_points, kDefaultObjectHitPoints);
}

TEST_F(MissionObjectStepTest, EntryMarkersTakeTheLowestFreeNumber)
{
    struct Case {
        std::vector<int32_t> existing;
        int32_t added;
        int32_t expected;
    };
    std::vector<int32_t> all(kEntryPointCount);
    for (int32_t i = 0; i < kEntryPointCount; ++i)
        all[static_cast<size_t>(i)] = i;
    // In the last case of the second row, 0 and 1 are taken and 2 is the new marker's own
    // provisional number, so the search ends at 3. With every number taken, 300 is clamped to 127
    // and kept.
    const Case cases[] = {
        {{}, 0, 1},                                          // its own provisional 0 counts as taken
        {{}, 5, 0},      {{0, 1, 3}, 9, 2}, {{1, 0}, 2, 3},  // a later pass finds what an earlier one passed
        {all, 300, 127},                                     // every number taken: the clamped value stays
    };
    for (const Case& c : cases) {
        Mission& m = the_mission();
        // Markers of the case before would count as taken numbers.
        m.mission_object_pool.clear();
        for (int32_t value : c.existing) {
            const int32_t id = m.mission_object_pool.allocate();
            // Existing markers are set up directly, because add_mission_object would give them
            // numbers of its own choosing instead of the ones the case lists.
            m.get_mission_object(id).init(kObjectEntryPoint, 0, value, frame_at(0, 0, 0));
        }
        const int32_t id = m.add_mission_object(kObjectEntryPoint, 0, c.added, frame_at(0, 0, 0), -1, -1);
        EXPECT_EQ(m.get_mission_object(id).value, c.expected) << "added " << c.added;
    }
}

class MissionObjectPruningTest : public PlacedObjectTest {
protected:
    // `count` timed items living `first`, `first` + 1, ... seconds; their ids in that order.
    std::vector<int32_t> add_timed_items(int32_t count, float first)
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t id = the_mission().add_mission_object(kObjectDroppedItem, 0, 0, frame_at(0, 0, 0), -1, -1);
            // The lifetimes differ by a second each, so there is one definite order of expiry.
            the_mission().get_mission_object(id).set_lifetime(first + static_cast<float>(i));
            ids.push_back(id);
        }
        return ids;
    }
};

TEST_F(MissionObjectPruningTest, OneOverTheLimitLosesTheObjectNearestItsExpiry)
{
    config::settings::battle.iMaxNumPrunableMissionObjects = 500;
    give_scene();
    Mission& m = the_mission();
    // Lifetimes run from 100 s to 600 s and the clock stands still, so no object expires. Only the
    // limit of 500 can remove one.
    const std::vector<int32_t> ids = add_timed_items(501, 100.0f);
    m.update_mission_objects(0.0f);
    EXPECT_EQ(m.mission_object_pool.live_count(), 500);
    EXPECT_FALSE(m.is_live_mission_object(ids.front())) << "the one that would expire first";
    m.update_mission_objects(0.0f);
    EXPECT_EQ(m.mission_object_pool.live_count(), 500) << "at the limit nothing more goes";
}

TEST_F(MissionObjectPruningTest, ExpiredObjectsLeaveTogetherAndServersTellThePeers)
{
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    give_scene();
    Mission& m = the_mission();
    const std::vector<int32_t> ids = add_timed_items(3, 1.0f);  // 1 s, 2 s, 3 s
    // Counts both lists, since an entity may still be pending when the objects are updated. Two of
    // the three items have expired at 2.5 s, so the sum must fall by 2.
    const int32_t entities = static_cast<int32_t>(m.scene->pending_entities.size() + m.scene->entities.size());
    advance_seconds(2.5f);
    m.update_mission_objects(0.0f);
    EXPECT_FALSE(m.is_live_mission_object(ids[0]));
    EXPECT_FALSE(m.is_live_mission_object(ids[1]));
    EXPECT_TRUE(m.is_live_mission_object(ids[2]));
    EXPECT_EQ(static_cast<int32_t>(m.scene->pending_entities.size() + m.scene->entities.size()), entities - 2)
        << "their entities left the scene";
    ASSERT_EQ(m_network.events.size(), 2u);
    EXPECT_EQ(m_network.events[0].kind, MissionEventKind::object_removed);
    EXPECT_EQ(m_network.events[0].object, ids[1]) << "in id order: the later item has the lower id";
    EXPECT_EQ(m_network.events[1].object, ids[0]);
}

TEST_F(MissionObjectPruningTest, ClientsLeaveExpiryToTheServer)
{
    core::game_context().network_mode = core::NetworkMode::client;
    Mission& m = the_mission();
    add_timed_items(1, 1.0f);
    // The item is 4 s past its lifetime and must still be live, as a client does not remove it by
    // its own clock.
    advance_seconds(5.0f);
    m.update_mission_objects(0.0f);
    EXPECT_EQ(m.mission_object_pool.live_count(), 1);
}

TEST_F(MissionObjectStepTest, ADroppedItemComesToRestOnAFlaggedPropAndRidesWithIt)
{
    give_scene();
    // Kind flag 0x10000 flags the prop's body 0x40000: things dropped on it ride along.
    load_props("1\nspr_cart 65536 0 none none 0\n");
    // The body has to be set before the object is added, since the new entity gets its physics
    // body from the kind. The fixture keeps ownership, and the body outlives the kinds, which
    // TearDown clears.
    script::get_scene_prop_kind(0).body = &make_square_body(2.0f, 0.0f);
    Mission& m = the_mission();
    const int32_t cart = m.add_mission_object(kObjectAddedProp, 0, 0, frame_at(0, 0, 1), -1, -1);
    scene::Entity* cart_entity = m.get_mission_object(cart).entity;
    ASSERT_NE(cart_entity->physics_body, nullptr);
    EXPECT_TRUE(cart_entity->has_flagged_body());

    // The cart's floor is at z = 0 in its own frame and the cart stands at z = 1, so the item
    // falls from 1.5 to 1.0 + 0.1. Its x and y of 0.5 lie well inside the floor, which reaches 2
    // to each side.
    const int32_t item = m.add_mission_object(kObjectDroppedItem, 0, 0, frame_at(0.5f, 0.5f, 1.5f), -1, -1);
    MissionObject& dropped = m.get_mission_object(item);
    EXPECT_NEAR(dropped.current_frame.origin.z, 1.1f, 1e-5f) << "0.1 above the cart's floor";
    EXPECT_EQ(dropped.entity->parent, cart_entity);
    EXPECT_EQ(dropped.rests_on_entity, cart_entity->id);

    const int32_t placed = m.add_mission_object(kObjectSceneItem, 0, 0, frame_at(0.5f, 0.5f, 1.5f), -1, -1);
    EXPECT_EQ(m.get_mission_object(placed).current_frame.origin.z, 1.5f) << "only drops come to rest";

    const resources::ScenePropInstance* prop = mission_entity_owners().scene_prop_of_object(cart);
    ASSERT_NE(prop, nullptr) << "the cart's entity knows the prop it stands for";
    EXPECT_EQ(prop->kind, &script::get_scene_prop_kind(0));
    EXPECT_EQ(mission_entity_owners().scene_prop_of_object(item), nullptr);
    // Removing the cart has to undo both links: the owners' entry for the prop and the item's
    // parent, which would otherwise point to an entity that has left the scene.
    m.remove_mission_object(cart, false);
    EXPECT_EQ(mission_entity_owners().scene_prop_of_object(cart), nullptr);
    EXPECT_EQ(dropped.entity->parent, nullptr) << "the scene lets go of the removed cart";
}

// A lift (kind flag 0x200000) moved at once takes its riders' ground along:
// each looks for its ground again and holds it for a few frames.
TEST_F(MissionObjectStepTest, MovingALiftRefreshesTheGroundOfItsRiders)
{
    give_scene();
    load_props("1\nspr_lift 2097152 0 none none 0\n");
    script::get_scene_prop_kind(0).body = &make_square_body(2.0f, 0.0f);
    Mission& m = the_mission();
    const int32_t lift = m.add_mission_object(kObjectAddedProp, 0, 0, frame_at(0, 0, 0), -1, -1);
    MissionObject& object = m.get_mission_object(lift);
    Agent& rider = add_agent();
    rider.position = core::Vec4{0.5f, 0.5f, 0.0f, 0.0f};
    // The rider is tied to the lift by this face, set by hand because no agent step runs here. The
    // cast is unchecked and relies on the body being a FaceBody, as make_square_body builds.
    rider.ground_face = static_cast<const resources::FaceBody*>(object.entity->physics_body);
    Agent& bystander = add_agent();

    // The second agent was never put on the lift, so its hold staying at 0 shows that only riders
    // are refreshed.
    object.set_position(frame_at(0, 0, 0.5f));
    EXPECT_EQ(object.entity->frame.origin.z, 0.5f);
    EXPECT_NE(rider.ground_face, nullptr);
    EXPECT_EQ(rider.platform_hold, 5);
    EXPECT_EQ(bystander.platform_hold, 0);
}

TEST_F(MissionObjectStepTest, AnAgentsStepCompletesAPropUseOnceItsTimeHasCome)
{
    constexpr int32_t kPropUsed = -44;
    constexpr int64_t kTraced = 7;
    give_scene();
    load_door(kPropUsed, kTraced);
    script::get_scene_prop_kind(0).body = &make_square_body(1.0f, 0.0f);  // within the user's reach
    const int32_t door = add_door(frame_at(0, 0, 0));
    // The trigger traces register 7, so a trace of 77 shows that it ran, whatever the ids of agent
    // and door are.
    core::script_registers().registers[kTraced] = 77;
    scene::Entity user_figure;
    // The capsule reaches from x = 1.1 to 1.9 and the door's face ends at x = 1, so the figure
    // stands 0.1 clear of it.
    user_figure.collision_body = std::make_unique<resources::CapsuleBody>(0.4f, core::Vec4{1.5f, 0.0f, 0.4f, 0.0f},
                                                                          core::Vec4{1.5f, 0.0f, 1.4f, 0.0f});
    struct Case {
        const char* what;
        core::NetworkMode mode;
        uint32_t controls;
        float wait;  // seconds until the use is done
        bool completed;
        bool still_using;
    };
    // Completion needs the key held, the wait over and a mode other than client. Letting the key
    // go ends the use without running the trigger, while the other two unfinished cases keep the
    // prop in use.
    const Case cases[] = {
        {"its time has come", core::NetworkMode::single_player, kInputUseProp, 0.0f, true, false},
        {"still working at it", core::NetworkMode::single_player, kInputUseProp, 2.0f, false, true},
        {"the key let go", core::NetworkMode::single_player, 0, 0.0f, false, false},
        {"a client waits for the server", core::NetworkMode::client, kInputUseProp, 0.0f, false, true},
    };
    for (const Case& c : cases) {
        core::game_context().network_mode = c.mode;
        m_executor.trace.clear();
        Agent& agent = add_agent();
        agent.position = core::Vec4{1.5f, 0.0f, 0.0f, 0.0f};  // beside the door, not on it
        agent.entity = &user_figure;
        agent.used_prop = door;
        agent.action_controls = c.controls;
        agent.prop_use_timer.reset_delayed(c.wait);
        agent.update(0.05f);
        // The figure belongs to this test and is lent to one agent after another. Each agent must
        // give it back before the test returns, or it would keep a pointer to a destroyed entity.
        agent.entity = nullptr;
        agent.status = kAgentLeft;  // gone, no longer in anyone's way
        EXPECT_EQ(m_executor.trace, c.completed ? std::vector<int64_t>{77} : std::vector<int64_t>{}) << c.what;
        EXPECT_EQ(agent.used_prop, c.still_using ? door : -1) << c.what;
        // The trigger receives the agent as its first parameter and the prop as its second.
        if (c.completed) {
            EXPECT_EQ(core::script_registers().trigger_params[0], agent.id()) << c.what;
            EXPECT_EQ(core::script_registers().trigger_params[1], door) << c.what;
            EXPECT_LT(agent.prop_use_timer.get_elapsed_seconds(), 0.5f) << c.what << ": restarted";
        }
    }
    core::game_context().network_mode = core::NetworkMode::single_player;

    // The player's own completed use empties the HUD's bar; another's leaves it.
    for (const bool player : {false, true}) {
        Agent& agent = add_agent();
        the_mission().player_agent = player ? agent.id() : -1;
        // A value that neither outcome produces by itself: it stays at 0.5 when another agent
        // completes the use and becomes -1, the empty bar, for the player.
        the_mission().prop_use_progress = 0.5f;
        agent.position = core::Vec4{1.5f, 0.0f, 0.0f, 0.0f};
        agent.entity = &user_figure;
        agent.used_prop = door;
        agent.action_controls = kInputUseProp;
        agent.prop_use_timer.reset_delayed(0.0f);
        agent.update(0.05f);
        agent.entity = nullptr;
        agent.status = kAgentLeft;
        EXPECT_EQ(agent.used_prop, -1) << player << ": the use completed";
        EXPECT_EQ(the_mission().prop_use_progress, player ? -1.0f : 0.5f) << player;
    }
    the_mission().player_agent = -1;
}

TEST_F(MissionObjectStepTest, SwitchingAnObjectOffDisablesBothItsBodies)
{
    give_scene();
    load_props("1\nspr_lever 5 0 none none 0\n");  // kind code 5: it has a use body
    script::get_scene_prop_kind(0).body = &make_square_body(1.0f, 0.0f);
    Mission& m = the_mission();
    MissionObject& lever = m.get_mission_object(
        m.add_mission_object(kObjectAddedProp, 0, 0, frame_at(0, 0, 0), -1, -1));
    ASSERT_NE(lever.use_body, nullptr);
    // Bit 2 in a body's flags marks it as disabled. It has to be set on the entity's body and on
    // the separate use body alike, and switching the lever on again must clear both.
    lever.set_active(false);
    EXPECT_NE(lever.entity->physics_body->flags & 2u, 0u);
    EXPECT_NE(lever.use_body->flags & 2u, 0u);
    lever.set_active(true);
    EXPECT_EQ(lever.entity->physics_body->flags & 2u, 0u);
    EXPECT_EQ(lever.use_body->flags & 2u, 0u);
}

TEST_F(MissionObjectStepTest, ObjectSoundsReachClientsOnlyFromServersThatAllowIt)
{
    give_scene();
    load_door(kTriggerPropAnimationEnded, 0);
    Mission& m = the_mission();
    MissionObject& door = m.get_mission_object(add_door(frame_at(0, 0, 0)));
    struct Case {
        core::NetworkMode mode;
        bool allowed;
        bool broadcast;
        size_t events;
    };
    // Each of the first three cases lacks one condition, in turn the server mode, the setting and
    // the caller's broadcast request. Only the last has all three and sends an event.
    const Case cases[] = {
        {core::NetworkMode::single_player, true, true, 0},
        {core::NetworkMode::hosted_server, false, true, 0},
        {core::NetworkMode::hosted_server, true, false, 0},
        {core::NetworkMode::hosted_server, true, true, 1},
    };
    for (const Case& c : cases) {
        m_network.events.clear();
        core::game_context().network_mode = c.mode;
        config::settings::battle.bCanObjectsMakeSound = c.allowed;
        door.play_sound(c.broadcast, 3, 0x10);
        // Stops the test on a wrong count, so that the checks below never index an empty list.
        ASSERT_EQ(m_network.events.size(), c.events);
        if (c.events != 0) {
            EXPECT_EQ(m_network.events[0].kind, MissionEventKind::object_sound);
            EXPECT_EQ(m_network.events[0].object, door.index);
            EXPECT_EQ(m_network.events[0].sound, 3);
            EXPECT_EQ(m_network.events[0].flags, 0x10u);
        }
    }
    // The last case left the server mode and the permission in place, so the sound number of -1 is
    // the only reason for no event here.
    m_network.events.clear();
    door.play_sound(true, -1, 0);
    EXPECT_TRUE(m_network.events.empty()) << "sound -1 plays nothing";
}

}  // namespace
}  // namespace zyn::mission
