// Text, pre-shaded and flora techniques on the OpenGL device, read back at
// chosen points: glyph coverage blended over the background in the
// vertices' colour, light taken from the vertex colour alone, leaves lit by
// a sun behind them, water mixing in its reflection, and the sun's shadow
// map darkening the shadowed forms.

#include <cstring>
#include <utility>
#include <vector>

#include "gl_output/gl_scene_fixture.h"
#include "platform/gfx/gl/gl_programs.h"

namespace zyn::platform {

namespace {

class GlSurfaceFamiliesTest : public GlSceneTest {
protected:
    // Two triangles over x0..x1 and the whole height at depth 0.5, facing the
    // viewer, drawn with the technique.
    void draw_lit(const char* technique, float x0, float x1)
    {
        const std::vector<VertexElement> elements = {
            {0, 0, VertexElementType::float3, 0, VertexElementUsage::position, 0},
            {0, 12, VertexElementType::float3, 0, VertexElementUsage::normal, 0},
            {0, 24, VertexElementType::float2, 0, VertexElementUsage::texcoord, 0},
        };
        const LitVertex vertices[6] = {{x0, 1, 0.5f, 0, 0, -1, 0, 0},  {x1, 1, 0.5f, 0, 0, -1, 1, 0},
                                       {x1, -1, 0.5f, 0, 0, -1, 1, 1}, {x0, 1, 0.5f, 0, 0, -1, 0, 0},
                                       {x1, -1, 0.5f, 0, 0, -1, 1, 1}, {x0, -1, 0.5f, 0, 0, -1, 0, 1}};
        VertexDeclarationId declaration = 0;
        ASSERT_EQ(device->create_vertex_declaration(elements, declaration), GfxResult::ok);
        ASSERT_EQ(device->set_vertex_declaration(declaration), GfxResult::ok);
        with_technique(technique, white, [&] {
            EXPECT_EQ(device->draw_primitive_up(PrimitiveType::triangle_list, 2, vertices, sizeof(LitVertex)),
                      GfxResult::ok);
        });
        device->release_vertex_declaration(declaration);
    }

