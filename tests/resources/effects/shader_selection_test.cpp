// Shaders: which one a material is drawn with, the technique records behind
// them, the main effect they come from, and dynamic materials.

#include <cstdio>

#include <gtest/gtest.h>

#include "platform/gfx/effect.h"
#include "resources/effects/main_effect.h"
#include "resources/effects/shader.h"
#include "resources/effects/technique_record.h"
#include "resources/materials/material.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_fixture.h"
#include "support/forked_child.h"

namespace zyn::resources {

namespace {

// Small shader descriptions are read into a resource manager, and the tests ask which of them can
// be drawn with on a given device and quality setting. A search that starts at an unsupported
// shader walks its named alternatives and answers with the nearest supported one and its distance.
// Technique records tie shaders to handles in the main effect, so the effect has to be loaded
// before the records are resolved, and loading it again makes another resolve necessary. The
// constant here is the flag bit a shader needs to count as supported.
constexpr const char* kValid = "0x20000000";

class ShaderSelectionTest : public ResourceTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then a device is installed, because both the support
        // checks and the choice of effect file depend on the device.
        ResourceTest::SetUp();
        install_device();
    }

    // ASSERT_TRUE can only return from a void function, so this helper gives nothing back.
    void load(const std::string& description) { ASSERT_TRUE(read_brf(brf_bytes(description), "shaders.brf")); }

    static std::string shader(const std::string& name, const std::string& flags, const std::string& alternatives = "",
                              uint32_t requirements = 0)
    {
        // The technique takes the shader's own name, so a test that wants two shaders on one
        // technique has to write the second block by hand. Flags are passed as text and may be
        // hexadecimal, while requirements are written in decimal: 0x1000 becomes "requirements
        // 4096".
        std::string text = "shader " + name + "\n  flags " + flags + "\n  technique " + name + "\n";
        if (requirements != 0)
            text += "  requirements " + std::to_string(requirements) + "\n";
        if (!alternatives.empty())
            text += "  alternatives " + alternatives + "\n";
        return text + "end\n";
    }

    std::string choice(const char* name, int32_t* depth = nullptr)
    {
        // The search returns a null shader when nothing suitable is found. That becomes "(none)"
        // here, so callers can compare by text, and the depth is handed over in that case too.
        const ResourceManager::ShaderChoice found = manager->find_suitable_shader(core::EngineString(name));
        if (depth)
            *depth = found.depth;
        return found.shader ? found.shader->name.c_str() : "(none)";
    }
};

}  // namespace

TEST_F(ShaderSelectionTest, TheNearestSupportedAlternativeIsChosen)
{
    // Flag 0x10000 keeps a shader from being supported even when the valid bit is set, as "first"
    // shows with 0x20010000. The default shader has to be loaded as well, because an unknown
    // alternative resolves to it.
    load(shader("def_shader", kValid) + shader("carrier", "0x10000", "first second") +  // never supported itself
         shader("first", "0x20010000", "first_fallback") +  // unsupported, one step to a supported one
         shader("first_fallback", kValid) + shader("second", kValid) +
         shader("to_unknown", "0x10000", "no_such_shader_choice") + shader("dead_end", "0x10000", "unsupported") +
         shader("unsupported", "0"));
    struct Case {
        const char* asked;
        const char* chosen;
        int32_t depth;
    };
    // Depth counts the steps from the shader asked for: 0 is the shader itself, 1 a direct
    // alternative. A failed search still reports a depth, 100001 for "dead_end" with its one
    // unsupported alternative, so the shader and not the depth tells whether anything was found.
    const Case cases[] = {
        {"second", "second", 0},
        {"carrier", "second", 1},  // depth 0 of "second" beats depth 1 through "first"
        {"first", "first_fallback", 1},
        {"to_unknown", "def_shader", 1},  // an unknown alternative is the default shader
        {"dead_end", "(none)", 100001},
    };
    for (const Case& c : cases) {
        int32_t depth = 0;
        EXPECT_EQ(choice(c.asked, &depth), c.chosen) << c.asked;
        EXPECT_EQ(depth, c.depth) << c.asked;
    }
    EXPECT_EQ(logged("WARNING: Unable to find shader no_such_shader_choice"), 1);
}

