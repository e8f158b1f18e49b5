// The headless device's vertex and index buffers, vertex layouts, streams,
// draws and state blocks.

#include <cstring>

#include "platform/gfx/headless_device.h"
#include "platform/gfx/headless_graphics_state.h"

namespace platform {
namespace {

// What discarded storage holds: a pattern, so that code reading back what it
// did not write sees something other than the old contents.
constexpr uint8_t kDiscardedByte = 0xCD;

}  // namespace

// The map is a parameter so that vertex and index buffers share the code. The caller must hold
// m_state->mutex. The returned pointer stays good until release_buffer erases that entry, because
// other insertions and removals in a std::map do not move it.
HeadlessDevice::BufferObject* HeadlessDevice::live_buffer(std::map<uint32_t, BufferObject>& buffers, uint32_t id,
                                                          const char* call)
{
    const auto found = buffers.find(id);
    if (found == buffers.end()) {
        m_state->call_error(std::string(call) + ": buffer " + std::to_string(id) + " is not held");
        return nullptr;
    }
    return &found->second;
}

// Shared creation path for both kinds of buffer; kind selects which simulated fault applies, and
// call names the entry point in the record and in error messages. Nothing is stored until all
// checks have passed, and out is 0 on each failure from here.
GfxResult HeadlessDevice::create_buffer(std::map<uint32_t, BufferObject>& buffers, const BufferDesc& desc,
                                        HeadlessObjectKind kind, uint32_t& out, const char* call)
{
    out = 0;
    m_state->record(call, std::to_string(desc.size));
    if (desc.size == 0) {
        m_state->call_error(std::string(call) + ": size 0");
        return GfxResult::invalid_call;
    }
    if ((desc.usage & kUsageDynamic) && desc.pool == MemoryPool::managed) {
        m_state->call_error(std::string(call) + ": dynamic buffers cannot be managed");
        return GfxResult::invalid_call;
    }
    if (const GfxResult fault = m_state->take_creation_fault(kind); fault != GfxResult::ok)
        return fault;
    BufferObject buffer;
    buffer.desc = desc;
    // The storage reaches its final size here and starts as zeros. Nothing later resizes it, which
    // lets lock_buffer hand out a pointer into it.
    buffer.bytes.assign(desc.size, 0);
    // The counter is shared by vertex buffers, index buffers, declarations and state blocks, so an
    // id given to one kind is not given to another.
    out = ++m_next_id;
    buffers.emplace(out, std::move(buffer));
    ++m_state->stats.buffers_live;
    return GfxResult::ok;
}

// Erases the buffer at once, unlike a texture, which surfaces can keep alive. A pointer obtained
// from lock_buffer ends with it. An id that is not held is reported and leaves the live count as
// it was.
void HeadlessDevice::release_buffer(std::map<uint32_t, BufferObject>& buffers, uint32_t id, const char* call)
{
    m_state->record(call, std::to_string(id));
    if (!live_buffer(buffers, id, call))
        return;
    buffers.erase(id);
    --m_state->stats.buffers_live;
    // Streams and the index binding name buffers by id only, so they are cleared here. Both are
    // compared whichever kind is being released; this works because the two kinds draw ids from
    // one counter, and an index buffer's id cannot match a stream's vertex buffer.
    for (StreamBinding& stream : m_streams) {
        if (stream.buffer == id)
            stream = StreamBinding{};
    }
    if (m_indices == id)
        m_indices = 0;
}

// Checks a lock request and returns a pointer straight into the buffer's bytes, so writes through
// it need no copy back at unlock. out stays null unless every check passes.
GfxResult HeadlessDevice::lock_buffer(std::map<uint32_t, BufferObject>& buffers, uint32_t id, uint32_t offset,
                                      uint32_t size, uint32_t flags, void*& out, HeadlessObjectKind kind, const char* call)
{
    out = nullptr;
    if (m_state->recording)
        m_state->record(call, std::to_string(id) + " " + std::to_string(offset) + " " + std::to_string(size) + " " +
                                  std::to_string(flags));
    BufferObject* buffer = live_buffer(buffers, id, call);
    if (!buffer)
        return GfxResult::invalid_call;
    // The flag covers the whole buffer: a second lock is refused even when its range does not
    // overlap the first.
    if (buffer->locked) {
        m_state->call_error(std::string(call) + ": locked twice");
        return GfxResult::invalid_call;
    }
    // Size 0 asks for everything from offset to the end: in a 100-byte buffer, offset 40 gives 60
    // bytes. The std::min keeps the subtraction from wrapping when offset is past the end; offset
    // 120 gives length 0 and is then refused by the next test.
    const uint32_t length = size == 0 ? buffer->desc.size - std::min(offset, buffer->desc.size) : size;
    // Compares by subtraction because offset + length could wrap in 32 bits. With 100 bytes,
    // offset 40 and size 4294967280, the sum would wrap to 24 and look valid, while the test here
    // sees that the size exceeds 60. The offset test must come first, or the subtraction itself
    // could wrap. An offset equal to the size with size 0 passes as an empty range.
    if (offset > buffer->desc.size || length > buffer->desc.size - offset) {
        m_state->call_error(std::string(call) + ": range past the end");
        return GfxResult::invalid_call;
    }
    if ((flags & (kLockDiscard | kLockNoOverwrite)) && !(buffer->desc.usage & kUsageDynamic)) {
        m_state->call_error(std::string(call) + ": discard or no-overwrite on a static buffer");
        return GfxResult::invalid_call;
    }
    // Comes before the discard and the locked flag, so a simulated failure leaves both the
    // contents and the lock state as they were.
    if (const GfxResult fault = m_state->take_lock_fault(kind); fault != GfxResult::ok) {
        ++m_state->stats.failed_locks;
        return fault;
    }
    // Discard fills the entire buffer, not only the requested range, so bytes outside the range
    // are lost too.
    if (flags & kLockDiscard)
        std::memset(buffer->bytes.data(), kDiscardedByte, buffer->bytes.size());
    buffer->locked = true;
    ++m_state->stats.locks;
    out = buffer->bytes.data() + offset;
    return GfxResult::ok;
}

// Needs only the buffer's id, since there is at most one lock per buffer. No contents move here:
// the caller wrote directly into the stored bytes.
GfxResult HeadlessDevice::unlock_buffer(std::map<uint32_t, BufferObject>& buffers, uint32_t id, const char* call)
{
    BufferObject* buffer = live_buffer(buffers, id, call);
    if (!buffer)
        return GfxResult::invalid_call;
    if (!buffer->locked) {
        m_state->call_error(std::string(call) + ": not locked");
        return GfxResult::invalid_call;
    }
    buffer->locked = false;
    return GfxResult::ok;
}

// This and the other public buffer calls take the mutex and then pass their own map, kind and name
// to the shared helper. The helpers must not lock again, as std::mutex is not recursive.
GfxResult HeadlessDevice::create_vertex_buffer(const BufferDesc& desc, VertexBufferId& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return create_buffer(m_vertex_buffers, desc, HeadlessObjectKind::vertex_buffer, out, "create_vertex_buffer");
}

void HeadlessDevice::release_vertex_buffer(VertexBufferId buffer)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    release_buffer(m_vertex_buffers, buffer, "release_vertex_buffer");
}

