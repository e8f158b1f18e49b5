/*
 * Checks what becomes of a body once its agent is done with it: it stays in the scene as a corpse,
 * or it fades out and is removed. The tests put bodies above a static floor, pass them to
 * make_corpse(), start_entity_fade() or remove_agent(), and then call update_entity_fades() or
 * update_corpses() directly instead of running whole mission frames. Results are read from state
 * the mission shares between these calls: the corpse list, which runs from oldest to newest, the
 * pool of live fades, and the scene's entities. Time is moved by advance_seconds(), and a fade
 * shows the new time only after the next update_entity_fades().
 */
#include <gtest/gtest.h>

#include <memory>

#include "config/battle_settings.h"
#include "core/context/game_context.h"
#include "mission/removal/entity_fade.h"
#include "mission/mission.h"
#include "mission/objects/mission_object_fixture.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "support/settings_guard.h"

namespace zyn::mission {
namespace {

// Adds a scene, a floor and body helpers to the placed-object fixture. The floor matters because
// make_corpse() keeps a body only if there is ground close below it.
class CorpseTest : public PlacedObjectTest {
protected:
    void SetUp() override
    {
        PlacedObjectTest::SetUp();
        // The scene has to exist before a test starts, since add_body() and in_scene() use it
        // without a null check.
        give_scene();
        // The ground: a wide square face at height 0 in the static world.
        load_props("1\nspr_floor 0 0 none none 0\n");
        // The collision body goes onto the kind after load_props() has created kind 0 and before
        // the prop of that kind is placed.
        script::get_scene_prop_kind(0).body = &make_square_body(50.0f, 0.0f);
        (void)the_mission().add_mission_object(kObjectAddedProp, 0, 0, frame_at(0, 0, 0), -1, -1);
    }

    // An entity with one mesh whose alpha the test reads.
    static scene::Entity& add_body(float x, float y, float z)
    {
        // The mesh is required, as alpha_of() reads the front of the mesh list. The kind and the
        // two shadow flags are set so that a test can see start_entity_fade() clear them.
        scene::Entity& entity = *the_mission().scene->add_entity();
        entity.add_mesh(std::make_unique<resources::Mesh>());
        entity.set_frame(frame_at(x, y, z), core::Vec3{1.0f, 1.0f, 1.0f});
        entity.kind = scene::kAgentEntityKind;
        entity.flags = scene::kEntityFakeShadow | scene::kEntitySilhouetteShadow;
        return entity;
    }
    // A live agent standing in that entity.
    static Agent& add_agent_with_body(float x, float y, float z)
    {
        Agent& agent = add_agent();
        agent.entity = &add_body(x, y, z);
        // Agent and entity point at each other: the agent by pointer, the entity by the agent's
        // id.
        agent.entity->owner_index = agent.id();
        return agent;
    }
    // Alpha is the top byte of the packed colour, so 0x7F000000 gives 127.
    static uint32_t alpha_of(const scene::Entity& entity) { return entity.meshes.front()->color >> 24; }
    // The lookup goes by id, so it can be asked after the entity has been removed, when a kept
    // reference may no longer be used.
    static bool in_scene(int32_t id) { return the_mission().scene->find_entity(id) != nullptr; }
    static int32_t live_fades() { return the_mission().entity_fade_pool.live_count(); }

