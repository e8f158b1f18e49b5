// Meta meshes: levels of detail from mesh names, the base-name search,
// bounds, ownership of copies and references, merging, and the timed vertex
// animation with the scene-prop triggers it runs.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "core/context/script_registers.h"
#include "core/tasks/game_clock.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/counting_particle_system.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_fixture.h"
#include "script/interpreter/script_host.h"
#include "script/records/scene_prop_kind.h"
#include "support/seam_guard.h"
#include "support/test_statements.h"

namespace zyn::resources {

namespace {

class MetaMeshTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        m_saved_mission_ticks = core::clock_ticks[core::kMissionClock];
    }
    void TearDown() override
    {
        core::clock_ticks[core::kMissionClock] = m_saved_mission_ticks;
        ResourceTest::TearDown();
    }

    // Meshes of the names, each a box whose height is its index + 1, filed
    // and sorted as a module's are.
    // The manager is a new one each time: meta meshes made by reference
    // must be gone before.
    void load_meshes(std::initializer_list<const char*> names)
    {
        reset_manager();
        std::string description;
        int height = 1;
        for (const char* name : names) {
            description += std::string("mesh ") + name + "\n  box 0 0 0  1 1 " + std::to_string(height++) + "\nend\n";
        }
        ASSERT_TRUE(read_brf(brf_bytes(description), "meta.brf"));
        manager->sort_meshes();
    }
    Mesh* mesh(const char* name) { return manager->find_mesh(core::EngineString(name)); }
    static void set_mission_seconds(float seconds)
    {
        core::clock_ticks[core::kMissionClock] = static_cast<uint64_t>(seconds * core::kClockTicksPerUnit);
    }

private:
    uint64_t m_saved_mission_ticks = 0;
};

std::vector<std::string> names_of(const std::vector<Mesh*>& meshes)
{
    std::vector<std::string> names;
    for (const Mesh* mesh : meshes)
        names.emplace_back(mesh->name.c_str());
    return names;
}

using Names = std::vector<std::string>;

}  // namespace

TEST_F(MetaMeshTest, LevelsComeFromTheNamesAndMissingLevelsRepeatTheFinerOne)
{
    {
        load_meshes({"shields", "shield.lod3", "shield", "shield.lod1", "shielz", "sh", "shield.LOD2x"});
        const std::unique_ptr<MetaMesh> meta = create_meta_mesh(core::EngineString("shield"), true);
        ASSERT_EQ(meta->lod_count, 4);
        EXPECT_EQ(names_of(meta->lod_lists[0]), (Names{"shield"}));
        EXPECT_EQ(names_of(meta->lod_lists[1]), (Names{"shield.lod1"}));
        EXPECT_EQ(names_of(meta->lod_lists[2]), (Names{"shield.LOD2x"}));
        EXPECT_EQ(names_of(meta->lod_lists[3]), (Names{"shield.lod3"}));
        EXPECT_EQ(meta->lod_lists[0][0], mesh("shield"));  // by reference: the resource meshes themselves
        EXPECT_EQ(meta->get_mesh(3, 0), mesh("shield.lod3"));
        for (const auto& [level, index] : {std::pair{3, 1}, {0, -1}, {5, 0}, {-1, 0}})
            EXPECT_EQ(meta->get_mesh(level, index), nullptr) << level << " " << index;
        EXPECT_EQ(meta->name, core::EngineString("shield"));
    }

    load_meshes({"shield", "shield.lod1", "shield.lod3", "shields"});
    const std::unique_ptr<MetaMesh> copies = create_meta_mesh(core::EngineString("shield"), false);
    ASSERT_EQ(copies->lod_count, 4);
    EXPECT_EQ(names_of(copies->lod_lists[2]), (Names{"shield.lod1"}));  // level 2 repeats level 1
    EXPECT_NE(copies->lod_lists[2][0], copies->lod_lists[1][0]);        // each a copy of its own
    EXPECT_EQ(copies->lod_lists[0][0]->base, mesh("shield"));
    for (int level = 0; level < 4; ++level)
        EXPECT_EQ(copies->lod_lists[static_cast<size_t>(level)].size(), 1u) << level;  // shields is not one of them
    // The box: the finest level is 1 high; the others add theirs.
    EXPECT_EQ(copies->bounds.max.z, 3.0f);
}

