// The script events of opcodes 388-399 where no event travels: a single
// player's (or a server's) event to the server runs the module's message
// script at once with its own player, a listening server's event to its
// own player does too, and one to a player outside a server is dropped;
// and the constants among 350-399.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/files/text_file_reader.h"
#include "network/profiles/player_profile.h"
#include "operations/operation_fixture.h"
#include "script/interpreter/script.h"
#include "script/script_fixture.h"

namespace zyn::operations {
namespace {

using test_support::reg;

constexpr int32_t kFirstParam = 10;  // registers 10..15 get the script's six parameters
constexpr int32_t kHookParams = 6;

class ScriptEventOperationsTest : public OperationTest {
protected:
    void SetUp() override
    {
        OperationTest::SetUp();
        std::vector<test_support::TestStatement> statements;
        for (int32_t i = 0; i < kHookParams; ++i)
            statements.push_back({script::kOpStoreParameter, {reg(kFirstParam + i), i + 1}});
        core::TextFileReader reader;
        ASSERT_TRUE(
            reader.open(m_home
                            .write_file("scripts.txt", "scriptsfile version 1\n1\ngame_receive_network_message 0\n" +
                                                           script::block_text(statements))
                            .c_str()));
        script::read_scripts(reader);
        clear_log();
        for (int32_t i = 0; i < kHookParams; ++i)
            context().registers[kFirstParam + i] = -7;
    }
    void TearDown() override
    {
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(m_home.write_file("no_scripts.txt", "scriptsfile version 1\n0\n").c_str()));
        script::read_scripts(reader);
        OperationTest::TearDown();
    }
    std::vector<int64_t> hook_params() const
    {
        const int64_t* registers = script::script_context().registers;
        return std::vector<int64_t>(registers + kFirstParam, registers + kFirstParam + kHookParams);
    }
};

TEST_F(ScriptEventOperationsTest, ASinglePlayersEventToTheServerRunsTheMessageScriptAtOnce)
{
    struct Case {
        const char* what;
        std::function<bool()> send;
        std::vector<int64_t> params;
    };
    const std::vector<Case> cases = {
        {"no value", [&] { return run(script::kOpSendEventToServer, {5}); }, {0, 5, 0, 0, 0, 0}},
        {"one",
         [&] {
             return run(script::kOpSendEventToServer1, {6, 11});
         },
         {0, 6, 11, 0, 0, 0}},
        {"two",
         [&] {
             return run(script::kOpSendEventToServer2, {7, 11, -12});
         },
         {0, 7, 11, -12, 0, 0}},
        {"three",
         [&] {
             return run(script::kOpSendEventToServer3, {8, 1, 2, 3});
         },
         {0, 8, 1, 2, 3, 0}},
        {"four",
         [&] {
             return run(script::kOpSendEventToServer4, {9, 1, 2, 3, 4});
         },
         {0, 9, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.send()) << c.what;
        EXPECT_EQ(hook_params(), c.params) << c.what;
    }
    context().string_registers[1] = "hello";
    EXPECT_TRUE(run(script::kOpSendTextEventToServer, {3, 1}));
    EXPECT_EQ(hook_params(), (std::vector<int64_t>{0, 3, 0, 0, 0, 0}));
    EXPECT_EQ(context().string_registers[0], "hello") << "the text waits in string register 0";
}

TEST_F(ScriptEventOperationsTest, AListeningServersEventToItsOwnPlayerRunsAtOnceAndOthersNeedAServer)
{
    // Outside a server the event to a player goes nowhere.
    EXPECT_TRUE(run(script::kOpSendEventToPlayer1, {0, 4, 40}));
    EXPECT_EQ(hook_params(), std::vector<int64_t>(kHookParams, -7));

    start_program_listen_server();
    EXPECT_TRUE(run(script::kOpSendEventToPlayer1, {0, 4, 40}));
    EXPECT_EQ(hook_params(), (std::vector<int64_t>{0, 4, 40, 0, 0, 0}));
    context().string_registers[1] = "to the host";
    EXPECT_TRUE(run(script::kOpSendTextEventToPlayer, {0, 2, 1}));
    EXPECT_EQ(hook_params(), (std::vector<int64_t>{0, 2, 0, 0, 0, 0}));
    EXPECT_EQ(context().string_registers[0], "to the host");
    // A slot without a player is refused.
    EXPECT_TRUE(run(script::kOpSendEventToPlayer, {5, 1}));
    EXPECT_TRUE(logged("Invalid Player ID: 5"));
}

TEST_F(ScriptEventOperationsTest, TheConstantsOfTheRange)
{
    EXPECT_EQ(compute(script::kOpStoreAllBits, 3, {}), -1);
    EXPECT_TRUE(run(script::kOpNoEffectA, {}));
    EXPECT_TRUE(run(script::kOpNoEffectB, {}));
    EXPECT_EQ(compute(script::kOpStoreProfileNumber, 3, {}), 3) << "no profile is selected";
}

// The profile number is the selected profile's second number, the banner
// its file keeps; without a selected profile nothing is read or changed.
TEST_F(ScriptEventOperationsTest, TheProfileNumberIsTheSelectedProfilesBanner)
{
    network::ProfileSet& set = network::player_profiles();
    const network::ProfileSet saved = set;
    set.profiles = {network::PlayerProfile("Ana", 1), network::PlayerProfile("Bo", 0)};
    set.profiles[1].banner = 7;
    set.selected_profile = 1;
    EXPECT_EQ(compute(script::kOpStoreProfileNumber, 3, {}), 7);
    EXPECT_TRUE(run(script::kOpSetProfileNumber, {12}));
    EXPECT_EQ(set.profiles[1].banner, 12);
    EXPECT_EQ(set.profiles[0].banner, network::kProfileNoBanner) << "only the selected profile";
    set.selected_profile = 2;
    EXPECT_EQ(compute(script::kOpStoreProfileNumber, 3, {}), 3) << "an index outside the list";
    EXPECT_TRUE(run(script::kOpSetProfileNumber, {5}));
    EXPECT_EQ(set.profiles[1].banner, 12);
    set = saved;
}

}  // namespace
}  // namespace zyn::operations
