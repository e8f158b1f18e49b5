/*
 * Keeps a graphics device's record of its buffers, vertex declarations, state blocks and current
 * bindings, and judges calls against that record. Work is split into a check that reports through
 * misuse and a step that changes the record without checking again: check_new_buffer goes before
 * add_buffer, check_lock before lock_buffer_range, and check_end_state_block before
 * end_state_block. Bound buffers are held both as ids and as pointers into the buffer maps, and
 * the two must change together. Id 0 stands for nothing bound.
 */
#include "platform/gfx/device_bookkeeping.h"

#include <algorithm>

namespace zyn::platform {
namespace {

std::string buffer_text(uint32_t id) { return "buffer " + std::to_string(id); }

}  // namespace

GfxResult DeviceBookkeeping::check_new_buffer(BufferKind kind, const BufferDesc& desc, const char* call)
{
    // check_indexed_draw takes the index size from this format and counts anything but index32 as
    // 2 bytes, so other formats must be kept out here.
    if (kind == BufferKind::index && desc.format != PixelFormat::index16 && desc.format != PixelFormat::index32) {
        misuse(std::string(call) + ": format is not index16 or index32");
        return GfxResult::invalid_call;
    }
    if (desc.size == 0) {
        misuse(std::string(call) + ": size 0");
        return GfxResult::invalid_call;
    }
    if ((desc.usage & kUsageDynamic) && desc.pool == MemoryPool::managed) {
        misuse(std::string(call) + ": dynamic buffers cannot be managed");
        return GfxResult::invalid_call;
    }
    return GfxResult::ok;
}

// The buffer moves into a std::map, whose entries keep their address until erased. The bindings
// depend on this, since they hold pointers to entries while other buffers come and go.
uint32_t DeviceBookkeeping::add_buffer(BufferKind kind, DeviceBuffer buffer)
{
    const uint32_t id = new_id();
    table(kind).emplace(id, std::move(buffer));
    return id;
}

// The pointer stays good until this buffer is released. An unknown id is reported as misuse and
// gives null.
DeviceBuffer* DeviceBookkeeping::find_buffer(BufferKind kind, uint32_t id, const char* call)
{
    std::map<uint32_t, DeviceBuffer>& buffers = table(kind);
    const auto found = buffers.find(id);
    if (found == buffers.end()) {
        misuse(std::string(call) + ": " + buffer_text(id) + " is not held");
        return nullptr;
    }
    return &found->second;
}

// The same lookup without a misuse report, for callers to whom a missing buffer is no error.
const DeviceBuffer* DeviceBookkeeping::peek_buffer(BufferKind kind, uint32_t id) const
{
    const std::map<uint32_t, DeviceBuffer>& table = buffers(kind);
    const auto found = table.find(id);
    return found == table.end() ? nullptr : &found->second;
}

// Hands the record to the caller instead of destroying it, so whatever it owns lives until the
// caller drops it. An unknown id gives nullopt, already reported by find_buffer.
std::optional<DeviceBuffer> DeviceBookkeeping::release_buffer(BufferKind kind, uint32_t id, const char* call)
{
    if (!find_buffer(kind, id, call))
        return std::nullopt;
    std::map<uint32_t, DeviceBuffer>& buffers = table(kind);
    const auto found = buffers.find(id);
    std::optional<DeviceBuffer> gone(std::move(found->second));
    buffers.erase(found);
    if (kind == BufferKind::vertex) {
        // Bindings must go with the buffer, or their pointers would lead to an erased map entry.
        // The loop runs through all streams because one buffer may be bound to several; each one
        // cleared also loses its frequency setting.
        for (uint32_t stream = 0; stream < kStreams; ++stream) {
            if (m_streams[stream].buffer == id) {
                m_streams[stream] = DeviceStream{};
                m_stream_buffers[stream] = nullptr;
            }
        }
    } else if (m_indices == id) {
        m_indices = 0;
        m_index_buffer = nullptr;
    }
    return gone;
}

GfxResult DeviceBookkeeping::check_lock(BufferKind kind, uint32_t id, uint32_t offset, uint32_t size, uint32_t flags,
                                        DeviceBuffer*& out, const char* call)
{
    out = find_buffer(kind, id, call);
    if (!out)
        return GfxResult::invalid_call;
    DeviceBuffer& buffer = *out;
    // Cleared again so that the refusals below leave the caller with null; it is set once the lock
    // is accepted.
    out = nullptr;
    if (buffer.locked) {
        misuse(std::string(call) + ": locked twice");
        return GfxResult::invalid_call;
    }
    // Size 0 asks for the rest of the buffer. For a 100-byte buffer, offset 40 gives 60, while
    // offset 120 is capped to give 0 instead of wrapping and is then refused by the offset test
    // below.
    const uint32_t length = size == 0 ? buffer.desc.size - std::min(offset, buffer.desc.size) : size;
    // Subtracting the offset from the size, after testing the offset, avoids the 32-bit wrap that
    // offset + length could produce.
    if (offset > buffer.desc.size || length > buffer.desc.size - offset) {
        misuse(std::string(call) + ": range past the end");
        return GfxResult::invalid_call;
    }
    // These flags are reported on a static buffer in both modes, but the lock is refused only in
    // strict mode; otherwise it goes on with the flags as given.
    if ((flags & (kLockDiscard | kLockNoOverwrite)) && !(buffer.desc.usage & kUsageDynamic)) {
        misuse(std::string(call) + ": discard or no-overwrite on a static buffer");
        if (m_strict)
            return GfxResult::invalid_call;
    }
    out = &buffer;
    return GfxResult::ok;
}

// Expects a range that check_lock has accepted: with a larger offset the subtraction for size 0
// would wrap. The pointer leads into the buffer's own bytes, so they must not be resized or
// released while the caller writes.
void* DeviceBookkeeping::lock_buffer_range(DeviceBuffer& buffer, uint32_t offset, uint32_t size, uint32_t flags)
{
    buffer.locked = true;
    buffer.lock_offset = offset;
    buffer.lock_size = size == 0 ? buffer.desc.size - offset : size;
    buffer.lock_flags = flags;
    return buffer.bytes.data() + offset;
}

DeviceBuffer* DeviceBookkeeping::unlock_buffer(BufferKind kind, uint32_t id, const char* call)
{
    DeviceBuffer* buffer = find_buffer(kind, id, call);
    if (!buffer)
        return nullptr;
    if (!buffer->locked) {
        misuse(std::string(call) + ": not locked");
        return nullptr;
    }
    // Only the flag is cleared. The offset, size and flags of the lock stay in the record, so the
    // caller can still tell from the returned buffer which range was open.
    buffer->locked = false;
    return buffer;
}

GfxResult DeviceBookkeeping::check_declaration(const std::vector<VertexElement>& elements)
{
    if (elements.empty()) {
        misuse("create_vertex_declaration: no elements");
        return GfxResult::invalid_call;
    }
    for (size_t i = 0; i < elements.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            // Usage and usage index together identify an element. The stream is not compared, so
            // the same pair on two different streams is refused as well.
            if (elements[i].usage == elements[j].usage && elements[i].usage_index == elements[j].usage_index) {
                misuse("create_vertex_declaration: an element usage appears twice");
                return GfxResult::invalid_call;
            }
        }
        if (elements[i].stream >= kStreams || elements[i].type == VertexElementType::unused) {
            misuse("create_vertex_declaration: stream out of range or an unused element");
            return GfxResult::invalid_call;
        }
    }
    return GfxResult::ok;
}