TEST_F(MetaMeshTest, OtherSuffixesGoToLevelZeroAndShortPrefixesWarn)
{
    load_meshes({"shield.lodx", "shield.1", "shield.lod", "shield.lod5"});
    const std::unique_ptr<MetaMesh> meta = create_meta_mesh(core::EngineString("shield"), true);
    EXPECT_EQ(meta->lod_count, 1);
    EXPECT_EQ(names_of(meta->lod_lists[0]), (Names{"shield.1", "shield.lod", "shield.lod5", "shield.lodx"}));

    const std::unique_ptr<MetaMesh> none = create_meta_mesh(core::EngineString("s"), false);
    EXPECT_EQ(none->lod_count, 0);
    EXPECT_EQ(logged("WARNING: Incorrect mesh prefix for meta mesh copy: s (ref:0)"), 1);
    const std::unique_ptr<MetaMesh> missing = create_meta_mesh(core::EngineString("sword"), true);
    EXPECT_EQ(missing->lod_count, 0);
    EXPECT_EQ(logged("WARNING: Unable to find LOD mesh sword"), 1);
}

TEST_F(MetaMeshTest, TheBaseNameSearchSkipsABareLodSuffix)
{
    load_meshes({"shield", "shield.lod1", "shield.lod3", "shields", "shield.lod", "shield.Lod", "shield.broken"});
    EXPECT_EQ(names_of(manager->find_meshes_with_base_name(core::EngineString("shield"))),
              (Names{"shield", "shield.broken", "shield.lod1", "shield.lod3"}));
    EXPECT_TRUE(manager->find_meshes_with_base_name(core::EngineString("x")).empty());
    EXPECT_EQ(logged("WARNING: Incorrect base name: x"), 1);
}

TEST_F(MetaMeshTest, CaseInsensitiveSearchesFindFoldedNames)
{
    config::settings::general.bUseCaseInsensitiveMeshSearches = true;
    load_meshes({"Banner", "BANNER.LOD1"});
    const std::unique_ptr<MetaMesh> meta = create_meta_mesh(core::EngineString("BaNNer"), true);
    EXPECT_EQ(meta->name, core::EngineString("banner"));
    EXPECT_EQ(meta->lod_count, 2);
    // The manager's meta meshes: made once, found again by any spelling.
    MetaMesh* kept = get_meta_mesh(core::EngineString("Banner"));
    EXPECT_EQ(get_meta_mesh(core::EngineString("BANNER")), kept);
    EXPECT_EQ(manager->meta_meshes.size(), 1u);
}

TEST_F(MetaMeshTest, BoundsComeFromTheMeshesThatHaveGeometry)
{
    {  // gone before load_meshes replaces the manager whose meshes it refers to
        ASSERT_TRUE(read_brf(brf_bytes("mesh empty_one\nend\nmesh empty_one.lod1\nend\n"), "empty.brf"));
        manager->sort_meshes();
        const std::unique_ptr<MetaMesh> empty = create_meta_mesh(core::EngineString("empty_one"), true);
        EXPECT_EQ(empty->bounds.min, core::Vec4{});
        EXPECT_EQ(empty->bounds.max, core::Vec4{});
        EXPECT_EQ(empty->bounds.center, core::Vec4{});
        EXPECT_EQ(empty->bounds.radius, 0.0f);
        core::Vec3 min, max;
        empty->get_bounding_box(min, max);
        EXPECT_GT(min.x, max.x);  // no geometry: the box is still empty
    }

    load_meshes({"tall", "tall.lod1"});
    const std::unique_ptr<MetaMesh> tall = create_meta_mesh(core::EngineString("tall"), true);
    EXPECT_EQ(tall->bounds.max.to_vec3(), (core::Vec3{1, 1, 2}));
    EXPECT_EQ(tall->bounds.center.to_vec3(), (core::Vec3{0.5f, 0.5f, 1}));
    EXPECT_FLOAT_EQ(tall->bounds.radius, std::sqrt(1.5f));
}

