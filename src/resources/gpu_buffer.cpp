/*
 * Packs the geometry of many meshes into shared device buffers. A fill converts meshes into one
 * CPU-side area at the offsets they will have on the device, then locks the buffer and copies that
 * range. Buffers with dynamic set to 1 are rewritten whole, the others append after `committed`
 * and start over when full. Generation numbers stamped into the mesh slots tell whether a mesh's
 * data is still in place. When a fill returns kBufferRestart the buffer was regrown and its mesh
 * list emptied, so the meshes must be added again before the next fill.
 */
#include "resources/gpu_buffer.h"

#include <cstring>

#include "config/application_settings.h"
#include "core/log.h"
#include "core/task_pool.h"
#include "graphics/render_device.h"
#include "platform/clock/clock.h"
#include "resources/gpu_buffer_slots.h"
#include "resources/mesh.h"

BufferRetryPolicy& buffer_retry_policy()
{
    static BufferRetryPolicy policy;
    return policy;
}

// One area serves vertex and index buffers alike, so a fill must finish its copy before another
// fill starts converting.
std::vector<uint8_t>& buffer_conversion_area()
{
    static std::vector<uint8_t> area;
    return area;
}

namespace {

platform::GraphicsDevice& device() { return *render_device().device; }

void grow_conversion_area(size_t bytes)
{
    // The area only grows, to fit the largest buffer created. A resize may move the storage, so
    // pointers into it must not be kept across a create().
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
            task_pool().begin();
    }
    ~ConversionBatch()
    {
        // The destructor is the waiting point, which is why callers close the batch's scope before
        // they copy. A batch still open at the copy would let it read half-written data.
        if (m_threaded)
            task_pool().wait_all();
    }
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
    // With lock_tries at 0 or below the lock is never attempted and this failure is returned.
    platform::GfxResult result = platform::GfxResult::fail;
    for (int32_t attempt = 0; attempt < policy.lock_tries; ++attempt) {
        result = lock();
        if (platform::gfx_succeeded(result))
            return result;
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
            fatal_error("Unable to create %s buffer (%X)", what, platform::gfx_result_code(result));
        if (policy.create_wait_ms > 0)
            platform::sleep_milliseconds(policy.create_wait_ms);
        // `capacity` is the caller's own field, so the reduced value stays in the buffer and
        // `create` must work out its size anew on each call. With a shrink of 0.75, 1000 elements
        // become 750 after the 21st failure and 562 after the 22nd.
        if (failures > 20)
            capacity = static_cast<int32_t>(capacity * shrink);
    }
}

}  // namespace

void GpuBufferState::discard_content()
{
    // Raising the generation makes the slots stamped earlier stale without visiting their meshes.
    ++generation;
    committed = write_position = frame_count = 0;
    meshes.clear();
}

// Adds a quarter as headroom, but at least 32 elements: 100 gives 132, 200 gives 250.
int32_t GpuBufferState::grown_capacity(int32_t count) { return count + (count / 4 < 33 ? 32 : count / 4); }

// ---- vertex buffers ----

void VertexBuffer::create(bool force_dynamic, int32_t renderer_device_generation)
{
    // A buffer with no capacity gets no device object, yet its counters and device generation are
    // still set below.
    if (capacity > 0) {
        platform::BufferDesc desc;
        desc.usage = platform::kUsageWriteOnly | ((dynamic == 1 || force_dynamic) ? platform::kUsageDynamic : 0);
        create_with_retries(capacity, 0.95, "vertex", [&] {
            desc.size = static_cast<uint32_t>(stride) * static_cast<uint32_t>(capacity);
            return device().create_vertex_buffer(desc, buffer);
        });
        // Sized after creation because the retries may have lowered the capacity.
        grow_conversion_area(static_cast<size_t>(stride) * static_cast<size_t>(capacity));
    }
    discard_content();
    device_generation = renderer_device_generation;
}

void VertexBuffer::release_device_buffer()
{
    if (buffer != 0 && render_device().device)
        device().release_vertex_buffer(buffer);
    // The handle is cleared even when the device is gone, so a repeated release does nothing.
    buffer = 0;
}

void VertexBuffer::grow(int32_t vertex_count)
{
    // The capacity must be set before create(), which reads it. create() discards the content once
    // more, so the generation rises by two; that is harmless because generations are only compared
    // for equality.
    capacity = grown_capacity(vertex_count);
    release_device_buffer();
    discard_content();
    create(false, device_generation);
}

