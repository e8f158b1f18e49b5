// What module records name, looked up in a real resource manager once their
// tables are read: scene props and flora get meta meshes with their levels,
// boxes from meshes and bodies, the first body for a missing one (warned
// once) and copies of body shapes; item kinds get the horse skeleton (fatal
// only once skeletons exist) and their variation meshes on first use; item
// pictures are dressed by their triggers, centred and fitted; the loading
// window's quad is real.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "core/files/text_file_reader.h"
#include "resources/bodies/body.h"
#include "resources/characters/item_picture.h"
#include "resources/files/record_lookups.h"
#include "resources/files/resource_loading.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_fixture.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_host.h"
#include "script/items/item_kind.h"
#include "script/items/item_slot.h"
#include "script/records/flora_kind.h"
#include "script/records/ground_spec.h"
#include "script/records/particle_system_kind.h"
#include "script/records/scene_prop_kind.h"
#include "script/triggers/trigger_context.h"
#include "support/seam_guard.h"

namespace zyn::resources {

namespace {

// Module record text is written to a file, read by the script readers into tables outside the
// fixture, and then joined to resources by separate look-up calls. Looking names up is a step
// apart from reading them, and the meshes of item variations wait even longer, until something
// asks for them. Item pictures are copies of such meshes, and triggers run on them through a
// replaceable executor. Objects that refer to the manager's meshes have to be given back before
// the manager is reset. The opcode here marks the operations that are traced.
constexpr uint32_t kTraceOpcode = 3000;

// Keeps what each operation of a trigger ran with.
class TraceExecutor final : public script::OperationExecutor {
public:
    script::OperationResult run_operation(const script::Statement& statement, int64_t*, int32_t trigger_code,
                                          bool) override
    {
        // The first operand is read without a check, so a traced operation needs at least one;
        // traced_trigger writes exactly one.
        traced.push_back(statement.operands[0]);
        codes.push_back(trigger_code);
        return script::OperationResult::kTrue;
    }

    // The two lists grow together: entry i of both belongs to the same operation.
    std::vector<int64_t> traced;
    std::vector<int32_t> codes;
};

// One trigger-list entry: its interval, then a block of one traced operand.
std::string traced_trigger(const char* interval, int64_t operand)
{
    // For "-50" and 5 this gives the interval -50, a block of 1 operation, then "3000 1 5": the
    // opcode, one operand and its value.
    return std::string(interval) + "\n1\n" + std::to_string(kTraceOpcode) + " 1 " + std::to_string(operand) + "\n";
}

// An item-kind record of file version 3 with one variation per mesh (masks given).
std::string item_text(const std::string& id, uint64_t flags,
                      const std::vector<std::pair<std::string, uint64_t>>& meshes, int32_t length = 0,
                      const std::string& triggers = "0")
{
    // The mesh count comes from the list, so it matches the lines that follow. A mask of 0 marks
    // the plain variation and bit n the one for modifier n: {"blade", 1 << 2} is written as "blade
    // 4". The triggers text has to begin with its own count, which is why the default is "0".
    std::string text = id + " Item Items " + std::to_string(meshes.size()) + "\n";
    for (const auto& [mesh, mask] : meshes)
        text += " " + mesh + " " + std::to_string(mask) + "\n";
    // flags, capabilities, price, modifiers, weight, abundance, three armours,
    // difficulty, hit points, speed, missile speed, length, ammo, two damages
    text += std::to_string(flags) + " 0 10 0 1.0 100 0 0 0 0 0 0 0 " + std::to_string(length) + " 0 0 0\n0\n" +
            triggers + "\n";
    return text;
}

class RecordLookupsTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        // Several expectations rest on these resources. tower.lod1 becomes the second level of
        // "tower", and "track" is the mesh that replaces a missing one. bo_tower has to stay the
        // first body, because a missing body is replaced by the first.
        ASSERT_TRUE(read_brf(brf_bytes(R"(
shader plain
  flags 0x20000000
end
material default
  shader plain
end
mesh tower
  material default
  box -1 -1 0  1 1 4
end
mesh tower.lod1
  material default
  box -1 -1 0  1 1 3
end
mesh blade
  material default
  box 0 0 0  2 1 0.5
end
mesh blade_icon
  material default
  box 0 0 0  4 1 1
end
mesh track
  material default
  box 0 0 0  1 1 1
end
body bo_tower
  composite
  capsule 0.5  0 0 0  0 0 6  8
  sphere 1  0 0 6  8
end
body bo_barrel
  sphere 1  1 1 1  8
end
skeleton skel_horse
  bone -1 root  0  1 0 0  0 1 0  0 0 1  0 0 0
end
)"),
                             "records.brf"));
        // Materials are bound and meshes sorted once the whole file has been read, before a test
        // looks anything up.
        manager->bind_mesh_materials();
        manager->sort_meshes();
    }
    void TearDown() override
    {
        // The record tables are not part of the fixture and hold on to meshes and bodies, so they
        // are emptied before the base fixture is torn down.
        script::clear_scene_prop_kinds();
        script::flora_kinds().clear();
        script::clear_item_kinds();
        script::particle_system_kinds().clear();
        script::ground_specs() = {};
        ResourceTest::TearDown();
    }
    // The reader belongs to the caller and is passed in because ASSERT_TRUE needs a void function.
    // The same file name is written again on each call.
    void open_text(core::TextFileReader& reader, const std::string& text)
    {
        write_file("records.txt", text);
        ASSERT_TRUE(reader.open(core::EngineString("records.txt")));
    }
    void read_items(const std::string& records, int32_t count)
    {
        core::TextFileReader reader;
        open_text(reader, std::to_string(count) + "\n" + records);
        // The version has to be 3, the layout that item_text writes. The count is put in front
        // here, so the records are passed without one.
        script::read_item_kinds(reader, 3);
    }
};

}  // namespace