TEST_F(MetaMeshTest, ClearingDeletesCopiesButNeverTheResourceMeshes)
{
    load_meshes({"crate", "crate.lod1"});
    {
        const std::unique_ptr<MetaMesh> by_reference = create_meta_mesh(core::EngineString("crate"), true);
        by_reference->add_mesh(1, std::make_unique<Mesh>());  // one of its own
        by_reference->clear();
        EXPECT_TRUE(by_reference->lod_lists[0].empty());
        EXPECT_EQ(by_reference->lod_count, 2);
    }
    // Still there, still whole.
    ASSERT_EQ(manager->meshes.size(), 2u);
    EXPECT_EQ(mesh("crate")->vertices.size(), 24u);
    const std::unique_ptr<MetaMesh> copies = create_meta_mesh(core::EngineString("crate"), false);
    const std::unique_ptr<MetaMesh> copy_of_copies = copies->create_copy();
    EXPECT_EQ(copy_of_copies->lod_count, 2);
    EXPECT_EQ(copy_of_copies->lod_lists[1][0]->base, mesh("crate.lod1"));
}

TEST_F(MetaMeshTest, AbsorbingMovesTheMeshesAndNewLevelsRepeatTheLastOne)
{
    load_meshes({"door", "door.lod1", "frame"});
    const std::unique_ptr<MetaMesh> frame = create_meta_mesh(core::EngineString("frame"), false);
    auto door = create_meta_mesh(core::EngineString("door"), false);
    Mesh* door_fine = door->lod_lists[0][0];
    frame->absorb(std::move(door));
    ASSERT_EQ(frame->lod_count, 2);
    // Level 1 is new: a copy of level 0's frame, then the door's level 1.
    EXPECT_EQ(names_of(frame->lod_lists[0]), (Names{"frame", "door"}));
    EXPECT_EQ(names_of(frame->lod_lists[1]), (Names{"frame", "door.lod1"}));
    EXPECT_EQ(frame->lod_lists[0][1], door_fine);  // moved, not copied

    // Appending merges copies of the other's meshes, placed at the frame.
    const std::unique_ptr<MetaMesh> plate = create_meta_mesh(core::EngineString("frame"), false);
    const std::unique_ptr<MetaMesh> source = create_meta_mesh(core::EngineString("door"), false);
    core::Position up;
    up.origin = {0, 0, 10, 0};
    plate->append_copies(*source, 0, up);
    ASSERT_EQ(plate->lod_count, 2);
    EXPECT_EQ(plate->lod_lists[0].size(), 2u);
    EXPECT_EQ(plate->lod_lists[0][1]->bounds.min.z, 10.0f);
    EXPECT_TRUE(plate->lod_lists[0][1]->owns_geometry);
}

TEST_F(MetaMeshTest, MeshOperationsReachEveryUsedLevel)
{
    load_meshes({"lamp", "lamp.lod2"});
    const std::unique_ptr<MetaMesh> meta = create_meta_mesh(core::EngineString("lamp"), false);
    meta->set_color(0x80112233);
    meta->set_color_rgb(0x00445566);
    meta->set_visibility_mask(0x4);
    meta->mark_meshes();
    meta->scale(2.0f);
    for (int level = 0; level < meta->lod_count; ++level) {
        const Mesh* lod = meta->lod_lists[static_cast<size_t>(level)][0];
        EXPECT_EQ(lod->color, 0x80445566u) << level;
        EXPECT_EQ(lod->visibility_mask(), 0x4u);
        EXPECT_EQ(lod->marked, 1);
        EXPECT_EQ(lod->bounds.max.x, 2.0f);
    }
    EXPECT_EQ(meta->visibility_mask(), 0x4u);
    EXPECT_EQ(mesh("lamp")->bounds.max.x, 1.0f);  // the copies changed, not the resource meshes
}

