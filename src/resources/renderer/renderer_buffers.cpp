// The renderer's GPU buffers: the vertex declarations, which buffer each
// mesh of a frame goes into, the frame's fill with its lock-failure policy,
// and the release and restore around device resets.

#include <algorithm>
#include <string>

#include "config/rendering_settings.h"
#include "core/log/log.h"
#include "graphics/render_device.h"
#include "graphics/render_thread.h"
#include "platform/process/process.h"
#include "resources/gfx_device.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/meshes/vertex_layouts.h"
#include "resources/renderer/buffer_capacity_bounds.h"
#include "resources/renderer/gpu_buffer.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"

namespace zyn::resources {

namespace {

using platform::VertexElement;
using platform::VertexElementType;
using platform::VertexElementUsage;

// Stream 0 of a kind, from its byte layout.
std::vector<VertexElement> stream0_elements(int32_t kind)
{
    const VertexLayout& l = vertex_layout(kind);
    std::vector<VertexElement> elements;
    auto add = [&](int32_t offset, VertexElementType type, VertexElementUsage usage, uint8_t usage_index = 0) {
        if (offset != VertexLayout::kAbsent)
            elements.push_back(VertexElement{0, static_cast<uint16_t>(offset), type, 0, usage, usage_index});
    };
    add(l.position, VertexElementType::float3, VertexElementUsage::position);
    add(l.normal, VertexElementType::float3, VertexElementUsage::normal);
    add(l.color, VertexElementType::color, VertexElementUsage::color);
    add(l.color2, VertexElementType::color, VertexElementUsage::color, 1);
    add(l.uv, VertexElementType::float2, VertexElementUsage::texcoord);
    add(l.tangent, VertexElementType::float3, VertexElementUsage::tangent);
    add(l.binormal, VertexElementType::float3, VertexElementUsage::binormal);
    add(l.weights, VertexElementType::float4, VertexElementUsage::blend_weight);
    add(l.bones, VertexElementType::float4, VertexElementUsage::blend_indices);
    return elements;
}

// Stream 1 of the instanced kinds: the 48-byte instance record, as
// texture coordinates 1 to 4.
std::vector<VertexElement> instanced_elements(int32_t kind)
{
    std::vector<VertexElement> elements = stream0_elements(kind);
    for (uint8_t i = 0; i < 4; ++i)
        elements.push_back(VertexElement{1, static_cast<uint16_t>(12 * i), VertexElementType::float3, 0,
                                         VertexElementUsage::texcoord, static_cast<uint8_t>(i + 1)});
    return elements;
}

bool kind_has_instancing(int32_t kind) { return kind == 0 || kind == 1 || kind == 4; }

// The configured vertex capacity of a kind; 0 means the default.
int32_t configured_vertex_capacity(int32_t kind, bool dynamic)
{
    const config::settings::GraphicsSettings& g = config::settings::graphics;
    const int32_t sizes[kVertexKindCount][2] = {
        {g.iVertexBufferSizeRegularStatic, g.iVertexBufferSizeRegularDynamic},
        {g.iVertexBufferSizeNormalMapStatic, g.iVertexBufferSizeNormalMapDynamic},
        {g.iVertexBufferSizeSkinningStatic, g.iVertexBufferSizeSkinningDynamic},
        {g.iVertexBufferSizeNormalMapSkinningStatic, g.iVertexBufferSizeNormalMapSkinningDynamic},
        {g.iVertexBufferSizeSpecialStatic, g.iVertexBufferSizeSpecialDynamic},
    };
    const int32_t value = sizes[kind][dynamic ? 1 : 0];
    if (value != 0)
        return value;
    if (dynamic)
        return 65536;
    return kind == 0 ? 196608 : kind == 1 ? 262144 : 131072;
}

// The configured capacity, bounded to what the device can hold; its key
// is "iVertexBufferSize" with the kind's name and the buffer's use.
int32_t bounded_vertex_capacity(int32_t kind, bool dynamic)
{
    const VertexLayout& layout = vertex_layout(kind);
    const std::string key = std::string("iVertexBufferSize") + (layout.name + 4) + (dynamic ? "Dynamic" : "Static");
    return bound_buffer_capacity(configured_vertex_capacity(kind, dynamic), static_cast<uint32_t>(layout.stride),
                                 device_vertex_limit(graphics::render_device().caps), key.c_str());
}

int32_t bounded_index_capacity(int32_t configured, const char* key)
{
    return bound_buffer_capacity(configured, sizeof(uint16_t), device_index_limit(graphics::render_device().caps), key);
}

constexpr int32_t kMaxVerticesPerMesh = 65536;
// A fill restarts when a buffer grew or was swapped; each restart leaves the
// buffers larger or emptier, so a few always suffice. Past this the frame is
// given up instead of looping.
constexpr int32_t kMaxFillRestarts = 16;

const char* material_name_of(const Mesh& mesh) { return mesh.material ? mesh.material->name.c_str() : ""; }

}  // namespace

void Renderer::create_vertex_declarations()
{
    platform::GraphicsDevice& device = *graphics::render_device().device;
    for (int32_t kind = 0; kind < kVertexKindCount; ++kind) {
        if (!platform::gfx_succeeded(device.create_vertex_declaration(stream0_elements(kind), m_declarations[kind])))
            core::fatal_error("Unable to create vertex declaration %d", kind);
    }
    // The sixth: the regular kind with the instance stream.
    if (!platform::gfx_succeeded(device.create_vertex_declaration(instanced_elements(0), m_declarations[5])))
        core::fatal_error("Unable to create vertex declaration %d", 5);
    for (int32_t kind = 0; kind < kVertexKindCount; ++kind)
        m_instanced_declarations[kind] = 0;
    for (int32_t kind : {1, 4}) {
        if (!platform::gfx_succeeded(
                device.create_vertex_declaration(instanced_elements(kind), m_instanced_declarations[kind])))
            core::fatal_error("Unable to create vertex declaration %d", 5);
    }
    m_instanced_declarations[0] = m_declarations[5];
    // The full-screen quad of the post effects: position and (u, v, 0).
    const std::vector<VertexElement> quad = {
        {0, 0, VertexElementType::float3, 0, VertexElementUsage::position, 0},
        {0, 12, VertexElementType::float3, 0, VertexElementUsage::texcoord, 0},
    };
    (void)device.create_vertex_declaration(quad, m_quad_declaration);
    for (int32_t kind = 0; kind < kVertexKindCount; ++kind) {
        vertex_buffer_sizes[kind][0] = bounded_vertex_capacity(kind, false);
        vertex_buffer_sizes[kind][1] = bounded_vertex_capacity(kind, true);
    }
    load_post_effect_shaders();
}

void Renderer::init_index_buffers()
{
    index_buffers[0].name = "Static index buffer";
    index_buffers[0].dynamic = 0;
    index_buffers[0].capacity = bounded_index_capacity(config::settings::graphics.iIndexBufferSizeStatic,
                                                       "iIndexBufferSizeStatic");
    index_buffers[1].name = "Dynamic index buffer";
    index_buffers[1].dynamic = 1;
    index_buffers[1].capacity = bounded_index_capacity(config::settings::graphics.iIndexBufferSizeDynamic,
                                                       "iIndexBufferSizeDynamic");
}

int32_t Renderer::find_vertex_buffer(Mesh& mesh, bool& keep_going)
{
    VertexSlot& slot = mesh.vertex_slot;
    const int32_t n = static_cast<int32_t>(mesh.vertices.size());
    const int32_t kind = slot.kind;
    const int32_t dynamic = slot.dynamic;
    std::vector<std::unique_ptr<VertexBuffer>>& list = vertex_buffers[kind];

    // Still in place in its static buffer: nothing to write.
    if (slot.previous_buffer_index >= 0 && slot.previous_buffer_index < static_cast<int32_t>(list.size())) {
        VertexBuffer& previous = *list[static_cast<size_t>(slot.previous_buffer_index)];
        if (previous.dynamic == 0 && dynamic == 0 && !previous.must_write(slot)) {
            previous.frame_count += n;
            return slot.previous_buffer_index;
        }
    }
    // Room at the end of a buffer of the same kind of use; mid-sized ones grow in place.
    for (size_t i = 0; i < list.size(); ++i) {
        VertexBuffer& buffer = *list[i];
        if (buffer.dynamic != dynamic)
            continue;
        if (buffer.write_position + n < buffer.capacity) {
            buffer.write_position += n;
            buffer.frame_count += n;
            return static_cast<int32_t>(i);
        }
        if (buffer.capacity >= 15001 && buffer.capacity <= 131072) {
            const int32_t before = buffer.capacity;
            buffer.grow(buffer.capacity * 5 / 4);
            keep_going = false;
            if (buffer.capacity > before)
                return static_cast<int32_t>(i);
        }
    }
    // The least used buffer that has room this frame starts again.
    VertexBuffer* emptiest = nullptr;
    int32_t emptiest_index = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        VertexBuffer& buffer = *list[i];
        if (buffer.dynamic != dynamic || buffer.frame_count + n + 500 >= buffer.capacity)
            continue;
        if (!emptiest || buffer.frame_count < emptiest->frame_count) {
            emptiest = &buffer;
            emptiest_index = static_cast<int32_t>(i);
        }
    }
    if (emptiest) {
        emptiest->discard_content();
        keep_going = false;
        return emptiest_index;
    }
    // A new buffer.
    if (n > kMaxVerticesPerMesh)
        core::fatal_error("Too many vertices (%d) for one mesh, split the mesh \"%s\" (material: \"%s\")", n,
                          mesh.name.c_str(), material_name_of(mesh));
    if (kind < 0 || kind >= kVertexKindCount)
        core::fatal_error("unknown vertex format");
    auto buffer = std::make_unique<VertexBuffer>();
    buffer->kind = kind;
    buffer->dynamic = dynamic;
    buffer->stride = vertex_layout(kind).stride;
    buffer->name = vertex_layout(kind).name;
    buffer->declaration = m_declarations[kind];
    buffer->instanced_declaration = kind_has_instancing(kind) ? m_instanced_declarations[kind] : 0;
    buffer->capacity = vertex_buffer_sizes[kind][dynamic ? 1 : 0];
    if (n >= buffer->capacity) {
        const char* short_name = vertex_layout(kind).name + 4;  // without "vdt_"
        core::fatal_error("Cannot fit the mesh \"%s\" (material: \"%s\") to %s buffer, increase the "
                          "iVertexBufferSize%s%s config option (required_size: %d, vdt: %d, buffer_size: %d)",
                          mesh.name.c_str(), material_name_of(mesh), dynamic ? "dynamic" : "static buffer", short_name,
                          dynamic ? "Dynamic" : "Static", n, kind, buffer->capacity);
    }
    buffer->create(false, device_generation);
    if (buffer->capacity < n)
        core::fatal_error("Out of video memory; could not get required memory for vertex buffer");
    buffer->write_position = n;
    buffer->frame_count = n;
    list.push_back(std::move(buffer));
    return static_cast<int32_t>(list.size()) - 1;
}