bool VertexBuffer::must_write(const VertexSlot& slot) const
{
    // The data counts as present only if the mesh is unchanged, still belongs to the same buffer,
    // usage and kind, and was written under the current generations. A slot stamped with
    // generation 4 is written again once the buffer reaches 5.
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
    // The slot is stamped as current before the data reaches the device. A failed copy therefore
    // has to raise the buffer's generation, or must_write() would take the missing data for
    // present.
    slot.base_vertex = base;
    slot.buffer_generation = buffer.generation;
    slot.device_generation = buffer.device_generation;
    slot.previous_buffer_index = slot.buffer_index;
    slot.previous_dynamic = slot.dynamic;
    slot.previous_kind = slot.kind;
    slot.dirty = false;
    uint8_t* target = buffer_conversion_area().data() + static_cast<size_t>(base) * static_cast<size_t>(buffer.stride);
    mesh.fill_vertex_buffer(target, buffer.kind, false);
}

int32_t vertex_count_of(const Mesh& mesh) { return static_cast<int32_t>(mesh.vertices.size()); }

}  // namespace

// Returns 0 on success or when there is nothing to write, kBufferRestart after regrowing, and
// otherwise the code of the failed lock.
uint32_t VertexBuffer::fill()
{
    const bool threaded = settings::threads.bThreadedVertexBufferWrites;
    auto copy_to_device = [&](uint32_t offset_vertices, uint32_t vertex_count, uint32_t flags) -> uint32_t {
        // The same byte offset is used in the conversion area and in the device buffer. Vertex 100
        // with a stride of 32 lies at byte 3200 in both.
        const uint32_t offset = offset_vertices * static_cast<uint32_t>(stride);
        const uint32_t size = vertex_count * static_cast<uint32_t>(stride);
        void* data = nullptr;
        const platform::GfxResult result =
            lock_with_retries([&] { return device().lock_vertex_buffer(buffer, offset, size, flags, data); });
        if (!platform::gfx_succeeded(result)) {
            // A static buffer that cannot be locked is made again with dynamic usage.
            if (dynamic == 0) {
                // The old buffer is released first because create() overwrites the handle.
                // create() also empties the mesh list, while `dynamic` stays 0, so later fills
                // still append.
                release_device_buffer();
                ++generation;
                create(true, device_generation);
            } else {
                ++generation;
            }
            return platform::gfx_result_code(result);
        }
        std::memcpy(data, buffer_conversion_area().data() + offset, size);
        (void)device().unlock_vertex_buffer(buffer);
        return 0;
    };

    if (dynamic == 1) {
        int32_t total = 0;
        for (const Mesh* mesh : meshes)
            total += vertex_count_of(*mesh);
        if (total == 0)
            return 0;
        // An exact fit is enough here; only a larger total regrows the buffer.
        if (capacity < total) {
            grow(total);
            return kBufferRestart;
        }
        {
            ConversionBatch batch(threaded);
            int32_t base = 0;
            for (Mesh* mesh : meshes) {
                convert_vertices(*mesh, *this, base);
                base += vertex_count_of(*mesh);
            }
        }
        return copy_to_device(0, static_cast<uint32_t>(total), platform::kLockDiscard);
    }

    if (meshes.empty())
        return 0;
    // Meshes whose data is still in place keep their range and are left out of the append.
    int32_t to_write = 0;
    for (const Mesh* mesh : meshes) {
        if (must_write(mesh->vertex_slot))
            to_write += vertex_count_of(*mesh);
    }
    if (to_write == 0)
        return 0;
    // The copied range runs from committed to write_position: 300 and 500 give 200 vertices
    // starting at vertex 300.
    const int32_t pending = write_position - committed;
    if (pending == 0)
        return 0;
    // A range that would end exactly at the capacity takes the rewrite below instead.
    if (write_position < capacity) {
        {
            ConversionBatch batch(threaded);
            int32_t base = committed;
            for (Mesh* mesh : meshes) {
                if (!must_write(mesh->vertex_slot))
                    continue;
                convert_vertices(*mesh, *this, base);
                base += vertex_count_of(*mesh);
            }
        }
        const uint32_t result = copy_to_device(static_cast<uint32_t>(committed), static_cast<uint32_t>(pending), 0);
        // Advanced only on success, so data that never arrived is not counted as present.
        if (result == 0)
            committed += pending;
        return result;
    }
    // Full: everything this frame draws is written again from the start.
    ++generation;
    // With the generation already raised, meshes outside this list become stale too, which they
    // must since their ranges are about to be overwritten.
    int32_t total = 0;
    for (const Mesh* mesh : meshes)
        total += vertex_count_of(*mesh);
    if (total > capacity) {
        grow(total);
        return kBufferRestart;
    }
    {
        ConversionBatch batch(threaded);
        int32_t base = 0;
        for (Mesh* mesh : meshes) {
            convert_vertices(*mesh, *this, base);
            base += vertex_count_of(*mesh);
        }
    }
    const uint32_t result = copy_to_device(0, static_cast<uint32_t>(total), platform::kLockDiscard);
    // Both counters move to the end of the rewritten data, so the next append starts behind it.
    if (result == 0)
        committed = write_position = total;
    return result;
}

// ---- index buffers ----