// Setting the mask the meshes already carry returns at once; whatever can
// change a mesh's mask or the lists behind the meta mesh's back must still
// leave every mesh of every used level with the mask asked for.
TEST_F(MetaMeshTest, SettingTheSameMaskAgainReachesMeshesChangedSince)
{
    struct Case {
        const char* what;
        void (*change)(MetaMesh& meta, MetaMesh& sharing);
    };
    const Case cases[] = {
        {"nothing changed", [](MetaMesh&, MetaMesh&) {}},
        {"a mesh's mask set directly",
         [](MetaMesh& meta, MetaMesh&) { meta.lod_lists[1][0]->set_visibility_mask(0x8); }},
        {"another meta mesh sharing the meshes",
         [](MetaMesh&, MetaMesh& sharing) { sharing.set_visibility_mask(0x8); }},
        {"a mesh added",
         [](MetaMesh& meta, MetaMesh&) {
             auto extra = std::make_unique<Mesh>();
             extra->set_visibility_mask(0x8);
             meta.add_mesh(0, std::move(extra));
         }},
        {"a level used again after a walk of fewer levels",
         [](MetaMesh& meta, MetaMesh&) {
             meta.set_visibility_mask(0x8);
             meta.lod_count = 1;
             meta.set_visibility_mask(0x4);
             meta.lod_count = 2;
         }},
        {"copies appended",
         [](MetaMesh& meta, MetaMesh& sharing) {
             sharing.set_visibility_mask(0x8);
             meta.append_copies(sharing, -1, core::Position{});
         }},
    };
    load_meshes({"lamp", "lamp.lod1"});
    for (const Case& c : cases) {
        const std::unique_ptr<MetaMesh> meta = create_meta_mesh(core::EngineString("lamp"), true);
        const std::unique_ptr<MetaMesh> sharing = create_meta_mesh(core::EngineString("lamp"), true);
        ASSERT_EQ(meta->lod_count, 2);
        meta->set_visibility_mask(0x4);
        c.change(*meta, *sharing);
        meta->set_visibility_mask(0x4);
        for (int level = 0; level < meta->lod_count; ++level) {
            for (const Mesh* lod : meta->lod_lists[static_cast<size_t>(level)])
                EXPECT_EQ(lod->visibility_mask(), 0x4u) << c.what << ", level " << level;
        }
        EXPECT_EQ(meta->visibility_mask(), 0x4u) << c.what;
        sharing->set_visibility_mask(0xFFFF);  // the resource meshes as loaded for the next case
    }
}

TEST_F(MetaMeshTest, ALoopingAnimationWrapsAndAOneShotStops)
{
    load_meshes({"flag_anim"});
    Mesh* flag = mesh("flag_anim");
    flag->anim_keys.count = 2;
    flag->anim_keys.times = {0, 100};
    const VertexAnimFrame key{std::vector<core::Vec3>(flag->positions.size()),
                              std::vector<core::Vec3>(flag->vertices.size(), core::Vec3{0, 0, 1})};
    flag->anim_keys.frames = {key, key};
    const std::unique_ptr<MetaMesh> meta = create_meta_mesh(core::EngineString("flag_anim"), false);

    set_mission_seconds(100.0f);
    meta->start_vertex_anim(10.0f, 50.0f, VertexAnimMode::looping, 2.0f);
    meta->start_vertex_anim(0.0f, 99.0f, VertexAnimMode::once, -1.0f);  // ignored
    EXPECT_EQ(meta->anim_mode, VertexAnimMode::looping);
    set_mission_seconds(105.0f);
    EXPECT_FLOAT_EQ(meta->get_vertex_anim_progress(), 0.5f);
    meta->update_vertex_anim();
    EXPECT_FLOAT_EQ(meta->anim_start, 104.0f);  // moved on by two whole loops
    EXPECT_FLOAT_EQ(meta->get_vertex_anim_time(), 30.0f);
    EXPECT_EQ(meta->anim_mode, VertexAnimMode::looping);

    meta->start_vertex_anim(-5.0f, 40.0f, VertexAnimMode::once, 4.0f);
    EXPECT_EQ(meta->anim_from, 0.0f);
    set_mission_seconds(106.0f);
    meta->update_vertex_anim();
    EXPECT_FLOAT_EQ(meta->get_vertex_anim_time(), 10.0f);  // a quarter of the way
    set_mission_seconds(111.0f);
    meta->update_vertex_anim();
    EXPECT_EQ(meta->anim_mode, VertexAnimMode::stopped);
    EXPECT_FLOAT_EQ(meta->get_vertex_anim_time(), 40.0f);
    EXPECT_EQ(meta->get_vertex_anim_progress(), 1.0f);

    // A loop of no length ends instead of wrapping forever.
    meta->start_vertex_anim(1.0f, 2.0f, VertexAnimMode::looping, 0.0f);
    EXPECT_EQ(meta->get_vertex_anim_progress(), 1.0f);
    set_mission_seconds(112.0f);
    meta->update_vertex_anim();
    EXPECT_EQ(meta->anim_mode, VertexAnimMode::stopped);
}

