#pragma once
// The bookkeeping every device keeps alike, whatever it draws with: the
// numbers it hands out, its vertex and index buffers with their bytes and
// locks, its vertex layouts, the streams, indices and layout bound, state
// blocks and their recording, the scene bracket, and the rules a call must
// keep (each written here once). A rule broken is answered with
// invalid_call and told to the device's misuse sink: the headless device
// records each as a call error, a drawing device answers with the result
// alone. The device holds its lock around every use; what it does with the
// objects (GL names, uploads, injected faults) stays with the device.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/gfx_draw_types.h"
#include "platform/gfx/gfx_types.h"

namespace zyn::platform {

// Where a device's misuse goes.
class DeviceMisuse {
public:
    virtual ~DeviceMisuse() = default;
    virtual void report(const std::string& text) = 0;
};

// A vertex or index buffer: its creation record, the bytes a lock hands out,
// and the backend's own object for it (a GL name; 0 for none).
struct DeviceBuffer {
    BufferDesc desc;
    uint32_t name = 0;
    std::vector<uint8_t> bytes;
    bool locked = false;
    uint32_t lock_offset = 0;  // the range of the lock that holds it
    uint32_t lock_size = 0;
    uint32_t lock_flags = 0;
};

enum class BufferKind : uint8_t { vertex, index };

struct DeviceStream {
    VertexBufferId buffer = 0;
    uint32_t offset = 0;
    uint32_t stride = 0;
    uint32_t frequency = 1;
};

// The render and sampler states set while a state block records.
struct DeviceStateBlock {
    std::vector<std::pair<RenderState, uint32_t>> render_states;
    struct Sampler {
        uint32_t sampler;
        SamplerState state;
        uint32_t value;
    };
    std::vector<Sampler> sampler_states;
};

class DeviceBookkeeping {
public:
    static constexpr uint32_t kTextureStages = 20;  // 16 pixel samplers and 4 vertex samplers
    static constexpr uint32_t kStreams = 16;

    // A strict device refuses what a shipping device only frowns on (a
    // discard lock of a static buffer, which the GL device takes as a
    // plain lock); misuse is reported either way.
    DeviceBookkeeping(DeviceMisuse& misuse, bool strict) : m_misuse(misuse), m_strict(strict) {}

    // Every object and handle of the device gets a number of its own.
    uint32_t new_id() { return ++m_next_id; }
    [[nodiscard]] uint32_t& id_counter() { return m_next_id; }
    void misuse(const std::string& text) { m_misuse.report(text); }

    // Buffers. `call` names the device call in what misuse reports.
    GfxResult check_new_buffer(BufferKind kind, const BufferDesc& desc, const char* call);
    uint32_t add_buffer(BufferKind kind, DeviceBuffer buffer);
    DeviceBuffer* find_buffer(BufferKind kind, uint32_t id, const char* call);          // reports an id not held
    [[nodiscard]] const DeviceBuffer* peek_buffer(BufferKind kind, uint32_t id) const;  // quiet
    // The buffer, out of the table, with whatever bound it unbound; none when not held.
    std::optional<DeviceBuffer> release_buffer(BufferKind kind, uint32_t id, const char* call);
    // Checks a lock (size 0: to the end) and gives the buffer it may lock; the
    // device may still fail it, then lock_buffer_range marks it locked.
    GfxResult check_lock(BufferKind kind, uint32_t id, uint32_t offset, uint32_t size, uint32_t flags,
                         DeviceBuffer*& out, const char* call);
    void* lock_buffer_range(DeviceBuffer& buffer, uint32_t offset, uint32_t size, uint32_t flags);
    // The buffer unlocked, or null when it was not held or not locked.
    DeviceBuffer* unlock_buffer(BufferKind kind, uint32_t id, const char* call);
    [[nodiscard]] const std::map<uint32_t, DeviceBuffer>& buffers(BufferKind kind) const
    {
        return kind == BufferKind::vertex ? m_vertex_buffers : m_index_buffers;
    }

