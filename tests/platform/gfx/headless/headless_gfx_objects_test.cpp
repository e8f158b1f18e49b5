// What the headless device keeps of textures, surfaces, buffers, layouts,
// states and draws, and how it checks them.

#include <cstring>

#include <gtest/gtest.h>

#include "headless_device_fixture.h"
#include "platform/gfx/pixel_codec.h"
#include "platform/gfx/texture_file.h"

namespace zyn::platform {

namespace {

using platform::GfxResult;
using platform::MemoryPool;
using platform::PixelFormat;

// Index counts pixels, not bytes, so a pixel at row y and column x of a tightly packed level is y
// * width + x. The four bytes are copied out because a byte vector promises no alignment for a
// 32-bit read. Nothing checks the range: the vector must hold at least 4 * index + 4 bytes.
uint32_t pixel_at(const std::vector<uint8_t>& bytes, size_t index)
{
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + 4 * index, 4);
    return value;
}

// Builds a description that the host can lock unless a test says otherwise: the managed pool and
// no usage flags are the defaults. A level count of 0 asks for the full chain down to 1x1.
platform::TextureDesc texture_desc(uint32_t width, uint32_t height, uint32_t levels, PixelFormat format,
                                   MemoryPool pool = MemoryPool::managed, uint32_t usage = 0)
{
    platform::TextureDesc desc;
    desc.width = width;
    desc.height = height;
    desc.levels = levels;
    desc.format = format;
    desc.pool = pool;
    desc.usage = usage;
    return desc;
}

// Adds nothing of its own. The base fixture supplies make_device, backend, call_errors and
// windowed_params, which the tests below use unqualified.
class HeadlessGfxObjectsTest : public HeadlessDeviceFixture {};

}  // namespace

TEST_F(HeadlessGfxObjectsTest, TextureLevelsKeepWhatIsWrittenIntoThem)
{
    platform::HeadlessDevice& gfx = make_device();
    platform::TextureId texture = 0;
    ASSERT_EQ(gfx.create_texture(texture_desc(8, 4, 0, PixelFormat::a8r8g8b8), texture), GfxResult::ok);
    platform::TextureDesc desc;
    ASSERT_EQ(gfx.get_texture_desc(texture, desc), GfxResult::ok);
    EXPECT_EQ(desc.levels, 4u);  // 8x4, 4x2, 2x1, 1x1
    platform::SurfaceDesc level;
    ASSERT_EQ(gfx.get_level_desc(texture, 2, level), GfxResult::ok);
    EXPECT_EQ(level.width, 2u);
    EXPECT_EQ(level.height, 1u);

    // Left, top, right and bottom, the last two exclusive: columns 1 and 2 of row 1. Level 1 is
    // 4x2, so the rectangle covers two pixels of its second row.
    const platform::Rect rect{1, 1, 3, 2};
    platform::LockedRect locked;
    ASSERT_EQ(gfx.lock_texture(texture, 0, 1, &rect, 0, locked), GfxResult::ok);
    // The pitch belongs to the whole level, 4 pixels of 4 bytes, and not to the two locked pixels.
    // The returned pointer already stands at the rectangle's first pixel, so a plain copy lands on
    // pixels 1 * 4 + 1 = 5 and 6.
    EXPECT_EQ(locked.pitch, 16u);
    const uint32_t colours[2] = {0xFF112233, 0x80445566};
    std::memcpy(locked.bits, colours, sizeof colours);
    // Level 1 is still locked here. The refusal must leave the first lock in place, since the
    // unlock that follows has to succeed, and it is the one call error counted at the end.
    EXPECT_EQ(gfx.lock_texture(texture, 0, 1, nullptr, 0, locked), GfxResult::invalid_call);  // twice
    ASSERT_EQ(gfx.unlock_texture(texture, 0, 1), GfxResult::ok);
    const std::vector<uint8_t> bytes = gfx.texture_bytes(texture, 0, 1);
    ASSERT_EQ(bytes.size(), 4u * 2 * 4);
    EXPECT_EQ(pixel_at(bytes, 5), 0xFF112233u);  // row 1, column 1
    EXPECT_EQ(pixel_at(bytes, 6), 0x80445566u);
    EXPECT_EQ(pixel_at(bytes, 0), 0u);
    EXPECT_EQ(call_errors(), 1u);
}

