// The headless device's vertex and index buffers, vertex layouts, streams,
// draws and state blocks: the bookkeeping and its rules are the shared
// part's (device_bookkeeping.h); kept here are the faults tests inject,
// the call record, the pattern of discarded bytes and the counters.

#include <cstring>

#include "platform/gfx/headless/headless_device.h"
#include "platform/gfx/headless/headless_graphics_state.h"

namespace zyn::platform {
namespace {

// What discarded storage holds: a pattern, so that code reading back what it
// did not write sees something other than the old contents.
constexpr uint8_t kDiscardedByte = 0xCD;

}  // namespace

// Complaints raised inside m_book end up in the same list of call errors as those the device
// reports itself. The device's methods call m_book with the state's mutex already held, so nothing
// on this path may take that mutex again.
void HeadlessDevice::Misuse::report(const std::string& text) { m_state.call_error(text); }

namespace {

HeadlessObjectKind object_kind(BufferKind kind)
{
    return kind == BufferKind::vertex ? HeadlessObjectKind::vertex_buffer : HeadlessObjectKind::index_buffer;
}

}  // namespace

// Shared by both kinds of buffer; the caller holds the mutex and passes its own name as `call` for
// the record and the error texts. The order is record, check, injected fault, storage, so a
// refused call still shows in the record but leaves no buffer behind.
GfxResult HeadlessDevice::create_buffer(BufferKind kind, const BufferDesc& desc, uint32_t& out, const char* call)
{
    // Cleared before the first early return, so a failed creation leaves the caller with id 0 and
    // not a stale id.
    out = 0;
    m_state->record(call, std::to_string(desc.size));
    if (const GfxResult checked = m_book.check_new_buffer(kind, desc, call); checked != GfxResult::ok)
        return checked;
    // Asked only once the description has passed, so a test sees an injected failure on a call
    // that would otherwise have succeeded.
    if (const GfxResult fault = m_state->take_creation_fault(object_kind(kind)); fault != GfxResult::ok)
        return fault;
    DeviceBuffer buffer;
    buffer.desc = desc;
    // The storage has exactly desc.size bytes, all zero: a buffer of 64 bytes reads back as 64
    // zeros until something is written or discarded.
    buffer.bytes.assign(desc.size, 0);
    out = m_book.add_buffer(kind, std::move(buffer));
    // One counter serves both kinds. The destructor subtracts whatever buffers are left, so each
    // successful creation must be counted exactly once.
    ++m_state->stats.buffers_live;
    return GfxResult::ok;
}

void HeadlessDevice::release_buffer(BufferKind kind, uint32_t id, const char* call)
{
    m_state->record(call, std::to_string(id));
    // The counter goes down only when the bookkeeping confirms the release; a refused id would
    // otherwise push it below the real number of buffers.
    if (m_book.release_buffer(kind, id, call))
        --m_state->stats.buffers_live;
}

// Checks the range and flags through m_book, then lets an injected fault refuse the lock, and only
// then touches the contents. On failure `out` stays null and the bytes are as they were.
GfxResult HeadlessDevice::lock_buffer(BufferKind kind, uint32_t id, uint32_t offset, uint32_t size, uint32_t flags,
                                      void*& out, const char* call)
{
    out = nullptr;
    // The argument text is put together only while calls are being recorded, so an ordinary lock
    // does not pay for building strings.
    if (m_state->recording)
        m_state->record(call, std::to_string(id) + " " + std::to_string(offset) + " " + std::to_string(size) + " " +
                                  std::to_string(flags));
    DeviceBuffer* buffer = nullptr;
    if (const GfxResult checked = m_book.check_lock(kind, id, offset, size, flags, buffer, call);
        checked != GfxResult::ok)
        return checked;
    if (const GfxResult fault = m_state->take_lock_fault(object_kind(kind)); fault != GfxResult::ok) {
        // Counts injected failures only; a lock refused by check_lock returns earlier and appears
        // in neither counter.
        ++m_state->stats.failed_locks;
        return fault;
    }
    // Discarding overwrites the whole buffer, not just the locked range: locking 32 bytes at
    // offset 64 of a 256-byte buffer with this flag changes all 256. It has to happen before the
    // pointer is handed out, or it would wipe what the caller writes.
    if (flags & kLockDiscard)
        std::memset(buffer->bytes.data(), kDiscardedByte, buffer->bytes.size());
    ++m_state->stats.locks;
    out = m_book.lock_buffer_range(*buffer, offset, size, flags);
    return GfxResult::ok;
}

GfxResult HeadlessDevice::create_vertex_buffer(const BufferDesc& desc, VertexBufferId& out)
{
    // The public methods take the lock and the private helpers expect it held. A std::mutex cannot
    // be taken twice by one thread, so a public method must not call another one that locks.
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return create_buffer(BufferKind::vertex, desc, out, "create_vertex_buffer");
}

void HeadlessDevice::release_vertex_buffer(VertexBufferId buffer)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    release_buffer(BufferKind::vertex, buffer, "release_vertex_buffer");
}