GfxResult HeadlessDevice::lock_vertex_buffer(VertexBufferId buffer, uint32_t offset, uint32_t size, uint32_t flags,
                                             void*& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return lock_buffer(m_vertex_buffers, buffer, offset, size, flags, out, HeadlessObjectKind::vertex_buffer,
                       "lock_vertex_buffer");
}

GfxResult HeadlessDevice::unlock_vertex_buffer(VertexBufferId buffer)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return unlock_buffer(m_vertex_buffers, buffer, "unlock_vertex_buffer");
}

GfxResult HeadlessDevice::create_index_buffer(const BufferDesc& desc, IndexBufferId& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // create_buffer does not look at the format, so it is checked here. draw_indexed_primitive
    // depends on this: it counts any format other than index32 as 2 bytes per index.
    if (desc.format != PixelFormat::index16 && desc.format != PixelFormat::index32) {
        m_state->call_error("create_index_buffer: format is not index16 or index32");
        return GfxResult::invalid_call;
    }
    return create_buffer(m_index_buffers, desc, HeadlessObjectKind::index_buffer, out, "create_index_buffer");
}

void HeadlessDevice::release_index_buffer(IndexBufferId buffer)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    release_buffer(m_index_buffers, buffer, "release_index_buffer");
}

GfxResult HeadlessDevice::lock_index_buffer(IndexBufferId buffer, uint32_t offset, uint32_t size, uint32_t flags,
                                            void*& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return lock_buffer(m_index_buffers, buffer, offset, size, flags, out, HeadlessObjectKind::index_buffer,
                       "lock_index_buffer");
}