TEST_F(RecordLookupsTest, ScenePropsGetTheirMeshBodyAndASphereAroundBoth)
{
    core::TextFileReader reader;
    open_text(reader, "5\n"
                      "spr_tower 0 0 tower bo_tower 0\n"
                      "spr_empty 0 0 none none 0\n"
                      "spr_ghost 0 0 x bo_barrel 0\n"
                      "spr_lost 0 0 none bo_prop_lost 0\n"
                      "spr_plain 0 0 blade none 0\n");
    script::read_scene_prop_kinds(reader);
    look_up_scene_prop_kind_resources();
    ASSERT_EQ(script::scene_prop_kind_count(), 5);

    const script::ScenePropKind& tower = script::get_scene_prop_kind(0);
    ASSERT_TRUE(tower.mesh);
    // The look-up takes the levels by name: "tower" is the first and "tower.lod1" the second.
    EXPECT_EQ(tower.mesh->lod_count, 2);
    EXPECT_EQ(tower.mesh->lod_lists[0][0], manager->find_mesh(core::EngineString("tower")));
    ASSERT_TRUE(tower.body);
    EXPECT_EQ(tower.body->name, core::EngineString("bo_tower"));
    // Mesh box (-1, -1, 0)-(1, 1, 4) widened by the body's to z -0.5 and 7.
    EXPECT_EQ(tower.centre, (core::Vec3{0, 0, 3.25f}));
    // The radius is half the diagonal of the joined box. The capsule reaches down to -0.5 and the
    // sphere up to 6 + 1 = 7, so half the height is 3.75 beside half widths of 1 and 1, about 4.01
    // in all.
    EXPECT_FLOAT_EQ(tower.radius, std::sqrt(1 + 1 + 3.75f * 3.75f));

    struct Case {
        int32_t kind;
        bool has_mesh;
        const char* body;  // null: none
        core::Vec3 centre;
        float radius;
    };
    // A prop with neither mesh nor body keeps a radius of 0.1 around the origin, not 0. The
    // barrel's sphere of radius 1 at (1, 1, 1) has half sides of 1, so its box gives the square
    // root of 3, larger than the sphere itself.
    const Case cases[] = {
        {1, false, nullptr, {0, 0, 0}, 0.1f},                 // "none" names nothing
        {2, false, "bo_barrel", {1, 1, 1}, std::sqrt(3.0f)},  // a one-character name is no mesh: the body's box alone
        {3, false, "bo_tower", {0, 0, 3.25f}, std::sqrt(1 + 1 + 3.75f * 3.75f)},  // a missing body: the first
        {4, true, nullptr, {1, 0.5f, 0.25f}, std::sqrt(1 + 0.25f + 0.0625f)},
    };
    for (const Case& c : cases) {
        const script::ScenePropKind& kind = script::get_scene_prop_kind(c.kind);
        EXPECT_EQ(kind.mesh != nullptr, c.has_mesh) << kind.id.c_str();
        EXPECT_EQ(std::string(kind.body ? kind.body->name.c_str() : ""), std::string(c.body ? c.body : ""))
            << kind.id.c_str();
        EXPECT_EQ(kind.centre, c.centre) << kind.id.c_str();
        EXPECT_FLOAT_EQ(kind.radius, c.radius) << kind.id.c_str();
    }
    EXPECT_EQ(logged_containing("WARNING: Failed to get body bo_prop_lost"), 1);
    EXPECT_EQ(logged_containing("WARNING: Failed to get body"), 1) << "only the missing body is warned of";

    // Looked up again (an edit-mode reload), the props hold the same and no warning repeats.
    look_up_scene_prop_kind_resources();
    EXPECT_EQ(script::get_scene_prop_kind(0).centre, (core::Vec3{0, 0, 3.25f}));
    // The log still holds the warning of the first look-up, so a count of 1 means that the second
    // added none.
    EXPECT_EQ(logged_containing("WARNING: Failed to get body"), 1);
}