TEST_F(ShaderSelectionTest, AlternativesInACircleEndTheSearch)
{
    // The default shader is part of the circle too: def_shader leads to circle_a, that to
    // circle_b, and that back to both. circle_c is the shortest circle, a shader that names
    // itself. No shader here has the valid bit, so a search can end only by noticing the repeat.
    load(shader("def_shader", "0x10000", "circle_a") + shader("circle_a", "0x10000", "circle_b") +
         shader("circle_b", "0x10000", "circle_a def_shader") + shader("circle_c", "0x10000", "circle_c") +
         "material in_circle\n  shader circle_a\nend\n");
    EXPECT_EQ(choice("circle_a"), "(none)");
    EXPECT_EQ(choice("circle_c"), "(none)");
    // These counts are taken after one search from each shader and before the material is
    // resolved, which starts from circle_a again.
    EXPECT_EQ(logged("WARNING: The alternatives of shader circle_a lead back to it"), 1);
    EXPECT_EQ(logged("WARNING: The alternatives of shader circle_c lead back to it"), 1);
    // The material falls back to the default shader, with the warning that says so.
    manager->resolve_material_shaders();
    // The fallback is the default shader by name, whether or not it is supported: here its flags
    // are 0x10000 and its only alternative lies in the circle.
    EXPECT_EQ(manager->materials[0]->shader, manager->find_shader(core::EngineString("def_shader")));
    EXPECT_EQ(logged("WARNING: Failed to find suitable shader for circle_a"), 1);
}

TEST_F(ShaderSelectionTest, RequirementsFollowTheQualitySettingAndTheDevice)
{
    // The value 0x2000 appears in two separate fields: as a requirement it asks for quality 2, as
    // a flag of "instanced" it asks for instancing. Requirement 0x1000 asks for quality 1, and
    // 0x4000 for quality 3 together with a capable device.
    load(shader("plain", kValid) + shader("quality_1", kValid, "", 0x1000) + shader("quality_2", kValid, "", 0x2000) +
         shader("best_hardware", kValid, "", 0x4000) + shader("instanced", "0x20002000") + shader("invalid", "0"));
    struct Case {
        int32_t quality;
        bool instancing;
        const char* supported;  // one letter per shader above: y or n
    };
    const Case cases[] = {
        {0, false, "ynnnnn"},
        {1, false, "yynnnn"},
        {2, false, "yyynnn"},
        {3, true, "yyyyyn"},
    };
    for (const Case& c : cases) {
        // The shaders are loaded once and the settings change between rows, so support has to be
        // worked out when it is asked for and not stored at load time.
        config::settings::graphics.iShaderQuality = c.quality;
        renderer().instancing = c.instancing;
        std::string answer;
        // The letters follow load order. At quality 1 without instancing, "plain" and "quality_1"
        // answer y and the other four n, which gives "yynnnn".
        for (const Shader* s : manager->shaders)
            answer += s->is_supported() ? 'y' : 'n';
        EXPECT_EQ(answer, c.supported) << c.quality;
    }
    // The weakest device: the pixel-shader level and vertex shader 3 are missing.
    install_device(true, platform::headless_shader_model_2_profile());
    // The last row set the quality to 3 and turned instancing on, so these two shaders were
    // supported until the device changed. "quality_2" stays supported because it depends on the
    // setting alone.
    EXPECT_FALSE(manager->find_shader(core::EngineString("best_hardware"))->is_supported());
    EXPECT_FALSE(manager->find_shader(core::EngineString("instanced"))->is_supported());
    EXPECT_TRUE(manager->find_shader(core::EngineString("quality_2"))->is_supported());
    // The renderer is reached through a free function and not through the fixture, so instancing
    // is switched off again for whatever runs next.
    renderer().instancing = false;
}

TEST_F(ShaderSelectionTest, InstancingIsDroppedFromSkinningShaders)
{
    load(shader("skinned_instanced", "0xA0002000"));
    // The flags change while the description is read, with no further call: 0xA0002000 loses the
    // instancing bit 0x2000 and keeps the skinning bit 0x80000000 and the valid bit 0x20000000.
    EXPECT_EQ(manager->shaders[0]->flags, 0xA0000000u);
    EXPECT_EQ(
        logged("WARNING: Instancing is not compatible with skinning and will be disabled for shader skinned_instanced"),
        1);
}