void IndexBuffer::create(int32_t renderer_device_generation)
{
    if (capacity > 0) {
        platform::BufferDesc desc;
        // Index buffers are created with dynamic usage whatever `dynamic` says, so there is no
        // forced variant as for vertices.
        desc.usage = platform::kUsageWriteOnly | platform::kUsageDynamic;
        desc.format = platform::PixelFormat::index16;
        create_with_retries(capacity, 0.75, "index", [&] {
            desc.size = 2u * static_cast<uint32_t>(capacity);
            return device().create_index_buffer(desc, buffer);
        });
        grow_conversion_area(2u * static_cast<size_t>(capacity));
    }
    discard_content();
    device_generation = renderer_device_generation;
}

void IndexBuffer::release_device_buffer()
{
    if (buffer != 0 && render_device().device)
        device().release_index_buffer(buffer);
    buffer = 0;
}

void IndexBuffer::grow(int32_t index_count)
{
    capacity = grown_capacity(index_count);
    release_device_buffer();
    discard_content();
    create(device_generation);
}

bool IndexBuffer::must_write(const IndexSlot& slot) const
{
    // Unlike the vertex check, this one compares neither buffer index nor kind.
    return !(committed > 0 && !slot.dirty && slot.buffer_generation == generation &&
             slot.device_generation == device_generation && slot.dynamic == slot.previous_dynamic);
}

namespace {

int32_t index_count_of(const Mesh& mesh) { return 3 * static_cast<int32_t>(mesh.faces.size()); }

void convert_indices(Mesh& mesh, const IndexBuffer& buffer, int32_t start)
{
    IndexSlot& slot = mesh.index_slot;
    // `start` counts indices, not bytes: index 300 is written at byte 600. As with vertices, the
    // stamp comes before the copy.
    slot.start_index = start;
    slot.buffer_generation = buffer.generation;
    slot.device_generation = buffer.device_generation;
    slot.previous_dynamic = slot.dynamic;
    slot.dirty = false;
    mesh.fill_index_buffer(buffer_conversion_area().data() + 2u * static_cast<size_t>(start), false);
}

}  // namespace

uint32_t IndexBuffer::fill()
{
    const bool threaded = settings::threads.bThreadedIndexBufferWrites;
    auto copy_to_device = [&](uint32_t first, uint32_t count, uint32_t flags) -> uint32_t {
        void* data = nullptr;
        const platform::GfxResult result = lock_with_retries(
            [&] { return device().lock_index_buffer(buffer, 2u * first, 2u * count, flags, data); });
        if (!platform::gfx_succeeded(result)) {
            // The converted slots already carry the old generation, so raising it has them written
            // again by a later fill.
            ++generation;
            return platform::gfx_result_code(result);
        }
        std::memcpy(data, buffer_conversion_area().data() + 2u * first, 2u * count);
        (void)device().unlock_index_buffer(buffer);
        return 0;
    };
    // Lays the listed meshes out from index 0. The discard flag lets the driver hand out fresh
    // memory instead of waiting for draws that still use the old content.
    auto write_all = [&](int32_t total) -> uint32_t {
        {
            ConversionBatch batch(threaded);
            int32_t start = 0;
            for (Mesh* mesh : meshes) {
                convert_indices(*mesh, *this, start);
                start += index_count_of(*mesh);
            }
        }
        return copy_to_device(0, static_cast<uint32_t>(total), platform::kLockDiscard);
    };

    int32_t total = 0;
    for (const Mesh* mesh : meshes)
        total += index_count_of(*mesh);
    if (dynamic == 1) {
        if (total == 0)
            return 0;
        if (capacity < total) {
            grow(total);
            return kBufferRestart;
        }
        return write_all(total);
    }
    // The amount to append is summed from the stale meshes themselves, not taken from
    // write_position.
    int32_t pending = 0;
    for (const Mesh* mesh : meshes) {
        if (must_write(mesh->index_slot))
            pending += index_count_of(*mesh);
    }
    if (pending == 0)
        return 0;
    // The comparison is strict: 600 committed plus 300 pending in a capacity of 900 leads to a
    // full rewrite.
    if (committed + pending < capacity) {
        {
            ConversionBatch batch(threaded);
            int32_t start = committed;
            for (Mesh* mesh : meshes) {
                if (!must_write(mesh->index_slot))
                    continue;
                convert_indices(*mesh, *this, start);
                start += index_count_of(*mesh);
            }
        }
        // The no-overwrite flag promises that indices already in use are left alone, which holds
        // because the range starts at committed.
        const uint32_t result =
            copy_to_device(static_cast<uint32_t>(committed), static_cast<uint32_t>(pending), platform::kLockNoOverwrite);
        if (result == 0)
            committed += pending;
        return result;
    }
    // Raised before write_all() so that the slots are stamped with the new generation.
    ++generation;
    if (total > capacity) {
        grow(total);
        return kBufferRestart;
    }
    const uint32_t result = write_all(total);
    if (result == 0)
        committed = write_position = total;
    return result;
}