GfxResult HeadlessDevice::unlock_index_buffer(IndexBufferId buffer)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return unlock_buffer(m_index_buffers, buffer, "unlock_index_buffer");
}

// Stores a copy of the element list under a new id, once it is known to be non-empty, free of
// repeated usages and within the stream range.
GfxResult HeadlessDevice::create_vertex_declaration(const std::vector<VertexElement>& elements,
                                                    VertexDeclarationId& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    out = 0;
    m_state->record("create_vertex_declaration", std::to_string(elements.size()));
    if (elements.empty()) {
        m_state->call_error("create_vertex_declaration: no elements");
        return GfxResult::invalid_call;
    }
    for (size_t i = 0; i < elements.size(); ++i) {
        // Compares each element with those before it, so every pair is looked at once. Only the
        // same usage together with the same usage index is a repeat; one usage with indices 0 and
        // 1 is accepted.
        for (size_t j = 0; j < i; ++j) {
            if (elements[i].usage == elements[j].usage && elements[i].usage_index == elements[j].usage_index) {
                m_state->call_error("create_vertex_declaration: an element usage appears twice");
                return GfxResult::invalid_call;
            }
        }
        if (elements[i].stream >= kStreams) {
            m_state->call_error("create_vertex_declaration: stream out of range");
            return GfxResult::invalid_call;
        }
    }
    if (const GfxResult fault = m_state->take_creation_fault(HeadlessObjectKind::vertex_declaration); fault != GfxResult::ok)
        return fault;
    out = ++m_next_id;
    m_declarations.emplace(out, elements);
    return GfxResult::ok;
}

void HeadlessDevice::release_vertex_declaration(VertexDeclarationId declaration)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_declarations.erase(declaration) == 0)
        m_state->call_error("release of vertex declaration " + std::to_string(declaration) + ", which is not held");
    // Releasing the current declaration leaves none set, so later draws are refused by check_draw
    // until another is chosen.
    if (m_declaration == declaration)
        m_declaration = 0;
}

GfxResult HeadlessDevice::set_vertex_declaration(VertexDeclarationId declaration)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->recording)
        m_state->record("set_vertex_declaration", std::to_string(declaration));
    // Id 0 is accepted without a lookup and clears the current declaration.
    if (declaration != 0 && m_declarations.count(declaration) == 0) {
        m_state->call_error("set_vertex_declaration: " + std::to_string(declaration) + " is not held");
        return GfxResult::invalid_call;
    }
    m_declaration = declaration;
    return GfxResult::ok;
}

// Buffer 0 unbinds the stream. Offset and stride are stored as given; draw_indexed_primitive is
// where stream 0's values are measured against the buffer.
GfxResult HeadlessDevice::set_stream_source(uint32_t stream, VertexBufferId buffer, uint32_t offset, uint32_t stride)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->recording)
        m_state->record("set_stream_source", std::to_string(stream) + " " + std::to_string(buffer) + " " +
                                                 std::to_string(offset) + " " + std::to_string(stride));
    if (stream >= kStreams || (buffer != 0 && m_vertex_buffers.count(buffer) == 0)) {
        m_state->call_error("set_stream_source: stream or buffer not valid");
        return GfxResult::invalid_call;
    }
    // The frequency is set by a call of its own, so it is carried over when the rest of the
    // binding is replaced. set_stream_source and set_stream_source_freq can therefore come in
    // either order.
    const uint32_t frequency = m_streams[stream].frequency;
    m_streams[stream] = StreamBinding{buffer, offset, stride, frequency};
    return GfxResult::ok;
}

GfxResult HeadlessDevice::set_stream_source_freq(uint32_t stream, uint32_t frequency)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->recording)
        m_state->record("set_stream_source_freq", std::to_string(stream) + " " + std::to_string(frequency));
    if (stream >= kStreams) {
        m_state->call_error("set_stream_source_freq: stream out of range");
        return GfxResult::invalid_call;
    }
    m_streams[stream].frequency = frequency;
    return GfxResult::ok;
}