uint32_t DeviceBookkeeping::add_declaration(const std::vector<VertexElement>& elements)
{
    const uint32_t id = new_id();
    m_declarations.emplace(id, elements);
    return id;
}

// An id that is not held is reported and changes nothing in the table. Releasing the current
// declaration sets it to 0, after which check_draw refuses draws until another is set.
void DeviceBookkeeping::release_declaration(VertexDeclarationId declaration)
{
    if (m_declarations.erase(declaration) == 0)
        misuse("release of vertex declaration " + std::to_string(declaration) + ", which is not held");
    if (m_declaration == declaration)
        m_declaration = 0;
}

const std::vector<VertexElement>* DeviceBookkeeping::declaration(VertexDeclarationId declaration) const
{
    const auto found = m_declarations.find(declaration);
    return found == m_declarations.end() ? nullptr : &found->second;
}

GfxResult DeviceBookkeeping::set_declaration(VertexDeclarationId declaration)
{
    // Id 0 is accepted without a lookup and unbinds the declaration.
    if (declaration != 0 && m_declarations.count(declaration) == 0) {
        misuse("set_vertex_declaration: " + std::to_string(declaration) + " is not held");
        return GfxResult::invalid_call;
    }
    m_declaration = declaration;
    return GfxResult::ok;
}