// Each case gives the expected result and, separately, whether the refusal counts as a misuse of
// the interface. A format the device lacks is turned down without a call error, while breaking a
// rule about pools, sizes or levels is recorded as one.
TEST_F(HeadlessGfxObjectsTest, TextureCreationAndLocksAreCheckedAsARealDeviceWould)
{
    platform::HeadlessDevice& gfx = make_device();
    struct Case {
        const char* what;
        platform::TextureDesc desc;
        GfxResult result;
        bool misuse;
    };
    const Case cases[] = {
        {"render target in the managed pool",
         texture_desc(4, 4, 1, PixelFormat::a8r8g8b8, MemoryPool::managed, platform::kUsageRenderTarget),
         GfxResult::invalid_call, true},
        {"larger than the caps", texture_desc(16384, 4, 1, PixelFormat::a8r8g8b8), GfxResult::invalid_call, true},
        {"format the device lacks", texture_desc(4, 4, 1, PixelFormat::p8), GfxResult::invalid_call, false},
        {"depth texture with levels",
         texture_desc(4, 4, 2, PixelFormat::d24s8, MemoryPool::default_pool, platform::kUsageDepthStencil),
         GfxResult::invalid_call, true},
        {"depth texture",
         texture_desc(4, 4, 1, PixelFormat::d24s8, MemoryPool::default_pool, platform::kUsageDepthStencil),
         GfxResult::ok, false},
        {"float render target",
         texture_desc(4, 4, 1, PixelFormat::a16b16g16r16f, MemoryPool::default_pool, platform::kUsageRenderTarget),
         GfxResult::ok, false},
    };
    for (const Case& c : cases) {
        // Errors add up over the life of the device, so each case compares the count with the one
        // taken just before its own call.
        const size_t errors_before = call_errors();
        platform::TextureId texture = 0;
        EXPECT_EQ(gfx.create_texture(c.desc, texture), c.result) << c.what;
        EXPECT_EQ(call_errors() - errors_before, c.misuse ? 1u : 0u) << c.what;
    }
    // Same format and size as an ordinary texture, but in the default pool with neither dynamic
    // nor render target usage. Creating it is fine; only the lock is refused.
    platform::TextureId fixed = 0;
    ASSERT_EQ(gfx.create_texture(texture_desc(4, 4, 1, PixelFormat::a8r8g8b8, MemoryPool::default_pool), fixed),
              GfxResult::ok);
    platform::LockedRect locked;
    EXPECT_EQ(gfx.lock_texture(fixed, 0, 0, nullptr, 0, locked), GfxResult::invalid_call);  // needs dynamic usage
}

TEST_F(HeadlessGfxObjectsTest, DefaultPoolTexturesGetTheirPixelsThroughASystemMemoryCopy)
{
    platform::HeadlessDevice& gfx = make_device();
    platform::Image image;
    image.format = PixelFormat::a8r8g8b8;
    image.levels = 2;
    // Level 0 is 2x2 at 4 bytes a pixel, 16 bytes, and level 1 is a single pixel of 4 bytes. The
    // two fill values differ so that swapped levels would show.
    image.surfaces.push_back({2, 2, std::vector<uint8_t>(16, 0x7E)});
    image.surfaces.push_back({1, 1, std::vector<uint8_t>(4, 0x3C)});
    platform::TextureLoadOptions options;
    options.pool = MemoryPool::default_pool;
    platform::TextureId texture = 0;
    // The texture asked for cannot be locked, as the previous test shows, so its pixels have to
    // arrive by way of a second texture. That helper must be released again before the call
    // returns, and the whole path may not cause a call error.
    ASSERT_EQ(platform::create_texture_from_image(gfx, image, options, texture), GfxResult::ok);
    EXPECT_EQ(gfx.texture_bytes(texture, 0, 0), image.surfaces[0].bytes);
    EXPECT_EQ(gfx.texture_bytes(texture, 0, 1), image.surfaces[1].bytes);
    EXPECT_EQ(gfx.texture_ids().size(), 1u);  // the staging copy is gone
    EXPECT_EQ(call_errors(), 0u);
}