// Assigns every mesh of the frame to its buffers and writes what must be
// written; true when all went in.
bool Renderer::fill_gpu_buffers(int32_t count)
{
    const char* failed_kind = nullptr;
    uint32_t failed_result = 0;
    for (int32_t restarts = 0;; ++restarts) {
        if (restarts > kMaxFillRestarts) {
            core::log_warning_on_screen("GPU buffers could not be filled at frame %d: the fill restarted %d times",
                                        frame_number, restarts - 1);
            return false;
        }
        const FillOutcome outcome = try_fill_gpu_buffers(count, failed_kind, failed_result);
        if (outcome == FillOutcome::restart)
            continue;
        if (outcome == FillOutcome::done)
            break;
        ++m_lock_failures;
        core::log_warning_on_screen("%s buffer lock failed at frame %d (%X)", failed_kind, frame_number, failed_result);
        const int32_t threshold = config::settings::graphics.iGraphicsBufferLockFailThreshold;
        if (m_lock_failures == threshold) {
            platform::trim_working_set();
            for (auto& list : vertex_buffers) {
                for (auto& buffer : list)
                    buffer->discard_content();
            }
            core::log_warning_on_screen("Graphics buffer close to failure. Discarding all buffers");
        } else if (m_lock_failures > threshold) {
            core::fatal_error("Graphics buffer lock failed too many times!");
        }
        return false;
    }

    // Each record takes what drawing needs from its mesh in the order the
    // records were taken (the order they lie in memory), its mesh's sort
    // key gathered beside it; then the view's list is sorted by the keys.
    m_lock_failures = 0;
    for (int32_t i = 0; i < count; ++i) {
        RenderView& slot = m_view_slots[i];
        std::vector<MeshBatch*>& batches = slot.batches;
        const size_t n = batches.size();
        const bool sorted = !(slot.flags & kViewKeepBatchOrder);
        if (sorted && m_sort_scratch.size() < 2 * n)
            m_sort_scratch.resize(2 * n);
        BatchSortEntry* entries = m_sort_scratch.data();
        for (size_t b = 0; b < n; ++b) {
            MeshBatch& batch = *batches[b];
            Mesh& mesh = *batch.mesh;
            if (sorted)
                entries[b] = {mesh.compute_sort_key(), &batch};
            batch.fill_from_mesh(mesh);
            batch.instances.clear();
        }
        if (sorted)
            sort_gathered_batches(entries, entries + n, n, batches.data());
    }
    return true;
}

