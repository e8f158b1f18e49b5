// The renderer's shared GPU buffers on the recording device: where meshes
// go, when they are written, how buffers grow, and the policy for locks
// that keep failing.

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "core/math/position.h"
#include "graphics/render_device.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/buffer_capacity_bounds.h"
#include "resources/renderer/gpu_buffer.h"
#include "resources/renderer/extreme_buffer_settings.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_fixture.h"

namespace zyn::resources {

namespace {

// Gives each test a device with the stone meshes loaded and no waiting between retries. Buffers
// are made and released per test, so the counts of locks and objects start from a known state.
class GpuBufferTest : public ResourceTest {
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        m_saved_policy = buffer_retry_policy();
        // With both waits at zero the failing-lock tests go through all their retries without
        // sleeping. The number of tries stays as it was.
        buffer_retry_policy().lock_wait_ms = 0;
        buffer_retry_policy().create_wait_ms = 0;
        install_device();
        load_stone_meshes_for_drawing();
    }
    void TearDown() override
    {
        // The lists are emptied before the device objects go, and both happen before the base
        // fixture is taken down.
        renderer().clear_render_lists();
        renderer().release_renderer_device_objects();
        buffer_retry_policy() = m_saved_policy;
        ResourceTest::TearDown();
    }
    // The name must belong to a loaded mesh, as the pointer found is dereferenced at once.
    Mesh& mesh(const char* name) { return *manager->find_mesh(core::EngineString(name)); }

