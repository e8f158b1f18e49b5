/*
 * Loads particle system records from text and checks the fields, the lookup of the engine's
 * effects by name, and adding and removing kinds at run time. kind_text builds a record in which
 * only id, flags, mesh and rotation speed vary, so each test states just what matters to it. The
 * table, the engine mapping and the record count are shared state that must stay in step, which is
 * why the tests look at the count after each change. The last test goes through the file loader
 * with the Sample module.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files/text_file_reader.h"
#include "core/math/math_constants.h"
#include "core/text/engine_string.h"
#include "script/interpreter/script_host.h"
#include "script/loading/module_record_files.h"
#include "script/record_fixture.h"
#include "script/records/particle_system_kind.h"

namespace zyn::script {

namespace {

// The numbers are fixed and mostly different from each other, so the field test can tell which one
// landed where. A caller needs a known id only when it checks the mapping or the order.
std::string kind_text(const std::string& id, const std::string& flags, const std::string& mesh,
                      const std::string& rotation_speed = "0")
{
    return id + " " + flags + " " + mesh +
           " 10 2.5 0.5 1 3 4"
           " 0.1 0.8 0.9 0.6  0 0.2 1 0.3  0 0.4 1 0.5  0 0.6 1 0.7  0 1 1 2"
           " 0.5 0.25 0.125  1 2 3  0.75 " +
           rotation_speed + " 0.3\n";
}

class ParticleSystemKindTest : public RecordTest {
protected:
    void load(const std::string& text)
    {
        core::TextFileReader reader;
        open_text(reader, text);
        load_particle_system_kinds(reader);
    }
};

TEST_F(ParticleSystemKindTest, ARecordReadsEveryFieldInFileOrder)
{
    // The second record starts right after the first, so its mesh name is right only if the first
    // used up exactly its own fields. The flags 12544 are 0x3100.
    load("2\n" + kind_text("psys_drops", "12544", "prt_drop", "180") + kind_text("psys_other", "2", "prt_missing"));
    ASSERT_EQ(particle_system_kind_count(), 2);
    EXPECT_EQ(script_record_counts().particle_system_kinds, 2);
    const ParticleSystemKind& kind = *find_particle_system_kind(0);
    EXPECT_EQ(kind.id, "psys_drops");
    EXPECT_EQ(kind.flags, 0x3100u);
    EXPECT_EQ(kind.mesh_name, "prt_drop");
    EXPECT_EQ(kind.mesh, nullptr) << "looked up by the resources library after loading";
    EXPECT_FLOAT_EQ(kind.emit_rate, 10.0f);
    EXPECT_FLOAT_EQ(kind.life, 2.5f);
    EXPECT_FLOAT_EQ(kind.damping, 0.5f);
    EXPECT_FLOAT_EQ(kind.gravity_strength, 1.0f);
    EXPECT_FLOAT_EQ(kind.turbulence_size, 3.0f);
    EXPECT_FLOAT_EQ(kind.turbulence_strength, 4.0f);
    EXPECT_EQ(kind.alpha_keys, (ParticleKeys{0.1f, 0.8f, 0.9f, 0.6f}));
    EXPECT_EQ(kind.red_keys, (ParticleKeys{0.0f, 0.2f, 1.0f, 0.3f}));
    EXPECT_EQ(kind.green_keys, (ParticleKeys{0.0f, 0.4f, 1.0f, 0.5f}));
    EXPECT_EQ(kind.blue_keys, (ParticleKeys{0.0f, 0.6f, 1.0f, 0.7f}));
    EXPECT_EQ(kind.scale_keys, (ParticleKeys{0.0f, 1.0f, 1.0f, 2.0f}));
    // The file gives three numbers for the box and three for the velocity. The fourth element is
    // not read and must be 0.
    EXPECT_EQ(kind.emit_box, (std::array<float, 4>{0.5f, 0.25f, 0.125f, 0.0f}));
    EXPECT_EQ(kind.emit_velocity, (std::array<float, 4>{1.0f, 2.0f, 3.0f, 0.0f}));
    EXPECT_FLOAT_EQ(kind.emit_velocity_randomness, 0.75f);
    // The file holds degrees and the record holds radians, so 180 becomes pi.
    EXPECT_FLOAT_EQ(kind.rotation_speed, core::kPi) << "180 degrees per second";
    EXPECT_FLOAT_EQ(kind.rotation_damping, 0.3f);
    EXPECT_EQ(find_particle_system_kind(1)->mesh_name, "prt_missing");
    // Two kinds make 0 and 1 the valid indices. On either side of them the lookup returns null and
    // does not stop the program.
    EXPECT_EQ(find_particle_system_kind(2), nullptr);
    EXPECT_EQ(find_particle_system_kind(-1), nullptr);
}

TEST_F(ParticleSystemKindTest, TheEngineIdsMapByNameAndTheMissingOnesAreLogged)
{
    load("3\n" + kind_text("psys_sample", "0", "prt_puff") + kind_text("psys_game_blood", "0", "prt_puff") +
         kind_text("psys_game_rain", "2", "prt_drop"));
    // The index follows the position in the file, not the order of the engine's effects.
    // psys_sample belongs to no effect checked here but still takes index 0.
    EXPECT_EQ(engine_particle_system(EngineParticleSystem::rain), 2);
    EXPECT_EQ(engine_particle_system(EngineParticleSystem::blood), 1);
    EXPECT_EQ(engine_particle_system(EngineParticleSystem::snow), -1);
    EXPECT_EQ(engine_particle_system(EngineParticleSystem::water_splash_3), -1);
    EXPECT_TRUE(logged("Unable to map particle system psys_game_snow"));
    EXPECT_TRUE(logged("Unable to map particle system psys_game_water_splash_3"));
    // The log is searched for part of a line, so this works only with a name that no missing
    // effect's name begins with. psys_game_blood would be found in the line for psys_game_blood_2.
    EXPECT_FALSE(logged("Unable to map particle system psys_game_rain"));

    // A new table maps again from scratch.
    load("1\n" + kind_text("psys_game_snow", "0", "prt_puff"));
    // rain was 2 after the first load. An index kept from then would point past the end of the new
    // table, which has one kind.
    EXPECT_EQ(engine_particle_system(EngineParticleSystem::snow), 0);
    EXPECT_EQ(engine_particle_system(EngineParticleSystem::rain), -1);
}

TEST_F(ParticleSystemKindTest, KindsAreAddedAtTheEndAndRemovedFromEitherEnd)
{
    load("3\n" + kind_text("psys_a", "0", "prt_puff") + kind_text("psys_b", "0", "prt_puff") +
         kind_text("psys_c", "0", "prt_puff"));
    // A copy, since renaming through the pointer would change kind 0 in the table itself.
    ParticleSystemKind extra = *find_particle_system_kind(0);
    extra.id = "psys_d";
    EXPECT_EQ(add_particle_system_kind(extra), 3);
    EXPECT_EQ(script_record_counts().particle_system_kinds, 4);

    struct Case {
        int32_t index;
        bool removed;
        std::vector<std::string> left;
    };
    // The cases build on each other, starting from four kinds. A negative index counts from the
    // end: -1 removes psys_d, and with three left both 3 and -4 are out of range. Index 1 then
    // removes psys_b, and -2 of the remaining two is psys_a.
    const Case cases[] = {
        {-1, true, {"psys_a", "psys_b", "psys_c"}},
        {3, false, {"psys_a", "psys_b", "psys_c"}},
        {-4, false, {"psys_a", "psys_b", "psys_c"}},
        {1, true, {"psys_a", "psys_c"}},
        {-2, true, {"psys_c"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(remove_particle_system_kind(c.index), c.removed) << c.index;
        std::vector<std::string> ids;
        for (const ParticleSystemKind& kind : particle_system_kinds())
            ids.emplace_back(kind.id.c_str());
        EXPECT_EQ(ids, c.left) << c.index;
        // The count must follow a removal and stay as it was after a refusal, since script code
        // checks ids against it.
        EXPECT_EQ(script_record_counts().particle_system_kinds, static_cast<int32_t>(c.left.size()));
    }
}

// The Sample module's file through its loader: its kinds, and the engine
// effects it leaves out.
TEST_F(ParticleSystemKindTest, TheSampleModuleFileLoads)
{
    load_particle_systems_file(sample_module_path());
    // The count and the indices below depend on the order of the Sample module's file, so adding
    // or moving a kind there means changing them here.
    ASSERT_EQ(particle_system_kind_count(), 6);
    const ParticleSystemKind& rain = particle_system_kinds()[0];
    EXPECT_EQ(rain.id, "psys_game_rain");
    EXPECT_EQ(rain.flags, kParticleEmitForever | kParticleBillboardAlongVelocity);
    EXPECT_FLOAT_EQ(rain.emit_velocity[2], -5.0f);
    // Masked first, so other flags on this kind do not matter. For rain the whole value is
    // compared.
    EXPECT_EQ(particle_system_kinds()[4].flags & kParticleHorizontalTurbulence, kParticleHorizontalTurbulence);
    EXPECT_EQ(engine_particle_system(EngineParticleSystem::rain), 0);
    EXPECT_EQ(engine_particle_system(EngineParticleSystem::hoof_dust), 3);
    EXPECT_EQ(engine_particle_system(EngineParticleSystem::hoof_dust_mud), -1);
    EXPECT_TRUE(logged("Unable to map particle system psys_game_blood_2"));
}

}  // namespace

}  // namespace zyn::script
