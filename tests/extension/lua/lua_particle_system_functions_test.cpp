// Module Lua on particle-system kinds: a module's main.lua adds a kind from
// one table, read field by field into the record the particle systems use;
// meshes named by name or index; bad tables and meshes refused with nothing
// added; kinds removed by number.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/math/math_constants.h"
#include "core/text/engine_string.h"
#include "lua_fixture.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "script/interpreter/script_host.h"
#include "script/records/particle_system_kind.h"

namespace zyn::extension {

namespace {

using Results = std::vector<std::string>;

// A whole kind as the module writes it; `mesh` and the tail are filled in.
std::string psys_table(const std::string& id, const std::string& mesh, const std::string& extra = "")
{
    // `mesh` is pasted in bare, so a caller passes either a Lua string with its own quotes, as
    // "'prt_smoke'", or a number. `extra` follows the last field directly and must bring its own
    // leading comma.
    return "{id='" + id + "', flags={0x100, 0x2}, mesh=" + mesh +
           ", num_particles=25, life=2.5, damping=0.25, gravity_strength=-0.5,"
           " turbulance_size=3, turbulance_strength=7,"
           " alpha_keys={{0.1, 1}, {0.9, 0}}, red_keys={{0, 0.5}, {1, 0.75}},"
           " green_keys={{0, 0.25}, {1, 0.5}}, blue_keys={{0.2, 0.125}, {0.8, 1}},"
           " scale_keys={{0, 0.5}, {1, 4}},"
           " emit_box_size={0.5, 0.25, 0.125}, emit_velocity={1, 2, 3},"
           " emit_dir_randomness=0.75, rotation_speed=180, rotation_damping=0.5" +
           extra + "}";
}

// Each test starts with two kinds: number 0 added from C++ and number 1 added by main.lua. The
// first kind a test adds itself therefore gets number 2.
class LuaParticleSystemFunctionsTest : public LuaTest {
protected:
    // The order matters: main.lua runs inside start_lua() and looks up prt_smoke by name, so the
    // meshes and the file must be in place before that call.
    void SetUp() override
    {
        LuaTest::SetUp();
        // The registry is shared by the whole program, so kinds left by another test would shift
        // the numbers expected here.
        script::particle_system_kinds().clear();
        script::ParticleSystemKind file_kind;
        file_kind.id = "psys_from_file";
        (void)script::add_particle_system_kind(file_kind);
        std::vector<resources::Mesh*>& list = resources::resource_manager().meshes;
        // This count is also the index of the first mesh pushed below. With 5 meshes before,
        // prt_smoke is 5, prt_spark is 6, and 7 is the first index past the end.
        m_meshes_before = list.size();
        for (const char* name : {"prt_smoke", "prt_spark"}) {
            // Each mesh is allocated on its own, so the raw pointers in the manager's list stay
            // valid when m_meshes grows.
            m_meshes.push_back(std::make_unique<resources::Mesh>());
            m_meshes.back()->name = core::EngineString(name);
            list.push_back(m_meshes.back().get());
        }
        write_module_file("lua/main.lua",
                          "smoke = game.addPsys(" + psys_table("psys_lua_smoke", "'prt_smoke'") + ")\n");
        start_lua();
    }
    void TearDown() override
    {
        // The manager's list only borrows the test's meshes. It must drop them here, before the
        // fixture's destructor frees them.
        resources::resource_manager().meshes.resize(m_meshes_before);
        script::particle_system_kinds().clear();
        // The count is kept apart from the list, so it is set back separately.
        script::script_record_counts().particle_system_kinds = 0;
        LuaTest::TearDown();
    }

    // Gives "(ran)" for a chunk that raised nothing, so an unexpected success shows up in the
    // failure message instead of an empty string.
    std::string error_of(const std::string& code)
    {
        const std::string error = run_lua(code);
        return error.empty() ? "(ran)" : error;
    }

