// The block pool: ids handed out highest first from blocks of 16, given ids
// taken off the free stack, freeing and the bound of iteration, clearing,
// and a free of an id that is not live refused; its savegame form: a pool
// with free slots between its live ones comes back with every element in
// its slot, writes the same bytes again, hands out the free slots below the
// highest first, and a damaged form is refused.

#include "core/containers/block_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/files/binary_file_reader.h"
#include "core/files/binary_file_writer.h"
#include "core/files/file_stream_fixture.h"

namespace zyn::core {
namespace {

struct Counted final : PoolElement {
    void on_allocate() override { ++hand_outs; }
    int32_t hand_outs = 0;
    int32_t payload = 0;
};

std::vector<int32_t> allocate_n(BlockPool<Counted>& pool, int n)
{
    std::vector<int32_t> ids;
    for (int i = 0; i < n; ++i)
        ids.push_back(pool.allocate());
    return ids;
}

std::vector<int32_t> live_ids(const BlockPool<Counted>& pool)
{
    std::vector<int32_t> ids;
    for (int32_t id = pool.first_live_index(); id < pool.count_in_use(); pool.next_live_index(id))
        ids.push_back(id);
    return ids;
}

TEST(BlockPoolTest, HandsOutEachBlockHighestIdFirst)
{
    BlockPool<Counted> pool;
    std::vector<int32_t> expected;
    for (int32_t id = 15; id >= 0; --id)
        expected.push_back(id);
    for (int32_t id = 31; id >= 16; --id)
        expected.push_back(id);
    EXPECT_EQ(allocate_n(pool, 32), expected);
    EXPECT_EQ(pool.capacity(), 32);
    EXPECT_EQ(pool.count_in_use(), 32);
    for (int32_t id = 0; id < 32; ++id) {
        EXPECT_EQ(pool.get(id).index, id);
        EXPECT_EQ(pool.get(id).hand_outs, 1) << id;
    }
}

TEST(BlockPoolTest, AFirstAllocationMakesBlockZero)
{
    BlockPool<Counted> pool;
    EXPECT_EQ(pool.first_live_index(), 0);
    EXPECT_TRUE(live_ids(pool).empty()) << "an empty pool iterates nothing";
    EXPECT_EQ(pool.allocate(), 15);
    EXPECT_EQ(pool.count_in_use(), 16);
    EXPECT_EQ(pool.first_live_index(), 15);
}

TEST(BlockPoolTest, AllocatingAGivenIdGrowsThePoolToHoldIt)
{
    BlockPool<Counted> pool;
    pool.add_block();
    ASSERT_TRUE(pool.allocate_at(40));
    EXPECT_EQ(pool.capacity(), 48);
    EXPECT_EQ(pool.count_in_use(), 41);
    EXPECT_TRUE(pool.is_live(40));
    EXPECT_EQ(pool.get(40).hand_outs, 1);
    EXPECT_EQ(pool.free_count(), 47);
    // 40 left the stack; the others keep their order: 47 is next.
    EXPECT_EQ(pool.allocate(), 47);
    std::vector<int32_t> handed = allocate_n(pool, 46);
    EXPECT_EQ(std::count(handed.begin(), handed.end(), 40), 0) << "40 is not handed out twice";
    // A live id given again stays live and is reset.
    EXPECT_TRUE(pool.allocate_at(40));
    EXPECT_EQ(pool.get(40).hand_outs, 2);
    EXPECT_FALSE(pool.allocate_at(-1)) << "a negative id names no slot";
}

TEST(BlockPoolTest, FreeingTheHighestIdLowersTheIterationBound)
{
    struct Case {
        std::vector<int32_t> freed;
        int32_t count_in_use;
    };
    const Case cases[] = {
        {{15}, 15},     // 14 is still live
        {{15, 14}, 0},  // nothing is
        {{14}, 16},     // below the highest: unchanged
        {{14, 15}, 0},
    };
    for (const Case& c : cases) {
        BlockPool<Counted> pool;
        ASSERT_EQ(allocate_n(pool, 2), (std::vector<int32_t>{15, 14}));
        for (int32_t id : c.freed)
            ASSERT_TRUE(pool.free(id)) << id;
        EXPECT_EQ(pool.count_in_use(), c.count_in_use) << ::testing::PrintToString(c.freed);
    }
}

TEST(BlockPoolTest, AFreedIdIsTheNextHandedOut)
{
    BlockPool<Counted> pool;
    allocate_n(pool, 5);  // 15..11
    ASSERT_TRUE(pool.free(13));
    EXPECT_EQ(live_ids(pool), (std::vector<int32_t>{11, 12, 14, 15}));
    EXPECT_EQ(pool.allocate(), 13);
    EXPECT_EQ(pool.allocate(), 10);
}

// A free of an id that is not live would push it twice, and the id would
// later go to two owners at once: it is refused and changes nothing.
TEST(BlockPoolTest, FreeingAnIdThatIsNotLiveIsRefused)
{
    BlockPool<Counted> pool;
    allocate_n(pool, 3);  // 15, 14, 13
    ASSERT_TRUE(pool.free(14));
    const int32_t free_before = pool.free_count();
    for (int32_t id : {14, 3, -1, 16, 1000}) {
        EXPECT_FALSE(pool.free(id)) << id;
        EXPECT_EQ(pool.free_count(), free_before) << id;
    }
    std::vector<int32_t> handed = allocate_n(pool, 14);
    EXPECT_EQ(std::count(handed.begin(), handed.end(), 14), 1) << "handed out once";
    EXPECT_EQ(pool.capacity(), 16);
}

TEST(BlockPoolTest, ClearFreesEverySlotAndKeepsBlocksAndContents)
{
    BlockPool<Counted> pool;
    allocate_n(pool, 20);
    pool.get(31).payload = 7;
    pool.clear();
    EXPECT_EQ(pool.capacity(), 32);
    EXPECT_EQ(pool.count_in_use(), 0);
    for (int32_t id = 0; id < 32; ++id)
        EXPECT_FALSE(pool.is_live(id)) << id;
    EXPECT_EQ(pool.get(31).payload, 7) << "contents stay until the next hand-out";
    EXPECT_EQ(pool.allocate(), 31);
    EXPECT_EQ(pool.get(31).hand_outs, 2);
}

TEST(BlockPoolTest, LiveTestsStayWithinThePool)
{
    BlockPool<Counted> pool;
    const int32_t id = pool.allocate();
    EXPECT_TRUE(pool.is_live(id));
    EXPECT_FALSE(pool.is_live(-1));
    EXPECT_FALSE(pool.is_live(pool.capacity()));
    EXPECT_FALSE(pool.is_live(0));
}

TEST(BlockPoolTest, ElementsNeverMoveWhenThePoolGrows)
{
    BlockPool<Counted> pool;
    const int32_t first = pool.allocate();
    const Counted* address = &pool.get(first);
    allocate_n(pool, 200);
    EXPECT_EQ(&pool.get(first), address);
}

constexpr int32_t kMaxSlots = 1024;

void write_payload(FileStreamBase& stream, const Counted& record) { stream.write_int(record.payload); }

bool read_payload(FileStreamBase& stream, Counted& record)
{
    stream.read_int(record.payload);
    return true;
}

class BlockPoolSavegameTest : public FileStreamTest {
protected:
    std::string bytes_of(const BlockPool<Counted>& pool) const
    {
        BinaryFileWriter writer;
        pool.write(writer, write_payload);
        return text_of(writer.get_buffer());
    }