TEST_F(HeadlessGfxObjectsTest, RenderTargetsAreFilledResolvedCopiedAndReadBack)
{
    platform::HeadlessDevice& gfx = make_device();
    platform::TextureId texture = 0;
    ASSERT_EQ(gfx.create_texture(texture_desc(4, 4, 1, PixelFormat::a8r8g8b8, MemoryPool::default_pool,
                                              platform::kUsageRenderTarget),
                                 texture),
              GfxResult::ok);
    platform::SurfaceId target = 0;
    // Hands out a surface that counts as a live object of its own and needs its own release, apart
    // from the texture's.
    ASSERT_EQ(gfx.get_texture_surface(texture, 0, 0, target), GfxResult::ok);
    // Green first, so that the later checks can tell pixels written by the stretch from pixels it
    // left alone: an untouched pixel would still read 0xFF00FF00.
    ASSERT_EQ(gfx.color_fill(target, nullptr, 0xFF00FF00), GfxResult::ok);

    platform::SurfaceId multisampled = 0;
    ASSERT_EQ(gfx.create_render_target(8, 8, PixelFormat::a8r8g8b8, 4, 0, false, multisampled), GfxResult::ok);
    // A quarter of the 8x8 target. Halving both edges turns these 4x4 pixels into 2x2, which is
    // why pixels 0 and 5 (row 1, column 1) come out red and pixel 2 (row 0, column 2) does not.
    const platform::Rect corner{0, 0, 4, 4};
    ASSERT_EQ(gfx.color_fill(multisampled, &corner, 0xFFFF0000), GfxResult::ok);
    // The 8 x 8 target scaled into the 4 x 4 texture: its top-left quarter becomes the texture's top-left 2 x 2.
    ASSERT_EQ(gfx.stretch_rect(multisampled, nullptr, target, nullptr, platform::kFilterPoint), GfxResult::ok);
    std::vector<uint8_t> pixels;
    ASSERT_EQ(gfx.read_surface(target, pixels), GfxResult::ok);
    EXPECT_EQ(pixel_at(pixels, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel_at(pixels, 5), 0xFFFF0000u);
    EXPECT_EQ(pixel_at(pixels, 2), 0u);  // the multisampled target's unfilled part
    EXPECT_EQ(gfx.read_surface(multisampled, pixels), GfxResult::invalid_call);  // multisampled: resolve first

    platform::TextureId copy = 0;
    // The readback destination lies in system memory and matches the target in size and format,
    // 4x4 a8r8g8b8. It can therefore be locked, which a default pool render target's surface is
    // not relied on for here.
    ASSERT_EQ(gfx.create_texture(texture_desc(4, 4, 1, PixelFormat::a8r8g8b8, MemoryPool::system_memory), copy),
              GfxResult::ok);
    platform::SurfaceId copy_surface = 0;
    ASSERT_EQ(gfx.get_texture_surface(copy, 0, 0, copy_surface), GfxResult::ok);
    ASSERT_EQ(gfx.get_render_target_data(target, copy_surface), GfxResult::ok);
    platform::LockedRect locked;
    ASSERT_EQ(gfx.lock_surface(copy_surface, nullptr, platform::kLockReadOnly, locked), GfxResult::ok);
    EXPECT_EQ(*static_cast<uint32_t*>(locked.bits), 0xFFFF0000u);
    EXPECT_EQ(gfx.unlock_surface(copy_surface), GfxResult::ok);

    // The texture's surface keeps the texture alive after its owner lets go.
    gfx.release_texture(texture);
    ASSERT_EQ(gfx.read_surface(target, pixels), GfxResult::ok);
    EXPECT_EQ(pixel_at(pixels, 0), 0xFFFF0000u);
    // Here copy_surface goes before its texture, the reverse of the order used for the first
    // texture. The live count has to reach zero with either order.
    for (platform::SurfaceId surface : {target, multisampled, copy_surface})
        gfx.release_surface(surface);
    gfx.release_texture(copy);
    EXPECT_EQ(gfx.live_object_count(), 0u);
    EXPECT_EQ(call_errors(), 1u);  // the multisampled read
}

TEST_F(HeadlessGfxObjectsTest, ClearsFillTheBoundTargetsWithinTheViewport)
{
    platform::HeadlessDevice& gfx = make_device();
    platform::SurfaceId target = 0, depth = 0;
    ASSERT_EQ(gfx.create_render_target(4, 4, PixelFormat::a16b16g16r16f, 0, 0, false, target), GfxResult::ok);
    ASSERT_EQ(gfx.create_depth_stencil_surface(4, 4, PixelFormat::d16, 0, 0, true, depth), GfxResult::ok);
    ASSERT_EQ(gfx.set_render_target(0, target), GfxResult::ok);
    ASSERT_EQ(gfx.set_depth_stencil_surface(depth), GfxResult::ok);
    EXPECT_EQ(gfx.render_target_desc(0).format, PixelFormat::a16b16g16r16f);
    // Starts at column 2 and is 2 wide and 4 high, so it takes in columns 2 and 3 of the 4x4
    // target. Pixels 2 and 1 of the first row lie on either side of its left edge.
    ASSERT_EQ(gfx.set_viewport({2, 0, 2, 4, 0.0f, 1.0f}), GfxResult::ok);
    ASSERT_EQ(gfx.clear(platform::kClearTarget | platform::kClearZBuffer, 0xFFFFFFFF, 0.5f, 0), GfxResult::ok);
    const std::vector<uint8_t> colour = gfx.surface_bytes(target);
    uint16_t half = 0;
    // Each pixel is four 16-bit floats, 8 bytes, hence the factor of 8. Only the first channel is
    // read, and half_to_float turns it back into the 1.0 that the colour's 0xFF stands for.
    std::memcpy(&half, colour.data() + 2 * 8, 2);  // pixel 2, red
    EXPECT_FLOAT_EQ(platform::half_to_float(half), 1.0f);
    std::memcpy(&half, colour.data() + 1 * 8, 2);  // pixel 1, outside the viewport
    EXPECT_FLOAT_EQ(platform::half_to_float(half), 0.0f);
    const std::vector<uint8_t> depth_bytes = gfx.surface_bytes(depth);
    uint16_t z = 0;
    std::memcpy(&z, depth_bytes.data(), 2);
    EXPECT_EQ(z, 32768);
}

TEST_F(HeadlessGfxObjectsTest, BuffersKeepTheirBytesAndHonourLockModes)
{
    platform::HeadlessDevice& gfx = make_device();
    // Both buffers live in the default pool and are write-only. They differ in the dynamic flag,
    // which decides whether a discarding lock is allowed.
    platform::VertexBufferId dynamic = 0, fixed = 0;
    ASSERT_EQ(gfx.create_vertex_buffer({64, platform::kUsageDynamic | platform::kUsageWriteOnly,
                                        MemoryPool::default_pool},
                                       dynamic),
              GfxResult::ok);
    ASSERT_EQ(gfx.create_vertex_buffer({32, platform::kUsageWriteOnly, MemoryPool::default_pool}, fixed),
              GfxResult::ok);
    void* data = nullptr;
    // Offset 0 with size 0 locks the whole buffer, so all 64 bytes may be written.
    ASSERT_EQ(gfx.lock_vertex_buffer(dynamic, 0, 0, 0, data), GfxResult::ok);
    std::memset(data, 1, 64);
    ASSERT_EQ(gfx.unlock_vertex_buffer(dynamic), GfxResult::ok);
    // Locks bytes 16 to 23 and leaves the rest alone. The pointer already includes the offset, and
    // the checks on bytes 15 and 24 look just outside both ends of the range.
    ASSERT_EQ(gfx.lock_vertex_buffer(dynamic, 16, 8, platform::kLockNoOverwrite, data), GfxResult::ok);
    std::memset(data, 2, 8);
    ASSERT_EQ(gfx.unlock_vertex_buffer(dynamic), GfxResult::ok);
    std::vector<uint8_t> bytes = gfx.vertex_buffer_bytes(dynamic);
    EXPECT_EQ(bytes[15], 1);
    EXPECT_EQ(bytes[16], 2);
    EXPECT_EQ(bytes[24], 1);
    // A discard drops the whole buffer even though only 4 bytes are asked for: byte 40 is far
    // outside the locked range and still loses its old value of 1.
    ASSERT_EQ(gfx.lock_vertex_buffer(dynamic, 0, 4, platform::kLockDiscard, data), GfxResult::ok);
    ASSERT_EQ(gfx.unlock_vertex_buffer(dynamic), GfxResult::ok);
    EXPECT_EQ(gfx.vertex_buffer_bytes(dynamic)[40], 0xCD);  // discarded: nothing of the old contents

    struct Case {
        const char* what;
        uint32_t offset, size, flags;
    };
    // The static buffer holds 32 bytes. An offset of 24 plus 16 bytes ends at 40, past the end,
    // and an offset of 40 is already outside before any size is counted.
    for (const Case& c : {Case{"discard on a static buffer", 0, 0, platform::kLockDiscard},
                          Case{"past the end", 24, 16, 0}, Case{"offset past the end", 40, 0, 0}}) {
        EXPECT_EQ(gfx.lock_vertex_buffer(fixed, c.offset, c.size, c.flags, data), GfxResult::invalid_call) << c.what;
    }
    platform::IndexBufferId indices = 0;
    // A colour format is no index format, so the creation is refused. Together with the three
    // locks above it makes the four call errors expected below.
    EXPECT_EQ(gfx.create_index_buffer({16, 0, MemoryPool::default_pool, PixelFormat::a8r8g8b8}, indices),
              GfxResult::invalid_call);
    EXPECT_EQ(call_errors(), 4u);
}

TEST_F(HeadlessGfxObjectsTest, InjectedFailuresReachCreationsAndLocks)
{
    platform::HeadlessDevice& gfx = make_device();
    // Injected failures are counted down per kind of object: one texture creation fails and the
    // next works, and two vertex buffer locks fail before the third works. The vertex buffer's own
    // creation is untouched by either.
    backend.fail_object_creations(platform::HeadlessObjectKind::texture, 1);
    backend.fail_locks(platform::HeadlessObjectKind::vertex_buffer, 2, GfxResult::device_lost);
    platform::TextureId texture = 0;
    EXPECT_EQ(gfx.create_texture(texture_desc(4, 4, 1, PixelFormat::dxt1), texture), GfxResult::out_of_memory);
    EXPECT_EQ(gfx.create_texture(texture_desc(4, 4, 1, PixelFormat::dxt1), texture), GfxResult::ok);
    platform::VertexBufferId buffer = 0;
    ASSERT_EQ(gfx.create_vertex_buffer({64, platform::kUsageDynamic, MemoryPool::default_pool}, buffer), GfxResult::ok);
    void* data = nullptr;
    EXPECT_EQ(gfx.lock_vertex_buffer(buffer, 0, 0, platform::kLockDiscard, data), GfxResult::device_lost);
    EXPECT_EQ(gfx.lock_vertex_buffer(buffer, 0, 0, platform::kLockDiscard, data), GfxResult::device_lost);
    EXPECT_EQ(gfx.lock_vertex_buffer(buffer, 0, 0, platform::kLockDiscard, data), GfxResult::ok);
    EXPECT_EQ(backend.stats().failed_locks, 2);
    // Unlike the counted failures, this names a format. It takes effect on a device that already
    // exists, and another depth format still goes through.
    backend.refuse_format(PixelFormat::d24s8);
    platform::SurfaceId depth = 0;
    EXPECT_EQ(gfx.create_depth_stencil_surface(4, 4, PixelFormat::d24s8, 0, 0, true, depth), GfxResult::invalid_call);
    EXPECT_EQ(gfx.create_depth_stencil_surface(4, 4, PixelFormat::d16, 0, 0, true, depth), GfxResult::ok);
}

// Two textures stand side by side, one managed and one in the default pool. Only the second has to
// be released before a reset; the first must keep its bytes through it.
TEST_F(HeadlessGfxObjectsTest, APlainDeviceResetsOnlyOnceItsDefaultPoolIsGone)
{
    platform::HeadlessDevice& gfx = make_device(false);
    platform::TextureId managed = 0, target = 0;
    ASSERT_EQ(gfx.create_texture(texture_desc(2, 2, 1, PixelFormat::a8r8g8b8), managed), GfxResult::ok);
    platform::LockedRect locked;
    ASSERT_EQ(gfx.lock_texture(managed, 0, 0, nullptr, 0, locked), GfxResult::ok);
    std::memset(locked.bits, 0x5A, 16);
    ASSERT_EQ(gfx.unlock_texture(managed, 0, 0), GfxResult::ok);
    ASSERT_EQ(gfx.create_texture(texture_desc(2, 2, 1, PixelFormat::a8r8g8b8, MemoryPool::default_pool,
                                              platform::kUsageRenderTarget),
                                 target),
              GfxResult::ok);
    platform::PresentParams params = windowed_params();
    // Refused because the default pool render target is alive. The same parameters are accepted
    // once it is released, so the refusal is not about the parameters.
    EXPECT_EQ(gfx.reset(params, nullptr), GfxResult::invalid_call);
    gfx.release_texture(target);
    EXPECT_EQ(gfx.reset(params, nullptr), GfxResult::ok);
    EXPECT_EQ(gfx.texture_bytes(managed, 0, 0), std::vector<uint8_t>(16, 0x5A));  // managed textures survive
}

TEST_F(HeadlessGfxObjectsTest, StateBlocksRecordStatesAndApplyThemLater)
{
    platform::HeadlessDevice& gfx = make_device();
    // From here to end_state_block the setters still answer ok, but their values go into the
    // block. The device's own states change only when the block is applied.
    ASSERT_EQ(gfx.begin_state_block(), GfxResult::ok);
    ASSERT_EQ(gfx.set_render_state(platform::RenderState::z_enable, 1), GfxResult::ok);
    ASSERT_EQ(gfx.set_sampler_state(3, platform::SamplerState::min_filter, platform::kFilterLinear), GfxResult::ok);
    platform::StateBlockId block = 0;
    ASSERT_EQ(gfx.end_state_block(block), GfxResult::ok);
    EXPECT_EQ(gfx.render_state(platform::RenderState::z_enable), 0u);  // recorded, not applied
    ASSERT_EQ(gfx.apply_state_block(block), GfxResult::ok);
    EXPECT_EQ(gfx.render_state(platform::RenderState::z_enable), 1u);
    EXPECT_EQ(gfx.sampler_state(3, platform::SamplerState::min_filter), platform::kFilterLinear);
}

TEST_F(HeadlessGfxObjectsTest, DrawsAreCheckedAgainstTheBoundBuffersAndRecorded)
{
    platform::HeadlessDevice& gfx = make_device();
    // Recording has to be on before the draws are made, because the count at the end is taken from
    // the recorded list.
    backend.record_calls(true);
    platform::VertexDeclarationId declaration = 0;
    ASSERT_EQ(gfx.create_vertex_declaration({{0, 0, platform::VertexElementType::float3, 0,
                                              platform::VertexElementUsage::position, 0}},
                                            declaration),
              GfxResult::ok);
    platform::VertexBufferId vertices = 0;
    platform::IndexBufferId indices = 0;
    // Room for exactly four vertices of 12 bytes, one float3 position each, and below for six
    // 16-bit indices, enough for two triangles. The limits tested by the draws follow from these
    // sizes.
    ASSERT_EQ(gfx.create_vertex_buffer({12 * 4, 0, MemoryPool::default_pool}, vertices), GfxResult::ok);
    ASSERT_EQ(gfx.create_index_buffer({2 * 6, 0, MemoryPool::default_pool, PixelFormat::index16}, indices),
              GfxResult::ok);
    ASSERT_EQ(gfx.set_vertex_declaration(declaration), GfxResult::ok);
    ASSERT_EQ(gfx.set_stream_source(0, vertices, 0, 12), GfxResult::ok);
    ASSERT_EQ(gfx.set_indices(indices), GfxResult::ok);
    // Passes base vertex 0 and lowest index 0, so the vertex range begins at the start of the
    // buffer. The indices are never written: the refusals come from the arguments alone.
    const auto draw = [&](uint32_t vertex_count, uint32_t start, uint32_t primitives) {
        return gfx.draw_indexed_primitive(platform::PrimitiveType::triangle_list, 0, 0, vertex_count, start,
                                          primitives);
    };
    EXPECT_EQ(draw(4, 0, 2), GfxResult::invalid_call);  // outside a scene
    ASSERT_EQ(gfx.begin_scene(), GfxResult::ok);
    EXPECT_EQ(draw(4, 0, 2), GfxResult::ok);
    // Two triangles from index 3 need indices up to 3 + 6 = 9, but there are six.
    EXPECT_EQ(draw(4, 3, 2), GfxResult::invalid_call);  // indices past the end
    // Five vertices take 60 bytes of a 48-byte buffer. One triangle needs only three indices, so
    // the vertex range is the sole cause.
    EXPECT_EQ(draw(5, 0, 1), GfxResult::invalid_call);  // vertices past the end
    ASSERT_EQ(gfx.end_scene(), GfxResult::ok);
    const platform::HeadlessGraphicsStats stats = backend.stats();
    // The statistics count the accepted draw alone, with its two primitives, whereas the recorded
    // calls also include the three refused ones and so come to four.
    EXPECT_EQ(stats.draws, 1);
    EXPECT_EQ(stats.primitives, 2);
    int32_t draw_calls = 0;
    for (const platform::HeadlessCall& call : backend.calls())
        draw_calls += call.name == "draw_indexed_primitive" ? 1 : 0;
    EXPECT_EQ(draw_calls, 4);
}

}  // namespace zyn::platform