TEST_F(ShaderSelectionTest, TechniqueRecordsAreSharedAndResolvedWithTheirVariants)
{
    // The variants are left incomplete on purpose: "lit" has no _SHDW or _HDR and "glow" has no
    // _SHDWNVIDIA or _PRESHADED, so each fallback can be told from a real match.
    write_file("tv_2b.fxo", "zyn2_effect 1\n"
                            "technique first_technique\n"
                            "technique lit\n"
                            "technique lit_SHDWNVIDIA\n"
                            "technique lit_PRESHADED\n"
                            "technique glow\n"
                            "technique glow_SHDW\n"
                            "technique glow_HDR\n");
    load(shader("first_technique", kValid) + shader("lit", kValid) +
         "shader lit_again\n  flags 0x20000000\n  technique lit\nend\n" + shader("glow", kValid) +
         shader("missing_technique", kValid) + shader("not_valid", "0"));
    load_main_effect();
    ASSERT_TRUE(main_effect());
    // Creating the records gives each valid shader its record by technique name, and resolving
    // then fills in the handles from the loaded effect, so the order of these two calls matters.
    manager->create_technique_records();
    manager->resolve_shader_techniques();
    ASSERT_EQ(manager->techniques.size(), 4u);  // "lit" shared; the invalid shader has none
    EXPECT_EQ(manager->shaders[1]->technique, manager->shaders[2]->technique);
    EXPECT_EQ(manager->shaders[5]->technique, nullptr);

    platform::Effect& effect = *main_effect();
    const auto handle = [&effect](const char* name) { return effect.get_technique_by_name(name); };
    const TechniqueRecord& lit = *manager->find_technique_record(core::EngineString("lit"));
    EXPECT_TRUE(lit.resolved);
    EXPECT_EQ(lit.base, handle("lit"));
    EXPECT_EQ(lit.shadowed, lit.base);  // no "_SHDW": the base
    EXPECT_EQ(lit.shadowed_nvidia, handle("lit_SHDWNVIDIA"));
    EXPECT_EQ(lit.preshaded, handle("lit_PRESHADED"));
    EXPECT_EQ(lit.hdr, lit.base);
    // The hdr handle is filled even without an _HDR technique, so only this flag tells a real one
    // from the base standing in.
    EXPECT_EQ(lit.flags & kTechniqueHasHdr, 0u);
    const TechniqueRecord& glow = *manager->find_technique_record(core::EngineString("glow"));
    EXPECT_EQ(glow.shadowed, handle("glow_SHDW"));
    EXPECT_EQ(glow.shadowed_nvidia, handle("glow_SHDW"));  // falls back to the shadowed one
    EXPECT_EQ(glow.hdr, handle("glow_HDR"));
    EXPECT_EQ(glow.flags & kTechniqueHasHdr, kTechniqueHasHdr);
    const TechniqueRecord& missing = *manager->find_technique_record(core::EngineString("missing_technique"));
    EXPECT_EQ(missing.base, handle("first_technique"));  // the first record's
    EXPECT_EQ(logged("WARNING: Unable to find technique missing_technique"), 1);

    // Reloading the effect clears the handles until they are resolved again.
    load_main_effect();
    EXPECT_FALSE(lit.resolved);
    EXPECT_EQ(lit.base, 0u);
    manager->resolve_shader_techniques();
    // The record reference outlives the reload, but the new handle is asked of main_effect() again
    // and not of the effect reference taken before it.
    EXPECT_EQ(lit.base, main_effect()->get_technique_by_name("lit"));
}

TEST_F(ShaderSelectionTest, TheMainEffectIsTheModulesOwnElseThePrecompiledFileForTheDevice)
{
    const std::string description = "zyn2_effect 1\ntechnique t\n";
    // Every file also holds "technique t", so a technique name of its own is what shows which file
    // was loaded. The module has no tv_2a.fxo, which leaves that profile to the program folder's
    // file.
    write_file("tv_2a.fxo", description + "technique from_2a\n");
    write_file("Modules/Sample/tv_2b.fxo", description + "technique from_module_2b\n");
    struct Case {
        const char* what;
        platform::HeadlessGraphicsProfile profile;
        const char* technique;
    };
    platform::HeadlessGraphicsProfile profile_2a = platform::headless_desktop_profile();
    profile_2a.adapters[0].caps.ps20_num_temps = 22;  // the 2.x bits without the temporaries of the other file
    const Case cases[] = {
        {"a device with every 2.x capability", platform::headless_desktop_profile(), "from_module_2b"},
        {"a device of the first 2.x profile", profile_2a, "from_2a"},
        {"the weakest device", platform::headless_shader_model_2_profile(), "from_module_2b"},
    };
    for (const Case& c : cases) {
        // The device goes in before the effect is loaded, since its capabilities decide between
        // tv_2a.fxo and tv_2b.fxo.
        install_device(true, c.profile);
        load_main_effect();
        ASSERT_TRUE(main_effect()) << c.what;
        EXPECT_NE(main_effect()->get_technique_by_name(c.technique), 0u) << c.what;
        release_main_effect();
    }
    // The module's source is written only after the loop because it wins over the precompiled
    // files: the weakest device got from_module_2b above and gets from_source now.
    write_file("Modules/Sample/tv.fx", description + "technique from_source\n");
    install_device(true, platform::headless_shader_model_2_profile());
    load_main_effect();
    EXPECT_NE(main_effect()->get_technique_by_name("from_source"), 0u);
}