namespace {

// Counts the statements the prop's triggers run, with the parameters they see.
class RecordingOperations final : public script::OperationExecutor {
public:
    script::OperationResult run_operation(const script::Statement& statement, int64_t*, int32_t, bool) override
    {
        const core::ScriptRegisters& registers = core::script_registers();
        runs.push_back(
            {static_cast<int32_t>(statement.operands[0]), registers.trigger_params[0], registers.trigger_params[1]});
        return script::OperationResult::kTrue;
    }
    struct Run {
        int32_t code;
        int64_t param1;
        int64_t param2;
    };
    std::vector<Run> runs;
};

}  // namespace

TEST_F(MetaMeshTest, AOneShotAnimationOfASceneRunsItsEndTriggersOnce)
{
    RecordingOperations operations;
    test_support::SeamGuard<script::OperationExecutor> guard(script::operation_executor_seam(), &operations);
    script::ScenePropKind kind;
    for (const int32_t code : {-76, -108, -50}) {
        script::SimpleTrigger trigger;
        trigger.interval = static_cast<float>(code);
        trigger.block = test_support::make_block({{2133, {code}}});
        kind.triggers.add(trigger);
    }
    load_meshes({"gate_anim"});
    const std::unique_ptr<MetaMesh> meta = create_meta_mesh(core::EngineString("gate_anim"), false);
    const ScenePropInstance prop{17, &kind};

    set_mission_seconds(10.0f);
    meta->start_vertex_anim(0.0f, 10.0f, VertexAnimMode::once, 2.0f);
    for (const float seconds : {10.5f, 11.5f, 12.5f, 13.0f}) {
        set_mission_seconds(seconds);
        meta->update_for_entity(0.016f, &prop, core::Position{}, core::Vec3{});
    }
    // -108 on the two updates that ran (with the milliseconds left), -76 once at the end.
    ASSERT_EQ(operations.runs.size(), 4u);
    EXPECT_EQ(operations.runs[0].code, -108);
    EXPECT_EQ(operations.runs[0].param1, 17);
    EXPECT_EQ(operations.runs[0].param2, 1500);
    EXPECT_EQ(operations.runs[1].param2, 500);
    EXPECT_EQ(operations.runs[2].code, -76);
    EXPECT_EQ(operations.runs[2].param1, 17);
    EXPECT_EQ(operations.runs[3].code, -108);
    EXPECT_EQ(operations.runs[3].param2, -500);
}

namespace {

// A mesh placed off its meta mesh's frame.
std::unique_ptr<Mesh> placed_mesh(float x)
{
    auto mesh = std::make_unique<Mesh>();
    mesh->local_frame.origin = core::Vec4{x, 0.0f, 0.0f, 0.0f};
    return mesh;
}

}  // namespace