    // Vertex layouts, streams and indices.
    GfxResult check_declaration(const std::vector<VertexElement>& elements);
    uint32_t add_declaration(const std::vector<VertexElement>& elements);
    void release_declaration(VertexDeclarationId declaration);
    [[nodiscard]] const std::vector<VertexElement>* declaration(VertexDeclarationId declaration) const;
    GfxResult set_declaration(VertexDeclarationId declaration);
    GfxResult set_stream_source(uint32_t stream, VertexBufferId buffer, uint32_t offset, uint32_t stride);
    GfxResult set_stream_frequency(uint32_t stream, uint32_t frequency);
    GfxResult set_indices(IndexBufferId buffer);
    // Drawing from memory unbinds stream 0, as on the original device.
    void forget_stream_zero()
    {
        m_streams[0] = DeviceStream{0, 0, 0, m_streams[0].frequency};
        m_stream_buffers[0] = nullptr;
    }
    [[nodiscard]] VertexDeclarationId bound_declaration() const { return m_declaration; }
    [[nodiscard]] IndexBufferId bound_indices() const { return m_indices; }
    // The buffers bound (null: none), kept beside their ids so that a draw looks nothing up.
    [[nodiscard]] const DeviceBuffer* bound_index_buffer() const { return m_index_buffer; }
    [[nodiscard]] const DeviceBuffer* stream_buffer(uint32_t stream) const { return m_stream_buffers[stream]; }
    [[nodiscard]] const std::array<DeviceStream, kStreams>& streams() const { return m_streams; }

    // Scenes and draws.
    GfxResult begin_scene();
    GfxResult end_scene();
    [[nodiscard]] bool in_scene() const { return m_in_scene; }
    // A draw needs a scene and a vertex layout.
    GfxResult check_draw(const char* call);
    // An indexed draw also needs indices and stream 0, and the ranges it reads within their buffers.
    GfxResult check_indexed_draw(PrimitiveType type, int32_t base_vertex, uint32_t min_index, uint32_t vertex_count,
                                 uint32_t start_index, uint32_t primitive_count);

    // State blocks: while one records, the states set go into it.
    GfxResult begin_state_block();
    GfxResult check_end_state_block();
    uint32_t end_state_block();
    void abandon_state_block() { m_recording = false; }  // the recording ends without a block
    [[nodiscard]] bool recording() const { return m_recording; }
    void record_render_state(RenderState state, uint32_t value)
    {
        m_recording_block.render_states.emplace_back(state, value);
    }
    void record_sampler_state(uint32_t sampler, SamplerState state, uint32_t value)
    {
        m_recording_block.sampler_states.push_back({sampler, state, value});
    }
    // The block to apply; null (with the misuse told) when it is not held or a block records.
    const DeviceStateBlock* block_to_apply(StateBlockId block);
    void release_state_block(StateBlockId block);
    GfxResult check_sampler(uint32_t sampler, const char* call);

    // Bindings and scene end with a reset; the objects stay.
    void reset_bindings();
    // Objects handed out and not yet released, but for surfaces and textures the device counts.
    [[nodiscard]] uint32_t live_buffers_and_blocks() const;
    [[nodiscard]] uint32_t default_pool_buffers() const;

private:
    std::map<uint32_t, DeviceBuffer>& table(BufferKind kind)
    {
        return kind == BufferKind::vertex ? m_vertex_buffers : m_index_buffers;
    }

    DeviceMisuse& m_misuse;
    bool m_strict;
    uint32_t m_next_id = 0;
    std::map<uint32_t, DeviceBuffer> m_vertex_buffers;
    std::map<uint32_t, DeviceBuffer> m_index_buffers;
    std::map<VertexDeclarationId, std::vector<VertexElement>> m_declarations;
    std::map<StateBlockId, DeviceStateBlock> m_state_blocks;
    bool m_recording = false;
    DeviceStateBlock m_recording_block;
    bool m_in_scene = false;
    std::array<DeviceStream, kStreams> m_streams{};
    std::array<const DeviceBuffer*, kStreams> m_stream_buffers{};
    IndexBufferId m_indices = 0;
    const DeviceBuffer* m_index_buffer = nullptr;
    VertexDeclarationId m_declaration = 0;
};

}  // namespace zyn::platform