    // One frame drawing the meshes.
    bool draw(std::initializer_list<Mesh*> meshes)
    {
        // The view lives for this call alone, so the render lists are cleared before returning,
        // also when the frame failed.
        RenderView view;
        for (Mesh* m : meshes)
            m->submit_to_view(view, core::Position());
        const bool ok = renderer().render_frame();
        renderer().clear_render_lists();
        return ok;
    }

private:
    BufferRetryPolicy m_saved_policy;
};

// Static meshes are appended to a shared buffer and keep their place until they change. The lock
// count of the device shows whether a frame wrote anything.
TEST_F(GpuBufferTest, StaticMeshesAreWrittenOnceAndDrawnFromTheirPlace)
{
    Mesh& block = mesh("block");
    Mesh& slab = mesh("slab");
    ASSERT_TRUE(draw({&block, &slab}));
    const int32_t locks = backend().stats().locks;
    ASSERT_EQ(renderer().vertex_buffers[0].size(), 1u);
    const VertexBuffer& buffer = *renderer().vertex_buffers[0][0];
    // Committed counts vertices, not bytes, so it equals the sum of the two meshes.
    EXPECT_EQ(buffer.committed, static_cast<int32_t>(block.vertices.size() + slab.vertices.size()));
    EXPECT_EQ(block.vertex_slot.base_vertex, 0);
    EXPECT_EQ(slab.vertex_slot.base_vertex, static_cast<int32_t>(block.vertices.size()));
    // The device holds the block's first vertex at the start of the buffer.
    const std::vector<uint8_t> bytes = device().vertex_buffer_bytes(buffer.buffer);
    std::vector<uint8_t> expected(static_cast<size_t>(buffer.stride) * block.vertices.size());
    block.fill_vertex_buffer(expected.data(), 0, true);
    // Compares the block's bytes alone. The device's buffer is longer, since the slab follows.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), bytes.begin()));

    ASSERT_TRUE(draw({&block, &slab}));
    EXPECT_EQ(backend().stats().locks, locks) << "nothing changed, nothing written";
    block.mark_vertices_dirty();
    ASSERT_TRUE(draw({&block, &slab}));
    EXPECT_EQ(backend().stats().locks, locks + 1) << "only the changed mesh, appended";
    // A changed mesh is not rewritten in place: it goes behind everything written so far, at block
    // plus slab vertices, and its old range stays unused.
    EXPECT_EQ(block.vertex_slot.base_vertex, static_cast<int32_t>(block.vertices.size() + slab.vertices.size()));
}

// A discard lock lets the driver hand out new memory while the device may still read last frame's.
// Two frames are drawn because the second one has to write again although the mesh did not change.
TEST_F(GpuBufferTest, DynamicMeshesAreRewrittenEveryFrameWithADiscardLock)
{
    Mesh& block = mesh("block");
    block.set_static_buffer_flag(0, 1);
    backend().record_calls(true);
    for (int frame = 0; frame < 2; ++frame) {
        backend().clear_calls();
        ASSERT_TRUE(draw({&block}));
        int32_t discard_locks = 0;
        for (const platform::HeadlessCall& call : backend().calls()) {
            // The detail is text, so the lock is recognised by the flag's number appearing in it.
            if (call.name == "lock_vertex_buffer" &&
                call.detail.find(std::to_string(platform::kLockDiscard)) != std::string::npos)
                ++discard_locks;
        }
        EXPECT_EQ(discard_locks, 1) << "frame " << frame;
    }
    block.set_static_buffer_flag(0, 0);
}

// Buffers above 15000 and up to 131072 vertices grow, and both limits are tested from either side.
// Outside that range a second buffer is opened and the first keeps its size.
TEST_F(GpuBufferTest, MidSizedStaticBuffersGrowInPlaceByAQuarter)
{
    struct Case {
        int32_t capacity;
        bool grows;
        int32_t capacity_after;
    };
    // For 15001 the request is 15001 * 5 / 4 = 18751, and the new buffer adds a quarter again:
    // 18751 + 4687 = 23438. For 131072 it is 163840 + 40960 = 204800. The divisions drop the
    // remainder.
    const Case cases[] = {
        {15000, false, 15000},
        {15001, true, 18751 + 18751 / 4},  // grown to 15001 * 5 / 4 requested
        {131072, true, 163840 + 163840 / 4},
        {131073, false, 131073},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        // The configured size is read when the declarations are made, so the old objects are
        // released and new ones created after the setting changes.
        renderer().release_renderer_device_objects();
        config::settings::graphics.iVertexBufferSizeRegularStatic = c.capacity;
        renderer().create_vertex_declarations();
        Mesh first;
        first.vertices.resize(100);
        bool keep_going = true;
        ASSERT_EQ(renderer().find_vertex_buffer(first, keep_going), 0);
        VertexBuffer& buffer = *renderer().vertex_buffers[0][0];
        // Pretends the buffer is nearly full: 50 places are left and the next mesh needs 100.
        buffer.write_position = buffer.frame_count = c.capacity - 50;  // no room left for 100 more
        Mesh second;
        second.vertices.resize(100);
        keep_going = true;
        const int32_t index = renderer().find_vertex_buffer(second, keep_going);
        if (c.grows) {
            EXPECT_EQ(index, 0);
            // Growing replaces the buffer's contents, so places already given out in this frame
            // are no longer good and the caller has to begin again. A new buffer disturbs nothing,
            // and the flag stays true.
            EXPECT_FALSE(keep_going) << "the frame's assignment starts again";
        } else {
            EXPECT_EQ(index, 1) << "a new buffer";
            EXPECT_TRUE(keep_going);
        }
        EXPECT_EQ(renderer().vertex_buffers[0][0]->capacity, c.capacity_after);
    }
}

// Zero means "use the default", and each kind has its own. The first index is the vertex kind and
// the second is 1 for dynamic. The small value 777 is taken as it is, so there is no lower limit
// at that size.
TEST_F(GpuBufferTest, ConfiguredSizesOfZeroGiveTheDefaults)
{
    renderer().release_renderer_device_objects();
    config::settings::graphics.iVertexBufferSizeRegularStatic = 0;
    config::settings::graphics.iVertexBufferSizeNormalMapStatic = 0;
    config::settings::graphics.iVertexBufferSizeSkinningDynamic = 0;
    config::settings::graphics.iVertexBufferSizeSpecialStatic = 777;
    renderer().create_vertex_declarations();
    EXPECT_EQ(renderer().vertex_buffer_sizes[0][0], 196608);
    EXPECT_EQ(renderer().vertex_buffer_sizes[1][0], 262144);
    EXPECT_EQ(renderer().vertex_buffer_sizes[2][1], 65536);
    EXPECT_EQ(renderer().vertex_buffer_sizes[4][0], 777);
}

// Every buffer size and count at 2^31 - 1: the renderer asks the device for
// buffers it can hold, names each bounded key once, and draws.
TEST_F(GpuBufferTest, AnExtremeConfigurationGetsBuffersTheDeviceCanHoldWithTheKeysNamed)
{
    ASSERT_TRUE(graphics::render_device().read_device_caps());  // the device's own limits apply
    set_extreme_buffer_settings();
    backend().record_calls(true);
    // Recording is already on, so the buffers created while the renderer's objects are renewed are
    // in the list checked below.
    renew_renderer_objects();
    expect_extreme_buffers_bounded();
    for (const BoundedKey& bounded : kExtremeBufferKeys)
        EXPECT_EQ(logged_containing(bounded_key_warning(bounded)), 1) << bounded.key;
    Mesh& block = mesh("block");
    // Marks the mesh as changed so that the frame has to write it, which needs a vertex buffer of
    // the bounded size.
    block.mark_vertices_dirty();
    EXPECT_TRUE(draw({&block}));
    int32_t buffers = 0;
    for (const platform::HeadlessCall& call : backend().calls()) {
        if (call.name != "create_index_buffer" && call.name != "create_vertex_buffer")
            continue;
        ++buffers;
        // The recorded detail of a buffer creation starts with its size in bytes, which stoull
        // reads.
        EXPECT_LE(std::stoull(call.detail), kLargestBufferBytes) << call.name;
    }
    EXPECT_GE(buffers, 3) << "both index buffers and the block's vertex buffer";
}

// Stands in for the fatal error handler inside the death test. _Exit ends the process without
// running destructors or exit handlers, so the message is flushed by hand before it. The test
// looks for the code 42 and the tagged text.
void print_fatal_and_exit(const core::EngineString& message)
{
    std::fprintf(stderr, "<fatal>%s</fatal>\n", message.c_str());
    std::fflush(stderr);
    std::_Exit(42);
}

// Failures are counted per run of consecutive ones. With a threshold of 4 the fourth failure
// discards the buffers and the fifth is fatal, while a successful lock sets the count to 0.
TEST_F(GpuBufferTest, LockFailuresDiscardAllBuffersAtTheThresholdAndStopPastIt)
{
    config::settings::graphics.iGraphicsBufferLockFailThreshold = 4;
    Mesh& block = mesh("block");
    const int32_t tries = buffer_retry_policy().lock_tries;
    // A clean mesh would need no lock, so it is marked as changed first. As many failures are
    // queued as there are tries, so no retry within the frame can succeed.
    auto failing_frame = [&] {
        block.mark_vertices_dirty();
        backend().fail_locks(platform::HeadlessObjectKind::vertex_buffer, tries);
        return draw({&block});
    };
    // A success in between starts the count again.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(failing_frame());
    block.mark_vertices_dirty();
    EXPECT_TRUE(draw({&block}));
    EXPECT_EQ(renderer().consecutive_lock_failures(), 0);

    // Three more failures make six in total, as the log count shows, yet only three in a row, so
    // nothing is discarded yet.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(failing_frame());
    EXPECT_EQ(logged_containing("Graphics buffer close to failure. Discarding all buffers"), 0);
    EXPECT_EQ(logged_containing("Vertex buffer lock failed at frame"), 6);
    EXPECT_FALSE(failing_frame());
    EXPECT_EQ(logged_containing("Graphics buffer close to failure. Discarding all buffers"), 1);
    // Nothing is committed after the discard, so every mesh has to be written again.
    for (const auto& buffer : renderer().vertex_buffers[0])
        EXPECT_EQ(buffer->committed, 0);
    // The statement runs in a child process, so the hook and the exit do not touch this one. The
    // child starts with four failures counted and adds the fifth.
    EXPECT_EXIT(
        {
            core::set_fatal_error_hook(&print_fatal_and_exit);
            (void)failing_frame();
        },
        ::testing::ExitedWithCode(42), "<fatal>.*Graphics buffer lock failed too many times!</fatal>");
}

TEST_F(GpuBufferTest, ARestoreTakesTheDevicesSurfacesAndAReleaseGivesThemBack)
{
    // The fixture restored the buffers once: the device's own surfaces are held.
    renderer().release_gpu_buffers();
    // The baseline is taken with the buffers released, so the numbers below count just what a
    // restore adds.
    const uint32_t released = device().live_object_count();
    backend().record_calls(true);
    renderer().restore_gpu_buffers();
    EXPECT_EQ(device().live_object_count(), released + 2 + 2);  // two surfaces, two index buffers
    int32_t clears = 0;
    for (const platform::HeadlessCall& call : backend().calls())
        clears += call.name == "clear" ? 1 : 0;
    EXPECT_EQ(clears, 1);  // target and depth start cleared
    EXPECT_TRUE(draw({&mesh("block")}));
    renderer().release_gpu_buffers();
    // The frame in between needed a vertex buffer as well, so equality also shows that buffers
    // made by drawing are given back.
    EXPECT_EQ(device().live_object_count(), released);
    // Leaves the buffers as the fixture had made them, so its teardown finds the usual state.
    renderer().restore_gpu_buffers();
}

}  // namespace

}  // namespace zyn::resources