TEST_F(RecordLookupsTest, FloraTakeTheirMeshBoxesAndOwnCopiesOfTheirBodies)
{
    core::TextFileReader reader;
    // The second number of a record counts its variations, each a mesh and a body: "bush 0 2" is
    // followed by the pairs "blade 0" and "blade bo_SpeedTree".
    open_text(reader, "3\ntree 0 1 tower bo_tower\nbush 0 2 blade 0 blade bo_SpeedTree\noak 0 1 blade bo_oak_lost\n");
    script::read_flora_kinds(reader);
    look_up_flora_kind_resources();
    const script::FloraVariation& tree = *script::flora_kinds()[0].variations[0];
    ASSERT_TRUE(tree.mesh);
    // Unlike a scene prop's sphere, this box covers the mesh alone: it ends at z 4 although the
    // body reaches 7.
    EXPECT_EQ(tree.box_min, (core::Vec3{-1, -1, 0}));
    EXPECT_EQ(tree.box_max, (core::Vec3{1, 1, 4}));
    ASSERT_TRUE(tree.body_shape);
    ASSERT_EQ(tree.body_shape->type(), BodyType::composite);
    // The cast is unchecked, so the type is asserted on the line before and the test stops there
    // if it differs.
    const auto& parts = static_cast<const CompositeBody*>(tree.body_shape.get())->parts;
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1]->type(), BodyType::sphere);
    EXPECT_NE(tree.body_shape.get(), tree.body->body.get());  // a copy of its own
    // The copy keeps the shapes' measures: the sphere of radius 1 at z 6 ends at 7.
    EXPECT_EQ(tree.body_shape->compute_max().z, 7.0f);

    for (const auto& bush : script::flora_kinds()[1].variations) {
        EXPECT_TRUE(bush->mesh);
        EXPECT_EQ(bush->body, nullptr) << "\"0\" and \"bo_SpeedTree\" are no body";
        EXPECT_EQ(bush->body_shape, nullptr);
    }
    const script::FloraVariation& oak = *script::flora_kinds()[2].variations[0];
    ASSERT_TRUE(oak.body);
    EXPECT_EQ(oak.body->name, core::EngineString("bo_tower")) << "a missing body takes the first one";
    EXPECT_TRUE(oak.body_shape);
    EXPECT_EQ(logged_containing("WARNING: Failed to get body bo_oak_lost"), 1);
}

TEST_F(RecordLookupsTest, ParticleSystemsTakeTheirMeshOrTheManagersFallback)
{
    for (const char* mesh : {"blade", "prt_lost"}) {
        script::ParticleSystemKind kind;
        kind.mesh_name = mesh;
        // These kinds are put into the table directly, since the look-up needs only their mesh
        // names.
        script::particle_system_kinds().push_back(kind);
    }
    look_up_particle_system_meshes();
    EXPECT_EQ(script::find_particle_system_kind(0)->mesh, manager->find_mesh(core::EngineString("blade")));
    EXPECT_EQ(script::find_particle_system_kind(1)->mesh, manager->get_mesh(core::EngineString("prt_lost")))
        << "a missing mesh: the manager's fallback";
    // get_mesh answers with a replacement where find_mesh would find nothing, so this line pins
    // down which mesh that is.
    EXPECT_EQ(script::find_particle_system_kind(1)->mesh, manager->find_mesh(core::EngineString("track")));
}

