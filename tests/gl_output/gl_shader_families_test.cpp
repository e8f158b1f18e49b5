// The technique families beyond plain and lit on the OpenGL device, read
// back at chosen points: skinned vertices placed by their bones, normals
// from a normal texture in the vertex's tangent frame, and the device's fog
// with the effect's density.

#include <cmath>
#include <cstring>
#include <vector>

#include "gl_output/gl_scene_fixture.h"

namespace zyn::platform {

namespace {

// The renderer's skinning layout, reduced: position, normal, uv, four bone
// weights and four bone numbers.
struct SkinnedVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    float weights[4];
    float bones[4];
};

// The normal-map layout: position, normal, uv, tangent, binormal.
struct TangentVertex {
    float x, y, z;
    float nx, ny, nz;
    float u, v;
    float tx, ty, tz;
    float bx, by, bz;
};

class GlShaderFamiliesTest : public GlSceneTest {
protected:
    // The elements, then the vertices drawn as a list of triangles with the technique.
    template <class Vertex>
    void draw_triangles(const char* technique, const std::vector<VertexElement>& elements,
                        const std::vector<Vertex>& vertices, TextureId texture = 0)
    {
        VertexDeclarationId declaration = 0;
        ASSERT_EQ(device->create_vertex_declaration(elements, declaration), GfxResult::ok);
        ASSERT_EQ(device->set_vertex_declaration(declaration), GfxResult::ok);
        with_technique(technique, texture ? texture : white, [&] {
            EXPECT_EQ(device->draw_primitive_up(PrimitiveType::triangle_list,
                                                static_cast<uint32_t>(vertices.size() / 3), vertices.data(),
                                                sizeof(Vertex)),
                      GfxResult::ok);
        });
        device->release_vertex_declaration(declaration);
    }
};

const std::vector<VertexElement> kSkinnedElements = {
    {0, 0, VertexElementType::float3, 0, VertexElementUsage::position, 0},
    {0, 12, VertexElementType::float3, 0, VertexElementUsage::normal, 0},
    {0, 24, VertexElementType::float2, 0, VertexElementUsage::texcoord, 0},
    {0, 32, VertexElementType::float4, 0, VertexElementUsage::blend_weight, 0},
    {0, 48, VertexElementType::float4, 0, VertexElementUsage::blend_indices, 0},
};

const std::vector<VertexElement> kTangentElements = {
    {0, 0, VertexElementType::float3, 0, VertexElementUsage::position, 0},
    {0, 12, VertexElementType::float3, 0, VertexElementUsage::normal, 0},
    {0, 24, VertexElementType::float2, 0, VertexElementUsage::texcoord, 0},
    {0, 32, VertexElementType::float3, 0, VertexElementUsage::tangent, 0},
    {0, 44, VertexElementType::float3, 0, VertexElementUsage::binormal, 0},
};

// Two triangles over x0..x1 and the whole height, with `make(x, y, u, v)` giving each vertex.
template <class Vertex, class Make>
std::vector<Vertex> quad(float x0, float x1, Make make)
{
    return {make(x0, 1, 0, 0), make(x1, 1, 1, 0),  make(x1, -1, 1, 1),
            make(x0, 1, 0, 0), make(x1, -1, 1, 1), make(x0, -1, 0, 1)};
}

// The left half's vertices belong wholly to bone 1, which moves them one to
// the right (its matrix arrives transposed, as the renderer sends bones);
// the right half's vertices name bone 2 with no weight and stay where they
// were made, drawn over by nothing.
TEST_F(GlShaderFamiliesTest, SkinnedVerticesArePlacedByTheirBones)
{
    const float sun_dir[3] = {0, 0, 1};
    set_light(1.0f, 0.0f, sun_dir);
    // Row-vector translation by (1, 0, 0), transposed.
    const float bone[16] = {1, 0, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    set_floats("matWorldArray[1]", bone, 16);
    begin_frame(kBlack);
    const auto moved = quad<SkinnedVertex>(-1, -0.5f, [](float x, float y, float u, float v) {
        return SkinnedVertex{x, y, 0.5f, 0, 0, -1, u, v, {1, 0, 0, 0}, {1, 0, 0, 0}};
    });
    draw_triangles("diffuse_skin", kSkinnedElements, moved);
    end_frame();
    EXPECT_TRUE(colors_near(kBlack, pixel(8, 32)));   // where the bone took it from
    EXPECT_TRUE(colors_near(kWhite, pixel(40, 32)));  // where the bone put it: 0..0.5
    EXPECT_TRUE(colors_near(kBlack, pixel(56, 32)));

    begin_frame(kBlack);
    const auto unweighted = quad<SkinnedVertex>(0.5f, 1, [](float x, float y, float u, float v) {
        return SkinnedVertex{x, y, 0.5f, 0, 0, -1, u, v, {0, 0, 0, 0}, {2, 0, 0, 0}};
    });
    draw_triangles("diffuse_skin", kSkinnedElements, unweighted);
    end_frame();
    EXPECT_TRUE(colors_near(kWhite, pixel(56, 32)));
    EXPECT_TRUE(colors_near(kBlack, pixel(40, 32)));
}

// The quad faces the viewer and the sun shines across it from the left: a
// flat normal texture leaves it in the ambient light, one that tips the
// normal along the tangent (to the right) turns it to the sun.
TEST_F(GlShaderFamiliesTest, NormalMapTurnsTheSurfaceInItsTangentFrame)
{
    const float sun_dir[3] = {-1, 0, 0};
    set_light(0.25f, 0.5f, sun_dir);
    std::vector<uint8_t> normals;
    for (uint32_t argb : {0xFFFF8080u, 0xFFFF8080u, 0xFF8080FFu, 0xFF8080FFu})  // +tangent, +tangent, flat, flat
        push_argb(normals, argb);
    const TextureId normal_map = make_texture(PixelFormat::a8r8g8b8, 4, 1, normals);
    ASSERT_EQ(effect->set_texture(effect->get_parameter_by_name("normal_texture"), normal_map), GfxResult::ok);
    begin_frame(kBlack);
    const auto facing = quad<TangentVertex>(-1, 1, [](float x, float y, float u, float v) {
        return TangentVertex{x, y, 0.5f, 0, 0, -1, u, v, 1, 0, 0, 0, 1, 0};
    });
    draw_triangles("bump", kTangentElements, facing);
    end_frame();
    EXPECT_TRUE(colors_near(0xFFBFBFBF, pixel(8, 32), 4));   // 0.25 + 0.5
    EXPECT_TRUE(colors_near(0xFF404040, pixel(52, 32), 4));  // 0.25
    device->release_texture(normal_map);
}

// Fog mixes the fog colour in by exp(-(distance x density)^2) while the
// device's fog is on; the eye lies 10 units from the quad.
TEST_F(GlShaderFamiliesTest, FogFollowsTheDevicesSwitchAndTheEffectsDensity)
{
    const float sun_dir[3] = {0, 0, 1};
    set_light(1.0f, 0.0f, sun_dir);
    const float world_view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
    set_floats("matWorldView", world_view, 16);
    const float density = 0.1f;
    set_floats("fFogDensity", &density, 1);
    begin_frame(kBlack);
    ASSERT_EQ(device->set_render_state(RenderState::fog_color, kRed), GfxResult::ok);
    const auto make = [](float x, float y, float u, float v) { return LitVertex{x, y, 0.5f, 0, 0, -1, u, v}; };
    const std::vector<VertexElement> lit = {
        {0, 0, VertexElementType::float3, 0, VertexElementUsage::position, 0},
        {0, 12, VertexElementType::float3, 0, VertexElementUsage::normal, 0},
        {0, 24, VertexElementType::float2, 0, VertexElementUsage::texcoord, 0},
    };
    ASSERT_EQ(device->set_render_state(RenderState::fog_enable, 1), GfxResult::ok);
    draw_triangles("diffuse", lit, quad<LitVertex>(-1, 0, make));
    ASSERT_EQ(device->set_render_state(RenderState::fog_enable, 0), GfxResult::ok);
    draw_triangles("diffuse", lit, quad<LitVertex>(0, 1, make));
    end_frame();
    // Pixel (16, 32) is the point (-0.484, -0.016, 0.5), 10.5 units from the eye.
    const float x = (16.5f / 32.0f) - 1.0f, y = 1.0f - 32.5f / 32.0f, z = 10.5f;
    const float d = std::sqrt(x * x + y * y + z * z) * density;
    const float kept = std::exp(-d * d);
    const uint32_t other = static_cast<uint32_t>(std::lround(255.0f * kept));
    EXPECT_TRUE(colors_near(0xFFFF0000 | other << 8 | other, pixel(16, 32)));
    EXPECT_TRUE(colors_near(kWhite, pixel(48, 32)));
}

// Sun and ambient light add up to 2.25 over a white quad drawn into a
// float target: the HDR form keeps the value as it is, the plain form
// writes what an 8-bit target would hold (1.0) there too.
TEST_F(GlShaderFamiliesTest, HdrFormsWriteUnclampedColourIntoTheFloatTarget)
{
    const float sun_dir[3] = {0, 0, 1};
    set_light(0.5f, 1.75f, sun_dir);
    TextureDesc desc;
    desc.width = kSize;
    desc.height = kSize;
    desc.format = PixelFormat::a16b16g16r16f;
    desc.usage = kUsageRenderTarget;
    desc.pool = MemoryPool::default_pool;
    TextureId target = 0;
    SurfaceId surface = 0;
    ASSERT_EQ(device->create_texture(desc, target), GfxResult::ok);
    ASSERT_EQ(device->get_texture_surface(target, 0, 0, surface), GfxResult::ok);
    ASSERT_EQ(device->set_render_target(0, surface), GfxResult::ok);
    ASSERT_EQ(device->set_depth_stencil_surface(0), GfxResult::ok);
    ASSERT_EQ(device->clear(kClearTarget, kBlack, 1.0f, 0), GfxResult::ok);
    ASSERT_EQ(device->begin_scene(), GfxResult::ok);
    const auto make = [](float x, float y, float u, float v) { return LitVertex{x, y, 0.5f, 0, 0, -1, u, v}; };
    const std::vector<VertexElement> lit = {
        {0, 0, VertexElementType::float3, 0, VertexElementUsage::position, 0},
        {0, 12, VertexElementType::float3, 0, VertexElementUsage::normal, 0},
        {0, 24, VertexElementType::float2, 0, VertexElementUsage::texcoord, 0},
    };
    draw_triangles("diffuse", lit, quad<LitVertex>(-1, 0, make));
    draw_triangles("diffuse_HDR", lit, quad<LitVertex>(0, 1, make));
    draw_triangles("diffuse", lit, quad<LitVertex>(-1, -0.5f, make));  // the plain form again, after the HDR one
    ASSERT_EQ(device->end_scene(), GfxResult::ok);
    std::vector<uint8_t> bytes;
    ASSERT_EQ(device->read_surface(surface, bytes), GfxResult::ok);
    ASSERT_EQ(bytes.size(), static_cast<size_t>(kSize) * kSize * 8);
    const auto red = [&](uint32_t x, uint32_t y) {
        const size_t at = (static_cast<size_t>(y) * kSize + x) * 8;
        return ::half_to_float(static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8));
    };
    EXPECT_NEAR(red(24, 32), 1.0f, 0.002f);
    EXPECT_NEAR(red(8, 32), 1.0f, 0.002f);
    EXPECT_NEAR(red(48, 32), 2.25f, 0.002f);
    device->release_surface(surface);
    device->release_texture(target);
}

// The renderer hands every batch its mesh colour as vMaterialColor: each
// family that draws a colour multiplies it in, its alpha included. A white
// quad (white vertices, white texture) under full ambient light, tinted
// (1, 0.5, 0.25) at half alpha, blends over black to half the tint.
TEST_F(GlShaderFamiliesTest, EveryColouredFamilyMultipliesInTheMaterialColour)
{
    struct ColouredVertex {
        float x, y, z;
        float nx, ny, nz;
        uint32_t color;
        float u, v;
    };
    const std::vector<VertexElement> elements = {
        {0, 0, VertexElementType::float3, 0, VertexElementUsage::position, 0},
        {0, 12, VertexElementType::float3, 0, VertexElementUsage::normal, 0},
        {0, 24, VertexElementType::color, 0, VertexElementUsage::color, 0},
        {0, 28, VertexElementType::float2, 0, VertexElementUsage::texcoord, 0},
    };
    const float sun_dir[3] = {0, 0, 1};
    set_light(1.0f, 0.0f, sun_dir);
    const float tint[4] = {1.0f, 0.5f, 0.25f, 0.5f};
    set_floats("vMaterialColor", tint, 4);
    const auto whole = quad<ColouredVertex>(-1, 1, [](float x, float y, float u, float v) {
        return ColouredVertex{x, y, 0.5f, 0, 0, -1, kWhite, u, v};
    });
    for (const char* technique : {"simple_shader", "font", "diffuse", "diffuse_HDR", "diffuse_SHDW", "diffuse_skin",
                                  "bump", "flora", "flora_PRESHADED", "water"}) {
        SCOPED_TRACE(technique);
        begin_frame(kBlack);
        ASSERT_EQ(device->set_render_state(RenderState::alpha_blend_enable, 1), GfxResult::ok);
        ASSERT_EQ(device->set_render_state(RenderState::src_blend, 5), GfxResult::ok);   // source alpha
        ASSERT_EQ(device->set_render_state(RenderState::dest_blend, 6), GfxResult::ok);  // inverse source alpha
        draw_triangles(technique, elements, whole);
        ASSERT_EQ(device->set_render_state(RenderState::alpha_blend_enable, 0), GfxResult::ok);
        end_frame();
        EXPECT_TRUE(colors_near(0xFF804020, pixel(32, 32), 4));
    }
}

// Two instances of one narrow quad from an instance stream, each placed by
// its record (origin, then the x, y and z axes) under the view's matrix;
// the batch's own matrix, which would move the quad out of the picture,
// is not used for them.
TEST_F(GlShaderFamiliesTest, InstancesArePlacedByTheirRecords)
{
    const float sun_dir[3] = {0, 0, 1};
    set_light(1.0f, 0.0f, sun_dir);
    const float away[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 0, 0, 1};
    set_floats("matWorldViewProj", away, 16);
    set_floats("matViewProj", kIdentity, 16);
    struct Instance {
        float origin[3], x[3], y[3], z[3];
    };
    const Instance instances[2] = {{{-0.5f, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                                   {{0.5f, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const LitVertex vertices[4] = {{-0.25f, 1, 0.5f, 0, 0, -1, 0, 0},
                                   {0.25f, 1, 0.5f, 0, 0, -1, 1, 0},
                                   {0.25f, -1, 0.5f, 0, 0, -1, 1, 1},
                                   {-0.25f, -1, 0.5f, 0, 0, -1, 0, 1}};
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    const auto buffer_of = [&](const void* data, uint32_t size, VertexBufferId& id) {
        ASSERT_EQ(device->create_vertex_buffer(BufferDesc{size, kUsageWriteOnly, MemoryPool::managed}, id),
                  GfxResult::ok);
        void* bytes = nullptr;
        ASSERT_EQ(device->lock_vertex_buffer(id, 0, 0, 0, bytes), GfxResult::ok);
        std::memcpy(bytes, data, size);
        ASSERT_EQ(device->unlock_vertex_buffer(id), GfxResult::ok);
    };
    VertexBufferId quad_buffer = 0;
    VertexBufferId instance_buffer = 0;
    IndexBufferId index_buffer = 0;
    buffer_of(vertices, sizeof vertices, quad_buffer);
    buffer_of(instances, sizeof instances, instance_buffer);
    ASSERT_EQ(device->create_index_buffer(BufferDesc{sizeof indices, kUsageWriteOnly, MemoryPool::managed,
                                                     PixelFormat::index16},
                                          index_buffer),
              GfxResult::ok);
    void* bytes = nullptr;
    ASSERT_EQ(device->lock_index_buffer(index_buffer, 0, 0, 0, bytes), GfxResult::ok);
    std::memcpy(bytes, indices, sizeof indices);
    ASSERT_EQ(device->unlock_index_buffer(index_buffer), GfxResult::ok);
    std::vector<VertexElement> elements = {
        {0, 0, VertexElementType::float3, 0, VertexElementUsage::position, 0},
        {0, 12, VertexElementType::float3, 0, VertexElementUsage::normal, 0},
        {0, 24, VertexElementType::float2, 0, VertexElementUsage::texcoord, 0},
    };
    for (uint8_t i = 0; i < 4; ++i)
        elements.push_back({1, static_cast<uint16_t>(12 * i), VertexElementType::float3, 0,
                            VertexElementUsage::texcoord, static_cast<uint8_t>(i + 1)});
    VertexDeclarationId declaration = 0;
    ASSERT_EQ(device->create_vertex_declaration(elements, declaration), GfxResult::ok);
    begin_frame(kBlack);
    ASSERT_EQ(device->set_vertex_declaration(declaration), GfxResult::ok);
    ASSERT_EQ(device->set_stream_source(0, quad_buffer, 0, sizeof(LitVertex)), GfxResult::ok);
    ASSERT_EQ(device->set_stream_source(1, instance_buffer, 0, sizeof(Instance)), GfxResult::ok);
    ASSERT_EQ(device->set_stream_source_freq(0, kStreamIndexedData | 2), GfxResult::ok);
    ASSERT_EQ(device->set_stream_source_freq(1, kStreamInstanceData | 1), GfxResult::ok);
    ASSERT_EQ(device->set_indices(index_buffer), GfxResult::ok);
    with_technique("diffuse", white, [&] {
        EXPECT_EQ(device->draw_indexed_primitive(PrimitiveType::triangle_list, 0, 0, 4, 0, 2), GfxResult::ok);
    });
    ASSERT_EQ(device->set_stream_source_freq(0, 1), GfxResult::ok);
    ASSERT_EQ(device->set_stream_source_freq(1, 1), GfxResult::ok);
    ASSERT_EQ(device->set_stream_source(1, 0, 0, 0), GfxResult::ok);
    end_frame();
    EXPECT_TRUE(colors_near(kWhite, pixel(16, 32)));  // the first instance, around x = -0.5
    EXPECT_TRUE(colors_near(kBlack, pixel(32, 32)));  // between them
    EXPECT_TRUE(colors_near(kWhite, pixel(48, 32)));  // the second, around x = 0.5
    EXPECT_TRUE(colors_near(kBlack, pixel(4, 32)));
    device->release_vertex_declaration(declaration);
    device->release_vertex_buffer(quad_buffer);
    device->release_vertex_buffer(instance_buffer);
    device->release_index_buffer(index_buffer);
}

// A texture drawn with coordinates past its edge repeats for the ordinary
// techniques, but the fake shadow's technique lays it once: past the edge
// the edge texel stays, so a blob is not stamped again all over the ground
// under the figure. Switching between the two with the texture unchanged
// changes the sampling each time.
TEST_F(GlShaderFamiliesTest, TheFakeShadowTechniqueClampsItsTextureWhereOthersRepeatIt)
{
    // Four texels across: two red, two blue; u runs 0..2 over the picture.
    std::vector<uint8_t> bytes;
    for (uint32_t argb : {kRed, kRed, kBlue, kBlue})
        push_argb(bytes, argb);
    const TextureId stripes = make_texture(PixelFormat::a8r8g8b8, 4, 1, bytes);
    const QuadVertex quad[6] = {
        {-1, 1, 0.5f, kWhite, 0, 0}, {1, 1, 0.5f, kWhite, 2, 0},  {1, -1, 0.5f, kWhite, 2, 1},
        {-1, 1, 0.5f, kWhite, 0, 0}, {1, -1, 0.5f, kWhite, 2, 1}, {-1, -1, 0.5f, kWhite, 0, 1},
    };
    struct Case {
        const char* technique;
        uint32_t past_the_edge;  // at u = 1.27
    };
    const Case cases[] = {
        {"simple_shader", kRed},
        {"shadow", kBlue},
        {"simple_shader", kRed},
        {"shadow", kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.technique);
        begin_frame(kBlack);
        with_technique(c.technique, stripes, [&] {
            EXPECT_EQ(device->draw_primitive_up(PrimitiveType::triangle_list, 2, quad, sizeof(QuadVertex)),
                      GfxResult::ok);
        });
        end_frame();
        EXPECT_TRUE(colors_near(kRed, pixel(8, 32), 8)) << "u = 0.27, inside the texture";
        EXPECT_TRUE(colors_near(c.past_the_edge, pixel(40, 32), 8));
    }
    device->release_texture(stripes);
}

}  // namespace

}  // namespace zyn::platform