GfxResult HeadlessDevice::lock_vertex_buffer(VertexBufferId buffer, uint32_t offset, uint32_t size, uint32_t flags,
                                             void*& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return lock_buffer(BufferKind::vertex, buffer, offset, size, flags, out, "lock_vertex_buffer");
}

GfxResult HeadlessDevice::unlock_vertex_buffer(VertexBufferId buffer)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // The bookkeeping answers with a bool, which becomes invalid_call when the unlock is refused.
    // Unlocks are not written to the call record, so a test matching locks against unlocks cannot
    // do it from there.
    return m_book.unlock_buffer(BufferKind::vertex, buffer, "unlock_vertex_buffer") ? GfxResult::ok
                                                                                    : GfxResult::invalid_call;
}

GfxResult HeadlessDevice::create_index_buffer(const BufferDesc& desc, IndexBufferId& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return create_buffer(BufferKind::index, desc, out, "create_index_buffer");
}

void HeadlessDevice::release_index_buffer(IndexBufferId buffer)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    release_buffer(BufferKind::index, buffer, "release_index_buffer");
}

GfxResult HeadlessDevice::lock_index_buffer(IndexBufferId buffer, uint32_t offset, uint32_t size, uint32_t flags,
                                            void*& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return lock_buffer(BufferKind::index, buffer, offset, size, flags, out, "lock_index_buffer");
}

GfxResult HeadlessDevice::unlock_index_buffer(IndexBufferId buffer)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_book.unlock_buffer(BufferKind::index, buffer, "unlock_index_buffer") ? GfxResult::ok
                                                                                  : GfxResult::invalid_call;
}

GfxResult HeadlessDevice::create_vertex_declaration(const std::vector<VertexElement>& elements,
                                                    VertexDeclarationId& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    out = 0;
    // Only the number of elements is recorded, so two different layouts of equal length look the
    // same in the record.
    m_state->record("create_vertex_declaration", std::to_string(elements.size()));
    if (const GfxResult checked = m_book.check_declaration(elements); checked != GfxResult::ok)
        return checked;
    // Follows the same order as create_buffer: the fault comes after the check and before anything
    // is added, so `out` is still 0 when it strikes.
    if (const GfxResult fault = m_state->take_creation_fault(HeadlessObjectKind::vertex_declaration);
        fault != GfxResult::ok)
        return fault;
    out = m_book.add_declaration(elements);
    return GfxResult::ok;
}

void HeadlessDevice::release_vertex_declaration(VertexDeclarationId declaration)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_book.release_declaration(declaration);
}

GfxResult HeadlessDevice::set_vertex_declaration(VertexDeclarationId declaration)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->recording)
        m_state->record("set_vertex_declaration", std::to_string(declaration));
    return m_book.set_declaration(declaration);
}

GfxResult HeadlessDevice::set_stream_source(uint32_t stream, VertexBufferId buffer, uint32_t offset, uint32_t stride)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Recorded before the bookkeeping judges the call, so refused calls appear too. Stream 0 with
    // buffer 7, offset 0 and stride 32 gives the text "0 7 0 32".
    if (m_state->recording)
        m_state->record("set_stream_source", std::to_string(stream) + " " + std::to_string(buffer) + " " +
                                                 std::to_string(offset) + " " + std::to_string(stride));
    return m_book.set_stream_source(stream, buffer, offset, stride);
}

GfxResult HeadlessDevice::set_stream_source_freq(uint32_t stream, uint32_t frequency)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->recording)
        m_state->record("set_stream_source_freq", std::to_string(stream) + " " + std::to_string(frequency));
    return m_book.set_stream_frequency(stream, frequency);
}

GfxResult HeadlessDevice::set_indices(IndexBufferId buffer)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->recording)
        m_state->record("set_indices", std::to_string(buffer));
    return m_book.set_indices(buffer);
}