Renderer::FillOutcome Renderer::try_fill_gpu_buffers(int32_t count, const char*& failed_kind, uint32_t& failed_result)
{
    // Nothing is assigned in this fill yet: a slot is assigned when it
    // carries the fill's number, so no pass over the meshes clears them.
    const uint64_t fill = ++m_fill_count;
    for (auto& list : vertex_buffers) {
        for (auto& buffer : list) {
            buffer->write_position = buffer->committed;
            buffer->meshes.clear();
            buffer->frame_count = 0;
        }
    }
    for (IndexBuffer& buffer : index_buffers)
        buffer.meshes.clear();

    // Every mesh gets its buffers.
    for (int32_t i = 0; i < count; ++i) {
        for (MeshBatch* batch : m_view_slots[i].batches) {
            Mesh& faces = batch->mesh->face_owner();
            if (faces.index_slot.assigned_in_fill != fill) {
                index_buffers[faces.index_slot.dynamic ? 1 : 0].meshes.push_back(&faces);
                faces.index_slot.assigned_in_fill = fill;
            }
            Mesh& geometry = batch->mesh->geometry_owner();
            VertexSlot& slot = geometry.vertex_slot;
            if (slot.assigned_in_fill == fill)
                continue;
            if (geometry.vertices.empty()) {
                slot.assigned_in_fill = fill;
                slot.previous_buffer_index = 0;
                slot.previous_dynamic = 1;
                continue;
            }
            bool keep_going = true;
            const int32_t index = find_vertex_buffer(geometry, keep_going);
            if (!keep_going)
                return FillOutcome::restart;
            if (index != slot.buffer_index)
                slot.buffer_index = index;
            vertex_buffers[slot.kind][static_cast<size_t>(index)]->meshes.push_back(&geometry);
            slot.assigned_in_fill = fill;
        }
    }

    // Indices, static then dynamic.
    for (IndexBuffer& buffer : index_buffers) {
        const uint32_t result = buffer.fill();
        if (result == kBufferRestart)
            return FillOutcome::restart;
        if (result != 0) {
            failed_kind = "Index";
            failed_result = result;
            return FillOutcome::failed;
        }
    }
    // Vertices; a buffer that grew gets one more fill.
    for (auto& list : vertex_buffers) {
        for (auto& buffer : list) {
            uint32_t result = buffer->fill();
            if (result == kBufferRestart)
                result = buffer->fill();
            if (result != 0 && result != kBufferRestart) {
                failed_kind = "Vertex";
                failed_result = result;
                return FillOutcome::failed;
            }
        }
    }
    return FillOutcome::done;
}