// Each ground names a material and a detail material ("none" for none); a
// misspelt name takes "default" and is warned about once, however many
// grounds name it.
TEST_F(RecordLookupsTest, GroundSpecsTakeTheirMaterialsOrTheDefault)
{
    ASSERT_TRUE(read_brf(brf_bytes("material ground_stone\n  shader plain\nend\n"
                                   "material ground_grass\n  shader plain\nend\n"
                                   "material ground_grass_detail\n  shader plain\nend\n"),
                         "grounds.brf"));
    // The record with 4 in its second field carries three more numbers at its end, and the others
    // stop after the detail material. The misspelt earth material is named by two grounds so that
    // a repeated warning would show in the count.
    std::string text = "gray_stone 0 ground_stone 2.0 none\n"
                       "green_grass 4 ground_grass 1.0 ground_grass_detail 0.1 0.2 0.3\n"
                       "bare_earth 0 ground_earth_misspelt 1.0 none\n"
                       "dark_forest 0 ground_earth_misspelt 1.0 ground_forest_misspelt\n"
                       "plain 0 default 1.0 default\n";
    // The ground table has a fixed size and its text no leading count, so the remaining records
    // are filled in up to kGroundSpecCount.
    for (int32_t i = 5; i < script::kGroundSpecCount; ++i)
        text += "ground_" + std::to_string(i) + " 0 ground_stone 1.0 none\n";
    core::TextFileReader reader;
    open_text(reader, text);
    script::read_ground_specs(reader);
    look_up_ground_spec_materials();

    Material* fallback = manager->get_default_material();
    ASSERT_NE(fallback, nullptr);
    const auto material = [this](const char* name) { return manager->find_material(core::EngineString(name)); };
    struct Case {
        int32_t ground;
        Material* material;
        Material* second;
    };
    const Case cases[] = {
        {0, material("ground_stone"), nullptr},
        {1, material("ground_grass"), material("ground_grass_detail")},
        {2, fallback, nullptr},
        {3, fallback, fallback},
        {4, material("default"), material("default")},
    };
    for (const Case& c : cases) {
        const script::GroundSpec& ground = script::ground_specs()[static_cast<size_t>(c.ground)];
        EXPECT_EQ(ground.material, c.material) << ground.name.c_str();
        EXPECT_EQ(ground.second_material, c.second) << ground.name.c_str();
    }
    // find_material does not put in the default, so a material that failed to load would be null
    // on both sides of the comparison above and still match. This check rules that out for the
    // first row.
    EXPECT_NE(material("ground_stone"), nullptr);
    EXPECT_EQ(logged_containing("Unable to find material ground_earth_misspelt"), 1);
    EXPECT_EQ(logged_containing("Unable to find material ground_forest_misspelt"), 1);

    // A program without materials (a server) gives the grounds none, unwarned.
    std::vector<Material*> materials;
    // Swapping the list with an empty one hides the materials without destroying them. They are
    // put back before the checks, so the manager is whole again even if one fails.
    materials.swap(manager->materials);
    // A name not yet warned about is needed here: for one of the earlier names silence would prove
    // nothing, since each is reported only once.
    script::ground_specs()[0].material_name = "ground_unloaded";
    look_up_ground_spec_materials();
    materials.swap(manager->materials);
    // The earlier look-up filled these pointers, so null in each of them shows that the look-up
    // clears old results and does not merely skip them.
    for (const script::GroundSpec& ground : script::ground_specs()) {
        EXPECT_EQ(ground.material, nullptr) << ground.name.c_str();
        EXPECT_EQ(ground.second_material, nullptr) << ground.name.c_str();
    }
    EXPECT_EQ(logged_containing("ground_unloaded"), 0);
}

