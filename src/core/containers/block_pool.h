#pragma once
// BlockPool: the container of records created and destroyed while the game
// runs (the mission's agents, missiles, mission objects and entity fades,
// the campaign's map events and parties), each addressed by a small integer
// id, its index. Elements live in blocks of 16
// that never move, so an element's address holds for the pool's life; ids
// are reused from a stack of free ids. Scripts, network events and other
// records keep ids, never pointers past a frame.
//
// Id i lives in block i >> 4 at place i & 15. A fresh block pushes its ids
// in ascending order, so the stack hands its highest id out first: an empty
// pool gives 15, 14, ..., 0, then 31, ..., 16. A freed id is the next one
// handed out.
//
// Iteration over the live ids, ascending:
//   for (int32_t id = pool.first_live_index(); id < pool.count_in_use(); pool.next_live_index(id)) ...
//
// Savegame form (write / read), little-endian i32 fields:
//   i32 n + 1   n the highest live slot (-1 when none)
//   i32 0
//   n + 1 times: live slot  i32 1, i32 0, the element's record
//                free slot  i32 0
// Reading puts every element back in the slot it was written from.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/files/file_stream.h"
#include "core/log/log.h"

namespace zyn::core {

// The base of every pooled record: the live flag and the element's own id,
// before the fields of the derived record.
class PoolElement {
public:
    PoolElement() = default;
    virtual ~PoolElement() = default;
    PoolElement(const PoolElement&) = delete;
    PoolElement& operator=(const PoolElement&) = delete;

    // The pool's hand-out hook: runs every time the slot is handed out; the
    // id stays. (Named apart from the records' own reset, the agent's spawn
    // reset, which the spawning code calls itself.)
    virtual void on_allocate() {}

    int32_t live = 0;   // 1 while in use (the party table marks a removed party 2 until its purge)
    int32_t index = 0;  // the element's id, written when its block is made
};

template <class T>
class BlockPool {
public:
    static constexpr int32_t kBlockShift = 4;
    static constexpr int32_t kBlockSize = 1 << kBlockShift;
    static constexpr int32_t kScanAhead = 6;   // slots a walk over the ids asks ahead
    static constexpr int32_t kCacheLine = 64;  // bytes

    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;

    // Grows the pool by one block of 16 free elements.
    void add_block()
    {
        m_blocks.push_back(std::make_unique<T[]>(kBlockSize));
        T* block = m_blocks.back().get();
        for (int32_t k = 0; k < kBlockSize; ++k) {
            block[k].live = 0;
            block[k].index = m_capacity + k;
            m_free.push_back(m_capacity + k);
        }
        m_capacity += kBlockSize;
    }

    // A free slot, live and reset; a block is added when none is free.
    int32_t allocate()
    {
        if (m_free.empty())
            add_block();
        const int32_t id = m_free.back();
        m_free.pop_back();
        take(id);
        return id;
    }

    // Exactly that slot (network clients mirror the server's ids), growing
    // the pool as needed. An id that is already live stays live and is
    // reset. False for a negative id, which names no slot.
    [[nodiscard]] bool allocate_at(int32_t id)
    {
        if (id < 0)
            return false;
        while (id >= m_capacity)
            add_block();
        for (auto it = m_free.begin(); it != m_free.end(); ++it) {
            if (*it == id) {
                m_free.erase(it);
                break;
            }
        }
        take(id);
        return true;
    }

    // Returns a live slot to the pool. An id that is not live is refused
    // (false): pushing it would put it on the stack twice, and it would
    // later be handed out to two owners at once.
    [[nodiscard]] bool free(int32_t id)
    {
        if (!is_live(id))
            return false;
        get(id).live = 0;
        m_free.push_back(id);
        if (id == m_count - 1) {
            int32_t highest = m_capacity - 1;
            while (highest >= 0 && !get(highest).live)
                --highest;
            m_count = highest + 1;
        }
        return true;
    }

