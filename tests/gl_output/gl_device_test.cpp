// What the OpenGL device really draws, read back from its back buffer.

#include "gl_output/gl_device_fixture.h"
#include "platform/gfx/gl/gl_context.h"
#include "platform/gfx/gl/gl_device.h"

#include <utility>

namespace zyn::platform {

namespace {

constexpr uint32_t kGrey = 0xFF404040;

}  // namespace

using GlDeviceTest = GlDeviceFixture;

TEST_F(GlDeviceTest, ClearFillsTheViewportOnly)
{
    // Cleared before the viewport is narrowed, so the whole picture is grey and a red pixel can
    // come only from the second clear.
    ASSERT_EQ(device->clear(kClearTarget | kClearZBuffer, kGrey, 1.0f, 0), GfxResult::ok);
    // Covers columns 8 to 31 and rows 16 to 23; 32 and 24 are already outside. OpenGL counts rows
    // from the bottom, where this box starts at 64 - 16 - 8 = 40. Without that conversion the red
    // would land in rows 40 to 47 from the top and the corner cases below would fail.
    ASSERT_EQ(device->set_viewport(Viewport{8, 16, 24, 8, 0.0f, 1.0f}), GfxResult::ok);
    ASSERT_EQ(device->clear(kClearTarget, kRed, 1.0f, 0), GfxResult::ok);
    read_back_buffer();
    struct Case {
        uint32_t x, y, color;
    };
    // The viewport's top left is 8, 16 counted from the top of the picture.
    const Case cases[] = {{8, 16, kRed},   {31, 23, kRed}, {7, 16, kGrey}, {8, 15, kGrey},
                          {32, 23, kGrey}, {8, 24, kGrey}, {0, 0, kGrey},  {63, 63, kGrey}};
    for (const Case& c : cases)
        EXPECT_TRUE(colors_near(c.color, pixel(c.x, c.y))) << "at " << c.x << ", " << c.y;
}

// A 2 x 2 texture over the whole picture: its first row is at the top and
// its first column at the left, as the original device showed it.
TEST_F(GlDeviceTest, TexturedQuadShowsTheTextureUpright)
{
    std::vector<uint8_t> bytes;
    // Row by row from the top: red and green, then blue and white. Four different colours tell a
    // flip in either direction from a swap of both.
    for (uint32_t color : {kRed, kGreen, kBlue, kWhite})
        push_argb(bytes, color);
    const TextureId texture = make_texture(PixelFormat::a8r8g8b8, 2, 2, bytes);
    ASSERT_EQ(device->clear(kClearTarget | kClearZBuffer, 0, 1.0f, 0), GfxResult::ok);
    ASSERT_EQ(device->begin_scene(), GfxResult::ok);
    ASSERT_EQ(device->set_texture(0, texture), GfxResult::ok);
    // draw_quad sends QuadVertex data without naming its layout, so the declaration has to be set
    // before it.
    use_quad_layout();
    draw_quad(-1, -1, 1, 1, 0.5f, kWhite);
    ASSERT_EQ(device->end_scene(), GfxResult::ok);
    ASSERT_EQ(device->present(), GfxResult::ok);
    read_back_buffer();
    // The four texels meet at column and row 32. Pixels at 10 and 54 are well away from that
    // border, where neighbouring texels might mix.
    EXPECT_TRUE(colors_near(kRed, pixel(10, 10)));
    EXPECT_TRUE(colors_near(kGreen, pixel(54, 10)));
    EXPECT_TRUE(colors_near(kBlue, pixel(10, 54)));
    EXPECT_TRUE(colors_near(kWhite, pixel(54, 54)));
    device->release_texture(texture);
}

// The presentation intervals as vertical blanks a show waits for; offscreen
// nothing waits, whatever the interval.
TEST(GlSwapInterval, FollowsThePresentationInterval)
{
    // Checks the bare function without the fixture, so it runs even where no EGL context can be
    // made. The default interval waits for one blank, the same as interval one.
    const std::pair<uint32_t, int32_t> cases[] = {
        {kPresentIntervalDefault, 1}, {kPresentIntervalOne, 1},  {kPresentIntervalTwo, 2},
        {kPresentIntervalThree, 3},   {kPresentIntervalFour, 4}, {kPresentIntervalImmediate, 0},
    };
    for (const auto& [interval, frames] : cases)
        EXPECT_EQ(gl_swap_interval(interval), frames) << interval;
}

TEST_F(GlDeviceTest, OffscreenDeviceWaitsForNoVerticalBlank)
{
    // swap_interval is asked of GlDevice, so the general device pointer is cast first; a null
    // result would mean that the fixture made another kind of device.
    auto* gl = dynamic_cast<GlDevice*>(device.get());
    ASSERT_NE(gl, nullptr);
    EXPECT_EQ(gl->swap_interval(), 0);
}

// The GL device keeps the rules the headless device checks (one shared
// part writes them): each misuse is refused, and the objects stay usable.
TEST_F(GlDeviceTest, MisuseIsRefusedAsOnTheRecordingDevice)
{
    VertexBufferId fixed = 0;
    VertexBufferId dynamic = 0;
    IndexBufferId indices = 0;
    // Both vertex buffers hold 64 bytes, which is two whole vertices of 24 bytes, and the index
    // buffer's 6 bytes are three 16-bit indices. The cases below count on these sizes.
    ASSERT_EQ(device->create_vertex_buffer({64, kUsageWriteOnly, MemoryPool::managed}, fixed), GfxResult::ok);
    ASSERT_EQ(device->create_vertex_buffer({64, kUsageDynamic | kUsageWriteOnly, MemoryPool::default_pool}, dynamic),
              GfxResult::ok);
    ASSERT_EQ(device->create_index_buffer({6, kUsageWriteOnly, MemoryPool::managed, PixelFormat::index16}, indices),
              GfxResult::ok);
    // A layout is set beforehand so that the draws below are not refused merely for want of one.
    use_quad_layout();
    void* bytes = nullptr;
    struct Case {
        const char* what;
        // The lambdas capture nothing, as a plain function pointer requires, so the device and the
        // buffers come in as arguments.
        GfxResult (*call)(GraphicsDevice&, VertexBufferId, VertexBufferId, IndexBufferId, void*&);
    };
    // The cases run in this order on one device. The lock past the end asks for bytes 48 to 80 of
    // 64; because it is refused, the buffer is still unlocked for the case after it, whose unlock
    // must be refused too.
    const Case cases[] = {
        {"a lock of a buffer not held", [](GraphicsDevice& d, VertexBufferId, VertexBufferId, IndexBufferId,
                                           void*& b) { return d.lock_vertex_buffer(12345, 0, 0, 0, b); }},
        {"a lock past the end", [](GraphicsDevice& d, VertexBufferId f, VertexBufferId, IndexBufferId,
                                   void*& b) { return d.lock_vertex_buffer(f, 48, 32, 0, b); }},
        {"an unlock of a buffer not locked", [](GraphicsDevice& d, VertexBufferId f, VertexBufferId, IndexBufferId,
                                                void*&) { return d.unlock_vertex_buffer(f); }},
        {"an index buffer of no index format",
         [](GraphicsDevice& d, VertexBufferId, VertexBufferId, IndexBufferId, void*&) {
             IndexBufferId made = 0;
             return d.create_index_buffer({6, 0, MemoryPool::managed, PixelFormat::a8r8g8b8}, made);
         }},
        {"a dynamic managed texture",
         [](GraphicsDevice& d, VertexBufferId, VertexBufferId, IndexBufferId, void*&) {
             // Direct3D 9 does not allow dynamic usage in the managed pool. The other fields are
             // given plain values so that this pair is the only reason to refuse.
             TextureDesc desc;
             desc.width = desc.height = 4;
             desc.levels = 1;
             desc.usage = kUsageDynamic;
             desc.pool = MemoryPool::managed;
             TextureId made = 0;
             return d.create_texture(desc, made);
         }},
        {"a draw outside a scene",
         [](GraphicsDevice& d, VertexBufferId, VertexBufferId v, IndexBufferId i, void*&) {
             (void)d.set_stream_source(0, v, 0, sizeof(QuadVertex));
             (void)d.set_indices(i);
             return d.draw_indexed_primitive(PrimitiveType::triangle_list, 0, 0, 3, 0, 1);
         }},
        {"a draw past the end of the vertices",
         [](GraphicsDevice& d, VertexBufferId, VertexBufferId v, IndexBufferId i, void*&) {
             (void)d.begin_scene();
             (void)d.set_stream_source(0, v, 0, sizeof(QuadVertex));
             (void)d.set_indices(i);
             // Four vertices of 24 bytes need 96 bytes and the buffer has 64. The scene is open
             // here, so its absence cannot be the cause.
             const GfxResult drawn = d.draw_indexed_primitive(PrimitiveType::triangle_list, 0, 0, 4, 0, 1);
             (void)d.end_scene();
             // The draw's result is kept while the scene is ended. If the scene stayed open, the
             // next case, an end without a begin, would succeed.
             return drawn;
         }},
        {"an end of a scene not begun",
         [](GraphicsDevice& d, VertexBufferId, VertexBufferId, IndexBufferId, void*&) { return d.end_scene(); }},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.call(*device, fixed, dynamic, indices, bytes), GfxResult::invalid_call) << c.what;
    // What is allowed still works: the same buffers lock as they may.
    EXPECT_EQ(device->lock_vertex_buffer(dynamic, 0, 0, kLockDiscard, bytes), GfxResult::ok);
    EXPECT_EQ(device->unlock_vertex_buffer(dynamic), GfxResult::ok);
    EXPECT_EQ(device->lock_vertex_buffer(fixed, 0, 0, 0, bytes), GfxResult::ok);
    // The refused second lock must not count: the single unlock below has to be enough.
    EXPECT_EQ(device->lock_vertex_buffer(fixed, 0, 0, 0, bytes), GfxResult::invalid_call) << "locked twice";
    EXPECT_EQ(device->unlock_vertex_buffer(fixed), GfxResult::ok);
    // The fixture's TearDown releases only the vertex layout, so the test gives its buffers back
    // itself.
    device->release_vertex_buffer(fixed);
    device->release_vertex_buffer(dynamic);
    device->release_index_buffer(indices);
}

}  // namespace zyn::platform