TEST_F(RecordLookupsTest, ItemKindsTakeTheHorseSkeletonWhichIsFatalOnlyOnceSkeletonsExist)
{
    read_items(item_text("itm_horse", script::kItemTypeHorse, {}), 1);
    EXPECT_EQ(script::get_item_kind(0).horse_skeleton, nullptr) << "nothing is looked up while reading";
    look_up_item_kind_skeletons();
    EXPECT_EQ(script::get_item_kind(0).horse_skeleton, manager->find_skeleton(core::EngineString("skel_horse")));

    reset_manager();
    look_up_item_kind_skeletons();
    // The pointer found before the reset is replaced by null and does not keep pointing at a
    // skeleton of the old manager.
    EXPECT_EQ(script::get_item_kind(0).horse_skeleton, nullptr) << "no skeletons loaded: nothing to find";

    // With one skeleton loaded the list is no longer empty, and the absence of skel_horse now
    // stops the program.
    ASSERT_TRUE(
        read_brf(brf_bytes("skeleton skel_human\n  bone -1 root  0  1 0 0  0 1 0  0 0 1  0 0 0\nend\n"), "human.brf"));
    // The threadsafe style starts the test program anew for the child and runs this test up to the
    // exit check, so the state built above is there as well.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(look_up_item_kind_skeletons(), ::testing::ExitedWithCode(core::kFatalErrorExitCode),
                "ERROR: Failed to get skeleton model skel_horse");
}

TEST_F(RecordLookupsTest, VariationMeshesAreBuiltOnFirstUseAndKept)
{
    read_items(item_text("itm_blade", script::kItemTypeOneHanded, {{"tower", 0}, {"blade", 1ull << 2}}) +
                   item_text("itm_bare", script::kItemTypeOneHanded, {}),
               2);
    script::ItemKind& kind = script::get_item_kind(0);
    EXPECT_FALSE(kind.variation_meshes[0]) << "not built while reading";
    // Modifier 0 has no variation of its own and takes the plain one, "tower" with its two levels.
    MetaMesh* plain = create_mesh_for_modifier(kind, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->lod_count, 2);
    // Bit 4 is set in no mask, so modifier 4 shares the plain variation and gets the very same
    // object.
    EXPECT_EQ(create_mesh_for_modifier(kind, 4), plain) << "kept";
    EXPECT_EQ(kind.variation_meshes[0].get(), plain);
    // The slot keeps its modifier in the bits from 24 upwards. Modifier 2 matches the mask 1 << 2
    // and so picks "blade".
    MetaMesh* worn = get_item_mesh(script::ItemSlot(0, 2u << 24));
    ASSERT_NE(worn, nullptr);
    EXPECT_EQ(worn->lod_lists[0][0], manager->find_mesh(core::EngineString("blade")));
    // Asking for a picture does not fall back to the plain variation: without one made for
    // pictures the answer is null, and the caller has to choose another mesh.
    EXPECT_EQ(create_mesh_for_modifier(kind, 0, script::kItemMeshPicture), nullptr) << "no picture variation";
    EXPECT_EQ(get_item_mesh(script::ItemSlot(1)), nullptr) << "no variations";
    EXPECT_EQ(get_item_mesh(script::ItemSlot(7)), nullptr) << "no such kind";

    // Given back before the meshes they refer to.
    kind.variation_meshes = {};
    reset_manager();
    EXPECT_EQ(create_mesh_for_modifier(kind, 0), nullptr) << "without any mesh there is no meta mesh";
}