    // Frees every slot at once; blocks and element contents stay until
    // each slot's next hand-out resets it.
    void clear()
    {
        m_free.clear();
        for (int32_t id = 0; id < m_capacity; ++id) {
            get(id).live = 0;
            m_free.push_back(id);
        }
        m_count = 0;
    }

    // Destroys every element and block; the pool is empty and holds no memory.
    void destroy()
    {
        m_blocks.clear();
        m_blocks.shrink_to_fit();
        m_free.clear();
        m_free.shrink_to_fit();
        m_count = 0;
        m_capacity = 0;
    }

    // The savegame form above; `write_record(stream, element)` writes one
    // live element's record.
    template <class WriteRecord>
    void write(FileStreamBase& stream, WriteRecord&& write_record) const
    {
        int32_t highest = m_count - 1;
        while (highest >= 0 && !get(highest).live)
            --highest;
        stream.write_int(highest + 1);
        stream.write_int(0);
        for (int32_t id = 0; id <= highest; ++id) {
            const T& element = get(id);
            if (element.live) {
                stream.write_int(kLive);
                stream.write_int(0);
                write_record(stream, element);
            } else {
                stream.write_int(0);
            }
        }
    }

    // Reads the savegame form into a cleared pool: slot i of the file is
    // slot i here, its hand-out hook run before `read_record(stream,
    // element)` (false: the record is refused) fills it. The free slots
    // below the file's count are handed out first, highest first; slots
    // above it stay unused until blocks beyond them are needed. False, with
    // one log line naming `what`, for a slot count outside 0..max_slots or
    // beyond what the rest of the stream holds, a live flag other than 0 and 1, a refused record or a short stream;
    // the slots read so far stay.
    template <class ReadRecord>
    [[nodiscard]] bool read(FileStreamBase& stream, const char* what, int32_t max_slots, ReadRecord&& read_record)
    {
        clear();
        int32_t slots = 0;
        int32_t ignored = 0;
        stream.read_int(slots);
        stream.read_int(ignored);
        if (!stream.is_ok() || slots < 0 || slots > max_slots) {
            log_warning("%s: %d slots, outside 0..%d", what, slots, max_slots);
            return false;
        }
        // Every slot takes at least its live flag in the stream: a count
        // the rest of the stream cannot hold grows no blocks.
        const EngineString& bytes = stream.get_buffer();
        if (static_cast<int64_t>(slots) * kSlotBytes >
            static_cast<int64_t>(bytes.get_length()) - bytes.get_read_pos()) {
            log_warning("%s: %d slots, more than the rest of the stream holds", what, slots);
            return false;
        }
        while (m_capacity < slots)
            add_block();
        for (int32_t id = 0; id < m_capacity; ++id)
            get(id).live = 0;
        m_count = 0;
        m_free.clear();
        for (int32_t id = 0; id < slots; ++id) {
            int32_t live = 0;
            stream.read_int(live);
            if (!stream.is_ok() || (live != 0 && live != kLive)) {
                log_warning("%s: slot %d: live flag %d is neither 0 nor 1", what, id, live);
                return false;
            }
            T& element = get(id);
            if (live == 0) {
                m_free.push_back(id);
                continue;
            }
            element.live = kLive;
            m_count = id + 1;
            element.on_allocate();
            stream.read_int(ignored);
            if (!read_record(stream, element) || !stream.is_ok()) {
                log_warning("%s: slot %d: the record is cut short or refused", what, id);
                return false;
            }
        }
        return true;
    }

    // No check: the caller keeps 0 <= id < capacity.
    [[nodiscard]] T& get(int32_t id)
    {
        return m_blocks[static_cast<size_t>(id >> kBlockShift)][static_cast<size_t>(id & (kBlockSize - 1))];
    }
    [[nodiscard]] const T& get(int32_t id) const
    {
        return m_blocks[static_cast<size_t>(id >> kBlockShift)][static_cast<size_t>(id & (kBlockSize - 1))];
    }

