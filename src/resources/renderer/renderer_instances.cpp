// Instancing: after the buffers are filled, each batch of an instanced
// shader writes its world frame as one 48-byte record, and a run of equal
// batches that may merge goes into the first one's list, so that the scene
// pass draws the run in one call. The records are staged in system memory,
// grown by doubling up to the configured maximum, and uploaded with one
// discard lock; past the maximum or after failed locks instancing goes off.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "config/rendering_settings.h"
#include "core/log/log.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_device.h"
#include "resources/effects/shader.h"
#include "resources/materials/material.h"
#include "resources/renderer/buffer_capacity_bounds.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/resource_manager.h"

namespace zyn::resources {

namespace {

// Stages per-instance records each frame and hands them to the draw through a second vertex
// stream. set_instancing owns the lifetime of the staging memory and of the device buffer;
// fill_instance_buffer restarts the staging, walks the filled view slots and ends with the upload.
// The scene pass asks draws_instanced for each batch and binds stream 1 around such draws. A
// device handle of 0 means the buffer must be created, which the next upload does. Any failure
// ends in set_instancing(false), which frees the staging, so callers must stop filling at once.
constexpr int32_t kUploadTries = 10;

bool instanced_shader(const MeshBatch& batch)
{
    const Shader* shader = batch.material ? batch.material->shader : nullptr;
    return shader && (shader->flags & kShaderInstanced);
}

// A batch that follows `first` joins its run when nothing stops merges and
// it would draw exactly as `first` does.
bool joins_run(const MeshBatch& first, const MeshBatch& next)
{
    // The shader of `next` needs no test of its own: an equal material means the same shader as
    // `first`, which has already passed instanced_shader. A batch with merge_blocked[0] set cannot
    // join a run, though it can still start one.
    return !next.merge_blocked[1] && !next.merge_blocked[0] && !next.motion_blur &&
           next.instancing_base() == first.instancing_base() && next.material == first.material &&
           next.color == first.color && next.instancing_key == first.instancing_key &&
           next.cull_mode == first.cull_mode;
}

}  // namespace

void Renderer::allocate_instance_data()
{
    const config::settings::GraphicsSettings& g = config::settings::graphics;
    const int32_t initial = bound_buffer_capacity(std::max(1, g.iInitialNumBufferedInstances), kInstanceRecordSize, 0,
                                                  "iInitialNumBufferedInstances");
    const int32_t maximum = bound_buffer_capacity(g.iMaxNumBufferedInstances, kInstanceRecordSize, 0,
                                                  "iMaxNumBufferedInstances");
    // Capacity, maximum and length are all in bytes: 100 records give 4800. The maximum is raised
    // to at least the initial capacity, so a smaller configured maximum cannot cut the first
    // allocation.
    m_instance_capacity = initial * kInstanceRecordSize;
    m_instance_maximum = std::max(m_instance_capacity, maximum * kInstanceRecordSize);
    m_instance_data.assign(static_cast<size_t>(m_instance_capacity), 0);
    m_instance_length = 0;
}

// The handle is zeroed even when there is no device to release it on, so a later upload creates a
// new buffer instead of using a stale one.
void Renderer::free_instance_data()
{
    if (m_instance_buffer != 0 && graphics::render_device().device)
        graphics::render_device().device->release_vertex_buffer(m_instance_buffer);
    m_instance_buffer = 0;
    m_instance_data.clear();
    m_instance_data.shrink_to_fit();
    m_instance_length = m_instance_capacity = m_instance_maximum = 0;
}

void Renderer::set_instancing(bool on)
{
    // Setting the current value again returns here, which spares the shader resolve and the forced
    // reset.
    if (on == instancing)
        return;
    free_instance_data();
    instancing = on;
    if (on)
        allocate_instance_data();
    resource_manager().resolve_material_shaders();
    graphics::graphics_manager().force_reset = true;
}

// Growing keeps the records already staged, so indices handed out earlier this frame stay valid.
void Renderer::grow_instance_data(int32_t capacity)
{
    m_instance_data.resize(static_cast<size_t>(capacity), 0);
    m_instance_capacity = capacity;
    // The device buffer is made again at the new size by the next upload.
    if (m_instance_buffer != 0 && graphics::render_device().device)
        graphics::render_device().device->release_vertex_buffer(m_instance_buffer);
    m_instance_buffer = 0;
}

// Returns the record's index, not its byte offset: at length 96 the new record gets index 2 and
// the length becomes 144. A return of -1 means instancing has just been switched off.
int32_t Renderer::append_instance(const MeshBatch& batch)
{
    if (m_instance_length + kInstanceRecordSize > m_instance_capacity) {
        if (m_instance_capacity >= m_instance_maximum) {
            set_instancing(false);
            return -1;
        }
        // With 4800 bytes and a maximum of 12000, capacity goes to 9600, then 12000; the next
        // overflow turns instancing off.
        grow_instance_data(std::min(2 * m_instance_capacity, m_instance_maximum));
    }
    const core::Matrix4& w = batch.world_matrix;
    // The translation row comes first, then the three axis rows; the fourth column is dropped,
    // which leaves 12 floats.
    const float record[12] = {w.m[3][0], w.m[3][1], w.m[3][2], w.m[0][0], w.m[0][1], w.m[0][2],
                              w.m[1][0], w.m[1][1], w.m[1][2], w.m[2][0], w.m[2][1], w.m[2][2]};
    static_assert(sizeof record == kInstanceRecordSize);
    std::memcpy(m_instance_data.data() + m_instance_length, record, sizeof record);
    const int32_t index = m_instance_length / kInstanceRecordSize;
    m_instance_length += kInstanceRecordSize;
    return index;
}

bool Renderer::restore_instance_buffer()
{
    graphics::RenderDevice& rd = graphics::render_device();
    constexpr uint32_t kVertexShader3 = 0x300;
    // The low 16 bits hold the shader version, major in the high byte, so 0x300 is 3.0. Stream
    // frequencies need that shader model.
    if (!rd.device || (rd.caps.vertex_shader_version & 0xFFFF) < kVertexShader3) {
        set_instancing(false);
        return false;
    }
    platform::BufferDesc desc;
    desc.size = static_cast<uint32_t>(m_instance_capacity);
    desc.usage = platform::kUsageDynamic | platform::kUsageWriteOnly;
    const platform::GfxResult result = rd.device->create_vertex_buffer(desc, m_instance_buffer);
    if (!platform::gfx_succeeded(result)) {
        m_instance_buffer = 0;
        core::log_warning_once("Failed to restore instancing vertex buffer (%X)", platform::gfx_result_code(result));
        set_instancing(false);
        return false;
    }
    return true;
}

bool Renderer::upload_instances()
{
    if (m_instance_buffer == 0) {
        // A new device buffer holds nothing yet: the records staged this
        // frame are kept and written below.
        if (!restore_instance_buffer())
            return false;
    }
    if (m_instance_length < 1)
        return true;
    platform::GraphicsDevice& device = *graphics::render_device().device;
    // A lock that reports success but gives no pointer counts as a failed try. When all tries
    // fail, the false return makes render_frame skip this frame, and later ones draw without
    // instancing.
    for (int32_t attempt = 0; attempt < kUploadTries; ++attempt) {
        void* target = nullptr;
        if (platform::gfx_succeeded(device.lock_vertex_buffer(m_instance_buffer, 0,
                                                              static_cast<uint32_t>(m_instance_length),
                                                              platform::kLockDiscard, target)) &&
            target) {
            std::memcpy(target, m_instance_data.data(), static_cast<size_t>(m_instance_length));
            (void)device.unlock_vertex_buffer(m_instance_buffer);
            return true;
        }
    }
    set_instancing(false);
    return false;
}

bool Renderer::fill_instance_buffer(int32_t count)
{
    if (!instancing)
        return true;
    m_instance_length = 0;
    for (int32_t v = 0; v < count; ++v) {
        std::vector<MeshBatch*>& batches = m_view_slots[v].batches;
        for (size_t i = 0; i < batches.size(); ++i) {
            MeshBatch& first = *batches[i];
            if (!instanced_shader(first))
                continue;
            // The index restarts at 0 each frame, so entries left from an earlier fill would point
            // at other batches' records.
            first.instances.clear();
            const int32_t own = append_instance(first);
            if (own < 0)
                return true;  // past the maximum: this frame draws without instancing
            first.instances.push_back(own);
            if (!first.instancing_base() || first.merge_blocked[1])
                continue;
            // Only neighbours merge, so a run's records lie side by side: for batches A A A B the
            // first A lists 0, 1, 2 and B lists 3. The merged batches keep empty lists, and the
            // shared index i carries the outer loop past them.
            while (i + 1 < batches.size() && joins_run(first, *batches[i + 1])) {
                MeshBatch& next = *batches[++i];
                next.instances.clear();
                const int32_t record = append_instance(next);
                if (record < 0)
                    return true;
                first.instances.push_back(record);
            }
        }
    }
    return upload_instances();
}

bool Renderer::draws_instanced(const MeshBatch& batch) const
{
    return instancing && m_instance_buffer != 0 && !batch.instances.empty() && instanced_shader(batch);
}

void Renderer::enable_instance_stream(int32_t count, uint32_t byte_offset)
{
    platform::GraphicsDevice& device = *graphics::render_device().device;
    // Stream 0 repeats the indexed geometry `count` times while stream 1 advances one record per
    // instance. The count is cached, but the stream source is set on every call because the byte
    // offset selects the run's first record.
    if (count != m_bound_instance_count) {
        (void)device.set_stream_source_freq(0, platform::kStreamIndexedData | static_cast<uint32_t>(count));
        m_bound_instance_count = count;
    }
    (void)device.set_stream_source(1, m_instance_buffer, byte_offset, kInstanceRecordSize);
    if (!m_instance_stream_on) {
        (void)device.set_stream_source_freq(1, platform::kStreamInstanceData | 1u);
        m_instance_stream_on = true;
    }
}

// Both frequencies go back to 1, or later ordinary draws would still be repeated. The count of -1
// matches no real count, so the next enable sends it again.
void Renderer::disable_instance_stream()
{
    if (!m_instance_stream_on)
        return;
    platform::GraphicsDevice& device = *graphics::render_device().device;
    (void)device.set_stream_source(1, 0, 0, 0);
    (void)device.set_stream_source_freq(0, 1);
    (void)device.set_stream_source_freq(1, 1);
    m_instance_stream_on = false;
    m_bound_instance_count = -1;
}

}  // namespace zyn::resources
