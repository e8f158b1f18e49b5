/*
 * Moves mesh data into shared device buffers in two steps: meshes are converted into one staging
 * area in system memory, then the finished range is copied under a single lock. Vertex and index
 * buffers share the fill algorithm, and a traits type supplies what differs between them. A mesh
 * slot remembers the buffer and device generations it was written under, and a mismatch makes the
 * mesh count as unwritten. The mesh list must be set up before a fill; when a fill answers
 * kBufferRestart, the buffer has grown and its list is empty, so the assignment has to be
 * repeated.
 */
#include "resources/renderer/gpu_buffer.h"

#include <cstring>

#include "config/application_settings.h"
#include "core/log/log.h"
#include "core/tasks/task_pool.h"
#include "graphics/render_device.h"
#include "platform/clock/clock.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/gpu_buffer_slots.h"

namespace zyn::resources {

BufferRetryPolicy& buffer_retry_policy()
{
    static BufferRetryPolicy policy;
    return policy;
}

// One area serves all buffers, so a converted range must reach the device before the next buffer's
// conversion starts.
std::vector<uint8_t>& buffer_conversion_area()
{
    static std::vector<uint8_t> area;
    return area;
}

namespace {

platform::GraphicsDevice& buffer_device() { return *graphics::render_device().device; }

// Never shrinks. Resizing can move the storage, so it must not run while conversion jobs still
// hold pointers into the area.
void grow_conversion_area(size_t bytes)
{
    std::vector<uint8_t>& area = buffer_conversion_area();
    if (area.size() < bytes)
        area.resize(bytes);
}

// Conversion jobs handed to the task pool write disjoint parts of the
// conversion area; the copy waits for all of them.
class ConversionBatch {
public:
    explicit ConversionBatch(bool threaded) : m_threaded(threaded)
    {
        if (m_threaded)
            core::task_pool().begin();
    }
    // Leaving the scope is the point where all jobs are done; the copy to the device relies on it.
    ~ConversionBatch()
    {
        if (m_threaded)
            core::task_pool().wait_all();
    }
    // A copy would wait for the same pool batch a second time.
    ConversionBatch(const ConversionBatch&) = delete;
    ConversionBatch& operator=(const ConversionBatch&) = delete;

private:
    bool m_threaded;
};

// Locks, retrying a bounded number of times; the last failure is returned.
template <class LockCall>
platform::GfxResult lock_with_retries(LockCall&& lock)
{
    const BufferRetryPolicy& policy = buffer_retry_policy();
    // Stays the answer when the policy allows no try at all.
    platform::GfxResult result = platform::GfxResult::fail;
    for (int32_t attempt = 0; attempt < policy.lock_tries; ++attempt) {
        result = lock();
        if (platform::gfx_succeeded(result))
            return result;
        // Also waits after the last failure: with the defaults, a lock that never succeeds sleeps
        // about 90 * 10 = 900 ms in all.
        if (policy.lock_wait_ms > 0)
            platform::sleep_milliseconds(policy.lock_wait_ms);
    }
    return result;
}

// Creates a device buffer of `capacity` elements, retrying; from the 21st
// failure on each try asks for `shrink` of the capacity before. Fatal
// after the policy's tries.
template <class CreateCall>
void create_with_retries(int32_t& capacity, double shrink, const char* what, CreateCall&& create)
{
    const BufferRetryPolicy& policy = buffer_retry_policy();
    for (int32_t failures = 0;;) {
        const platform::GfxResult result = create();
        if (platform::gfx_succeeded(result))
            return;
        if (++failures >= policy.create_tries)
            core::fatal_error("Unable to create %s buffer (%X)", what, platform::gfx_result_code(result));
        if (policy.create_wait_ms > 0)
            platform::sleep_milliseconds(policy.create_wait_ms);
        // The capacity is the caller's own variable, so the next call of create computes a smaller
        // size from it. An index buffer of 1000 asks for 750 after the 21st failure and 562 after
        // the 22nd.
        if (failures > 20)
            capacity = static_cast<int32_t>(capacity * shrink);
    }
}

}  // namespace

void GpuBufferState::discard_content()
{
    // Slots compare generations for equality, so this one step makes every range recorded for the
    // old content count as unwritten.
    ++generation;
    committed = write_position = frame_count = 0;
    meshes.clear();
}

// A count of 100 gives 132 and a count of 1000 gives 1250, so a slowly growing scene does not
// recreate the buffer each time a mesh is added.
int32_t GpuBufferState::grown_capacity(int32_t count) { return count + (count / 4 < 33 ? 32 : count / 4); }

// ---- vertex buffers ----

void VertexBuffer::create(bool force_dynamic, int32_t renderer_device_generation)
{
    // With no capacity there is no device buffer to make, but the state below is still reset.
    if (capacity > 0) {
        platform::BufferDesc desc;
        desc.usage = platform::kUsageWriteOnly | ((dynamic == 1 || force_dynamic) ? platform::kUsageDynamic : 0);
        create_with_retries(capacity, 0.95, "vertex", [&] {
            // Computed inside the callback because the capacity may have shrunk since the last
            // try.
            desc.size = static_cast<uint32_t>(stride) * static_cast<uint32_t>(capacity);
            return buffer_device().create_vertex_buffer(desc, buffer);
        });
        // Comes after the creation, so it uses the capacity that was really obtained.
        grow_conversion_area(static_cast<size_t>(stride) * static_cast<size_t>(capacity));
    }
    discard_content();
    device_generation = renderer_device_generation;
}

// The handle is cleared even when the device is already gone, so a second call does nothing.
void VertexBuffer::release_device_buffer()
{
    if (buffer != 0 && graphics::render_device().device)
        buffer_device().release_vertex_buffer(buffer);
    buffer = 0;
}

// The old device buffer is released first because create stores the new handle over the old one.
// The content is discarded here and again in create, so the generation rises by two, which does no
// harm since only equality counts. A static buffer that had been remade with dynamic usage gets
// static usage again.
void VertexBuffer::grow(int32_t vertex_count)
{
    capacity = grown_capacity(vertex_count);
    release_device_buffer();
    discard_content();
    create(false, device_generation);
}

// A mesh may stay where it is only if nothing about its place or data changed. Generations are
// counted per buffer and two buffers can show the same number, so the buffer index, the dynamic
// flag and the kind are compared as well. With nothing committed, everything must be written.
bool VertexBuffer::must_write(const VertexSlot& slot) const
{
    return !(committed > 0 && !slot.dirty && slot.buffer_index == slot.previous_buffer_index &&
             slot.buffer_generation == generation && slot.device_generation == device_generation &&
             slot.dynamic == slot.previous_dynamic && slot.kind == slot.previous_kind);
}

namespace {

// Converts the mesh at the vertex `base` of the conversion area and records
// where it went.
void convert_vertices(Mesh& mesh, const VertexBuffer& buffer, int32_t base)
{
    VertexSlot& slot = mesh.vertex_slot;
    slot.base_vertex = base;
    slot.buffer_generation = buffer.generation;
    slot.device_generation = buffer.device_generation;
    // The previous_ fields take the current values here, so a later move to another buffer or kind
    // shows up as a difference in must_write.
    slot.previous_buffer_index = slot.buffer_index;
    slot.previous_dynamic = slot.dynamic;
    slot.previous_kind = slot.kind;
    // Cleared before the data has reached the device; if the lock then fails, the raised buffer
    // generation is what gets the mesh written again.
    slot.dirty = false;
    uint8_t* target = buffer_conversion_area().data() + static_cast<size_t>(base) * static_cast<size_t>(buffer.stride);
    mesh.fill_vertex_buffer(target, buffer.kind, false);
}

int32_t vertex_count_of(const Mesh& mesh) { return static_cast<int32_t>(mesh.vertices.size()); }

}  // namespace

// ---- index buffers ----

void IndexBuffer::create(int32_t renderer_device_generation)
{
    if (capacity > 0) {
        platform::BufferDesc desc;
        desc.usage = platform::kUsageWriteOnly | platform::kUsageDynamic;
        desc.format = platform::PixelFormat::index16;
        create_with_retries(capacity, 0.75, "index", [&] {
            // Indices are 16 bits wide, hence two bytes each here, in the staging area and in the
            // fill.
            desc.size = 2u * static_cast<uint32_t>(capacity);
            return buffer_device().create_index_buffer(desc, buffer);
        });
        grow_conversion_area(2u * static_cast<size_t>(capacity));
    }
    discard_content();
    device_generation = renderer_device_generation;
}

void IndexBuffer::release_device_buffer()
{
    if (buffer != 0 && graphics::render_device().device)
        buffer_device().release_index_buffer(buffer);
    buffer = 0;
}

// Works as VertexBuffer::grow does: the mesh list is emptied, so the caller must assign again.
void IndexBuffer::grow(int32_t index_count)
{
    capacity = grown_capacity(index_count);
    release_device_buffer();
    discard_content();
    create(device_generation);
}

// No buffer index is compared: there is one static and one dynamic index buffer, and the dynamic
// flag tells them apart.
bool IndexBuffer::must_write(const IndexSlot& slot) const
{
    return !(committed > 0 && !slot.dirty && slot.buffer_generation == generation &&
             slot.device_generation == device_generation && slot.dynamic == slot.previous_dynamic);
}

namespace {

int32_t index_count_of(const Mesh& mesh) { return 3 * static_cast<int32_t>(mesh.faces.size()); }

void convert_indices(Mesh& mesh, const IndexBuffer& buffer, int32_t start)
{
    IndexSlot& slot = mesh.index_slot;
    slot.start_index = start;
    slot.buffer_generation = buffer.generation;
    slot.device_generation = buffer.device_generation;
    slot.previous_dynamic = slot.dynamic;
    slot.dirty = false;
    mesh.fill_index_buffer(buffer_conversion_area().data() + 2u * static_cast<size_t>(start), false);
}

}  // namespace

// ---- filling, the same for both kinds ----

namespace {

// What a fill needs to know of each kind of buffer.
template <class Buffer>
struct FillTraits;

template <>
struct FillTraits<VertexBuffer> {
    static constexpr uint32_t kAppendLockFlags = 0;
    static bool threaded() { return config::settings::threads.bThreadedVertexBufferWrites; }
    static int32_t count_of(const Mesh& mesh) { return vertex_count_of(mesh); }
    static size_t element_bytes(const VertexBuffer& buffer) { return static_cast<size_t>(buffer.stride); }
    static bool must_write(const VertexBuffer& buffer, const Mesh& mesh) { return buffer.must_write(mesh.vertex_slot); }
    static void convert(Mesh& mesh, const VertexBuffer& buffer, int32_t base) { convert_vertices(mesh, buffer, base); }
    // What a static append writes: everything reserved past the committed part.
    static int32_t pending(const VertexBuffer& buffer, int32_t) { return buffer.write_position - buffer.committed; }
    static bool has_room(const VertexBuffer& buffer, int32_t) { return buffer.write_position < buffer.capacity; }
    static platform::GfxResult lock(VertexBuffer& buffer, uint32_t offset, uint32_t size, uint32_t flags, void*& out)
    {
        return buffer_device().lock_vertex_buffer(buffer.buffer, offset, size, flags, out);
    }
    static void unlock(VertexBuffer& buffer) { (void)buffer_device().unlock_vertex_buffer(buffer.buffer); }
    // A static buffer that cannot be locked is made again with dynamic usage.
    static void after_lock_failure(VertexBuffer& buffer)
    {
        // The slots were already marked as written by the conversion; the new generation undoes
        // that.
        ++buffer.generation;
        if (buffer.dynamic == 0) {
            buffer.release_device_buffer();
            buffer.create(true, buffer.device_generation);
        }
    }
};

template <>
struct FillTraits<IndexBuffer> {
    // Index buffers are created with dynamic usage, so an append can promise to leave the indices
    // already there alone. Static vertex buffers normally lack that usage and append with a plain
    // lock.
    static constexpr uint32_t kAppendLockFlags = platform::kLockNoOverwrite;
    static bool threaded() { return config::settings::threads.bThreadedIndexBufferWrites; }
    static int32_t count_of(const Mesh& mesh) { return index_count_of(mesh); }
    static size_t element_bytes(const IndexBuffer&) { return 2; }
    static bool must_write(const IndexBuffer& buffer, const Mesh& mesh) { return buffer.must_write(mesh.index_slot); }
    static void convert(Mesh& mesh, const IndexBuffer& buffer, int32_t start) { convert_indices(mesh, buffer, start); }
    static int32_t pending(const IndexBuffer&, int32_t to_write) { return to_write; }
    static bool has_room(const IndexBuffer& buffer, int32_t to_write)
    {
        // An append that would fill the buffer exactly counts as no room: with capacity 1000 and
        // 900 committed, 100 more indices cause a full rewrite.
        return buffer.committed + to_write < buffer.capacity;
    }
    static platform::GfxResult lock(IndexBuffer& buffer, uint32_t offset, uint32_t size, uint32_t flags, void*& out)
    {
        return buffer_device().lock_index_buffer(buffer.buffer, offset, size, flags, out);
    }
    static void unlock(IndexBuffer& buffer) { (void)buffer_device().unlock_index_buffer(buffer.buffer); }
    // Needs no new buffer, unlike the vertex case, since the usage is dynamic from the start.
    static void after_lock_failure(IndexBuffer& buffer) { ++buffer.generation; }
};

// Dynamic buffers: everything, every frame, with a discard lock. Static
// buffers: only the meshes that must be written, appended after the
// committed part; when the buffer is full, everything again from the start.
template <class Buffer>
uint32_t fill_buffer(Buffer& buffer)
{
    using Traits = FillTraits<Buffer>;
    const size_t element_bytes = Traits::element_bytes(buffer);
    // Packs the meshes one after another in list order, starting at base. With 500 elements
    // committed and changed meshes of 30 and 20, they land at 500 and 530; meshes skipped as
    // unchanged keep their old place and take no space.
    auto convert = [&](int32_t base, bool only_changed) {
        ConversionBatch batch(Traits::threaded());
        for (Mesh* mesh : buffer.meshes) {
            if (only_changed && !Traits::must_write(buffer, *mesh))
                continue;
            Traits::convert(*mesh, buffer, base);
            base += Traits::count_of(*mesh);
        }
    };
    auto copy_to_device = [&](int32_t first, int32_t count, uint32_t flags) -> uint32_t {
        const uint32_t offset = static_cast<uint32_t>(static_cast<size_t>(first) * element_bytes);
        const uint32_t size = static_cast<uint32_t>(static_cast<size_t>(count) * element_bytes);
        void* data = nullptr;
        const platform::GfxResult result = lock_with_retries(
            [&] { return Traits::lock(buffer, offset, size, flags, data); });
        if (!platform::gfx_succeeded(result)) {
            Traits::after_lock_failure(buffer);
            return platform::gfx_result_code(result);
        }
        // The staging area and the device buffer share one layout, so a single byte offset serves
        // both: element 100 at 32 bytes each starts at byte 3200 in either.
        std::memcpy(data, buffer_conversion_area().data() + offset, size);
        Traits::unlock(buffer);
        return 0;
    };
    auto rewrite_all = [&](int32_t total) -> uint32_t {
        convert(0, false);
        return copy_to_device(0, total, platform::kLockDiscard);
    };

    int32_t total = 0;
    int32_t to_write = 0;
    // Must run before any conversion, because converting a mesh updates its slot and must_write
    // would then no longer report it.
    for (const Mesh* mesh : buffer.meshes) {
        total += Traits::count_of(*mesh);
        if (Traits::must_write(buffer, *mesh))
            to_write += Traits::count_of(*mesh);
    }
    if (buffer.dynamic == 1) {
        if (total == 0)
            return 0;
        // Growing empties the mesh list, so nothing can be written in this call and the caller has
        // to start over.
        if (buffer.capacity < total) {
            buffer.grow(total);
            return kBufferRestart;
        }
        return rewrite_all(total);
    }
    if (to_write == 0)
        return 0;
    const int32_t pending = Traits::pending(buffer, to_write);
    if (pending == 0)
        return 0;
    if (Traits::has_room(buffer, to_write)) {
        convert(buffer.committed, true);
        const uint32_t result = copy_to_device(buffer.committed, pending, Traits::kAppendLockFlags);
        // Advances only after a successful copy, so committed never covers data that did not reach
        // the device.
        if (result == 0)
            buffer.committed += pending;
        return result;
    }
    // Raised before the rewrite so that the listed meshes are stamped with the new number, while
    // meshes not in the list, whose old ranges are about to be overwritten, no longer match.
    ++buffer.generation;
    // Only the listed meshes have to fit. With capacity 1000, 900 committed and 600 listed, the
    // 600 are packed again from 0 and the ranges of unlisted meshes are given up.
    if (total > buffer.capacity) {
        buffer.grow(total);
        return kBufferRestart;
    }
    const uint32_t result = rewrite_all(total);
    // Both counts move to the end of the packed data, so the next reservation and append start
    // right behind it.
    if (result == 0)
        buffer.committed = buffer.write_position = total;
    return result;
}

}  // namespace

uint32_t VertexBuffer::fill() { return fill_buffer(*this); }
uint32_t IndexBuffer::fill() { return fill_buffer(*this); }

}  // namespace zyn::resources
