// The script message operations through both executors and the program's
// network session, a listen server on 127.0.0.1: a message composed in a
// register and sent to the host's own player runs the module's message
// hook, whose reading operations get back every value (integers, a text,
// positions in both quantisations); the switch, the bit counts and a read
// outside a hook are refused; a script's join request, the campaign
// mode test and the player profiles.

#include <gtest/gtest.h>

#include <string>

#include "core/context/game_context.h"
#include "core/files/text_file_reader.h"
#include "extension/extension_fixture.h"
#include "network/join/server_join_request.h"
#include "network/profiles/player_profile.h"
#include "script/interpreter/script.h"
#include "script/script_fixture.h"

namespace zyn::extension {
namespace {

using test_support::reg;

constexpr int32_t kMessage = 4;
constexpr int32_t kMessageId = 42;
// The hook writes to registers 10 and up, clear of the low registers the tests use themselves.
constexpr int32_t kHookSender = 10;
constexpr int32_t kHookId = 11;
constexpr int32_t kFirstRead = 12;

// Runs each test against a listen server in the same process, so a sent message comes back to this
// program's own hook and its results can be read from the registers.
class ScriptMessageOperationsTest : public ExtensionTest {
protected:
    void SetUp() override
    {
        ExtensionTest::SetUp();
        // The message operations do nothing without this switch, so it is on by default here and
        // the test of the refusal turns it off.
        config::settings::network.bBreakKaldrinCompatibility = true;
        start_program_listen_server();
    }
    void TearDown() override
    {
        // The scripts are program-wide; loading an empty table removes the hook before later tests
        // run. It comes before the base TearDown because it still writes a file through the
        // fixture.
        load_hook({});
        network::server_join_request() = network::ServerJoinRequest{};
        ExtensionTest::TearDown();
    }
    // The module's message hook made of these statements (none: no hook).
    void load_hook(std::initializer_list<test_support::TestStatement> statements)
    {
        // Builds the text of a scripts file: the version line, the number of scripts, then the
        // hook's name and its statements. With no statements the count is 0.
        std::string text = "scriptsfile version 1\n";
        text += statements.size() == 0 ? "0\n"
                                       : "1\nzyn_multiplayer_message_received 0\n" + script::block_text(statements);
        core::TextFileReader reader;
        ASSERT_TRUE(reader.open(m_home.write_file("scripts.txt", text).c_str()));
        script::read_scripts(reader);
        // Discards what reading the scripts logged, so tests can check for an empty log.
        clear_log();
    }
    // Gives the register's value itself, whereas reg(index) builds the operand that names a
    // register in a statement.
    int64_t& r(int32_t index) { return context().registers[index]; }
};

TEST_F(ScriptMessageOperationsTest, AMessageToTheHostsOwnPlayerIsReadBackInItsHook)
{
    // A message carries values one after another, so the hook has to read them in the order and
    // with the bit counts and flags they were appended with. A read of the wrong width would throw
    // off every later one. The last read asks for one bit more than was sent.
    load_hook({{script::kOpStoreFirstParameter, {reg(kHookSender)}},
               {script::kOpStoreSecondParameter, {reg(kHookId)}},
               {script::kOpStoreMessageInteger, {reg(kFirstRead), 3}},
               {script::kOpStoreMessageInteger, {reg(kFirstRead + 1), 0}},
               {script::kOpReadMessageString, {2}},
               {script::kOpReadMessagePosition, {3, 1}},
               {script::kOpReadMessagePosition, {4, 0}},
               {script::kOpReadMessagePoint, {5, 0}},
               {script::kOpStoreMessageInteger, {reg(kFirstRead + 2), 1}}});
    context().string_registers[1] = "hello there";
    pos(1).set_identity();
    pos(1).origin = core::Vec4{1.25f, -3.5f, 2.0f, 0.0f};
    pos(2).set_identity();
    pos(2).rotate_z(0.5f);
    pos(2).origin = core::Vec4{-40.0f, 120.5f, 3.0f, 0.0f};
    // A value other than 0, so the final check proves that the read past the end stored its 0 and
    // did not merely skip the register.
    r(kFirstRead + 2) = 77;

    EXPECT_TRUE(run(script::kOpStartScriptMessage, {kMessage}));
    EXPECT_TRUE(run(script::kOpAppendMessageInteger, {kMessage, 5, 3}));
    // Without a bit count the whole 32 bits go out. -2 becomes 2^32 - 2, which the hook reads back
    // as 0xFFFFFFFE because the value is not sign-extended.
    EXPECT_TRUE(run(script::kOpAppendMessageInteger, {kMessage, -2}));  // all 32 bits
    EXPECT_TRUE(run(script::kOpAppendMessageString, {kMessage, 1}));
    // The last operand picks the quantisation and must match on the reading side. Position 1
    // travels with flag 1 and is compared to 0.02, position 2 with flag 0 and to 0.01.
    EXPECT_TRUE(run(script::kOpAppendMessagePosition, {kMessage, 1, 1}));
    EXPECT_TRUE(run(script::kOpAppendMessagePosition, {kMessage, 2, 0}));
    EXPECT_TRUE(run(script::kOpAppendMessagePoint, {kMessage, 2, 0}));
    // Player 0 is the host, so the hook has already run when this returns and the registers can be
    // checked at once.
    EXPECT_TRUE(run(script::kOpSendScriptMessageToPlayer, {0, kMessageId, kMessage}));

    EXPECT_EQ(r(kHookSender), 0) << "the host's own player";
    EXPECT_EQ(r(kHookId), kMessageId);
    EXPECT_EQ(r(kFirstRead), 5);
    EXPECT_EQ(r(kFirstRead + 1), 0xFFFFFFFE) << "bits 0 reads 32, unsigned";
    EXPECT_EQ(context().string_registers[2], "hello there");
    EXPECT_NEAR(pos(3).origin.x, 1.25f, 0.02f);
    EXPECT_NEAR(pos(3).origin.y, -3.5f, 0.02f);
    EXPECT_NEAR(pos(4).origin.y, 120.5f, 0.01f);
    // A turn of 0.5 rad makes s.x about 0.878; an unrotated frame would give 1 and fail.
    EXPECT_NEAR(pos(4).s.x, pos(2).s.x, 0.01f) << "the rotation travels with the position";
    EXPECT_NEAR(pos(5).origin.x, -40.0f, 0.01f);
    EXPECT_EQ(r(kFirstRead + 2), 0) << "past the message's end reads 0";
    // front() is evaluated only when the check fails, and then the log has at least one line.
    EXPECT_TRUE(log_lines().empty()) << log_lines().front();
}

TEST_F(ScriptMessageOperationsTest, WithoutTheSwitchTheMessageOperationsReportAndDoNothing)
{
    config::settings::network.bBreakKaldrinCompatibility = false;
    r(0) = 9;
    // Both statements succeed although refused, so a script goes on to its next statement.
    EXPECT_TRUE(run(script::kOpStartScriptMessage, {kMessage}));
    EXPECT_TRUE(run(script::kOpStoreMessageInteger, {reg(0), 3}));
    EXPECT_EQ(r(0), 9) << "nothing stored";
    EXPECT_TRUE(logged("Operation requires bBreakKaldrinCompatibility=true in config"));
}

TEST_F(ScriptMessageOperationsTest, ReadingOutsideAHookOrPastItsBitsStoresZero)
{
    r(0) = 9;
    EXPECT_TRUE(run(script::kOpStoreMessageInteger, {reg(0), 3}));
    // With the switch on, a read without a message overwrites the 9 with 0; with it off, the
    // register would have been left alone.
    EXPECT_EQ(r(0), 0);
    EXPECT_TRUE(logged("attempting to get data from uninitialized network buffer"));
    clear_log();
    // 33 bits append nothing: the hook then finds the message empty after its 3 bits.
    load_hook({{script::kOpStoreMessageInteger, {reg(kFirstRead), 3}},
               {script::kOpStoreMessageInteger, {reg(kFirstRead + 1), 1}}});
    // Set after the hook is loaded and before the message is sent, so the 0 found below must come
    // from the hook's second read.
    r(kFirstRead + 1) = 9;
    EXPECT_TRUE(run(script::kOpStartScriptMessage, {kMessage}));
    EXPECT_TRUE(run(script::kOpAppendMessageInteger, {kMessage, 6, 3}));
    EXPECT_TRUE(run(script::kOpAppendMessageInteger, {kMessage, 1, 33}));
    // Here the message id comes first and the register second. The program is itself the server,
    // so its own hook receives the message.
    EXPECT_TRUE(run(script::kOpSendScriptMessageToServer, {1, kMessage}));
    EXPECT_EQ(r(kFirstRead), 6);
    EXPECT_EQ(r(kFirstRead + 1), 0);
    // A register past the 128 is refused.
    EXPECT_TRUE(run(script::kOpStartScriptMessage, {128}));
    EXPECT_TRUE(logged("Invalid Register ID: 128"));
}

TEST_F(ScriptMessageOperationsTest, AJoinRequestNeedsAnAddress)
{
    context().string_registers[1] = "";
    context().string_registers[2] = "secret";
    EXPECT_TRUE(run(script::kOpRequestServerJoin, {1, 2}));
    // The password is stored even when the request is not raised; only the flag tells whether a
    // join was asked for.
    EXPECT_EQ(network::server_join_request().server_password, "secret");
    EXPECT_FALSE(network::server_join_request().script_join_request) << "no address, no join";
    context().string_registers[1] = "127.0.0.1:7240";
    EXPECT_TRUE(run(script::kOpRequestServerJoin, {1, 2}));
    EXPECT_EQ(network::server_join_request().server_address, "127.0.0.1:7240");
    EXPECT_TRUE(network::server_join_request().script_join_request);
}

TEST_F(ScriptMessageOperationsTest, TheCampaignModesAreTheNetworkedCampaign)
{
    struct Case {
        core::NetworkMode mode;
        bool campaign;
    };
    // The operation is a test: it stores nothing, and its success or failure is the answer.
    // Hosting or joining an ordinary networked game does not count as a campaign.
    const Case cases[] = {{core::NetworkMode::single_player, false},
                          {core::NetworkMode::client, false},
                          {core::NetworkMode::hosted_server, false},
                          {core::NetworkMode::campaign_client, true},
                          {core::NetworkMode::campaign_server, true}};
    for (const Case& c : cases) {
        core::game_context().network_mode = c.mode;
        EXPECT_EQ(run(script::kOpIsNetworkedCampaign, {}), c.campaign) << static_cast<int32_t>(c.mode);
    }
}

// The profile operations read the network manager's profiles: the
// selected one's index and skin, and their count.
TEST_F(ScriptMessageOperationsTest, TheProfileOperationsReadTheSelectedProfile)
{
    network::ProfileSet& set = network::player_profiles();
    // A full copy, because the set is shared by the program and its profiles and selection are
    // both replaced below.
    const network::ProfileSet saved = set;
    struct Case {
        int32_t selected;
        int64_t index, count, skin;
    };
    set.profiles = {network::PlayerProfile("Ana", 1), network::PlayerProfile("Bo", 0),
                    network::PlayerProfile("Cai", 3)};
    // With 2 selected, the third profile gives index 2 and skin 3. With -1 the index is passed on
    // as -1, while the count stays 3.
    const Case cases[] = {{0, 0, 3, 1}, {2, 2, 3, 3}, {-1, -1, 3, 0}};
    for (const Case& c : cases) {
        set.selected_profile = c.selected;
        // 99 matches no expected result, so each operation must really store its value.
        r(1) = r(2) = r(3) = 99;
        EXPECT_TRUE(run(script::kOpStoreSelectedProfile, {reg(1)}));
        EXPECT_TRUE(run(script::kOpStoreProfileCount, {reg(2)}));
        EXPECT_TRUE(run(script::kOpStoreProfileSkin, {reg(3)}));
        EXPECT_EQ(r(1), c.index) << c.selected;
        EXPECT_EQ(r(2), c.count) << c.selected;
        EXPECT_EQ(r(3), c.skin) << c.selected << ": no selected profile reads skin 0";
    }
    set = saved;
}

}  // namespace
}  // namespace zyn::extension
