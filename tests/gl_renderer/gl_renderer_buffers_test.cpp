// The renderer's buffers on the OpenGL device (EGL offscreen) under a
// configuration of extreme numbers: the device keeps a copy of every
// buffer in memory, so the renderer must ask it only for what it can hold,
// and say which key it bounded. Skipped, with the reason, where no EGL
// context can be made.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "graphics/render_device.h"
#include "gl_resource_fixture.h"
#include "resources/renderer/extreme_buffer_settings.h"
#include "resources/renderer/renderer.h"
#include "support/file_text.h"
#include "support/source_dir.h"

namespace zyn::resources {

namespace {

class GlRendererBuffersTest : public GlResourceTest {
protected:
    void SetUp() override
    {
        GlResourceTest::SetUp();
        if (set_up_stopped())
            return;
        // The post effects' shaders, which the renderer's declarations load.
        for (const char* name : {"PostFx.fx", "earlyZ.fxo"}) {
            const std::optional<std::string> bytes = test_support::read_file_bytes(test_support::source_dir() +
                                                                                   "/game/" + name);
            ASSERT_TRUE(bytes.has_value()) << name;
            write_file(name, *bytes);
        }
        install_gl_device(64, 64, true);
        if (HasFatalFailure())
            return;
        graphics::render_device().init_after_create();
    }
};

TEST_F(GlRendererBuffersTest, AnExtremeConfigurationGetsBuffersTheDeviceCanHoldWithTheKeysNamed)
{
    set_extreme_buffer_settings();
    renew_renderer_objects();
    expect_extreme_buffers_bounded();
    for (const BoundedKey& bounded : kExtremeBufferKeys)
        EXPECT_EQ(logged_containing(bounded_key_warning(bounded)), 1) << bounded.key;
    for (const IndexBuffer& indices : renderer().index_buffers)
        EXPECT_NE(indices.buffer, 0u) << "created at the first try: " << indices.name.c_str();
}

}  // namespace
}  // namespace zyn::resources