    // Opens `bytes` as a savegame file.
    void open_bytes(BinaryFileReader& reader, const std::string& bytes)
    {
        ASSERT_TRUE(reader.open(EngineString(write_file("pool.sav", bytes).c_str())));
    }
};

std::string int_bytes(std::initializer_list<int32_t> values)
{
    std::string bytes;
    for (const int32_t value : values) {
        for (int32_t shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((static_cast<uint32_t>(value) >> shift) & 0xFF));
    }
    return bytes;
}

TEST_F(BlockPoolSavegameTest, APoolWithHolesComesBackSlotForSlotAndWritesTheSameBytes)
{
    BlockPool<Counted> pool;
    for (int32_t i = 0; i < 40; ++i)
        pool.get(pool.allocate()).payload = 0;
    for (const int32_t hole : {3, 7, 20, 44})
        ASSERT_TRUE(pool.free(hole));
    for (const int32_t id : live_ids(pool))
        pool.get(id).payload = 1000 + id;
    const std::string written = bytes_of(pool);

    BinaryFileReader reader;
    open_bytes(reader, written);
    BlockPool<Counted> loaded;
    ASSERT_TRUE(loaded.read(reader, "pool", kMaxSlots, read_payload));
    EXPECT_TRUE(reader.at_end());
    EXPECT_EQ(live_ids(loaded), live_ids(pool));
    for (const int32_t id : live_ids(loaded)) {
        EXPECT_EQ(loaded.get(id).payload, 1000 + id) << id;
        EXPECT_EQ(loaded.get(id).hand_outs, 1) << "the hand-out hook runs before the record is read, slot " << id;
    }
    EXPECT_EQ(loaded.count_in_use(), 48);
    EXPECT_EQ(bytes_of(loaded), written);

    // The free slots below the highest live one come first, highest first
    // (32..39 were never handed out); then a fresh block.
    std::vector<int32_t> handed_out;
    for (int32_t i = 0; i < 13; ++i)
        handed_out.push_back(loaded.allocate());
    EXPECT_EQ(handed_out, (std::vector<int32_t>{44, 39, 38, 37, 36, 35, 34, 33, 32, 20, 7, 3, 63}));
}

TEST_F(BlockPoolSavegameTest, AnEmptyPoolWritesNoSlots)
{
    BlockPool<Counted> pool;
    pool.add_block();
    EXPECT_EQ(bytes_of(pool), int_bytes({0, 0}));
    BinaryFileReader reader;
    open_bytes(reader, int_bytes({0, 0}));
    BlockPool<Counted> loaded;
    ASSERT_TRUE(loaded.read(reader, "pool", kMaxSlots, read_payload));
    EXPECT_TRUE(live_ids(loaded).empty());
    EXPECT_EQ(loaded.allocate(), 15);
}

TEST_F(BlockPoolSavegameTest, ADamagedFormIsRefusedWithALine)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::function<bool(FileStreamBase&, Counted&)> read_record;
        const char* logged;
    };
    const Case cases[] = {
        {"a negative slot count", int_bytes({-1, 0}), read_payload, "pool: -1 slots, outside 0..1024"},
        {"too many slots", int_bytes({kMaxSlots + 1, 0}), read_payload, "pool: 1025 slots, outside 0..1024"},
        {"a live flag of 2", int_bytes({2, 0, 0, 2, 0, 5}), read_payload,
         "pool: slot 1: live flag 2 is neither 0 nor 1"},
        {"a record cut short", int_bytes({2, 0, 1, 0, 9, 1, 0}), read_payload,
         "pool: slot 1: the record is cut short or refused"},
        {"a record refused", int_bytes({1, 0, 1, 0, 9}), [](FileStreamBase&, Counted&) { return false; },
         "pool: slot 0: the record is cut short or refused"},
        {"slots promised, none given", int_bytes({3, 0}), read_payload,
         "pool: 3 slots, more than the rest of the stream holds"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BinaryFileReader reader;
        open_bytes(reader, c.bytes);
        BlockPool<Counted> loaded;
        const size_t before = logged().size();
        EXPECT_FALSE(loaded.read(reader, "pool", kMaxSlots, c.read_record));
        bool found = false;
        for (size_t i = before; i < logged().size(); ++i)
            found = found || logged()[i].find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << "expected a line with: " << c.logged;
    }
}

// A restored free stack hands its ids out in its own order, growing the
// pool to the capacity named; one that does not name exactly the slots that
// are not live is refused and changes nothing.
TEST(BlockPoolTest, ARestoredFreeStackHandsOutInItsOwnOrderAndAWrongOneIsRefused)
{
    BlockPool<Counted> pool;
    allocate_n(pool, 16);  // slots 15 .. 0
    ASSERT_TRUE(pool.free(3));
    ASSERT_TRUE(pool.free(9));
    std::vector<int32_t> order{9};
    for (int32_t id = 16; id < 32; ++id)
        order.push_back(id);
    order.push_back(3);
    ASSERT_TRUE(pool.restore_free_ids(order, 32));
    EXPECT_EQ(pool.capacity(), 32);
    EXPECT_EQ(pool.free_ids(), order);
    EXPECT_EQ(pool.allocate(), 3);
    EXPECT_EQ(pool.allocate(), 31);

    struct Case {
        const char* name;
        std::vector<int32_t> ids;
        int32_t capacity;
    };
    const Case cases[] = {
        {"a live slot named free", {9, 3, 4}, 16}, {"a free slot left out", {9}, 16},
        {"a slot named twice", {9, 3, 3}, 16},     {"a slot beyond the capacity", {9, 3, 16}, 16},
        {"a negative slot", {9, 3, -1}, 16},       {"a capacity of part of a block", {9, 3}, 20},
        {"a capacity below a live slot", {}, 0},
    };
    // A pool larger than the one whose stack it takes lets its extra blocks
    // go, and adds blocks again as the smaller pool would.
    BlockPool<Counted> larger;
    allocate_n(larger, 48);
    for (int32_t id = 0; id < 48; ++id) {
        if (id != 2) {
            ASSERT_TRUE(larger.free(id));
        }
    }
    EXPECT_FALSE(larger.restore_free_ids({5, 1}, 16)) << "the other free slots below 16 were left out";
    std::vector<int32_t> stack;  // top last
    for (int32_t id = 15; id >= 0; --id)
        if (id != 1 && id != 2 && id != 5)
            stack.push_back(id);
    stack.push_back(5);
    stack.push_back(1);
    ASSERT_TRUE(larger.restore_free_ids(stack, 16));
    EXPECT_EQ(larger.capacity(), 16);
    std::vector<int32_t> expected(stack.rbegin(), stack.rend());
    for (int32_t id = 31; id >= 16; --id)
        expected.push_back(id);
    for (int32_t id = 47; id >= 32; --id)
        expected.push_back(id);
    EXPECT_EQ(allocate_n(larger, static_cast<int>(expected.size())), expected);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BlockPool<Counted> damaged;
        allocate_n(damaged, 16);
        ASSERT_TRUE(damaged.free(3));
        ASSERT_TRUE(damaged.free(9));
        const std::vector<int32_t> before = damaged.free_ids();
        EXPECT_FALSE(damaged.restore_free_ids(c.ids, c.capacity));
        EXPECT_EQ(damaged.free_ids(), before);
        EXPECT_EQ(damaged.capacity(), 16);
    }
}

}  // namespace
}  // namespace zyn::core
