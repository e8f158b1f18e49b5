// A small scene drawn through the main effect's technique families on the
// OpenGL device, read back at chosen points: a lit mesh, an alpha-tested
// and a blended object, the depth test, a pass that draws a render target
// into the back buffer (how post effects run), block-compressed textures
// and a reset that keeps what the device holds.

#include <cstring>
#include <vector>

#include "gl_output/gl_scene_fixture.h"

namespace zyn::platform {

// Sun from behind the viewer on the left quad (facing it), from the side on
// the right one (which gets the ambient light only).
TEST_F(GlSceneTest, LitMeshTakesTheSunAndTheAmbientLight)
{
    const float ambient[4] = {0.25f, 0.25f, 0.25f, 1};
    const float sun_color[4] = {0.5f, 0.5f, 0.5f, 1};
    const float sun_dir[3] = {0, 0, 1};
    ASSERT_EQ(effect->set_floats(effect->get_parameter_by_name("vAmbientColor"), ambient, 4), GfxResult::ok);
    ASSERT_EQ(effect->set_floats(effect->get_parameter_by_name("vSunColor"), sun_color, 4), GfxResult::ok);
    ASSERT_EQ(effect->set_floats(effect->get_parameter_by_name("vSunDir"), sun_dir, 3), GfxResult::ok);
    VertexDeclarationId lit_layout = 0;
    const std::vector<VertexElement> elements = {
        {0, 0, VertexElementType::float3, 0, VertexElementUsage::position, 0},
        {0, 12, VertexElementType::float3, 0, VertexElementUsage::normal, 0},
        {0, 24, VertexElementType::float2, 0, VertexElementUsage::texcoord, 0},
    };
    ASSERT_EQ(device->create_vertex_declaration(elements, lit_layout), GfxResult::ok);
    ASSERT_EQ(device->clear(kClearTarget | kClearZBuffer, kBlack, 1.0f, 0), GfxResult::ok);
    ASSERT_EQ(device->begin_scene(), GfxResult::ok);
    ASSERT_EQ(device->set_vertex_declaration(lit_layout), GfxResult::ok);
    // An indexed mesh from a vertex and an index buffer: two quads.
    const LitVertex vertices[8] = {
        {-1, 1, 0.5f, 0, 0, -1, 0, 0},  {0, 1, 0.5f, 0, 0, -1, 1, 0}, {0, -1, 0.5f, 0, 0, -1, 1, 1},
        {-1, -1, 0.5f, 0, 0, -1, 0, 1}, {0, 1, 0.5f, 1, 0, 0, 0, 0},  {1, 1, 0.5f, 1, 0, 0, 1, 0},
        {1, -1, 0.5f, 1, 0, 0, 1, 1},   {0, -1, 0.5f, 1, 0, 0, 0, 1},
    };
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    VertexBufferId vb = 0;
    IndexBufferId ib = 0;
    ASSERT_EQ(device->create_vertex_buffer(BufferDesc{sizeof vertices, kUsageWriteOnly, MemoryPool::managed}, vb),
              GfxResult::ok);
    ASSERT_EQ(device->create_index_buffer(BufferDesc{sizeof indices, kUsageWriteOnly, MemoryPool::managed,
                                                     PixelFormat::index16},
                                          ib),
              GfxResult::ok);
    void* bytes = nullptr;
    ASSERT_EQ(device->lock_vertex_buffer(vb, 0, 0, 0, bytes), GfxResult::ok);
    std::memcpy(bytes, vertices, sizeof vertices);
    ASSERT_EQ(device->unlock_vertex_buffer(vb), GfxResult::ok);
    ASSERT_EQ(device->lock_index_buffer(ib, 0, 0, kLockDiscard, bytes), GfxResult::ok);
    std::memcpy(bytes, indices, sizeof indices);
    ASSERT_EQ(device->unlock_index_buffer(ib), GfxResult::ok);
    ASSERT_EQ(device->set_stream_source(0, vb, 0, sizeof(LitVertex)), GfxResult::ok);
    ASSERT_EQ(device->set_indices(ib), GfxResult::ok);
    with_technique("diffuse", white, [&] {
        // The second quad is the first's indices moved by four vertices.
        EXPECT_EQ(device->draw_indexed_primitive(PrimitiveType::triangle_list, 0, 0, 4, 0, 2), GfxResult::ok);
        EXPECT_EQ(device->draw_indexed_primitive(PrimitiveType::triangle_list, 4, 0, 4, 0, 2), GfxResult::ok);
    });
    end_frame();
    EXPECT_TRUE(colors_near(0xFFBFBFBF, pixel(16, 32)));  // 0.25 + 0.5
    EXPECT_TRUE(colors_near(0xFF404040, pixel(48, 32)));  // 0.25
    device->release_vertex_buffer(vb);
    device->release_index_buffer(ib);
    device->release_vertex_declaration(lit_layout);
}

// Left half of the texture transparent, right half opaque; the test passes
// alpha above 128 only.
TEST_F(GlSceneTest, AlphaTestDropsTheTransparentTexels)
{
    std::vector<uint8_t> bytes;
    push_argb(bytes, 0x00FF0000);
    push_argb(bytes, 0xFFFF0000);
    const TextureId texture = make_texture(PixelFormat::a8r8g8b8, 2, 1, bytes);
    begin_frame(kBlue);
    ASSERT_EQ(device->set_render_state(RenderState::alpha_test_enable, 1), GfxResult::ok);
    ASSERT_EQ(device->set_render_state(RenderState::alpha_func, 5), GfxResult::ok);  // greater
    ASSERT_EQ(device->set_render_state(RenderState::alpha_ref, 128), GfxResult::ok);
    with_technique("simple_shader", texture, [&] { draw_quad(-1, -1, 1, 1, 0.5f, kWhite); });
    end_frame();
    EXPECT_TRUE(colors_near(kBlue, pixel(8, 32)));
    EXPECT_TRUE(colors_near(kRed, pixel(56, 32)));
    device->release_texture(texture);
}

TEST_F(GlSceneTest, BlendedObjectMixesWithWhatIsBehindIt)
{
    begin_frame(kBlue);
    ASSERT_EQ(device->set_render_state(RenderState::alpha_blend_enable, 1), GfxResult::ok);
    ASSERT_EQ(device->set_render_state(RenderState::src_blend, 5), GfxResult::ok);   // source alpha
    ASSERT_EQ(device->set_render_state(RenderState::dest_blend, 6), GfxResult::ok);  // inverse source alpha
    with_technique("simple_shader", white, [&] { draw_quad(-1, -1, 0, 1, 0.5f, 0x80FF0000); });
    end_frame();
    EXPECT_TRUE(colors_near(0xFF80007F, pixel(16, 32)));
    EXPECT_TRUE(colors_near(kBlue, pixel(48, 32)));
}

// The nearer quad is drawn first; the farther one fails the depth test
// where they overlap, and the back faces of the original winding are culled.
TEST_F(GlSceneTest, DepthTestKeepsTheNearerObjectAndBackFacesAreCulled)
{
    begin_frame(kBlack);
    with_technique("simple_shader", white, [&] {
        draw_quad(-1, -1, 0.5f, 1, 0.2f, kGreen);
        draw_quad(-0.5f, -1, 1, 1, 0.8f, kRed);
        // Wound the other way round: a back face.
        const QuadVertex back[3] = {{-1, 1, 0.1f, kWhite, 0, 0},
                                    {-1, -1, 0.1f, kWhite, 0, 1},
                                    {1, -1, 0.1f, kWhite, 1, 1}};
        EXPECT_EQ(device->draw_primitive_up(PrimitiveType::triangle_list, 1, back, sizeof(QuadVertex)), GfxResult::ok);
    });
    end_frame();
    EXPECT_TRUE(colors_near(kGreen, pixel(8, 32)));
    EXPECT_TRUE(colors_near(kGreen, pixel(32, 32)));
    EXPECT_TRUE(colors_near(kRed, pixel(56, 32)));
}

// A post-effect pass: the scene is drawn into a render-target texture,
// which a second pass draws into the back buffer.
TEST_F(GlSceneTest, RenderTargetTextureIsDrawnIntoTheBackBuffer)
{
    TextureDesc desc;
    desc.width = 32;
    desc.height = 32;
    desc.format = PixelFormat::a8r8g8b8;
    desc.usage = kUsageRenderTarget;
    desc.pool = MemoryPool::default_pool;
    TextureId target = 0;
    ASSERT_EQ(device->create_texture(desc, target), GfxResult::ok);
    SurfaceId target_surface = 0;
    SurfaceId back = 0;
    ASSERT_EQ(device->get_texture_surface(target, 0, 0, target_surface), GfxResult::ok);
    ASSERT_EQ(device->get_back_buffer(0, back), GfxResult::ok);
    ASSERT_EQ(device->set_render_target(0, target_surface), GfxResult::ok);
    ASSERT_EQ(device->set_depth_stencil_surface(0), GfxResult::ok);
    begin_frame(kRed);
    with_technique("simple_shader", white, [&] { draw_quad(-1, 0, 1, 1, 0.5f, kGreen); });  // the upper half
    ASSERT_EQ(device->end_scene(), GfxResult::ok);
    ASSERT_EQ(device->set_render_target(0, back), GfxResult::ok);
    begin_frame(kBlack);
    with_technique("simple_shader", target, [&] { draw_quad(-1, -1, 1, 1, 0.5f, kWhite); });
    end_frame();
    EXPECT_TRUE(colors_near(kGreen, pixel(32, 8)));
    EXPECT_TRUE(colors_near(kRed, pixel(32, 56)));
    device->release_surface(target_surface);
    device->release_surface(back);
    device->release_texture(target);
}

// One DXT1 block of solid green (both end colours green, every index 0).
TEST_F(GlSceneTest, BlockCompressedTexturesAreSampled)
{
    const std::vector<uint8_t> block = {0xE0, 0x07, 0xE0, 0x07, 0, 0, 0, 0};
    const TextureId texture = make_texture(PixelFormat::dxt1, 4, 4, block);
    begin_frame(kBlack);
    with_technique("simple_shader", texture, [&] { draw_quad(-1, -1, 1, 1, 0.5f, kWhite); });
    end_frame();
    EXPECT_TRUE(colors_near(kGreen, pixel(32, 32)));
    device->release_texture(texture);
}

// A reset to a new size (an alt-enter or a resize) keeps the managed
// texture and the effect usable, and the back buffer takes the new size.
TEST_F(GlSceneTest, ResetKeepsManagedObjectsAndResizesTheBackBuffer)
{
    PresentParams resized = params(96, 48);
    ASSERT_EQ(device->reset(resized, nullptr), GfxResult::ok);
    const TextureId texture = make_texture(PixelFormat::a8r8g8b8, 1, 1, solid(kBlue, 1));
    begin_frame(kBlack);
    with_technique("simple_shader", white, [&] { draw_quad(-1, -1, 0, 1, 0.5f, kRed); });
    with_technique("simple_shader", texture, [&] { draw_quad(0, -1, 1, 1, 0.5f, kWhite); });
    end_frame();
    ASSERT_EQ(pixels.size(), 96u * 48u);
    EXPECT_TRUE(colors_near(kRed, pixel(10, 24)));
    EXPECT_TRUE(colors_near(kBlue, pixel(86, 24)));
    device->release_texture(texture);
}

// A plain device resets only once every default-pool object is gone.
TEST_F(GlSceneTest, PlainResetRefusesHeldDefaultPoolObjects)
{
    device->release_texture(white);
    white = 0;
    effect.reset();
    device->release_vertex_declaration(layout);
    layout = 0;
    device.reset();
    PresentParams present = params();
    ASSERT_EQ(system->create_device(0, DeviceType::hal, nullptr, 0, present, device), GfxResult::ok);
    SurfaceId target = 0;
    ASSERT_EQ(device->create_render_target(16, 16, PixelFormat::a8r8g8b8, 0, 0, false, target), GfxResult::ok);
    PresentParams again = params();
    EXPECT_EQ(device->reset(again, nullptr), GfxResult::invalid_call);
    device->release_surface(target);
    EXPECT_EQ(device->reset(again, nullptr), GfxResult::ok);
}

TEST_F(GlSceneTest, MultisampledBackBufferIsResolvedWhenRead)
{
    PresentParams multisampled = params(kSize, kSize, 4);
    ASSERT_EQ(device->reset(multisampled, nullptr), GfxResult::ok);
    begin_frame(kBlack);
    with_technique("simple_shader", white, [&] { draw_quad(-1, -1, 1, 1, 0.5f, kGreen); });
    end_frame();
    EXPECT_TRUE(colors_near(kGreen, pixel(32, 32)));
}

}  // namespace zyn::platform
