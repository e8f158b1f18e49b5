/*
 * Runs single passes of the post-processing effect on small pictures made from floats and reads
 * the result back as floats. SetUp loads the effect with default settings; a test that needs
 * others calls load_effect again. From there the path is make_picture for the inputs, make_target
 * for the output, set_float or set_floats for the parameters, then run_pass and read_target.
 * Textures and targets made on the way are listed in the fixture, and TearDown releases them
 * before the device goes.
 */
#include "gl_output/gl_post_effect_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace zyn::platform {

namespace {

// Position (x, y, 0) and (u, v, 0): the renderer's full-screen quad as a strip.
constexpr float kQuad[4][6] = {
    {-1.0f, -1.0f, 0.0f, 0.0f, 1.0f, 0.0f},
    {1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 0.0f},
    {-1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
    {1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f},
};

// Channels per texel and whether they are halves (else 16-bit integers).
struct Layout {
    // Stays 0 for a format that layout_of does not know. make_picture then fails its size check
    // for any texels given, and read_target returns only zeros.
    uint32_t channels = 0;
    bool half = false;
};

Layout layout_of(PixelFormat format)
{
    switch (format) {
    case PixelFormat::a16b16g16r16f:
        return {4, true};
    case PixelFormat::g16r16f:
        return {2, true};
    case PixelFormat::r16f:
        return {1, true};
    case PixelFormat::a16b16g16r16:
        return {4, false};
    default:
        return {};
    }
}

std::string macro_float4(const float values[4], bool float_suffix)
{
    char text[128];
    // Writes the value as shader source with five decimals, so 0.18 becomes 0.18000 and finer
    // digits are lost. The f after each number is there only when the caller asks for it, as
    // load_effect does for postfxParams1.
    std::snprintf(text, sizeof text,
                  float_suffix ? "(float4( %.5ff, %.5ff, %.5ff, %.5ff ))" : "(float4( %.5f, %.5f, %.5f, %.5f ))",
                  static_cast<double>(values[0]), static_cast<double>(values[1]), static_cast<double>(values[2]),
                  static_cast<double>(values[3]));
    return text;
}

}  // namespace

std::vector<float> repeat_texel(const std::vector<float>& texel, uint32_t count)
{
    std::vector<float> out;
    // Appends the whole texel each time: four channels repeated 16 times give 64 floats, the size
    // of a 4 x 4 picture of one colour.
    for (uint32_t i = 0; i < count; ++i)
        out.insert(out.end(), texel.begin(), texel.end());
    return out;
}

void GlPostEffectTest::SetUp()
{
    GlDeviceFixture::SetUp();
    // A skip or a failed ASSERT in the base leaves only the base's SetUp, and control comes back
    // here. Without this check the null device would be used below.
    if (IsSkipped() || HasFatalFailure())
        return;
    // Two float3 values at offsets 0 and 12, together 24 bytes, matching one row of kQuad.
    const std::vector<VertexElement> elements = {
        {0, 0, VertexElementType::float3, 0, VertexElementUsage::position, 0},
        {0, 12, VertexElementType::float3, 0, VertexElementUsage::texcoord, 0},
    };
    ASSERT_EQ(device->create_vertex_declaration(elements, quad_layout), GfxResult::ok);
    // Held for the whole test, so run_pass can return to the back buffer after drawing into a
    // target; TearDown releases it.
    ASSERT_EQ(device->get_back_buffer(0, back), GfxResult::ok);
    load_effect(PostSettings{});
}

void GlPostEffectTest::TearDown()
{
    // After a skipped SetUp there is no device and nothing to give back.
    if (device) {
        effect.reset();
        for (const PassTarget& target : targets) {
            device->release_surface(target.surface);
            device->release_texture(target.texture);
        }
        for (TextureId texture : textures)
            device->release_texture(texture);
        if (back != 0)
            device->release_surface(back);
        if (quad_layout != 0)
            device->release_vertex_declaration(quad_layout);
    }
    // Comes last because the base destroys the device that the calls above still need.
    GlDeviceFixture::TearDown();
}

void GlPostEffectTest::load_effect(const PostSettings& settings)
{
    effect.reset();
    // The settings are compiled into the shaders as macros, so a change needs a new effect.
    // Parameters set on the old effect do not carry over and have to be set again after this call.
    const std::vector<EffectMacro> macros = {
        {"postfxTonemapOp", "((int)" + std::to_string(settings.tonemap_op) + ")"},
        {"postfxParams1", macro_float4(settings.params_1, true)},
        {"postfxParams2", macro_float4(settings.params_2, false)},
        {"postfxParams3", macro_float4(settings.params_3, false)},
        {"PS_3", "1"},
        {"FXAA", std::to_string(settings.fxaa)},
        {"POSTPROCESS", std::to_string(settings.postprocess)},
        {"ZYN2", "1"},
    };
    std::string errors;
    ASSERT_EQ(device->create_effect_from_file(std::string(ZYN_SOURCE_DIR) + "/game/PostFx.fx", macros, 0, effect,
                                              errors),
              GfxResult::ok)
        << errors;
}

TextureId GlPostEffectTest::make_picture(PixelFormat format, uint32_t width, uint32_t height,
                                         const std::vector<float>& texels)
{
    const Layout layout = layout_of(format);
    std::vector<uint8_t> bytes;
    for (float value : texels) {
        // Integer formats hold 0 to 1 as 0 to 65535 and clamp the rest: 0.5 gives 32767.5, rounded
        // to 32768. Half formats keep values outside that range.
        const uint16_t word = layout.half ? ::float_to_half(value)
                                          : static_cast<uint16_t>(
                                                std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 65535.0f));
        // Low byte first, the order in which read_target joins the bytes again.
        bytes.push_back(static_cast<uint8_t>(word));
        bytes.push_back(static_cast<uint8_t>(word >> 8));
    }
    // Each channel takes two bytes: a 2 x 2 picture with four channels needs 16 floats and 32
    // bytes.
    EXPECT_EQ(bytes.size(), static_cast<size_t>(width) * height * layout.channels * 2);
    const TextureId texture = make_texture(format, width, height, bytes);
    // Listed for TearDown, so the caller uses the texture but must not release it.
    textures.push_back(texture);
    return texture;
}