    // Several tests write the global corpse cap directly, so the guard covers it for as long as
    // each test's fixture lives.
    test_support::SettingsGuard<int32_t> m_corpse_cap{config::settings::battle.iMaxNumCorpses};
};

// A fade shows 255 when it starts, trunc(0.5 x 255) half way, 0 at its end,
// and takes the entity out in the first frame after its three seconds.
TEST_F(CorpseTest, AFadeRunsFromOpaqueToGoneInThreeSeconds)
{
    Mission& m = the_mission();
    scene::Entity& body = add_body(0, 0, 0);
    const int32_t id = body.id;
    m.start_entity_fade(body);
    EXPECT_EQ(body.kind, 0) << "a fading entity belongs to nobody";
    EXPECT_EQ(body.flags & (scene::kEntityFakeShadow | scene::kEntitySilhouetteShadow), 0);

    struct Step {
        float advance;  // seconds since the step before
        bool present;
        uint32_t alpha;
    };
    // The advances add up to 0, 1.5, 3.0 and 3.01 s. The third row fixes the boundary: at exactly
    // 3.0 s the body is fully transparent but still in the scene.
    const Step steps[] = {{0.0f, true, 255}, {1.5f, true, 127}, {1.5f, true, 0}, {0.01f, false, 0}};
    for (const Step& step : steps) {
        advance_seconds(step.advance);
        m.update_entity_fades();
        ASSERT_EQ(in_scene(id), step.present) << "after " << step.advance;
        // The reference to the body is read only while the scene still holds the entity.
        if (step.present) {
            EXPECT_EQ(alpha_of(body), step.alpha);
        }
    }
    EXPECT_EQ(live_fades(), 0) << "an ended fade frees its slot";
}

TEST_F(CorpseTest, AFadeInKeptAtTheEndStaysOpaque)
{
    Mission& m = the_mission();
    scene::Entity& body = add_body(0, 0, 0);
    m.start_entity_fade(body);
    // The fade starts as a fade out that removes its entity; the test turns it round in its slot
    // before the first update. It is the only live fade, so the first live index finds it.
    EntityFade& fade = m.entity_fade_pool.get(m.entity_fade_pool.first_live_index());
    fade.fade_out = false;
    fade.remove_at_end = false;
    m.update_entity_fades();
    EXPECT_EQ(alpha_of(body), 0u);
    // 0.75 of 3 seconds is a quarter, and 0.25 x 255 = 63.75 is cut to 63.
    advance_seconds(0.75f);
    m.update_entity_fades();
    EXPECT_EQ(alpha_of(body), 63u) << "a quarter of the way in";
    // The total is now 3.75 s, past the end: alpha stops at 255 instead of running on, the slot is
    // freed and the entity stays.
    advance_seconds(3.0f);
    m.update_entity_fades();
    EXPECT_TRUE(in_scene(body.id));
    EXPECT_EQ(alpha_of(body), 255u);
    EXPECT_EQ(live_fades(), 0);
}

TEST_F(CorpseTest, AFadeWhoseEntityLeftTheSceneEndsQuietly)
{
    Mission& m = the_mission();
    scene::Entity& body = add_body(0, 0, 0);
    m.start_entity_fade(body);
    // A fade keeps the entity's id, not a pointer, so the next update can find that the entity is
    // gone and free the slot.
    m.scene->remove_entity(body.id);
    m.update_entity_fades();
    EXPECT_EQ(live_fades(), 0);
}

// A script's short fade ends and frees its slot; the body that fades next
// in that slot takes its own three seconds, whatever the script's fade was.
TEST_F(CorpseTest, ACorpseFadeAfterAShortScriptFadeInTheSameSlotLastsThreeSeconds)
{
    struct Case {
        const char* what;
        bool script_fades_out;
    };
    const Case cases[] = {{"after a script fade out", true}, {"after a script fade in", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mission& m = the_mission();
        // Each case starts with an empty pool, so that the body's fade can take the slot the
        // script's fade has just freed.
        m.entity_fade_pool.clear();
        scene::Entity& prop = add_body(5, 5, 0);
        m.fade_entity_in_place(prop, 0.2f, c.script_fades_out);
        // 0.25 s is just past the script's 0.2 s, so a single update ends its fade.
        advance_seconds(0.25f);
        m.update_entity_fades();
        ASSERT_EQ(live_fades(), 0) << "the script's fade is over";
        ASSERT_TRUE(in_scene(prop.id)) << "a script's fade keeps its entity";

        Agent& fallen = add_agent_with_body(3, 3, 2.0f);  // hangs in the air: it fades
        const int32_t body = fallen.entity->id;
        m.make_corpse(fallen, false, false);
        ASSERT_EQ(live_fades(), 1);
        EXPECT_EQ(m.entity_fade_pool.get(m.entity_fade_pool.first_live_index()).entity, body);
        // A slot that still held the script's 0.2 s would already be over here, at 1.5 s.
        advance_seconds(1.5f);
        m.update_entity_fades();
        ASSERT_TRUE(in_scene(body)) << "half way through its three seconds";
        EXPECT_EQ(alpha_of(*m.scene->find_entity(body)), 127u);
        // 1.5 + 1.49 = 2.99 s is just inside the fade, and the 0.02 s that follow bring it to 3.01
        // s. A slot still set to keep its entity, as the script's fade was, would leave the body
        // in the scene then.
        advance_seconds(1.49f);
        m.update_entity_fades();
        ASSERT_TRUE(in_scene(body));
        advance_seconds(0.02f);
        m.update_entity_fades();
        EXPECT_FALSE(in_scene(body)) << "gone after three seconds";
        // The script's fade kept its prop, so it is taken out by hand before the next case places
        // another at the same spot.
        m.scene->remove_entity(prop.id);
    }
}

// Corpses over the cap fade from the oldest; with a cap of 0 every body fades.
TEST_F(CorpseTest, TheCorpseCapFadesTheOldestFirst)
{
    struct Case {
        int32_t cap;
        int32_t bodies;
        int32_t corpses_left;
    };
    // The first two rows sit on either side of the limit: 50 bodies under a cap of 50 all stay,
    // and the 51st pushes out one.
    const Case cases[] = {{50, 50, 50}, {50, 51, 50}, {2, 5, 2}, {0, 3, 0}};
    for (const Case& c : cases) {
        config::settings::battle.iMaxNumCorpses = c.cap;
        Mission& m = the_mission();
        m.corpses.clear();
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < c.bodies; ++i) {
            // Bodies lie ten to a row, so number 37 is at (7, 3). All are at floor height, which
            // leaves the cap as the only reason to fade.
            Agent& agent = add_agent_with_body(static_cast<float>(i % 10), static_cast<float>(i / 10), 0.0f);
            ids.push_back(agent.entity->id);
            m.make_corpse(agent, false, false);
            EXPECT_EQ(agent.entity, nullptr) << "the agent lets go of its body";
        }
        ASSERT_EQ(static_cast<int32_t>(m.corpses.size()), c.corpses_left) << "cap " << c.cap;
        // With a cap of 2 and 5 bodies, 3 have faded, so the list must hold bodies 3 and 4 in that
        // order.
        const int32_t faded = c.bodies - c.corpses_left;
        for (int32_t i = 0; i < c.corpses_left; ++i)
            EXPECT_EQ(m.corpses[static_cast<size_t>(i)]->id, ids[static_cast<size_t>(faded + i)]) << "newest kept";
        EXPECT_EQ(live_fades(), faded) << "cap " << c.cap;
        m.entity_fade_pool.clear();
    }
}

TEST_F(CorpseTest, ALowerCapShrinksTheListInOneFrame)
{
    config::settings::battle.iMaxNumCorpses = 5;
    Mission& m = the_mission();
    for (int32_t i = 0; i < 5; ++i)
        m.make_corpse(add_agent_with_body(static_cast<float>(i), 0, 0), false, false);
    const int32_t newest = m.corpses.back()->id;
    config::settings::battle.iMaxNumCorpses = 1;
    // No body is added after the cap drops, so update_corpses() has to trim the list itself, and
    // all four surplus bodies go in one call rather than one per frame.
    m.update_corpses();
    ASSERT_EQ(m.corpses.size(), 1u);
    EXPECT_EQ(m.corpses.front()->id, newest);
    EXPECT_EQ(live_fades(), 4);
}

TEST_F(CorpseTest, ABodyHangingAboveTheGroundOrAskedToFadeBecomesNoCorpse)
{
    struct Case {
        float z;
        bool fade;
        bool corpse;
    };
    // A gap of 1.4 to the floor still makes a corpse and a gap of 2.0 does not, so the limit lies
    // between them. In the last row the request to fade wins although the body lies on the floor.
    const Case cases[] = {{0.0f, false, true}, {1.4f, false, true}, {2.0f, false, false}, {0.0f, true, false}};
    for (const Case& c : cases) {
        Mission& m = the_mission();
        m.corpses.clear();
        m.entity_fade_pool.clear();
        Agent& agent = add_agent_with_body(3, 3, c.z);
        m.make_corpse(agent, false, c.fade);
        EXPECT_EQ(m.corpses.size(), c.corpse ? 1u : 0u) << "z " << c.z << " fade " << c.fade;
        EXPECT_EQ(live_fades(), c.corpse ? 0 : 1) << "z " << c.z << " fade " << c.fade;
    }
}

// A body lying on a cart (a flagged prop) is lifted onto its floor and
// fades in the frame in which the cart is moved; a body beside it stays.
TEST_F(CorpseTest, ACorpseOnAMovingPropFadesWhenThePropMoves)
{
    // The new prop list adds a second kind, so both kinds get their collision bodies again before
    // the cart is placed.
    load_props("2\nspr_floor 0 0 none none 0\nspr_cart 65536 0 none none 0\n");
    script::get_scene_prop_kind(0).body = &make_square_body(50.0f, 0.0f);
    script::get_scene_prop_kind(1).body = &make_square_body(2.0f, 0.0f);
    Mission& m = the_mission();
    const int32_t cart = m.add_mission_object(kObjectAddedProp, 1, 0, frame_at(20, 20, 1), -1, -1);
    Agent& on_cart = add_agent_with_body(20.5f, 20.5f, 1.1f);
    scene::Entity* lying = on_cart.entity;
    // The second argument asks for the body to be settled on what lies below. The cart's floor is
    // at 1 + 0 = 1, so the body moves from 1.1 to 1.2, and rests_on takes the id of the cart's
    // entity.
    m.make_corpse(on_cart, true, false);
    ASSERT_EQ(m.corpses.size(), 1u);
    EXPECT_NEAR(lying->frame.origin.z, 1.2f, 1e-5f) << "lifted 0.2 above the cart's floor";
    EXPECT_EQ(lying->rests_on, m.get_mission_object(cart).entity->id);
    m.make_corpse(add_agent_with_body(5, 5, 0), false, false);

    m.scene->update(0.0f);  // a frame in which nothing moved
    m.update_corpses();
    EXPECT_EQ(m.corpses.size(), 2u);

    // The move and update_corpses() fall in the same frame, with no scene update between them.
    m.get_mission_object(cart).set_position(frame_at(21, 20, 1));
    m.update_corpses();
    ASSERT_EQ(m.corpses.size(), 1u) << "the body on the cart cannot follow it";
    EXPECT_NE(m.corpses.front(), lying);
    EXPECT_EQ(live_fades(), 1);
}

// A body on a cart that physics moves goes along with it and stays a
// corpse; one the cap takes off the list no longer rests on anything.
TEST_F(CorpseTest, ACorpseOnAPhysicsDrivenPropStaysAndTheCapLetsItGo)
{
    load_props("2\nspr_floor 0 0 none none 0\nspr_cart 65536 0 none none 0\n");
    script::get_scene_prop_kind(0).body = &make_square_body(50.0f, 0.0f);
    script::get_scene_prop_kind(1).body = &make_square_body(2.0f, 0.0f);
    Mission& m = the_mission();
    const int32_t cart = m.add_mission_object(kObjectAddedProp, 1, 0, frame_at(20, 20, 1), -1, -1);
    Agent& on_cart = add_agent_with_body(20.5f, 20.5f, 1.1f);
    scene::Entity* lying = on_cart.entity;
    m.make_corpse(on_cart, true, false);
    ASSERT_EQ(lying->rests_on, m.get_mission_object(cart).entity->id);
    m.get_mission_object(cart).set_position(frame_at(21, 20, 1));
    // The cart makes the same move as in the test before; this flag alone turns the result from
    // fading to staying.
    m.get_mission_object(cart).entity->physics_driven = true;
    m.update_corpses();
    ASSERT_EQ(m.corpses.size(), 1u) << "physics carries the body along";
    EXPECT_EQ(lying->rests_on, m.get_mission_object(cart).entity->id);

    // The body on the cart is the older of the two, so with room for one the new corpse pushes it
    // out. No time passes, so it is still in the scene and its rests_on can be read.
    config::settings::battle.iMaxNumCorpses = 1;
    m.make_corpse(add_agent_with_body(5, 5, 0), false, false);
    ASSERT_EQ(m.corpses.size(), 1u);
    EXPECT_NE(m.corpses.front(), lying);
    EXPECT_EQ(lying->rests_on, -1) << "a fading body follows no prop";
}

TEST_F(CorpseTest, RemovingThePlayersAgentForgetsItAndEmptiesThePlayersRings)
{
    Mission& m = the_mission();
    Agent& player = add_agent_with_body(1, 1, 0);
    Agent& other = add_agent_with_body(2, 2, 0);
    const int32_t player_id = player.id();
    const int32_t other_id = other.id();
    m.player_agent = player_id;
    // One record in each ring makes it visible which removal empties them.
    m.player_state_ring.append(PlayerStateRecord{});
    m.player_action_ring.append(PlayerActionRecord{});

    // Another agent goes first, to show that the player's index and rings change only when the
    // player's own agent is removed.
    m.remove_agent(other_id, true);
    EXPECT_FALSE(m.is_live_agent(other_id));
    EXPECT_EQ(m.player_agent, player_id);
    EXPECT_EQ(m.player_state_ring.count, 1);
    EXPECT_EQ(m.player_action_ring.count, 1);
    EXPECT_EQ(m.corpses.size(), 1u) << "its body stays as a corpse";

    m.remove_agent(player_id, true);
    EXPECT_FALSE(m.is_live_agent(player_id));
    EXPECT_EQ(m.player_agent, -1);
    EXPECT_EQ(m.player_state_ring.count, 0);
    EXPECT_EQ(m.player_action_ring.count, 0);
    // Both removals asked for the peers to be told, but the request has no effect outside a
    // network game.
    EXPECT_TRUE(m_network.events.empty()) << "single player tells nobody";
}

TEST_F(CorpseTest, AServerTellsThePeersOfARemovalWhenAsked)
{
    core::game_context().network_mode = core::NetworkMode::standalone_server;
    Mission& m = the_mission();
    // These two agents are given no body, so the test is about the messages alone.
    const int32_t quiet = add_agent().id();
    const int32_t told = add_agent().id();
    m.remove_agent(quiet, false);
    m.remove_agent(told, true);
    ASSERT_EQ(m_network.events.size(), 1u);
    EXPECT_EQ(m_network.events[0].kind, MissionEventKind::agent_removed);
    EXPECT_EQ(m_network.events[0].agent, told);
    // Replication is reset for both agents, in the order of removal; the flag decides only whether
    // the event is sent.
    EXPECT_EQ(m_network.replication_resets, (std::vector<int32_t>{quiet, told}));
}

}  // namespace
}  // namespace zyn::mission