TEST_F(RecordLookupsTest, AnItemPictureIsDressedByItsTriggersCentredAndFitted)
{
    TraceExecutor executor;
    // The guard is declared after the executor and so is destroyed before it, while the executor
    // it was given still exists.
    test_support::SeamGuard<script::OperationExecutor> executor_guard(script::operation_executor_seam(), &executor);
    // Type 18 turns no way, so the fit reads straight from the box.
    const std::string triggers = "3\n" + traced_trigger("-50", 5) + traced_trigger("-49.5", 99) +
                                 traced_trigger("1", 98);
    // Bit 60 of the mask marks the variation meant for pictures, so the picture is made from
    // "blade_icon" and not from the plain "blade".
    read_items(item_text("itm_icon", 18, {{"blade", 0}, {"blade_icon", 1ull << 60}}, 0, triggers) +
                   item_text("itm_bare", 18, {}),
               2);

    std::unique_ptr<MetaMesh> picture = create_item_picture_mesh(script::ItemSlot(0, 7u << 24), 2.0f, 31);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->lod_lists[0].size(), 1u);
    EXPECT_NE(picture->lod_lists[0][0], manager->find_mesh(core::EngineString("blade_icon"))) << "a copy";
    // The entry with interval 1 and operand 98 is left out, so only matching triggers run, in the
    // order of the list.
    EXPECT_EQ(executor.traced, (std::vector<int64_t>{5, 99})) << "the -50 triggers (-49.5 rounds down to -50)";
    EXPECT_EQ(executor.codes, (std::vector<int32_t>{-50, -50}));
    // The parameters after a run are -1, the last argument of the call (31), the slot's modifier
    // (7) and 0.
    const int64_t* params = script::script_context().trigger_params;
    EXPECT_EQ(params[0], -1);
    EXPECT_EQ(params[1], 31);
    EXPECT_EQ(params[2], 7);
    EXPECT_EQ(params[3], 0);
    const script::TriggerContext& context = script::trigger_context();
    // The context still holds the picture's address after the call returns, so it is compared
    // while the picture is alive.
    EXPECT_EQ(context.current_meta_mesh, picture.get()) << "the triggers dress the picture";
    EXPECT_EQ(context.current_mesh, nullptr);
    EXPECT_EQ(context.current_object, -1);
    EXPECT_EQ(context.current_agent, -1);
    EXPECT_EQ(context.value, script::kTriggerValueItemPicture);

    core::Vec3 min, max;
    picture->get_bounding_box(min, max);
    // The picture variation's box (0, 0, 0)-(4, 1, 1), centred; its wider
    // side (4 in x) becomes 1 x 0.95 x 2.
    EXPECT_FLOAT_EQ(max.x, 0.95f);
    EXPECT_FLOAT_EQ(min.x, -0.95f);
    // The factor is 1.9 / 4 = 0.475 and applies to all axes: half the depth, 0.5, becomes 0.2375
    // just as half the width, 2, becomes 0.95.
    EXPECT_FLOAT_EQ(max.z, 0.2375f);
    EXPECT_EQ(manager->find_mesh(core::EngineString("blade_icon"))->positions[0].rest.x, 4.0f) << "the resource stays";

    // No mesh to copy (none loaded at all): an empty picture of the slot's
    // mesh name, one warning naming it, and no trigger runs.
    picture.reset();
    read_items(item_text("itm_lost", 18, {{"pic_lost", 0}}, 0, triggers), 1);
    // Resetting the manager also takes away "track", so not even the replacement mesh is left to
    // copy.
    reset_manager();
    std::unique_ptr<MetaMesh> empty = create_item_picture_mesh(script::ItemSlot(0), 1.0f, 0);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->name, core::EngineString("pic_lost"));
    EXPECT_EQ(empty->lod_count, 0);
    EXPECT_EQ(logged_containing("WARNING: Unable to find mesh pic_lost"), 1);
    // The new item has the same triggers, so a count still at 2 shows that none ran for the empty
    // picture.
    EXPECT_EQ(executor.traced.size(), 2u);
}

TEST_F(RecordLookupsTest, ThePicturesFrameAndScaleFollowTheItemsType)
{
    struct Case {
        uint64_t flags;
        int32_t length;
        float scale;
        core::Vec3 side;
    };
    // This is the sine and cosine of 45 degrees, the components of a side axis turned by an eighth
    // of a circle.
    const float quarter = std::sqrt(0.5f);
    // Length is in hundredths and changes the scale of weapons only between limits. The sum in the
    // second row would give 3 / 1.6 + 0.3 = 2.175 for length 300 and 0.3 for length 0, but the
    // expected scales are 1 and 0.5. The shield has length 0 as well and still gets 1, and the
    // last row's type leaves the side axis unturned.
    const Case cases[] = {
        {script::kItemTypeTwoHanded, 300, 1.0f, {quarter, -quarter, 0}},
        {script::kItemTypeOneHanded, 64, 0.7f, {quarter, -quarter, 0}},  // 0.64 / 1.6 + 0.3
        {script::kItemTypePolearm, 0, 0.5f, {quarter, -quarter, 0}},
        {script::kItemTypeShield, 0, 1.0f, {0, 1, 0}},
        {script::kItemTypeArrows, 0, 1.0f, {quarter, quarter, 0}},
        {script::kItemTypeBodyArmor, 0, 1.0f, {-1, 0, 0}},
        {script::kItemTypeGoods + 100, 0, 1.0f, {1, 0, 0}},
    };
    for (const Case& c : cases) {
        script::ItemKind kind;
        kind.flags = c.flags;
        kind.weapon_length = c.length;
        EXPECT_FLOAT_EQ(get_item_picture_scale(kind), c.scale) << c.flags;
        const core::Vec3 side = get_item_picture_frame(kind, false).s.to_vec3();
        // The axis comes from a rotation, so its components are compared with a tolerance and not
        // exactly.
        EXPECT_NEAR(side.x, c.side.x, 1e-5f) << c.flags;
        EXPECT_NEAR(side.y, c.side.y, 1e-5f) << c.flags;
        EXPECT_NEAR(side.z, c.side.z, 1e-5f) << c.flags;
    }
}