void Renderer::restore_gpu_buffers()
{
    platform::GraphicsDevice& device = *graphics::render_device().device;
    release_own_surfaces();
    if (!platform::gfx_succeeded(device.get_render_target(0, m_back_buffer_surface)))
        core::fatal_error("GetRenderTarget failed");
    if (!platform::gfx_succeeded(device.get_depth_stencil_surface(m_depth_surface)))
        core::fatal_error("GetDepthStencilSurface failed");
    (void)device.clear(platform::kClearTarget | platform::kClearZBuffer, 0, 1.0f, 0);
    for (auto& list : vertex_buffers) {
        for (auto& buffer : list)
            buffer->create(false, device_generation);
    }
    for (IndexBuffer& buffer : index_buffers)
        buffer.create(device_generation);
    forget_bindings();
    post_effect_restore_frames = graphics::render_thread_mode() ? 3 : 2;
    if (instancing)
        (void)restore_instance_buffer();
    ++device_generation;
    post_effect_restore_frames = threaded_renderer() ? 3 : 2;  // the post-effect targets are made again
}

void Renderer::release_own_surfaces()
{
    if (platform::GraphicsDevice* device = graphics::render_device().device.get()) {
        if (m_back_buffer_surface != 0)
            device->release_surface(m_back_buffer_surface);
        if (m_depth_surface != 0)
            device->release_surface(m_depth_surface);
    }
    m_back_buffer_surface = m_depth_surface = 0;
}