GfxResult HeadlessDevice::set_indices(IndexBufferId buffer)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->recording)
        m_state->record("set_indices", std::to_string(buffer));
    // Id 0 clears the index binding; an indexed draw then finds no index buffer and is refused.
    if (buffer != 0 && m_index_buffers.count(buffer) == 0) {
        m_state->call_error("set_indices: " + std::to_string(buffer) + " is not held");
        return GfxResult::invalid_call;
    }
    m_indices = buffer;
    return GfxResult::ok;
}

// The conditions common to both draw calls: a scene must be open and a declaration set. The caller
// holds the mutex and records the call beforehand, so refused draws also show up in the record.
GfxResult HeadlessDevice::check_draw(const char* call)
{
    if (!m_in_scene) {
        m_state->call_error(std::string(call) + " outside a scene");
        return GfxResult::invalid_call;
    }
    if (m_declaration == 0) {
        m_state->call_error(std::string(call) + " without a vertex declaration");
        return GfxResult::invalid_call;
    }
    return GfxResult::ok;
}

// Draws no pixels: it checks that the bound buffers cover the ranges asked for, then updates the
// counters. Only stream 0 is checked, and the index values themselves are not read; the vertex
// range comes from the arguments.
GfxResult HeadlessDevice::draw_indexed_primitive(PrimitiveType type, int32_t base_vertex, uint32_t min_index,
                                                 uint32_t vertex_count, uint32_t start_index, uint32_t primitive_count)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->recording)
        m_state->record("draw_indexed_primitive", m_state->active_technique + " " + std::to_string(base_vertex) + " " +
                                                      std::to_string(vertex_count) + " " + std::to_string(start_index) +
                                                      " " + std::to_string(primitive_count));
    if (const GfxResult checked = check_draw("draw_indexed_primitive"); checked != GfxResult::ok)
        return checked;
    const StreamBinding& stream = m_streams[0];
    const auto index_buffer = m_index_buffers.find(m_indices);
    const auto vertex_buffer = m_vertex_buffers.find(stream.buffer);
    if (index_buffer == m_index_buffers.end() || vertex_buffer == m_vertex_buffers.end() || stream.stride == 0) {
        m_state->call_error("draw_indexed_primitive without an index buffer or stream 0");
        return GfxResult::invalid_call;
    }
    const uint64_t index_size = index_buffer->second.desc.format == PixelFormat::index32 ? 4 : 2;
    // Widened to 64 bits before adding, so a large start_index cannot wrap past the check.
    // Starting at index 6 and needing 6 more, 16-bit indices end at byte (6 + 6) * 2 = 24, which
    // may equal the buffer size but not exceed it.
    const uint64_t indices_end = (static_cast<uint64_t>(start_index) + primitive_vertex_count(type, primitive_count)) * index_size;
    // Signed, because base_vertex may be negative as long as min_index makes up for it: base -4
    // with min_index 4 starts at vertex 0, while min_index 3 gives -1 and is refused.
    const int64_t first_vertex = static_cast<int64_t>(base_vertex) + min_index;
    // The byte just past the last vertex. With offset 16, first vertex 0, 10 vertices and stride
    // 20, it is 16 + 10 * 20 = 216, so the vertex buffer must hold at least 216 bytes.
    const int64_t vertices_end = stream.offset + (first_vertex + vertex_count) * static_cast<int64_t>(stream.stride);
    if (indices_end > index_buffer->second.desc.size || first_vertex < 0 ||
        vertices_end > static_cast<int64_t>(vertex_buffer->second.desc.size)) {
        m_state->call_error("draw_indexed_primitive: range past the end of a buffer");
        return GfxResult::invalid_call;
    }
    ++m_state->stats.draws;
    m_state->stats.primitives += primitive_count;
    return GfxResult::ok;
}