// Nothing is drawn: a draw is a record entry, a check of the bindings and ranges, and two
// counters. The primitive type and min_index are checked but left out of the record.
GfxResult HeadlessDevice::draw_indexed_primitive(PrimitiveType type, int32_t base_vertex, uint32_t min_index,
                                                 uint32_t vertex_count, uint32_t start_index, uint32_t primitive_count)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->recording)
        m_state->record("draw_indexed_primitive", m_state->active_technique + " " + std::to_string(base_vertex) + " " +
                                                      std::to_string(vertex_count) + " " + std::to_string(start_index) +
                                                      " " + std::to_string(primitive_count));
    if (const GfxResult checked = m_book.check_indexed_draw(type, base_vertex, min_index, vertex_count, start_index,
                                                            primitive_count);
        checked != GfxResult::ok)
        return checked;
    ++m_state->stats.draws;
    // Adds the count as passed, whatever frequencies the streams have: two draws of 12 and 20
    // primitives add 2 to draws and 32 here.
    m_state->stats.primitives += primitive_count;
    return GfxResult::ok;
}

GfxResult HeadlessDevice::draw_primitive_up(PrimitiveType type, uint32_t primitive_count, const void* vertices,
                                            uint32_t stride)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->recording)
        m_state->record("draw_primitive_up", m_state->active_technique + " " + std::to_string(primitive_count));
    if (const GfxResult checked = m_book.check_draw("draw_primitive_up"); checked != GfxResult::ok)
        return checked;
    // The vertex data is tested for null but never read, so its contents and real length do not
    // matter here.
    if (!vertices || stride == 0 || primitive_count == 0) {
        m_book.misuse("draw_primitive_up without vertices");
        return GfxResult::invalid_call;
    }
    // A draw from the caller's own memory ends the binding of stream zero, so a later indexed draw
    // needs set_stream_source again. It comes after the checks, so a refused draw leaves the
    // binding alone.
    m_book.forget_stream_zero();
    ++m_state->stats.draws;
    m_state->stats.primitives += primitive_count;
    (void)type;
    return GfxResult::ok;
}

// From here until the block ends, set_render_state and set_sampler_state store into the block and
// leave the device's own values unchanged.
GfxResult HeadlessDevice::begin_state_block()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_book.begin_state_block();
}

GfxResult HeadlessDevice::end_state_block(StateBlockId& out)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    out = 0;
    if (const GfxResult checked = m_book.check_end_state_block(); checked != GfxResult::ok)
        return checked;
    if (const GfxResult fault = m_state->take_creation_fault(HeadlessObjectKind::state_block); fault != GfxResult::ok) {
        // The open block must be given up on a fault; if it stayed open, later state calls would
        // go on being stored in it and not reach the device.
        m_book.abandon_state_block();
        return fault;
    }
    out = m_book.end_state_block();
    return GfxResult::ok;
}

GfxResult HeadlessDevice::apply_state_block(StateBlockId block)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (m_state->recording)
        m_state->record("apply_state_block", std::to_string(block));
    const DeviceStateBlock* found = m_book.block_to_apply(block);
    if (!found)
        return GfxResult::invalid_call;
    // Writes the map directly, since set_render_state would take the mutex again. States the block
    // does not name keep their values: a block holding one state changes that one and no other.
    for (const auto& [state, value] : found->render_states)
        m_render_states[state] = value;
    // Keyed by sampler and state together, so the same state on two samplers is kept as two
    // separate values.
    for (const DeviceStateBlock::Sampler& sampler : found->sampler_states)
        m_sampler_states[{sampler.sampler, sampler.state}] = sampler.value;
    return GfxResult::ok;
}

void HeadlessDevice::release_state_block(StateBlockId block)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_book.release_state_block(block);
}

std::vector<uint8_t> HeadlessDevice::vertex_buffer_bytes(VertexBufferId buffer) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const DeviceBuffer* found = m_book.peek_buffer(BufferKind::vertex, buffer);
    // Returns a copy made under the lock, so the result stays valid after the buffer is written or
    // released. An unknown id gives an empty vector.
    return found ? found->bytes : std::vector<uint8_t>{};
}

std::vector<uint8_t> HeadlessDevice::index_buffer_bytes(IndexBufferId buffer) const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const DeviceBuffer* found = m_book.peek_buffer(BufferKind::index, buffer);
    return found ? found->bytes : std::vector<uint8_t>{};
}

uint32_t HeadlessDevice::vertex_buffer_count() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Counts this device's vertex buffers only, whereas stats.buffers_live mixes both kinds and
    // belongs to the shared backend state.
    return static_cast<uint32_t>(m_book.buffers(BufferKind::vertex).size());
}

uint32_t HeadlessDevice::index_buffer_count() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return static_cast<uint32_t>(m_book.buffers(BufferKind::index).size());
}

}  // namespace zyn::platform