    void blend_over()
    {
        ASSERT_EQ(device->set_render_state(RenderState::alpha_blend_enable, 1), GfxResult::ok);
        ASSERT_EQ(device->set_render_state(RenderState::src_blend, 5), GfxResult::ok);   // source alpha
        ASSERT_EQ(device->set_render_state(RenderState::dest_blend, 6), GfxResult::ok);  // inverse source alpha
    }
};

// An A8 glyph texture: texels 1..3 covered, the rest empty (pixels 24 and
// 48 lie between two texels of the same coverage). The
// text is drawn in the vertices' red over blue, whole and at half alpha.
TEST_F(GlSurfaceFamiliesTest, FontTakesItsColourFromTheVerticesAndItsAlphaFromTheGlyphs)
{
    const TextureId glyphs = make_texture(PixelFormat::a8, 8, 1, {0, 255, 255, 255, 0, 0, 0, 0});
    blend_over();
    struct Case {
        uint32_t vertex_color;
        uint32_t covered;
    };
    const Case cases[] = {
        {0xFFFF0000, kRed}, {0x80FF0000, 0xFF80007F},  // half of the red over the blue
    };
    for (const Case& c : cases) {
        begin_frame(kBlue);
        with_technique("font", glyphs, [&] { draw_quad(-1, -1, 1, 1, 0.5f, c.vertex_color); });
        end_frame();
        EXPECT_TRUE(colors_near(c.covered, pixel(24, 32))) << std::hex << c.vertex_color;
        EXPECT_TRUE(colors_near(kBlue, pixel(48, 32))) << std::hex << c.vertex_color;
    }
    ASSERT_EQ(device->set_render_state(RenderState::alpha_blend_enable, 0), GfxResult::ok);
    device->release_texture(glyphs);
}

// A sun that would light the quad fully does nothing to the pre-shaded
// form: its light is the vertex colour's grey.
TEST_F(GlSurfaceFamiliesTest, PreShadedLightComesFromTheVertexColour)
{
    const float sun_dir[3] = {0, 0, 1};
    set_light(0.0f, 1.0f, sun_dir);
    begin_frame(kBlack);
    with_technique("flora_PRESHADED", white, [&] { draw_quad(-1, -1, 1, 1, 0.5f, 0xFF808080); });
    end_frame();
    EXPECT_TRUE(colors_near(0xFF808080, pixel(32, 32)));
}

// The sun shines from behind the quad towards the viewer: a lit mesh sees
// only the ambient light on its face, a leaf takes the sun through.
TEST_F(GlSurfaceFamiliesTest, FloraIsLitFromEitherSide)
{
    const float sun_dir[3] = {0, 0, -1};
    set_light(0.25f, 0.5f, sun_dir);
    begin_frame(kBlack);
    draw_lit("diffuse", -1, 0);
    draw_lit("flora", 0, 1);
    end_frame();
    EXPECT_TRUE(colors_near(0xFF404040, pixel(16, 32), 4));  // 0.25
    EXPECT_TRUE(colors_near(0xFFBFBFBF, pixel(48, 32), 4));  // 0.25 + 0.5
}

// The water faces the eye 10 units in front of it, lit white; the
// reflection picture is red on its left half and blue on its right, laid
// over the screen as it is (matWaterWorldViewProj the identity). Looking
// straight on, the reflection weighs what reflection_factor says; with no
// reflection texture (the unit still holding the last one) none is mixed in.
TEST_F(GlSurfaceFamiliesTest, WaterMixesInItsReflectionByTheViewAngle)
{
    const float sun_dir[3] = {0, 0, 1};
    set_light(1.0f, 0.0f, sun_dir);
    set_matrix("matWaterWorldViewProj", kIdentity);
    const float camera[4] = {0, 0, -10, 1};
    set_floats("vCameraPos", camera, 4);
    // Texels 0, 1 red, 2, 3 blue: pixels 16 and 48 each lie between two of one colour.
    std::vector<uint8_t> bytes = solid(kRed, 2);
    const std::vector<uint8_t> blue = solid(kBlue, 2);
    bytes.insert(bytes.end(), blue.begin(), blue.end());
    const TextureId picture = make_texture(PixelFormat::a8r8g8b8, 4, 1, bytes);
    struct Case {
        TextureId env;
        float factor;
        uint32_t left, right;
    };
    const Case cases[] = {
        {picture, 1.0f, kRed, kBlue},
        {picture, 0.5f, 0xFFFF8080, 0xFF8080FF},
        {picture, 0.0f, kWhite, kWhite},
        {0, 1.0f, kWhite, kWhite},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(effect->set_texture(effect->get_parameter_by_name("env_texture"), c.env), GfxResult::ok);
        set_floats("reflection_factor", &c.factor, 1);
        begin_frame(kBlack);
        draw_lit("water", -1, 1);
        end_frame();
        EXPECT_TRUE(colors_near(c.left, pixel(16, 32), 4)) << c.env << " " << c.factor;
        EXPECT_TRUE(colors_near(c.right, pixel(48, 32), 4)) << c.env << " " << c.factor;
    }
    device->release_texture(picture);
}

// The sun shines straight at the quad (depth 0.5 in the sun's space too,
// matSunViewProj the identity); its shadow map holds an occluder at 0.2
// over the left half and nothing (1.0) over the right. Only the shadowed
// form with a map in place loses the sun on the left.
TEST_F(GlSurfaceFamiliesTest, ShadowedFormsLoseTheSunBehindAnOccluder)
{
    const float sun_dir[3] = {0, 0, 1};
    set_light(0.25f, 0.5f, sun_dir);
    // The renderer hands the sun's view and projection on with the step
    // from clip space to the map's texture space (y down) already taken.
    const float clip_to_texture[16] = {0.5f, 0, 0, 0, 0, -0.5f, 0, 0, 0, 0, 1, 0, 0.5f, 0.5f, 0, 1};
    set_matrix("matSunViewProj", clip_to_texture);
    const float next_pixel = 0.25f;
    set_floats("fShadowMapNextPixel", &next_pixel, 1);
    const float depths[4] = {0.2f, 0.2f, 1.0f, 1.0f};
    std::vector<uint8_t> bytes(sizeof depths);
    std::memcpy(bytes.data(), depths, sizeof depths);
    const TextureId shadow_map = make_texture(PixelFormat::r32f, 4, 1, bytes);
    constexpr uint32_t kAmbientOnly = 0xFF404040, kSunlit = 0xFFBFBFBF;
    struct Case {
        const char* technique;
        TextureId map;
        uint32_t left;
    };
    const Case cases[] = {
        {"diffuse_SHDW", shadow_map, kAmbientOnly},
        {"diffuse_SHDW", 0, kSunlit},
        {"diffuse", shadow_map, kSunlit},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(effect->set_texture(effect->get_parameter_by_name("shadowmap_texture"), c.map), GfxResult::ok);
        begin_frame(kBlack);
        draw_lit(c.technique, -1, 1);
        end_frame();
        EXPECT_TRUE(colors_near(c.left, pixel(8, 32), 4)) << c.technique << " " << c.map;
        EXPECT_TRUE(colors_near(kSunlit, pixel(56, 32), 4)) << c.technique << " " << c.map;
    }
    device->release_texture(shadow_map);
}

// The main effect's technique names and their forms reach the programs
// that draw them; names no family knows fall back to the plain program.
TEST(GlProgramFamilyTest, TechniqueNamesChooseTheirFamilies)
{
    const std::pair<const char*, GlProgramFamily> cases[] = {
        {"font", GlProgramFamily::font},
        {"flora", GlProgramFamily::flora},
        {"flora_SHDW", GlProgramFamily::flora_shadowed},
        {"flora_PRESHADED", GlProgramFamily::pre_shaded},
        {"diffuse_SHDWNVIDIA", GlProgramFamily::lit_shadowed},
        {"diffuse_skin_SHDW", GlProgramFamily::lit_skinned_shadowed},
        {"bump_SHDW", GlProgramFamily::normal_mapped_shadowed},
        {"bump_skin_SHDW", GlProgramFamily::normal_mapped_skinned_shadowed},
        {"bump_specular_SHDW", GlProgramFamily::normal_mapped_shadowed},
        {"water", GlProgramFamily::water},
        {"water_HDR", GlProgramFamily::water},
        {"character_shadow", GlProgramFamily::depth_only},
        {"character_shadow_skin", GlProgramFamily::depth_skinned},
        {"render_to_depth_biased", GlProgramFamily::depth_only},
        // The fake character shadow's techniques draw a coloured mesh, not depth.
        {"shadow", GlProgramFamily::plain},
        {"shadow_new", GlProgramFamily::plain},
        {"sky", GlProgramFamily::plain},
        // The HDR forms run their base family's program.
        {"simple_shader_HDR", GlProgramFamily::plain},
        {"sky_HDR", GlProgramFamily::plain},
        {"diffuse_HDR", GlProgramFamily::lit},
        {"diffuse_skin_HDR", GlProgramFamily::lit_skinned},
        {"bump_HDR", GlProgramFamily::normal_mapped},
        {"bump_specular_HDR", GlProgramFamily::normal_mapped},
        // The depth pre-pass.
        {"earlyz_normal_solid_shader", GlProgramFamily::early_z},
        {"earlyz_normal_solid_shader_Instanced", GlProgramFamily::early_z},
        {"earlyz_normal_alphatested_shader", GlProgramFamily::early_z_alpha},
        {"earlyz_skinned_solid_shader", GlProgramFamily::early_z_skinned},
        {"earlyz_skinned_alphatested_shader", GlProgramFamily::early_z_skinned_alpha},
        // Post effects: the passes by name, the final ones by their digits.
        {"postFX_brightPass", GlProgramFamily::post_bright},
        {"postFX_brightPass_WithLuminance", GlProgramFamily::post_bright_luminance},
        {"postFX_AverageAvgMax", GlProgramFamily::post_average_max},
        {"postFX_AverageAvgMax_Smooth", GlProgramFamily::post_average_smooth},
        {"postFX_final_0_0_0", GlProgramFamily::post_final},
        {"postFX_final_1_0_0", GlProgramFamily::post_final_dof},
        {"postFX_final_0_1_0", GlProgramFamily::post_final_hdr},
        {"postFX_final_0_2_0", GlProgramFamily::post_final_hdr},
        {"postFX_final_0_2_1", GlProgramFamily::post_final_hdr_auto},
        {"postFX_final_1_1_1", GlProgramFamily::post_final_hdr_auto_dof},
        {"postFX_final_1_2_0", GlProgramFamily::post_final_hdr_dof},
        {"postFX_final_0_3_0", GlProgramFamily::plain},  // no such HDR mode
        {"postFX_final_0_1", GlProgramFamily::plain},
        {"postFX_TrueColor", GlProgramFamily::post_true_color},
    };
    for (const auto& [name, family] : cases)
        EXPECT_EQ(static_cast<int>(gl_program_family(name)), static_cast<int>(family)) << name;
    for (const char* hdr : {"diffuse_HDR", "water_HDR", "simple_shader_HDR"})
        EXPECT_TRUE(gl_technique_is_hdr(hdr)) << hdr;
    for (const char* plain : {"diffuse", "HDR", "diffuse_HDR_x", "postFX_final_0_1_0"})
        EXPECT_FALSE(gl_technique_is_hdr(plain)) << plain;
}

}  // namespace

}  // namespace zyn::platform