GfxResult DeviceBookkeeping::set_stream_source(uint32_t stream, VertexBufferId buffer, uint32_t offset, uint32_t stride)
{
    const auto found = m_vertex_buffers.find(buffer);
    if (stream >= kStreams || (buffer != 0 && found == m_vertex_buffers.end())) {
        misuse("set_stream_source: stream or buffer not valid");
        return GfxResult::invalid_call;
    }
    // The frequency is carried over because set_stream_frequency sets it separately; rebinding a
    // buffer must not undo it. Offset and stride are stored unchecked, and check_indexed_draw
    // tests them for stream 0.
    m_streams[stream] = DeviceStream{buffer, offset, stride, m_streams[stream].frequency};
    // For id 0 the lookup result may be the end of the map, so it must not be followed.
    m_stream_buffers[stream] = buffer != 0 ? &found->second : nullptr;
    return GfxResult::ok;
}

GfxResult DeviceBookkeeping::set_stream_frequency(uint32_t stream, uint32_t frequency)
{
    if (stream >= kStreams) {
        misuse("set_stream_source_freq: stream out of range");
        return GfxResult::invalid_call;
    }
    m_streams[stream].frequency = frequency;
    return GfxResult::ok;
}

GfxResult DeviceBookkeeping::set_indices(IndexBufferId buffer)
{
    const auto found = m_index_buffers.find(buffer);
    if (buffer != 0 && found == m_index_buffers.end()) {
        misuse("set_indices: " + std::to_string(buffer) + " is not held");
        return GfxResult::invalid_call;
    }
    m_indices = buffer;
    m_index_buffer = buffer != 0 ? &found->second : nullptr;
    return GfxResult::ok;
}

GfxResult DeviceBookkeeping::begin_scene()
{
    if (m_in_scene) {
        misuse("begin_scene inside a scene");
        return GfxResult::invalid_call;
    }
    m_in_scene = true;
    return GfxResult::ok;
}

GfxResult DeviceBookkeeping::end_scene()
{
    if (!m_in_scene) {
        misuse("end_scene outside a scene");
        return GfxResult::invalid_call;
    }
    m_in_scene = false;
    return GfxResult::ok;
}

// The conditions common to draws: an open scene and a current declaration. Buffers are left to
// check_indexed_draw.
GfxResult DeviceBookkeeping::check_draw(const char* call)
{
    if (!m_in_scene) {
        misuse(std::string(call) + " outside a scene");
        return GfxResult::invalid_call;
    }
    if (m_declaration == 0) {
        misuse(std::string(call) + " without a vertex declaration");
        return GfxResult::invalid_call;
    }
    return GfxResult::ok;
}

// Tests the ranges the caller states against the index buffer and stream 0. The indices themselves
// are not read, and streams above 0 are not looked at.
GfxResult DeviceBookkeeping::check_indexed_draw(PrimitiveType type, int32_t base_vertex, uint32_t min_index,
                                                uint32_t vertex_count, uint32_t start_index, uint32_t primitive_count)
{
    if (const GfxResult checked = check_draw("draw_indexed_primitive"); checked != GfxResult::ok)
        return checked;
    const DeviceStream& stream = m_streams[0];
    const DeviceBuffer* index_buffer = m_index_buffer;
    const DeviceBuffer* vertex_buffer = m_stream_buffers[0];
    if (!index_buffer || !vertex_buffer || stream.stride == 0) {
        misuse("draw_indexed_primitive without an index buffer or stream 0");
        return GfxResult::invalid_call;
    }
    const uint64_t index_size = index_buffer->desc.format == PixelFormat::index32 ? 4 : 2;
    // Widened to 64 bits before adding so that a large start index cannot wrap. Two triangles of a
    // list from start index 6 end at index 12, which is byte 24 with 16-bit indices.
    const uint64_t indices_end = (static_cast<uint64_t>(start_index) + primitive_vertex_count(type, primitive_count)) *
                                 index_size;
    // Signed, because base_vertex may be negative: base -4 with min_index 10 starts at vertex 6,
    // while base -12 gives -2 and is refused below. From vertex 6, 20 vertices of stride 32 at
    // stream offset 0 end at byte 26 * 32 = 832.
    const int64_t first_vertex = static_cast<int64_t>(base_vertex) + min_index;
    const int64_t vertices_end = stream.offset + (first_vertex + vertex_count) * static_cast<int64_t>(stream.stride);
    if (primitive_count == 0 || indices_end > index_buffer->desc.size || first_vertex < 0 ||
        vertices_end > static_cast<int64_t>(vertex_buffer->desc.size)) {
        misuse("draw_indexed_primitive: no primitives or a range past the end of a buffer");
        return GfxResult::invalid_call;
    }
    return GfxResult::ok;
}

