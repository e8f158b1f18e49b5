// The game context: its values after construction and reset, the
// network-mode tests and the positional-audio link.

#include "core/context/game_context.h"

#include "core/files/little_endian.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>

namespace zyn::core {

namespace {

TEST(GameContextTest, ValuesAfterConstructionAndReset)
{
    auto context = std::make_unique<GameContext>();
    // Unset trigger parameters hold -100000 rather than zero, and the reset below has to bring
    // that value back.
    for (int64_t param : context->script.trigger_params)
        EXPECT_EQ(param, -100000);
    EXPECT_EQ(context->script.trigger_result, 0);
    EXPECT_EQ(context->script.fixed_point_multiplier, 100);
    EXPECT_EQ(context->console.history_cursor, -1);
    EXPECT_EQ(context->script.position_registers[7].f.y, 0.0f);  // all zero, not identity
    EXPECT_TRUE(context->title == "Torvane Kaldrin ZYN2");

    // Everything changed from here on gets a value other than its initial one, so the checks after
    // the reset can tell a restored value from one that was never touched.
    context->script.trigger_params[3] = 5;
    context->script.fixed_point_multiplier = 1000;
    context->script.global_variables.assign(40, 9);
    context->script.registers[2] = 77;
    context->console.input_history.push_back(EngineString("line"));
    context->console.history_cursor = 0;
    context->screenshot_counter = 4;
    // The reset is selective. Replacing the whole context with a new one would fail the two checks
    // for kept state: the capacity of the global variables and the script register.
    context->reset();
    EXPECT_EQ(context->script.trigger_params[3], -100000);
    EXPECT_EQ(context->script.fixed_point_multiplier, 100);
    EXPECT_TRUE(context->script.global_variables.empty());
    EXPECT_GE(context->script.global_variables.capacity(), 40u);  // storage kept
    EXPECT_EQ(context->script.registers[2], 77);                  // kept
    EXPECT_TRUE(context->console.input_history.empty());
    EXPECT_EQ(context->console.history_cursor, -1);
    EXPECT_EQ(context->screenshot_counter, 0);
}

TEST(GameContextTest, GlobalVariablesOutOfRangeReadZero)
{
    auto context = std::make_unique<GameContext>();
    // Three values make index 3 the first one past the end. Both it and a negative index must read
    // as zero without touching the storage.
    context->script.global_variables = {4, 5, 6};
    EXPECT_EQ(context->script.get_global_variable(-1), 0);
    EXPECT_EQ(context->script.get_global_variable(3), 0);
    EXPECT_EQ(context->script.get_global_variable(2), 6);
    context->script.set_trigger_param(15, 42);
    EXPECT_EQ(context->script.trigger_params[15], 42);
}

TEST(GameContextTest, NetworkModes)
{
    struct Case {
        int32_t mode;
        bool single, server, client, hosting, standalone, campaign_server;
    };
    // Modes 2, 3 and 5 are servers: 3 is the hosting player, 2 and 5 are standalone, and only 5 is
    // also the campaign server. Modes 1 and 4 are clients, and mode 0 is neither server nor
    // client.
    const Case cases[] = {
        {0, true, false, false, false, false, false}, {1, false, false, true, false, false, false},
        {2, false, true, false, false, true, false},  {3, false, true, false, true, false, false},
        {4, false, false, true, false, false, false}, {5, false, true, false, false, true, true},
    };
    auto context = std::make_unique<GameContext>();
    for (const Case& c : cases) {
        context->network_mode = static_cast<NetworkMode>(c.mode);  // the design numbers the modes
        EXPECT_EQ(context->is_single_player(), c.single) << c.mode;
        // Multiplayer has no column of its own, as it must be the exact opposite of single player.
        EXPECT_EQ(context->is_multiplayer(), !c.single) << c.mode;
        EXPECT_EQ(context->is_server(), c.server) << c.mode;
        EXPECT_EQ(context->is_client(), c.client) << c.mode;
        EXPECT_EQ(context->is_hosting_player(), c.hosting) << c.mode;
        EXPECT_EQ(context->is_standalone_server(), c.standalone) << c.mode;
        EXPECT_EQ(context->is_campaign_server(), c.campaign_server) << c.mode;
    }
}

TEST(GameContextTest, ParserWorksOnTheContextsRegisters)
{
    auto context = std::make_unique<GameContext>();
    float result = 0.0f;
    EngineString error;
    // Position register 2 is still zero, so the sum is 0 + 2. The assignment must land in the
    // script's own float registers, which shows that the parser uses the context's arrays and not
    // copies.
    ASSERT_TRUE(context->parser.evaluate(EngineString("fp7 = pos2y + 2"), result, error)) << error.c_str();
    EXPECT_EQ(context->script.float_registers[7], 2.0f);
    // Changing the register from C++ is enough for the same expression to give 3 + 2 = 5.
    context->script.position_registers[2].origin.y = 3.0f;
    ASSERT_TRUE(context->parser.evaluate(EngineString("fp7 = pos2y + 2"), result, error));
    EXPECT_EQ(context->script.float_registers[7], 5.0f);
}

// A link published under a name of this test only, so parallel runs never share it.
class MumbleLinkTest : public testing::Test {
protected:
    // The number of bytes both allotted to the shared object and mapped. All offsets read by the
    // tests lie within it.
    static constexpr size_t kSize = 5460;
    void SetUp() override
    {
        name = "zyn2_test_link_" + std::to_string(getpid());
        // POSIX shared memory names begin with a slash, which is added here because the context is
        // given the bare name. O_EXCL makes the creation fail if an object of that name already
        // exists, instead of reusing its old contents.
        const int fd = shm_open(("/" + name).c_str(), O_CREAT | O_RDWR | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        // A new shared memory object has length zero, and touching a mapping beyond its end raises
        // SIGBUS. Extending it also fills it with zeros, which the check of the unwritten camera
        // members relies on.
        ASSERT_EQ(ftruncate(fd, kSize), 0);
        memory = static_cast<uint8_t*>(mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
        // The mapping stays valid after its descriptor is closed.
        close(fd);
        // A failed mmap returns MAP_FAILED, not null.
        ASSERT_NE(memory, MAP_FAILED);
    }
    void TearDown() override
    {
        munmap(memory, kSize);
        // The object outlives the process unless its name is removed, so unmapping alone would
        // leave it behind.
        shm_unlink(("/" + name).c_str());
    }
    float float_at(size_t offset) const
    {
        // Joins four little-endian bytes into an integer and reinterprets its bits, so the result
        // depends neither on alignment nor on the byte order of the host.
        return std::bit_cast<float>(static_cast<uint32_t>(load_le(memory + offset, 4)));
    }

    std::string name;
    uint8_t* memory = nullptr;
};

TEST_F(MumbleLinkTest, WritesNamePositionAndVersion)
{
    auto context = std::make_unique<GameContext>();
    context->open_mumble_link(name.c_str());
    ASSERT_NE(context->mumble_link, nullptr);
    EXPECT_EQ(load_le(memory, 4), 1u);                               // version
    EXPECT_EQ(load_le(memory + 44, 2), static_cast<uint64_t>('T'));  // name, UTF-16
    // The name starts at byte 44 with two bytes per unit, so its terminator is expected at 44 + 40
    // = 84.
    EXPECT_EQ(load_le(memory + 44 + 2 * 20, 2), 0u);                 // "Torvane Kaldrin ZYN2" has 20 units
    EXPECT_EQ(float_at(20), 1.0f);                                   // front (1, 0, 0)
    EXPECT_EQ(float_at(36), 1.0f);                                   // top (0, 1, 0)

    // The position goes to bytes 8, 12 and 16 and the front vector to 20, 24 and 28, so the -1 at
    // byte 28 is the front's z.
    context->update_mumble_link(Vec3{1.0f, 2.0f, 3.0f}, Vec3{0.0f, 0.0f, -1.0f});
    EXPECT_EQ(float_at(8), 1.0f);
    EXPECT_EQ(float_at(12), 2.0f);
    EXPECT_EQ(float_at(16), 3.0f);
    EXPECT_EQ(float_at(28), -1.0f);
    EXPECT_EQ(load_le(memory + 556, 4), 0u);  // camera members are never written
}

TEST(GameContextMumbleTest, NoLinkPublishedWritesNothing)
{
    auto context = std::make_unique<GameContext>();
    // Nothing creates an object of this name, so opening must leave the link null, and the update
    // that follows must cope with that.
    context->open_mumble_link("zyn2_test_no_such_link");
    EXPECT_EQ(context->mumble_link, nullptr);
    context->update_mumble_link(Vec3{1.0f, 2.0f, 3.0f}, Vec3{1.0f, 0.0f, 0.0f});  // nothing happens
}

}  // namespace

}  // namespace zyn::core