void Renderer::release_gpu_buffers()
{
    for (auto& list : vertex_buffers) {
        for (auto& buffer : list) {
            buffer->release_device_buffer();
            buffer->discard_content();
        }
    }
    for (IndexBuffer& buffer : index_buffers) {
        buffer.release_device_buffer();
        buffer.discard_content();
    }
    if (m_instance_buffer != 0 && graphics::render_device().device)
        graphics::render_device().device->release_vertex_buffer(m_instance_buffer);
    m_instance_buffer = 0;
    release_screen_copy();
    release_own_surfaces();
}

void Renderer::release_renderer_device_objects()
{
    release_gpu_buffers();
    set_early_z_effect(nullptr);
    if (platform::GraphicsDevice* device = graphics::render_device().device.get()) {
        for (platform::VertexDeclarationId& declaration : m_declarations) {
            if (declaration != 0)
                device->release_vertex_declaration(declaration);
            declaration = 0;
        }
        for (int32_t kind : {1, 4}) {
            if (m_instanced_declarations[kind] != 0)
                device->release_vertex_declaration(m_instanced_declarations[kind]);
        }
        if (m_quad_declaration != 0)
            device->release_vertex_declaration(m_quad_declaration);
    }
    m_instanced_declarations.fill(0);
    m_quad_declaration = 0;
    for (auto& list : vertex_buffers)
        list.clear();
    for (IndexBuffer& buffer : index_buffers) {
        buffer.committed = buffer.write_position = buffer.frame_count = 0;
        buffer.meshes.clear();
    }
}

}  // namespace zyn::resources