PassTarget GlPostEffectTest::make_target(uint32_t width, uint32_t height, PixelFormat format)
{
    PassTarget target;
    target.width = width;
    target.height = height;
    target.format = format;
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.usage = kUsageRenderTarget;
    desc.pool = MemoryPool::default_pool;
    EXPECT_EQ(device->create_texture(desc, target.texture), GfxResult::ok);
    // The surface is what gets bound and read, the texture what a later pass takes as input. Both
    // are held, and TearDown releases the surface first.
    EXPECT_EQ(device->get_texture_surface(target.texture, 0, 0, target.surface), GfxResult::ok);
    targets.push_back(target);
    return target;
}

void GlPostEffectTest::set_float(const char* name, float value)
{
    ASSERT_EQ(effect->set_float(effect->get_parameter_by_name(name), value), GfxResult::ok) << name;
}

void GlPostEffectTest::set_floats(const char* name, const float* values, uint32_t count)
{
    ASSERT_EQ(effect->set_floats(effect->get_parameter_by_name(name), values, count), GfxResult::ok) << name;
}

// As the renderer runs a pass: the target bound with no depth, the inputs,
// the target's texel size, then the quad.
void GlPostEffectTest::run_pass(const char* technique, const std::map<int, TextureId>& inputs, const PassTarget* target)
{
    // A null target means the back buffer, whose size further down is then taken as kSize.
    ASSERT_EQ(device->set_render_target(0, target ? target->surface : back), GfxResult::ok);
    // No depth surface is bound, since the fixture's has the back buffer's size and a target may
    // have another.
    ASSERT_EQ(device->set_depth_stencil_surface(0), GfxResult::ok);
    ASSERT_EQ(device->set_render_state(RenderState::z_enable, 0), GfxResult::ok);
    ASSERT_EQ(device->set_render_state(RenderState::cull_mode, kCullClockwise), GfxResult::ok);  // the renderer's own
    ASSERT_EQ(device->set_vertex_declaration(quad_layout), GfxResult::ok);
    for (const auto& [slot, texture] : inputs) {
        // The map's key picks the parameter, so slot 2 sets postFX_texture2. Slots not in the map
        // keep the texture of an earlier pass.
        const std::string name = "postFX_texture" + std::to_string(slot);
        ASSERT_EQ(effect->set_texture(effect->get_parameter_by_name(name.c_str()), texture), GfxResult::ok);
    }
    const float width = static_cast<float>(target ? target->width : kSize);
    const float height = static_cast<float>(target ? target->height : kSize);
    // Half a texel, then a whole one, in each direction. For a target 64 wide that is 0.0078125
    // and 0.015625.
    const float half_pixel[4] = {0.5f / width, 0.5f / height, 1.0f / width, 1.0f / height};
    set_floats("g_HalfPixel_ViewportSizeInv", half_pixel, 4);
    const EffectHandle handle = effect->get_technique_by_name(technique);
    ASSERT_NE(handle, 0u) << technique;
    ASSERT_EQ(effect->set_technique(handle), GfxResult::ok);
    uint32_t passes = 0;
    // Parameters and technique are set before begin and begin_pass, so the pass starts with them.
    // No state is saved, so what the pass sets stays on the device, and run_pass sets the states
    // it relies on anew each time.
    ASSERT_EQ(effect->begin(kEffectDoNotSaveState, passes), GfxResult::ok);
    ASSERT_EQ(effect->begin_pass(0), GfxResult::ok) << technique;
    ASSERT_EQ(device->begin_scene(), GfxResult::ok);
    // An EXPECT and not an ASSERT: after a failed draw the scene, the pass and the effect are
    // still ended.
    EXPECT_EQ(device->draw_primitive_up(PrimitiveType::triangle_strip, 2, kQuad, sizeof kQuad[0]), GfxResult::ok);
    ASSERT_EQ(device->end_scene(), GfxResult::ok);
    ASSERT_EQ(effect->end_pass(), GfxResult::ok);
    ASSERT_EQ(effect->end(), GfxResult::ok);
}