// A meta mesh whose entity updates found no particle system on any level
// stops walking its meshes, but a system that arrives in any way (attached
// to a mesh drawn, brought by a mesh or a meta mesh joining, already on a
// level drawn later) is stepped from the next update on, at the frame of
// its mesh, as a walk every frame would.
TEST_F(MetaMeshTest, AnEntityUpdateThatFoundNoParticleSystemsStepsThoseThatCameSince)
{
    struct Rig {
        MetaMesh meta;
        std::unique_ptr<Mesh> spare_mesh;
        std::unique_ptr<MetaMesh> spare_meta;
        CountingParticleSystem* system = nullptr;
        const Mesh* system_mesh = nullptr;
    };
    const auto give_system = [](Mesh& mesh, Rig& rig) {
        auto owned = std::make_unique<CountingParticleSystem>();
        rig.system = owned.get();
        rig.system_mesh = &mesh;
        mesh.attach_particle_system(std::move(owned));
    };
    struct Case {
        const char* what;
        std::function<void(Rig&)> prepare;  // before the updates that find none
        std::function<void(Rig&)> add;      // after them
    };
    const Case cases[] = {
        {"a system on a drawn mesh", nullptr, [&](Rig& rig) { give_system(*rig.meta.lod_lists[0][0], rig); }},
        {"a mesh bringing one joins the drawn level",
         [&](Rig& rig) {
             rig.spare_mesh = placed_mesh(3.0f);
             give_system(*rig.spare_mesh, rig);
         },
         [](Rig& rig) { rig.meta.add_mesh(0, std::move(rig.spare_mesh)); }},
        {"a meta mesh bringing one is absorbed",
         [&](Rig& rig) {
             rig.spare_meta = std::make_unique<MetaMesh>();
             rig.spare_meta->add_mesh(0, placed_mesh(4.0f));
             give_system(*rig.spare_meta->lod_lists[0][0], rig);
         },
         [](Rig& rig) { rig.meta.absorb(std::move(rig.spare_meta)); }},
        {"a system on a level drawn later", [&](Rig& rig) { give_system(*rig.meta.lod_lists[1][0], rig); },
         [](Rig& rig) { rig.meta.current_lod = 1; }},
    };
    core::Position frame;
    frame.origin = core::Vec4{10.0f, 0.0f, 0.0f, 0.0f};
    for (const Case& c : cases) {
        Rig rig;
        rig.meta.add_mesh(0, placed_mesh(1.0f));
        rig.meta.add_mesh(1, placed_mesh(2.0f));
        if (c.prepare)
            c.prepare(rig);
        for (int update = 0; update < 3; ++update)
            rig.meta.update_for_entity(0.02f, nullptr, frame, core::Vec3{});
        if (rig.system != nullptr) {
            EXPECT_EQ(rig.system->steps, 0) << c.what << ": not drawn yet";
        }

        c.add(rig);
        ASSERT_NE(rig.system, nullptr) << c.what;
        EXPECT_FALSE(rig.meta.particle_systems_absent()) << c.what;
        rig.meta.update_for_entity(0.02f, nullptr, frame, core::Vec3{});
        rig.meta.update_for_entity(0.02f, nullptr, frame, core::Vec3{});
        EXPECT_EQ(rig.system->steps, 2) << c.what;
        EXPECT_TRUE(rig.system->last_frame.equals(frame.transform_to_global(rig.system_mesh->local_frame))) << c.what;
    }

    // Nothing on any level: found absent by the first update, and no longer once a system comes.
    MetaMesh bare;
    bare.add_mesh(0, placed_mesh(1.0f));
    bare.add_mesh(1, placed_mesh(2.0f));
    EXPECT_FALSE(bare.particle_systems_absent());
    bare.update_for_entity(0.02f, nullptr, frame, core::Vec3{});
    EXPECT_TRUE(bare.particle_systems_absent());
    bare.lod_lists[1][0]->attach_particle_system(std::make_unique<CountingParticleSystem>());
    EXPECT_FALSE(bare.particle_systems_absent());
}

}  // namespace zyn::resources
