/*
 * Brings up an offscreen OpenGL device for each test, draws coloured quads on it and turns the
 * back buffer into ARGB words to compare. SetUp makes the backend, then the graphics system, then
 * the device. A test calls use_quad_layout before draw_quad, with the drawing between begin_scene
 * and end_scene. read_back_buffer keeps its result in pixels and read_width, which pixel then
 * reads, so a later draw shows only after another read. The half float converters need no device.
 */
#include "gl_output/gl_device_fixture.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <cstdlib>

namespace zyn::platform {

void GlDeviceFixture::SetUp()
{
    std::string reason;
    // The skip leaves SetUp at this point with device still null. GoogleTest calls TearDown even
    // so, which is why TearDown tests the pointer, and a derived SetUp has to look at IsSkipped
    // itself.
    if (!egl_available(reason))
        GTEST_SKIP() << "no EGL context can be made here: " << reason;
    backend = std::make_unique<GlGraphicsBackend>(GlSurfaceKind::offscreen);
    GfxResult result = GfxResult::ok;
    system = backend->create_system(true, result);
    ASSERT_TRUE(system);
    PresentParams present = params();
    ASSERT_EQ(system->create_device_ex(0, DeviceType::hal, nullptr, kCreateHardwareVertexProcessing, present, nullptr,
                                       device),
              GfxResult::ok)
        << backend->last_error();
}

void GlDeviceFixture::TearDown()
{
    // The layout belongs to the device and has to be released while the device still exists.
    if (device && layout != 0)
        device->release_vertex_declaration(layout);
    device.reset();
}

PresentParams GlDeviceFixture::params(uint32_t width, uint32_t height, uint32_t multisample) const
{
    PresentParams present;
    present.windowed = true;
    present.back_buffer_width = width;
    present.back_buffer_height = height;
    present.back_buffer_format = PixelFormat::x8r8g8b8;
    present.multisample_type = multisample;
    present.enable_auto_depth_stencil = true;
    present.auto_depth_stencil_format = PixelFormat::d24s8;
    return present;
}

void GlDeviceFixture::use_quad_layout()
{
    // The declaration is made on the first call and kept in layout; later calls only set it again.
    // The offsets 0, 12 and 16 follow QuadVertex: three floats, a four byte colour, two floats.
    if (layout == 0) {
        const std::vector<VertexElement> elements = {
            {0, 0, VertexElementType::float3, 0, VertexElementUsage::position, 0},
            {0, 12, VertexElementType::color, 0, VertexElementUsage::color, 0},
            {0, 16, VertexElementType::float2, 0, VertexElementUsage::texcoord, 0},
        };
        ASSERT_EQ(device->create_vertex_declaration(elements, layout), GfxResult::ok);
    }
    ASSERT_EQ(device->set_vertex_declaration(layout), GfxResult::ok);
}

// Wound clockwise as seen on the screen: the original device's front faces.
void GlDeviceFixture::draw_quad(float x0, float y0, float x1, float y1, float z, uint32_t color)
{
    // The two triangles share the corners x0, y1 and x1, y0. Since y points up in clip space, y1
    // is the top edge and gets v = 0.
    const QuadVertex vertices[6] = {
        {x0, y1, z, color, 0, 0}, {x1, y1, z, color, 1, 0}, {x1, y0, z, color, 1, 1},
        {x0, y1, z, color, 0, 0}, {x1, y0, z, color, 1, 1}, {x0, y0, z, color, 0, 1},
    };
    ASSERT_EQ(device->draw_primitive_up(PrimitiveType::triangle_list, 2, vertices, sizeof(QuadVertex)), GfxResult::ok);
}

TextureId GlDeviceFixture::make_texture(PixelFormat format, uint32_t width, uint32_t height,
                                        const std::vector<uint8_t>& bytes)
{
    TextureId texture = 0;
    TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.pool = MemoryPool::managed;
    EXPECT_EQ(device->create_texture(desc, texture), GfxResult::ok);
    LockedRect locked;
    EXPECT_EQ(device->lock_texture(texture, 0, 0, nullptr, 0, locked), GfxResult::ok);
    // The bytes are copied in one run with no look at the row pitch, so the caller passes whole
    // rows in the layout of the locked level and no more than it holds. The caller also owns the
    // texture returned.
    std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(locked.bits));
    EXPECT_EQ(device->unlock_texture(texture, 0, 0), GfxResult::ok);
    return texture;
}