Picture GlPostEffectTest::read_target(const PassTarget& target)
{
    Picture picture;
    picture.width = target.width;
    picture.height = target.height;
    const Layout layout = layout_of(target.format);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(device->read_surface(target.surface, bytes), GfxResult::ok);
    const size_t texels = static_cast<size_t>(target.width) * target.height;
    // Channels the format lacks stay 0, alpha included: an r16f texel of 0.5 reads as 0.5, 0, 0,
    // 0.
    picture.rgba.assign(texels * 4, 0.0f);
    for (size_t i = 0; i < texels; ++i) {
        for (uint32_t c = 0; c < layout.channels; ++c) {
            // Byte offset of the channel: texel 5 of a two channel format has its second channel
            // at (5 * 2 + 1) * 2 = 22.
            const size_t at = (i * layout.channels + c) * 2;
            // If the surface gave fewer bytes than expected, the channels beyond them stay 0.
            if (at + 1 >= bytes.size())
                continue;
            const uint16_t word = static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
            // Undoes make_picture's conversion; 32768 comes back as about 0.500008, so integer
            // formats need a small tolerance when compared.
            picture.rgba[i * 4 + c] = layout.half ? ::half_to_float(word) : static_cast<float>(word) / 65535.0f;
        }
    }
    return picture;
}

}  // namespace zyn::platform