// Takes its vertices from the caller's memory, so no bound buffer is needed. The pointer is only
// tested for null and the data is not read. Because stream 0 is cleared on success, the next
// indexed draw needs a new set_stream_source; a refused call leaves the binding alone.
GfxResult HeadlessDevice::draw_primitive_up(PrimitiveType type, uint32_t primitive_count, const void* vertices,
                                            uint32_t stride)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->recording)
        m_state->record("draw_primitive_up", m_state->active_technique + " " + std::to_string(primitive_count));
    if (const GfxResult checked = check_draw("draw_primitive_up"); checked != GfxResult::ok)
        return checked;
    if (!vertices || stride == 0 || primitive_count == 0) {
        m_state->call_error("draw_primitive_up without vertices");
        return GfxResult::invalid_call;
    }
    // Drawing from memory unbinds stream 0, as on the original device.
    m_streams[0] = StreamBinding{0, 0, 0, m_streams[0].frequency};
    ++m_state->stats.draws;
    m_state->stats.primitives += primitive_count;
    (void)type;
    return GfxResult::ok;
}

// Opens a block for recording. Blocks do not nest, so a second begin before the end is refused and
// the open block keeps what it has.
GfxResult HeadlessDevice::begin_state_block()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_recording) {
        m_state->call_error("begin_state_block while recording");
        return GfxResult::invalid_call;
    }
    // Starts from an empty record, since the member may hold leftovers from a block that
    // end_state_block moved away or failed to create.
    m_recording_block = StateBlockRecord{};
    // Non-null means a block is open. This is separate from m_state->recording, which decides
    // whether calls are written to the record.
    m_recording = &m_recording_block;
    return GfxResult::ok;
}

GfxResult HeadlessDevice::end_state_block(StateBlockId& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    out = 0;
    if (!m_recording) {
        m_state->call_error("end_state_block without begin_state_block");
        return GfxResult::invalid_call;
    }
    // Cleared before the simulated fault is asked for, so the block is closed even if its creation
    // fails, and a new begin_state_block is accepted afterwards.
    m_recording = nullptr;
    if (const GfxResult fault = m_state->take_creation_fault(HeadlessObjectKind::state_block); fault != GfxResult::ok)
        return fault;
    out = ++m_next_id;
    m_state_blocks.emplace(out, std::move(m_recording_block));
    return GfxResult::ok;
}

// Writes the block's values over the current ones. States the block does not contain keep their
// values, and the block itself is unchanged, so it can be applied again.
GfxResult HeadlessDevice::apply_state_block(StateBlockId block)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->recording)
        m_state->record("apply_state_block", std::to_string(block));
    const auto found = m_state_blocks.find(block);
    // Also refused while a block is open, with the same message as for an unknown id.
    if (found == m_state_blocks.end() || m_recording) {
        m_state->call_error("apply_state_block: " + std::to_string(block) + " is not held");
        return GfxResult::invalid_call;
    }
    for (const auto& [state, value] : found->second.render_states)
        m_render_states[state] = value;
    // Sampler values are keyed by sampler and state together, so one state can differ between
    // samplers.
    for (const StateBlockRecord::Sampler& sampler : found->second.sampler_states)
        m_sampler_states[{sampler.sampler, sampler.state}] = sampler.value;
    return GfxResult::ok;
}

// Only the stored block goes away; values it has already applied stay in force.
void HeadlessDevice::release_state_block(StateBlockId block)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state_blocks.erase(block) == 0)
        m_state->call_error("release of state block " + std::to_string(block) + ", which is not held");
}

// Returns a copy made under the mutex, so later locks do not alter it. Since create_buffer refuses
// size 0, an empty result means that the buffer is not held.
std::vector<uint8_t> HeadlessDevice::vertex_buffer_bytes(VertexBufferId buffer) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const auto found = m_vertex_buffers.find(buffer);
    return found == m_vertex_buffers.end() ? std::vector<uint8_t>{} : found->second.bytes;
}

std::vector<uint8_t> HeadlessDevice::index_buffer_bytes(IndexBufferId buffer) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const auto found = m_index_buffers.find(buffer);
    return found == m_index_buffers.end() ? std::vector<uint8_t>{} : found->second.bytes;
}

// Counts vertex buffers alone, whereas stats.buffers_live covers both kinds together.
uint32_t HeadlessDevice::vertex_buffer_count() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return static_cast<uint32_t>(m_vertex_buffers.size());
}

uint32_t HeadlessDevice::index_buffer_count() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return static_cast<uint32_t>(m_index_buffers.size());
}

}  // namespace platform