std::vector<uint32_t> GlDeviceFixture::read_back_buffer()
{
    SurfaceId back = 0;
    EXPECT_EQ(device->get_back_buffer(0, back), GfxResult::ok);
    SurfaceDesc desc;
    EXPECT_EQ(device->get_surface_desc(back, desc), GfxResult::ok);
    std::vector<uint8_t> bytes;
    EXPECT_EQ(device->read_surface(back, bytes), GfxResult::ok);
    // The surface was handed out by get_back_buffer and is given back as soon as its bytes are
    // copied.
    device->release_surface(back);
    read_width = desc.width;
    pixels.assign(static_cast<size_t>(desc.width) * desc.height, 0);
    // Should fewer bytes arrive than the size calls for, the remaining pixels keep 0. The bytes
    // lie as B, G, R, X: 00 00 FF and any fourth byte give 0xFFFF0000, the unused byte being
    // replaced by full alpha.
    for (size_t i = 0; i < pixels.size() && i * 4 + 3 < bytes.size(); ++i) {
        pixels[i] = 0xFF000000u | (static_cast<uint32_t>(bytes[i * 4 + 2]) << 16) |
                    (static_cast<uint32_t>(bytes[i * 4 + 1]) << 8) | bytes[i * 4];
    }
    return pixels;
}

uint32_t GlDeviceFixture::pixel(uint32_t x, uint32_t y) const
{
    // Before the first read pixels is empty, and at() throws.
    return pixels.at(static_cast<size_t>(y) * read_width + x);
}

}  // namespace zyn::platform

uint16_t float_to_half(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    const uint32_t sign = (bits >> 16) & 0x8000u;
    // Takes off the float's exponent bias of 127 and adds the half's 15: 1.0f has 127 stored,
    // becomes 15 and ends as 0x3C00.
    const int32_t exponent = static_cast<int32_t>((bits >> 23) & 0xFF) - 127 + 15;
    const uint32_t mantissa = bits & 0x7FFFFFu;
    if (exponent <= 0)
        return static_cast<uint16_t>(sign);  // small values flush to zero
    // 65536.0f is 2 to the 16th, which gives 16 + 15 = 31, the exponent kept for infinity, so the
    // result is 0x7C00 with the sign.
    if (exponent >= 31)
        return static_cast<uint16_t>(sign | 0x7C00u);
    return static_cast<uint16_t>(sign | (static_cast<uint32_t>(exponent) << 10) | ((mantissa + 0x1000u) >> 13));
}

float half_to_float(uint16_t half)
{
    const float sign = (half & 0x8000u) ? -1.0f : 1.0f;
    const int exponent = (half >> 10) & 0x1F;
    const int mantissa = half & 0x3FF;
    // Exponent 0 has no implied leading 1; the mantissa counts steps of 2 to the -24th.
    // float_to_half writes only zeros here, but a render target may hold such small values.
    if (exponent == 0)
        return sign * std::ldexp(static_cast<float>(mantissa), -24);
    if (exponent == 31)
        return mantissa ? NAN : sign * INFINITY;
    // 0x3E00 has exponent 15 and mantissa 512, so it reads as (1 + 0.5) times 2 to the 0, or 1.5.
    return sign * std::ldexp(1.0f + static_cast<float>(mantissa) / 1024.0f, exponent - 15);
}

namespace zyn::platform {

void push_argb(std::vector<uint8_t>& bytes, uint32_t argb)
{
    // Lowest byte first, so red, 0xFFFF0000, is appended as 00 00 FF FF.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(argb >> shift));
}

::testing::AssertionResult colors_near(uint32_t expected, uint32_t actual, int tolerance)
{
    // Alpha is compared like the colours. read_back_buffer sets it to 0xFF, so an expected colour
    // needs 0xFF there too.
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = static_cast<int>((expected >> shift) & 0xFF);
        const int b = static_cast<int>((actual >> shift) & 0xFF);
        if (std::abs(a - b) > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "expected %08X, got %08X", expected, actual);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace zyn::platform