    [[nodiscard]] bool is_live(int32_t id) const { return id >= 0 && id < m_capacity && get(id).live != 0; }

    // The smallest live id, or count_in_use() when none is live.
    [[nodiscard]] int32_t first_live_index() const
    {
        if (m_count < 1)
            return 0;
        int32_t id = 0;
        while (id < m_count && !get(id).live)
            ++id;
        return id;
    }
    // The next live id above `id`, stored in `id` and returned; count_in_use() at the end.
    int32_t next_live_index(int32_t& id) const
    {
        ++id;
        while (id < m_count && !get(id).live)
            ++id;
        ask_ahead(id + kScanAhead);
        return id;
    }

    // Records as large as an agent lie pages apart, where the processor
    // cannot guess the next one a walk over the ids reads: each step asks
    // for the head of the record a few slots on (its live flag and the
    // fields the searches read first), so it is there when the walk
    // arrives. Reading nothing and changing nothing, it leaves every walk's
    // result as it was.
    void ask_ahead(int32_t id) const
    {
        if (id >= m_count)
            return;
        const auto* head = reinterpret_cast<const char*>(&get(id));
        __builtin_prefetch(head);
        __builtin_prefetch(head + kCacheLine);
    }

    // The free ids, the next one handed out last. A savegame that must go on
    // exactly as the running game would keeps this order.
    [[nodiscard]] const std::vector<int32_t>& free_ids() const { return m_free; }
    // Makes the pool one of `capacity` slots whose free stack is `ids`:
    // it grows to that capacity, or lets go of its blocks beyond it, so it
    // hands out exactly what such a pool would. False, changing nothing,
    // unless the capacity is whole blocks, `ids` names every slot below it
    // that is not live exactly once and no slot above it is live.
    [[nodiscard]] bool restore_free_ids(const std::vector<int32_t>& ids, int32_t capacity)
    {
        if (capacity < 0 || capacity % kBlockSize != 0)
            return false;
        std::vector<uint8_t> named(static_cast<size_t>(capacity), 0);
        for (const int32_t id : ids) {
            if (id < 0 || id >= capacity || named[static_cast<size_t>(id)] || is_live(id))
                return false;
            named[static_cast<size_t>(id)] = 1;
        }
        int32_t not_live = 0;
        for (int32_t id = 0; id < capacity; ++id)
            not_live += is_live(id) ? 0 : 1;
        for (int32_t id = capacity; id < m_capacity; ++id)
            if (is_live(id))
                return false;
        if (not_live != static_cast<int32_t>(ids.size()))
            return false;
        while (m_capacity < capacity)
            add_block();
        m_blocks.resize(static_cast<size_t>(capacity / kBlockSize));
        m_capacity = capacity;
        m_free = ids;
        return true;
    }

    // One past the highest live id: a bound for iteration, not a count.
    [[nodiscard]] int32_t count_in_use() const { return m_count; }
    // 16 x the number of blocks.
    [[nodiscard]] int32_t capacity() const { return m_capacity; }
    [[nodiscard]] int32_t free_count() const { return static_cast<int32_t>(m_free.size()); }
    // The number of live elements (walks the slots in use).
    [[nodiscard]] int32_t live_count() const
    {
        int32_t live = 0;
        for (int32_t id = first_live_index(); id < m_count; next_live_index(id))
            ++live;
        return live;
    }

private:
    static constexpr int32_t kLive = 1;
    static constexpr int32_t kSlotBytes = 4;  // a slot's live flag in the savegame form

    void take(int32_t id)
    {
        T& element = get(id);
        element.live = 1;
        if (id >= m_count)
            m_count = id + 1;
        element.on_allocate();
    }

    int32_t m_count = 0;
    int32_t m_capacity = 0;
    std::vector<int32_t> m_free;  // a stack: the last pushed is handed out next
    std::vector<std::unique_ptr<T[]>> m_blocks;
};

}  // namespace zyn::core
