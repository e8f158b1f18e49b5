// What the log says of the OpenGL backend: the renderer and version strings
// of a context of the devices' kind, and the formats by the names GL keeps
// them under.

#include <gtest/gtest.h>

#include <string>

#include "gl_output/gl_device_fixture.h"
#include "platform/gfx/gl/gl_renderer_probe.h"

namespace zyn::platform {

namespace {

using namespace platform;

using GlRendererProbeTest = GlDeviceFixture;

TEST_F(GlRendererProbeTest, TheSystemNamesTheRendererAndItsVersion)
{
    const GlRendererInfo& info = probe_gl_renderer(GlSurfaceKind::offscreen);
    ASSERT_FALSE(info.renderer.empty()) << info.error;
    // A core context of 3.3 or later: "4.5 (Core Profile) Mesa ...".
    ASSERT_GE(info.version.size(), 3u);
    EXPECT_GE(info.version.substr(0, 3), "3.3") << info.version;
    EXPECT_EQ(system->describe(), "OpenGL 3.3 core: " + info.renderer + ", " + info.version);
    EXPECT_EQ(&probe_gl_renderer(GlSurfaceKind::offscreen), &info) << "asked once a process";
}

TEST_F(GlRendererProbeTest, FormatsAreNamedAsGlKeepsThem)
{
    struct Case {
        PixelFormat format;
        const char* name;
    };
    const Case cases[] = {
        {PixelFormat::x8r8g8b8, "GL_RGBA8"},
        {PixelFormat::r5g6b5, "GL_RGB565"},
        {PixelFormat::d24s8, "GL_DEPTH24_STENCIL8"},
        {PixelFormat::d16, "GL_DEPTH_COMPONENT16"},
        {PixelFormat::a16b16g16r16f, "GL_RGBA16F"},
        {PixelFormat::r16f, "GL_R16F"},
        {PixelFormat::dxt5, "GL_COMPRESSED_RGBA_S3TC_DXT5_EXT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(system->format_name(c.format), c.name) << c.name;
    EXPECT_EQ(system->format_name(PixelFormat::unknown), "GL format 0x0");

    SurfaceId back_buffer = 0;
    ASSERT_EQ(device->get_back_buffer(0, back_buffer), GfxResult::ok);
    SurfaceDesc desc;
    ASSERT_EQ(device->get_surface_desc(back_buffer, desc), GfxResult::ok);
    device->release_surface(back_buffer);
    EXPECT_EQ(system->format_name(desc.format), "GL_RGBA8");
}

}  // namespace

}  // namespace zyn::platform