GfxResult DeviceBookkeeping::begin_state_block()
{
    if (m_recording) {
        misuse("begin_state_block while recording");
        return GfxResult::invalid_call;
    }
    // Recording starts from an empty block, and while it lasts block_to_apply hands out nothing.
    m_recording_block = DeviceStateBlock{};
    m_recording = true;
    return GfxResult::ok;
}

GfxResult DeviceBookkeeping::check_end_state_block()
{
    if (!m_recording) {
        misuse("end_state_block without begin_state_block");
        return GfxResult::invalid_call;
    }
    return GfxResult::ok;
}

// Must follow a successful check_end_state_block; called without a recording it would still store
// a block and use up an id.
uint32_t DeviceBookkeeping::end_state_block()
{
    m_recording = false;
    const uint32_t id = new_id();
    m_state_blocks.emplace(id, std::move(m_recording_block));
    // A moved-from block has no dependable contents, so it is replaced by a fresh one.
    m_recording_block = DeviceStateBlock{};
    return id;
}

const DeviceStateBlock* DeviceBookkeeping::block_to_apply(StateBlockId block)
{
    const auto found = m_state_blocks.find(block);
    // A held block is refused too while another is being recorded. The pointer returned otherwise
    // stays good until that block is released.
    if (found == m_state_blocks.end() || m_recording) {
        misuse("apply_state_block: " + std::to_string(block) + " is not held");
        return nullptr;
    }
    return &found->second;
}

void DeviceBookkeeping::release_state_block(StateBlockId block)
{
    if (m_state_blocks.erase(block) == 0)
        misuse("release of state block " + std::to_string(block) + ", which is not held");
}

GfxResult DeviceBookkeeping::check_sampler(uint32_t sampler, const char* call)
{
    // Valid samplers run from 0 to kTextureStages - 1.
    if (sampler >= kTextureStages) {
        misuse(std::string(call) + ": sampler " + std::to_string(sampler) + " does not exist");
        return GfxResult::invalid_call;
    }
    return GfxResult::ok;
}

// Returns the bindings to their defaults, stream frequencies included, with ids and pointers
// cleared together. The buffers, declarations and state blocks stay held, and an open scene or
// recording is not ended.
void DeviceBookkeeping::reset_bindings()
{
    m_streams.fill(DeviceStream{});
    m_stream_buffers.fill(nullptr);
    m_indices = 0;
    m_index_buffer = nullptr;
    m_declaration = 0;
}

// Despite the name, vertex declarations are counted as well.
uint32_t DeviceBookkeeping::live_buffers_and_blocks() const
{
    return static_cast<uint32_t>(m_vertex_buffers.size() + m_index_buffers.size() + m_declarations.size() +
                                 m_state_blocks.size());
}

uint32_t DeviceBookkeeping::default_pool_buffers() const
{
    uint32_t held = 0;
    // Both maps have the same type, which lets one loop take them by pointer without copying the
    // buffers.
    for (const auto* buffers : {&m_vertex_buffers, &m_index_buffers}) {
        for (const auto& [id, buffer] : *buffers)
            held += buffer.desc.pool == MemoryPool::default_pool ? 1 : 0;
    }
    return held;
}

}  // namespace zyn::platform