// A module's effect file in the original effect language, its source or a
// compiled effect, cannot be drawn with here: the program folder's own
// description of the effect loads instead, with one warning naming it.
TEST_F(ShaderSelectionTest, AModulesEffectFileOfTheOriginalLanguageGivesWayToTheEnginesOwnWithAWarning)
{
    write_file("tv_2b.fxo", "zyn2_effect 1\ntechnique from_own_2b\n");
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
        const char* named;  // as the warning names it
    };
    // The compiled bytes contain zeros, so the string is built with an explicit length of 8;
    // without it the text would end at the first zero.
    const Case cases[] = {
        {"a source", "Modules/Sample/tv.fx", "float4 main() : COLOR { return 1; }\n", "Modules\\Sample\\tv.fx"},
        {"a compiled effect", "Modules/Sample/tv_2b.fxo", std::string("\x01\x09\xFF\xFE\x00\x00\x00\x00", 8),
         "Modules\\Sample\\tv_2b.fxo"},
    };
    int32_t warnings = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = write_file(c.file, c.bytes);
        install_device(true, platform::headless_desktop_profile());
        load_main_effect();
        ASSERT_TRUE(main_effect());
        EXPECT_NE(main_effect()->get_technique_by_name("from_own_2b"), 0u);
        const std::string warning = std::string(c.named) +
                                    " is not an effect description this engine can draw with; using its own tv_2b.fxo";
        EXPECT_EQ(logged_containing(warning), 1);
        // The log keeps growing over the rows, so the general count is 1 after the first and 2
        // after the second, while the full text with the file's name occurs once for each.
        EXPECT_EQ(logged_containing("is not an effect description"), ++warnings) << "one warning for the file";
        release_main_effect();
        // The module's tv.fx is preferred to its tv_2b.fxo, so if it were left in place the second
        // row would load the source again and never reach the compiled file.
        std::remove(path.c_str());
    }
}

// Where the engine's own file fails as well, the program stops with the
// compiler's text of that file.
TEST_F(ShaderSelectionTest, AMainEffectThatFailsToLoadStopsTheProgramWithTheCompilersText)
{
    write_file("Modules/Sample/tv.fx", "float4 main() : COLOR { return 1; }\n");
    write_file("tv_2b.fxo", "technique broken\n");
    // The failure ends the process, so the load runs in a child whose exit and error output can be
    // examined.
    const test_support::ChildResult child = test_support::run_in_child([] { load_main_effect(); });
    EXPECT_TRUE(child.exited);
    EXPECT_NE(child.error_output.find("ERROR: Failed to load shaders (88760B59): tv_2b.fxo(line 1: not an "
                                      "effect description"),
              std::string::npos)
        << child.error_output;
}

TEST_F(ShaderSelectionTest, DynamicMaterialsAreMadeOnceByName)
{
    load(shader("def_shader", kValid) + shader("glow_dynamic", kValid));
    Material* made = manager->get_dynamic_material(core::EngineString("banner_dynamic"),
                                                   core::EngineString("glow_dynamic"), 0x100);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->shader, manager->find_shader(core::EngineString("glow_dynamic")));
    EXPECT_EQ(made->flags, 0x100u);
    EXPECT_EQ(made->specular_colour, (std::array<float, 4>{1.0f, 1.0f, 1.0f, 0.0f}));
    EXPECT_EQ(made->texture_names[0], core::EngineString("none"));
    // A material made at run time has no resource file, so an entry named "dynamic_material" is
    // added to the file list and source_file holds its index, the last one.
    EXPECT_EQ(manager->resource_files.back(), core::EngineString("dynamic_material"));
    EXPECT_EQ(made->source_file, static_cast<int32_t>(manager->resource_files.size()) - 1);
    // The name alone decides: a second call with another shader and other flags returns the first
    // material unchanged.
    EXPECT_EQ(manager->get_dynamic_material(core::EngineString("banner_dynamic"), core::EngineString("def_shader"), 0),
              made);
    EXPECT_EQ(manager->materials.size(), 1u);
    // A shader name that leads nowhere gets the default shader and the warning.
    Material* fallback = manager->get_dynamic_material(core::EngineString("fallback_dynamic"),
                                                       core::EngineString("nowhere_dynamic"), 0);
    EXPECT_EQ(fallback->shader, manager->find_shader(core::EngineString("def_shader")));
}

}  // namespace zyn::resources