TEST_F(RecordLookupsTest, ATurnedPictureIsFittedAndCentredAsItsFrameShowsIt)
{
    // The picture's frame turns the mesh before it is seen: the tower,
    // four high, stands up in a body armour's picture, and the blade lies
    // across a quiver's. What is seen (every level's positions through the
    // frame) fills 0.95 of the square's side, centred on the frame's origin.
    struct Case {
        uint64_t type;
        const char* mesh;
    };
    const Case cases[] = {
        {script::kItemTypeBodyArmor, "tower"},
        {script::kItemTypeArrows, "blade"},
        {script::kItemTypeHorse, "blade"},
    };
    constexpr float kSquare = 2.0f;
    for (const Case& c : cases) {
        script::clear_item_kinds();
        read_items(item_text("itm_turned", c.type, {{c.mesh, 0}}), 1);
        std::unique_ptr<MetaMesh> picture = create_item_picture_mesh(script::ItemSlot(0), kSquare, 0);
        ASSERT_TRUE(picture) << c.mesh;
        // The limits start inside out, so the first position seen sets both of them.
        core::Vec3 min{FLT_MAX, FLT_MAX, FLT_MAX};
        core::Vec3 max{-FLT_MAX, -FLT_MAX, -FLT_MAX};
        for (int32_t level = 0; level < picture->lod_count; ++level) {
            for (const Mesh* mesh : picture->lod_lists[static_cast<size_t>(level)]) {
                for (const MeshPosition& position : mesh->positions) {
                    // The stored positions are not turned themselves; the turn is in the picture's
                    // local frame, so measuring them directly would miss it.
                    const core::Vec3 seen = picture->local_frame.transform_point(position.rest);
                    min = core::Vec3{std::min(min.x, seen.x), std::min(min.y, seen.y), std::min(min.z, seen.z)};
                    max = core::Vec3{std::max(max.x, seen.x), std::max(max.y, seen.y), std::max(max.z, seen.z)};
                }
            }
        }
        // Depth is left out because the picture is seen along z. The wider of the other two sides
        // has to be 0.95 x 2 = 1.9.
        EXPECT_NEAR(std::max(max.x - min.x, max.y - min.y), 0.95f * kSquare, 1e-4f) << c.type;
        // The two ends add up to zero exactly when the picture is centred on this axis.
        EXPECT_NEAR(min.x + max.x, 0.0f, 1e-4f) << c.type;
        EXPECT_NEAR(min.y + max.y, 0.0f, 1e-4f) << c.type;
        // The picture and the variation it was made from are given up before the next row clears
        // and rereads the item table.
        picture.reset();
        script::get_item_kind(0).variation_meshes = {};
    }
}

TEST_F(RecordLookupsTest, TheLoadingWindowsQuadIsAWholeTexturedQuadFittedToItsRectangle)
{
    ResourceLoading& loading = resource_loading();
    const std::shared_ptr<Mesh> quad = loading.create_quad_mesh(0.0f, 0.0f, 1.0f, 1.0f, 0xFFBBBBBB);
    ASSERT_TRUE(quad);
    EXPECT_EQ(quad->material, manager->find_material(core::EngineString("default")));
    ASSERT_EQ(quad->vertices.size(), 4u);
    ASSERT_EQ(quad->faces.size(), 2u);
    // The corners run around the square, so vertex 2 is the one opposite the origin, with uv (1,
    // 1).
    const float uvs[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(quad->vertices[i].uv[0], uvs[i][0]);
        EXPECT_EQ(quad->vertices[i].uv[1], uvs[i][1]);
        EXPECT_EQ(quad->vertices[i].color, 0xFFBBBBBBu);
    }
    loading.fit_mesh_to_rect(*quad, 0.0f, 0.0f, 1.0f, 0.7505f);
    // The corner opposite the origin takes the far end of the rectangle, which shows that fitting
    // moves the positions of the existing quad.
    EXPECT_EQ(quad->positions[2].rest, (core::Vec3{1.0f, 0.7505f, 0.0f}));
    // The bounds have to follow the moved positions; left as they were, they would still end at 1.
    EXPECT_FLOAT_EQ(quad->bounds.max.y, 0.7505f);
}

}  // namespace zyn::resources
