#pragma once
// The post effect of the game folder ("PostFx.fx", the names the renderer
// asks for) on the OpenGL device, with the settings' macros as the renderer
// builds them, and helpers that make float and integer pictures, run one
// pass of a technique over the renderer's full-screen quad and read a
// target's channels back as floats.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "gl_output/gl_device_fixture.h"
#include "platform/gfx/effect.h"

namespace zyn::platform {

// The settings' macros in the renderer's text forms; the defaults are the
// default post-effect record's (threshold 64/128, bloom 1, exposure 1,
// white point 1.2, adaptation 1.1 per second, middle grey 0.5).
struct PostSettings {
    int tonemap_op = 0;
    float params_1[4] = {64, 1, 1, 1};
    float params_2[4] = {1, 1.2f, 1.1f, 0.5f};
    float params_3[4] = {1, 1, 1, 1};
    int fxaa = 1;
    int postprocess = 0;
};

// A picture's texels as four floats each, row by row from the top.
struct Picture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<float> rgba;
    [[nodiscard]] float at(uint32_t x, uint32_t y, uint32_t channel) const
    {
        return rgba.at((static_cast<size_t>(y) * width + x) * 4 + channel);
    }
};

// A render-target texture and its level-0 surface.
struct PassTarget {
    platform::TextureId texture = 0;
    platform::SurfaceId surface = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    platform::PixelFormat format = platform::PixelFormat::unknown;
};

class GlPostEffectTest : public GlDeviceFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The post effect built again with other settings.
    void load_effect(const PostSettings& settings);
    // A managed texture of the float or 16-bit integer format from texels
    // of four floats (A16B16G16R16F, A16B16G16R16) or of two (G16R16F, R16F: one).
    platform::TextureId make_picture(platform::PixelFormat format, uint32_t width, uint32_t height,
                                     const std::vector<float>& texels);
    PassTarget make_target(uint32_t width, uint32_t height, platform::PixelFormat format);
    // One pass of the technique with the inputs (slot, texture) into the
    // target, or into the back buffer when the target is null.
    void run_pass(const char* technique, const std::map<int, platform::TextureId>& inputs, const PassTarget* target);
    void set_float(const char* name, float value);
    void set_floats(const char* name, const float* values, uint32_t count);
    // The target's texels as floats (integer formats scaled to 0..1).
    Picture read_target(const PassTarget& target);

    std::string path;
    std::unique_ptr<platform::Effect> effect;
    platform::VertexDeclarationId quad_layout = 0;
    platform::SurfaceId back = 0;
    std::vector<platform::TextureId> textures;
    std::vector<PassTarget> targets;
};

// A uniform picture's texels: the colour repeated.
std::vector<float> repeat_texel(const std::vector<float>& texel, uint32_t count);

}  // namespace zyn::platform
