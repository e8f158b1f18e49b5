// A party's map entity built from its map icons on real meshes and a real
// entity of the map scene: the icon meshes and their fallback, the icons'
// mesh triggers, the entity's shadow, visibility masks and bounds, and a
// rebuild that replaces the icon meshes in place.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "campaign/parties/party_display_fixture.h"
#include "core/math/math_constants.h"
#include "script/records/particle_system_kind.h"
#include "script/script_fixture.h"

namespace zyn::campaign {
namespace {

// Builds map entities for parties from a small table of icons and checks the meshes, flags, masks,
// bounds and particle systems that result. make_shown_party builds the entity a first time; a test
// then changes party fields and calls rebuild_map_entity, which is what carries the change over to
// the entity. The entity owns the meshes, while the party's icon_meshes and label_mesh point into
// its list. MeshTriggerRecorder stands in for the script executor in one test, to show which icon
// triggers ran and on which mesh.
constexpr float kPartyMapEntityTolerance = 1e-5f;

// Records, for each operation run, the trigger code and the scripts' current mesh.
class MeshTriggerRecorder final : public script::OperationExecutor {
public:
    script::OperationResult run_operation(const script::Statement& statement, int64_t*, int32_t trigger_code,
                                          bool) override
    {
        // The first operand is the number that a block in kIcons passes to the traced operation,
        // so it tells which trigger ran: 1 or 3 for the -70 triggers, 2 for the periodic one.
        runs.push_back({statement.operands[0], trigger_code, script::trigger_context().current_mesh});
        return script::OperationResult::kTrue;
    }
    struct Run {
        int64_t mark;
        int32_t code;
        const resources::Mesh* mesh;
        bool operator==(const Run&) const = default;
    };
    std::vector<Run> runs;
};

// Icon 0: the party, with a mesh trigger and a periodic one; 1: a
// settlement without a shadow; 2: a mesh the resources lack; 3: the banner;
// 4: an animated mesh.
const std::vector<std::string> kIcons = {
    "icon_party 0 flag_mesh 0.5 0 0 0 0 2 -70.0 " + script::block_text({{test_support::kTestTrace, {1}}}) + "0.5 " +
        script::block_text({{test_support::kTestTrace, {2}}}),
    "icon_town 1 town_mesh 2.0 0 0 0 0 0",
    "icon_lost 0 lost_mesh 1.0 0 0 0 0 0",
    "icon_banner 0 banner_mesh 0.4 0 0 0 0 1 -70.0 " + script::block_text({{test_support::kTestTrace, {3}}}),
    "icon_walker 0 walker_mesh 1.0 0 0 0 0 0",
};

class PartyMapEntityTest : public PartyDisplayTest {
protected:
    void SetUp() override
    {
        PartyDisplayTest::SetUp();
        read_icons(kIcons);
    }
    Party& party(int32_t id) { return *campaign().get_party(id); }
};

TEST_F(PartyMapEntityTest, EachIconShowsAScaledCopyOfItsMesh)
{
    const int32_t id = make_shown_party({regulars(3)}, 0);
    Party& p = party(id);
    p.second_icon = 3;
    p.third_icon = 1;
    // Setting the icon fields builds nothing by itself; the meshes are made here, with slot 0 for
    // the party's own icon, 1 for the second and 2 for the third.
    p.rebuild_map_entity();
    struct Case {
        size_t slot;
        const char* mesh;
        float scale;
    };
    const Case cases[] = {{0, "flag_mesh", 0.5f}, {1, "banner_mesh", 0.4f}, {2, "town_mesh", 2.0f}};
    for (const Case& c : cases) {
        const resources::Mesh* copy = p.icon_meshes[c.slot];
        ASSERT_NE(copy, nullptr) << c.slot;
        EXPECT_EQ(copy->base, resource_mesh(c.mesh)) << c.slot;
        // The unit quad's far corner, scaled.
        const std::vector<resources::MeshPosition>& positions = copy->get_positions();
        float far_x = 0.0f;
        for (const resources::MeshPosition& position : positions)
            far_x = std::max(far_x, position.rest.x);
        EXPECT_NEAR(far_x, c.scale, kPartyMapEntityTolerance) << c.slot;
        // Having a pointer in icon_meshes is not enough: the copy must also be in the list the
        // entity owns.
        EXPECT_NE(std::find_if(p.map_entity->meshes.begin(), p.map_entity->meshes.end(),
                               [copy](const std::unique_ptr<resources::Mesh>& m) { return m.get() == copy; }),
                  p.map_entity->meshes.end())
            << c.slot << ": the entity draws it";
    }
}

TEST_F(PartyMapEntityTest, APartyWhoseIconMeshIsMissingShowsTheTrackMesh)
{
    const int32_t id = make_shown_party({regulars(3)}, 2);
    party(id).rebuild_map_entity();
    ASSERT_NE(party(id).icon_meshes[0], nullptr);
    EXPECT_EQ(party(id).icon_meshes[0]->base, resource_mesh("track"));
    // make_shown_party has already built the entity once, so this is at least the second search
    // for the missing mesh, and a warning per build would make the count 2 or more.
    EXPECT_EQ(std::count(log_lines().begin(), log_lines().end(), "WARNING: Unable to find mesh lost_mesh"), 1)
        << "once, however often the entity is built";
    // An id beyond the table shows the default mesh too, named once.
    const int32_t other = make_shown_party({regulars(3)}, 9);
    // The table ends at id 4, so 9 has no entry to take a mesh name from.
    party(other).rebuild_map_entity();
    ASSERT_NE(party(other).icon_meshes[0], nullptr);
    EXPECT_EQ(party(other).icon_meshes[0]->base, resource_mesh("track"));
    EXPECT_EQ(std::count(log_lines().begin(), log_lines().end(),
                         "WARNING: Map icon 9 is not in map_icons.txt: its parties show the default mesh"),
              1);
}

TEST_F(PartyMapEntityTest, TheIconsMeshTriggersRunOnTheNewMeshAlone)
{
    MeshTriggerRecorder recorder;
    script::set_operation_executor(&recorder);
    const int32_t id = make_shown_party({regulars(3)}, 0);
    Party& p = party(id);
    const resources::Mesh* first_built = p.icon_meshes[0];
    p.second_icon = 3;
    // Drops the runs of the first build, made inside make_shown_party, so that just the rebuild is
    // compared.
    recorder.runs.clear();
    p.rebuild_map_entity();
    using Run = MeshTriggerRecorder::Run;
    // Slot order is run order: mark 1 sees the new party mesh, then mark 3 the new banner.
    // Comparing whole lists also proves that mark 2 is absent.
    EXPECT_EQ(recorder.runs, (std::vector<Run>{{1, kMapIconMeshTrigger, p.icon_meshes[0]},
                                               {3, kMapIconMeshTrigger, p.icon_meshes[1]}}))
        << "the -70 triggers of each icon, each with its own copy; the periodic trigger does not run";
    EXPECT_NE(p.icon_meshes[0], first_built) << "a rebuild makes a new copy";
    // The recorder is a local, so the fixture's executor has to be back before it is destroyed.
    // The checks above are EXPECTs, which do not return; a failing ASSERT there would skip this
    // line and leave a dangling pointer.
    script::set_operation_executor(&m_executor);
}

TEST_F(PartyMapEntityTest, ARebuildReplacesTheIconMeshesInPlaceAndKeepsTheLabel)
{
    const int32_t id = make_shown_party({regulars(3)}, 0);
    Party& p = party(id);
    p.second_icon = 3;
    p.rebuild_map_entity();
    std::vector<std::unique_ptr<resources::Mesh>>& meshes = p.map_entity->meshes;
    ASSERT_EQ(meshes.size(), 3u);
    EXPECT_EQ(meshes[0].get(), p.icon_meshes[0]);
    EXPECT_EQ(meshes[1].get(), p.label_mesh) << "the label keeps its place";
    EXPECT_EQ(meshes[2].get(), p.icon_meshes[1]) << "a new icon is appended";
    p.set_icon(1);
    p.rebuild_map_entity();
    ASSERT_EQ(meshes.size(), 3u);
    EXPECT_EQ(meshes[0].get(), p.icon_meshes[0]);
    ASSERT_NE(p.icon_meshes[0], nullptr);
    EXPECT_EQ(meshes[0]->base, resource_mesh("town_mesh")) << "the new first icon took the old one's place";
    // Zero means no second icon here, although id 0 is a real entry of the table.
    p.second_icon = 0;
    p.rebuild_map_entity();
    ASSERT_EQ(meshes.size(), 2u) << "an icon taken away leaves the entity";
    EXPECT_EQ(p.icon_meshes[1], nullptr);
    EXPECT_EQ(meshes[1].get(), p.label_mesh);
}

TEST_F(PartyMapEntityTest, ASettlementsSecondIconIsTurnedAgainstItsBearingAndLarger)
{
    // A settlement's banner is turned by a quarter turn less the bearing, and its scale grows by
    // 1.5 to 0.6. At bearing 0 the corner goes to (0, 0.6, 0), at half pi to (0.6, 0, 0), and at
    // minus half pi it turns by half a circle to (-0.6, 0, 0). The moving party's banner ignores
    // bearing 1.0 and keeps the plain 0.4.
    struct Case {
        uint64_t flags;
        float bearing;
        core::Vec3 far_corner;  // where the quad's corner (1, 0, 0) goes
    };
    const float s = 0.4f;  // the banner's scale
    const Case cases[] = {
        {0, 1.0f, core::Vec3(s, 0.0f, 0.0f)},
        {kPartyStatic, 0.0f, core::Vec3(0.0f, 1.5f * s, 0.0f)},           // a quarter turn
        {kPartyStatic, core::kHalfPi, core::Vec3(1.5f * s, 0.0f, 0.0f)},  // turned back by the bearing
        {kPartyStatic, -core::kHalfPi, core::Vec3(-1.5f * s, 0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        const int32_t id = make_shown_party({regulars(3)}, c.flags);
        Party& p = party(id);
        // The rebuild works the turn and the scale into the mesh's vertices, so the bearing has to
        // be set before it.
        p.bearing = c.bearing;
        p.second_icon = 3;
        p.rebuild_map_entity();
        ASSERT_NE(p.icon_meshes[1], nullptr);
        const resources::Mesh& banner = *p.icon_meshes[1];
        bool found = false;
        for (const resources::MeshPosition& position : banner.get_positions())
            found = found || (position.rest - c.far_corner).length() < kPartyMapEntityTolerance;
        EXPECT_TRUE(found) << c.flags << " at " << c.bearing;
    }
}

TEST_F(PartyMapEntityTest, AnIconThatCastsAShadowGivesTheEntityItsSilhouetteShadow)
{
    const int32_t shadowed = make_shown_party({regulars(3)}, 0);
    const scene::Entity& entity = *party(shadowed).map_entity;
    EXPECT_EQ(entity.flags & (scene::kEntityFakeShadow | scene::kEntitySilhouetteShadow),
              scene::kEntitySilhouetteShadow);
    EXPECT_FLOAT_EQ(entity.detail_factor, 1.0f);
    EXPECT_FLOAT_EQ(entity.shadow_radius, 0.5f * 3.0f);
    EXPECT_FLOAT_EQ(entity.shadow_strength, 0.5f);

    const int32_t town = make_shown_party({regulars(3)}, kPartyStatic | 1);
    // Raised by hand so that the rebuild has something to clear; otherwise the zero below would
    // not show that it removes this flag.
    party(town).map_entity->flags |= scene::kEntityFakeShadow;
    party(town).rebuild_map_entity();
    EXPECT_EQ(party(town).map_entity->flags & (scene::kEntityFakeShadow | scene::kEntitySilhouetteShadow), 0);
}

TEST_F(PartyMapEntityTest, VisibilityMasksKeepSettlementsInTheFarViews)
{
    // 0x1FFFF is 0xFFFF with bit 16 added. A settlement's icons get that bit, save a third icon
    // with a nonzero spin, which falls back to 0xFFFF. For a moving party the spin makes no
    // difference.
    struct Case {
        const char* what;
        uint64_t flags;
        float spin;
        uint32_t first, second, third;
    };
    const Case cases[] = {
        {"a moving party", 0, 0.0f, 0xFFFF, 0xFFFF, 0xFFFF},
        {"a moving party with an animated third icon", 0, 1.0f, 0xFFFF, 0xFFFF, 0xFFFF},
        {"a settlement", kPartyStatic, 0.0f, 0x1FFFF, 0x1FFFF, 0x1FFFF},
        {"a settlement with an animated third icon", kPartyStatic, 1.0f, 0x1FFFF, 0x1FFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        const int32_t id = make_shown_party({regulars(3)}, c.flags);
        Party& p = party(id);
        p.second_icon = 3;
        p.set_third_icon(4, 0.0f, 0.0f, c.spin, 0.0f);
        p.rebuild_map_entity();
        for (const resources::Mesh* mesh : p.icon_meshes)
            ASSERT_NE(mesh, nullptr) << c.what;
        EXPECT_EQ(p.icon_meshes[0]->visibility_mask(), c.first) << c.what;
        EXPECT_EQ(p.icon_meshes[1]->visibility_mask(), c.second) << c.what;
        EXPECT_EQ(p.icon_meshes[2]->visibility_mask(), c.third) << c.what;
    }
}

TEST_F(PartyMapEntityTest, TheEntitysBoundsStandOnTheGroundAtTheMinimumRadiusOrTheMeshes)
{
    // The first row has the town's large mesh but the setting off, so the minimum of 0.95 stands.
    // In the second the 0.5 quad reaches about 0.35 from its centre, below the minimum. In the
    // third the town's 2 x 2 quad reaches about 1.41 and replaces it.
    struct Case {
        bool auto_radius;
        int32_t icon;
        float radius;
    };
    const float town_radius = std::sqrt(2.0f);  // the 2 x 2 quad's box from its centre, at the same z
    const Case cases[] = {{false, 1, 0.95f}, {true, 0, 0.95f}, {true, 1, town_radius}};
    for (const Case& c : cases) {
        config::settings::campaign.bAutoComputePartyRadius = c.auto_radius;
        const int32_t id = make_shown_party({regulars(3)}, static_cast<uint64_t>(c.icon));
        party(id).rebuild_map_entity();
        const core::BoundingBox& bounds = party(id).map_entity->bounds;
        EXPECT_NEAR(bounds.radius, c.radius, kPartyMapEntityTolerance) << c.auto_radius << " " << c.icon;
        EXPECT_FLOAT_EQ(bounds.center.z, 0.5f);
        EXPECT_NEAR(bounds.min.x, -c.radius, kPartyMapEntityTolerance);
        EXPECT_NEAR(bounds.max.z, 0.5f + c.radius, kPartyMapEntityTolerance);
    }
}

TEST_F(PartyMapEntityTest, ParticleSystemsAreMadeAgainForTheKindsTheModuleHas)
{
    script::particle_system_kinds().clear();
    script::add_particle_system_kind(script::ParticleSystemKind());
    const int32_t id = make_shown_party({regulars(3)}, 0);
    Party& p = party(id);
    // The values index the module's kinds, and one kind was added, so 0 is valid and 5 is passed
    // over. The repeated 0 makes a system of its own, hence 2.
    p.particle_systems = {0, 5, 0};
    p.particle_systems_dirty = true;
    p.rebuild_map_entity();
    EXPECT_FALSE(p.particle_systems_dirty);
    EXPECT_EQ(p.map_entity->particle_systems.size(), 2u) << "kind 5 is beyond the module's kinds";
    p.particle_systems_dirty = true;
    p.rebuild_map_entity();
    EXPECT_EQ(p.map_entity->particle_systems.size(), 2u) << "made again, not added twice";
    // The kinds are a global table, so the one added here is removed again for later tests.
    script::particle_system_kinds().clear();
}

}  // namespace
}  // namespace zyn::campaign
