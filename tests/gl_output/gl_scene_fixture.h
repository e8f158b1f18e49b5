/*
 * Gives scene tests a ready main effect on the OpenGL device and the steps for drawing one frame
 * with it. SetUp writes the effect text to a temporary file, loads it and sets neutral values. A
 * test then sets lights or matrices, calls begin_frame, draws inside with_technique and calls
 * end_frame, which reads the back buffer for pixel checks. The helpers share the effect and the
 * device, and their assertions leave only the helper that failed, so the test body itself runs on.
 */
#pragma once
// The main effect of the scene tests on the OpenGL device (a description
// with the techniques and parameters they use), and a fixture that loads it
// with identity matrices and a white texture and runs a technique's pass
// around a draw.

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "gl_output/gl_device_fixture.h"
#include "platform/gfx/effect.h"

namespace zyn::platform {

// A technique or parameter that a test looks up by name has to be declared here.
inline constexpr const char* kEffectText = R"(# the fixture's main effect
zyn2_effect 1
technique simple_shader
technique diffuse
technique diffuse_HDR
technique render_to_depth
technique diffuse_skin
technique bump
technique font
technique flora
technique flora_PRESHADED
technique water
technique diffuse_SHDW
technique shadow
parameter float4x4 matWorldViewProj
parameter float4x4 matWorld
parameter float4x4 matWorldView
parameter float4x4 matViewProj
parameter float4x4 matWorldArray 64
parameter float fFogDensity
parameter texture normal_texture
parameter float4 vMaterialColor
parameter float4 vAmbientColor
parameter float3 vSunDir
parameter float4 vSunColor
parameter texture diffuse_texture
parameter texture env_texture
parameter float4x4 matWaterWorldViewProj
parameter float4 vCameraPos
parameter float reflection_factor
parameter texture shadowmap_texture
parameter float4x4 matSunViewProj
parameter float fShadowMapNextPixel
)";

// Leaves positions unchanged, so vertices can be given directly in clip space; being symmetric, it
// reads the same by rows or by columns.
inline constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A vertex with a normal, for the lit family.
struct LitVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};

// The count is in texels, width times height: a 4 x 4 picture takes 16.
inline std::vector<uint8_t> solid(uint32_t argb, uint32_t count)
{
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < count; ++i)
        push_argb(bytes, argb);
    return bytes;
}

class GlSceneTest : public GlDeviceFixture {
public:
    using Effect = platform::Effect;
    using GfxResult = platform::GfxResult;
    using TextureId = platform::TextureId;
    using PixelFormat = platform::PixelFormat;

protected:
    void SetUp() override
    {
        GlDeviceFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns here, so without this check the
        // lines below would go on without a usable device.
        if (IsSkipped() || HasFatalFailure())
            return;
        // A name of this process's own: ctest runs these tests side by side,
        // and one's TearDown would remove another's file.
        path = ::testing::TempDir() + "gl_scene_effect_" + std::to_string(getpid()) + ".fxo";
        // The temporary stream closes at the end of this statement, so the whole text is on disk
        // before the effect is loaded from it.
        std::ofstream(path) << kEffectText;
        std::string errors;
        ASSERT_EQ(device->create_effect_from_file(path, {}, 0, effect, errors), GfxResult::ok) << errors;
        set_matrix("matWorldViewProj", kIdentity);
        set_matrix("matWorld", kIdentity);
        const float material[4] = {1, 1, 1, 1};
        ASSERT_EQ(effect->set_floats(effect->get_parameter_by_name("vMaterialColor"), material, 4), GfxResult::ok);
        white = make_texture(PixelFormat::a8r8g8b8, 1, 1, solid(kWhite, 1));
    }
    void TearDown() override
    {
        // TearDown also runs after a SetUp that stopped early, when the device or the texture may
        // not exist.
        if (device && white != 0)
            device->release_texture(white);
        // The effect goes while the device it was created from is still up; the base TearDown
        // comes last.
        effect.reset();
        std::remove(path.c_str());
        GlDeviceFixture::TearDown();
    }

    void set_matrix(const char* name, const float* values)
    {
        ASSERT_EQ(effect->set_floats(effect->get_parameter_by_name(name), values, 16), GfxResult::ok);
    }

    // The count is in floats, not vectors: 4 for a float4, 3 for a float3.
    void set_floats(const char* name, const float* values, uint32_t count)
    {
        ASSERT_EQ(effect->set_floats(effect->get_parameter_by_name(name), values, count), GfxResult::ok) << name;
    }

    // Ambient and sun as given; the sun shines along `sun_dir`.
    void set_light(float ambient, float sun, const float sun_dir[3])
    {
        // One level fills red, green and blue: an ambient of 0.25 becomes (0.25, 0.25, 0.25, 1).
        // The direction is passed on as given, without normalising.
        const float ambient_color[4] = {ambient, ambient, ambient, 1};
        const float sun_color[4] = {sun, sun, sun, 1};
        set_floats("vAmbientColor", ambient_color, 4);
        set_floats("vSunColor", sun_color, 4);
        set_floats("vSunDir", sun_dir, 3);
    }

    // Runs the technique's one pass around `draw`.
    template <class Draw>
    void with_technique(const char* technique, TextureId texture, Draw draw)
    {
        ASSERT_EQ(effect->set_technique(effect->get_technique_by_name(technique)), GfxResult::ok);
        ASSERT_EQ(effect->set_texture(effect->get_parameter_by_name("diffuse_texture"), texture), GfxResult::ok);
        uint32_t passes = 0;
        ASSERT_EQ(effect->begin(0, passes), GfxResult::ok);
        // Only pass 0 is run below, so a technique with more passes would be drawn in part.
        ASSERT_EQ(passes, 1u);
        ASSERT_EQ(effect->begin_pass(0), GfxResult::ok);
        // A fatal assertion inside the callable returns only from it, so the pass and the effect
        // are still ended.
        draw();
        ASSERT_EQ(effect->end_pass(), GfxResult::ok);
        ASSERT_EQ(effect->end(), GfxResult::ok);
    }

    void begin_frame(uint32_t background)
    {
        // Depth is cleared to 1, the far end of its range, along with the colour.
        ASSERT_EQ(device->clear(platform::kClearTarget | platform::kClearZBuffer, background, 1.0f, 0), GfxResult::ok);
        ASSERT_EQ(device->begin_scene(), GfxResult::ok);
        use_quad_layout();
    }

    void end_frame()
    {
        ASSERT_EQ(device->end_scene(), GfxResult::ok);
        ASSERT_EQ(device->present(), GfxResult::ok);
        read_back_buffer();
    }

    std::string path;
    std::unique_ptr<Effect> effect;
    TextureId white = 0;
};

}  // namespace zyn::platform