    size_t m_meshes_before = 0;
    std::vector<std::unique_ptr<resources::Mesh>> m_meshes;
};

TEST_F(LuaParticleSystemFunctionsTest, TheModulesTableBecomesAKindFieldByField)
{
    EXPECT_EQ(eval("smoke"), Results{"1"});
    ASSERT_EQ(script::particle_system_kind_count(), 2);
    EXPECT_EQ(script::script_record_counts().particle_system_kinds, 2);
    const script::ParticleSystemKind& kind = *script::find_particle_system_kind(1);
    EXPECT_EQ(kind.id, "psys_lua_smoke");
    // The flags in the list are joined bit by bit: 0x100 and 0x2 give 0x102.
    EXPECT_EQ(kind.flags, 0x102u);
    EXPECT_EQ(kind.mesh, m_meshes[0].get());
    EXPECT_EQ(kind.mesh_name, "prt_smoke");
    EXPECT_EQ(kind.emit_rate, 25.0f);
    EXPECT_EQ(kind.life, 2.5f);
    EXPECT_EQ(kind.damping, 0.25f);
    EXPECT_EQ(kind.gravity_strength, -0.5f);
    EXPECT_EQ(kind.turbulence_size, 3.0f);
    EXPECT_EQ(kind.turbulence_strength, 7.0f);
    // The pairs are laid out flat in their written order: {{0.1, 1}, {0.9, 0}} becomes 0.1, 1,
    // 0.9, 0.
    EXPECT_EQ(kind.alpha_keys, (script::ParticleKeys{0.1f, 1.0f, 0.9f, 0.0f}));
    EXPECT_EQ(kind.red_keys, (script::ParticleKeys{0.0f, 0.5f, 1.0f, 0.75f}));
    EXPECT_EQ(kind.green_keys, (script::ParticleKeys{0.0f, 0.25f, 1.0f, 0.5f}));
    EXPECT_EQ(kind.blue_keys, (script::ParticleKeys{0.2f, 0.125f, 0.8f, 1.0f}));
    EXPECT_EQ(kind.scale_keys, (script::ParticleKeys{0.0f, 0.5f, 1.0f, 4.0f}));
    // The table gives three numbers; the fourth element of the record's array stays 0.
    EXPECT_EQ(kind.emit_box, (std::array<float, 4>{0.5f, 0.25f, 0.125f, 0.0f}));
    EXPECT_EQ(kind.emit_velocity, (std::array<float, 4>{1.0f, 2.0f, 3.0f, 0.0f}));
    EXPECT_EQ(kind.emit_velocity_randomness, 0.75f);
    EXPECT_NEAR(kind.rotation_speed, core::kPi, 1e-6f) << "180 degrees a second, kept in radians";
    EXPECT_EQ(kind.rotation_damping, 0.5f);
}

TEST_F(LuaParticleSystemFunctionsTest, AMeshIndexNamesTheResourceManagersMesh)
{
    // The first test mesh sits at m_meshes_before, so the second is one further. The number goes
    // into the table without quotes, which makes it an index and not a name.
    const std::string spark = std::to_string(m_meshes_before + 1);
    EXPECT_EQ(eval("game.addPsys(" + psys_table("psys_spark", spark) + ")"), Results{"2"});
    const script::ParticleSystemKind& kind = *script::find_particle_system_kind(2);
    EXPECT_EQ(kind.mesh, m_meshes[1].get());
    // The table held only an index, so this name was taken from the mesh found.
    EXPECT_EQ(kind.mesh_name, "prt_spark");
}

TEST_F(LuaParticleSystemFunctionsTest, BadTablesAndMeshesAddNothing)
{
    // Two meshes were pushed, so the last valid index is m_meshes_before + 1 and this is the first
    // one beyond it.
    const std::string past = std::to_string(m_meshes_before + 2);
    struct Case {
        std::string code;
        std::string error;
    };
    const Case cases[] = {
        {"game.addPsys(" + psys_table("psys_bad", past) + ")", "addPsys: Invalid mesh index " + past},
        {"game.addPsys(" + psys_table("psys_bad", "-1") + ")", "addPsys: Invalid mesh index -1"},
        {"game.addPsys(" + psys_table("psys_bad", "'prt_nothing'") + ")", "addPsys: Could not find mesh prt_nothing"},
        {"game.addPsys({id='psys_bad'})", "bad table, "},
        {"game.addPsys(" + psys_table("psys_bad", "'prt_smoke'", ", life='long'") + ")", "bad table, "},
        {"game.addPsys(7)", "argument must be a table"},
    };
    // The message runs the chunk a second time, but gtest evaluates it only when the check fails.
    for (const Case& c : cases)
        EXPECT_NE(error_of(c.code).find(c.error), std::string::npos) << c.code << " -> " << error_of(c.code);
    EXPECT_EQ(script::particle_system_kind_count(), 2);
}

TEST_F(LuaParticleSystemFunctionsTest, KindsAreRemovedByNumberFromEitherEnd)
{
    ASSERT_EQ(eval("game.addPsys(" + psys_table("psys_third", "'prt_spark'") + ")"), Results{"2"});
    // With three kinds the valid numbers are 0 to 2 and, counted from the end, -1 to -3. Both
    // calls miss by one and answer false without raising an error.
    EXPECT_EQ(eval("game.removePsys(3), game.removePsys(-4)"), (Results{"false", "false"}));
    EXPECT_EQ(eval("game.removePsys(1)"), Results{"true"});
    ASSERT_EQ(script::particle_system_kind_count(), 2);
    EXPECT_EQ(script::find_particle_system_kind(1)->id, "psys_third") << "the later kind moved down";
    // Two kinds are left, so -1 means number 1, the kind that has just moved down.
    EXPECT_EQ(eval("game.removePsys(-1)"), Results{"true"});
    ASSERT_EQ(script::particle_system_kind_count(), 1);
    EXPECT_EQ(script::find_particle_system_kind(0)->id, "psys_from_file");
    EXPECT_NE(error_of("game.removePsys('x')").find("arg 1 must have type LUA_TNUMBER but is string"),
              std::string::npos);
}

}  // namespace

}  // namespace zyn::extension
