// The extension set's multiplayer operations: a player's value, name and
// timed ban, the join passwords, the extended mission options behind the
// compatibility switch, the server's flags and its texts by unique id.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extension/extension_operation_executor.h"
#include "operations/extension_operations.h"
#include "network/network_manager.h"
#include "network/query/server_list.h"
#include "operations/multiplayer_operation_fixture.h"
#include "platform/net/net_address.h"
#include "script/interpreter/script_host.h"

namespace zyn::extension {

namespace {

constexpr int64_t kMultiplayerExtRegister0 = test_support::reg(0);
constexpr int32_t kMultiplayerExtPlayer = 2;
// Both the mission option operations and the skin and detach operations are expected to log this
// text when the compatibility switch is off.
constexpr const char* kCompatibilityMessage =
    "SCRIPT ERROR: Operation requires bBreakKaldrinCompatibility=true in config";

// Puts the extension executor behind the shared operation seam and joins players 0 and 2. The
// tests use 5 as an id that nobody has joined, so a test that joins 5 would break the refusals
// checked elsewhere in it.
class MultiplayerPlayerExtensionTest : public operations::MultiplayerOperationTest {
protected:
    void SetUp() override
    {
        MultiplayerOperationTest::SetUp();
        operations::set_extension_operations(&extension_operation_executor());
        join(0);
        join(kMultiplayerExtPlayer);
    }
    void TearDown() override
    {
        // The executor pointer is global, so it is cleared before the base fixture goes, and a
        // later test does not find this executor by accident.
        operations::set_extension_operations(nullptr);
        MultiplayerOperationTest::TearDown();
    }
    // Returns the peer record itself, not a copy, so a field written through it is what the
    // operations then read.
    wire::Peer& player() { return m_network.peers.peer_at(kMultiplayerExtPlayer); }
};

TEST_F(MultiplayerPlayerExtensionTest, APlayersValueAndNameAreSetAndTheNameTestUsesItsLowerCase)
{
    (void)run(script::kOpSetPlayerValue, {kMultiplayerExtPlayer, 41});
    // The register is filled with a marker first, so the 41 below can only come from the store
    // operation.
    reg(0) = kUntouched;
    (void)run(script::kOpStorePlayerScriptValue, {kMultiplayerExtRegister0, kMultiplayerExtPlayer});
    EXPECT_EQ(reg(0), 41);
    // The party is written straight into the peer record, which shows that the store operation
    // reads the peer's own field.
    player().party = 7;
    (void)run(script::kOpStoreNetworkPlayerParty, {kMultiplayerExtRegister0, kMultiplayerExtPlayer});
    EXPECT_EQ(reg(0), 7);

    // The operation gets the number of the string register, 3, and not the text, so the register
    // has to be filled before the call.
    string_register(3) = core::EngineString("Sir_Bors");
    (void)run(script::kOpSetPlayerDisplayName, {kMultiplayerExtPlayer, 3});
    EXPECT_STREQ(player().name.c_str(), "Sir_Bors");
    // The lower case form is held as a second field beside the name. Setting the name has to
    // refresh both, or lookups by lower_name would go on finding the old one.
    EXPECT_STREQ(player().lower_name.c_str(), "sir_bors");
    expect_refused({script::kOpSetPlayerValue, {5, 1}, "Invalid Player ID: 5"});
}

// Never the server's own slot or an administrator, never for no time, never off the server.
TEST_F(MultiplayerPlayerExtensionTest, ATimedBanSparesTheServerAdministratorsAndNoTime)
{
    // Player 3 exists and is valid, so only its join type can be the reason that the ban below
    // does nothing.
    join(3).join_type = wire::JoinType::administrator;
    (void)run(script::kOpBanPlayerForSeconds, {0, 60});
    (void)run(script::kOpBanPlayerForSeconds, {3, 60});
    (void)run(script::kOpBanPlayerForSeconds, {kMultiplayerExtPlayer, 0});
    (void)run(script::kOpBanPlayerForSeconds, {kMultiplayerExtPlayer, -(int64_t{1} << 40)});
    // The length and the player are both good in the next call, so the client mode alone has to
    // stop it.
    set_mode(core::NetworkMode::client);
    (void)run(script::kOpBanPlayerForSeconds, {kMultiplayerExtPlayer, 60});
    // One check covers five calls: slot 0, the administrator, zero seconds, a negative length and
    // a client. The negative length, minus 2 to the 40th, has 32 zero low bits, so it is not
    // positive whether read whole or cut to 32 bits.
    EXPECT_TRUE(m_host.peer_bans.empty());
    set_mode(core::NetworkMode::standalone_server);
    (void)run(script::kOpBanPlayerForSeconds, {kMultiplayerExtPlayer, 90});
    // Exactly one ban is expected, with the whole seconds handed to the host as a double: 90
    // becomes 90.0.
    const std::vector<std::pair<int32_t, double>> bans{{kMultiplayerExtPlayer, 90.0}};
    EXPECT_EQ(m_host.peer_bans, bans);
}

// A join password is an identifier shorter than 50 characters.
TEST_F(MultiplayerPlayerExtensionTest, JoinPasswordsAreIdentifiersShorterThanFifty)
{
    // Each row gives the setter, the text and whether it is stored. The lengths 49 and 50 stand on
    // either side of the limit, and the blank in the second row makes a short text fail as an
    // identifier.
    const struct {
        uint32_t opcode;
        std::string text;
        bool taken;
    } cases[] = {
        {script::kOpSetAdministratorJoinPassword, "admin_7", true},
        {script::kOpSetAdministratorJoinPassword, "has space", false},
        {script::kOpSetPrivateJoinPassword, std::string(49, 'p'), true},
        {script::kOpSetPrivateJoinPassword, std::string(50, 'q'), false},
    };
    for (const auto& c : cases) {
        // Every case starts from reset values, so a password stored by an earlier row cannot be
        // mistaken for the result of this one.
        operations::reset_multiplayer_server_values();
        string_register(1) = core::EngineString(c.text.c_str());
        (void)run(c.opcode, {1});
        const operations::MultiplayerServerValues& v = operations::multiplayer_server_values();
        // The opcode decides which of the two password fields is read. The text is copied into a
        // std::string so that the comparison below is by content and not by pointer.
        const std::string now = c.opcode == script::kOpSetAdministratorJoinPassword ? v.administrator_password.c_str()
                                                                                    : v.private_password.c_str();
        // Comparing the equality with the expected flag tests both directions: a taken text must
        // be there, and a refused one must not be.
        EXPECT_EQ(now == c.text, c.taken) << c.text;
    }
    // Entry 1 of the host's passwords is the private one. It still holds the 49 letters, so the
    // refused text of 50 was not passed on, and resetting the server values did not reach the
    // host.
    EXPECT_EQ(m_host.passwords[1], std::string(49, 'p'));
    // The last row reset the values and stored nothing, so the private password has its reset
    // value here, and a good identifier must leave it so in single player.
    set_mode(core::NetworkMode::single_player);
    string_register(1) = core::EngineString("late");
    (void)run(script::kOpSetPrivateJoinPassword, {1});
    EXPECT_STREQ(operations::multiplayer_server_values().private_password.c_str(), "");
}

TEST_F(MultiplayerPlayerExtensionTest, TheExtendedMissionOptionsNeedTheCompatibilitySwitch)
{
    config::settings::network.bBreakKaldrinCompatibility = false;
    clear_log();
    // With the switch off the read does not leave the register alone: it stores 0, and the marker
    // makes that visible.
    reg(0) = kUntouched;
    (void)run(script::kOpStoreMissionOptionA, {kMultiplayerExtRegister0});
    EXPECT_EQ(reg(0), 0);
    EXPECT_TRUE(logged(kCompatibilityMessage));
    (void)run(script::kOpSetMissionOptionA, {1});
    EXPECT_EQ(m_host.multiplayer_mission_options()[3], 0);

    // With the switch on, option A is given 2 to the 35th. Its low 32 bits are zero, so the
    // expected 1 shows that the value is tested for nonzero before it is narrowed.
    config::settings::network.bBreakKaldrinCompatibility = true;
    (void)run(script::kOpSetMissionOptionA, {int64_t{1} << 35});
    (void)run(script::kOpSetMissionOptionB, {1});
    // Option A is entry 3 and option B entry 4. The whole array is compared, so a write that
    // strayed into the first three entries would show.
    EXPECT_EQ(m_host.multiplayer_mission_options(), (operations::MultiplayerMissionOptions{0, 0, 2, 1, 1}));
    (void)run(script::kOpStoreMissionOptionB, {kMultiplayerExtRegister0});
    EXPECT_EQ(reg(0), 1);
    // The switch is still on, so it is the client mode alone that keeps option B at 1.
    set_mode(core::NetworkMode::client);
    (void)run(script::kOpSetMissionOptionB, {0});
    EXPECT_EQ(m_host.multiplayer_mission_options()[4], 1);
}

TEST_F(MultiplayerPlayerExtensionTest, TheServerKeepsTextsByUniqueIdAndItsFlags)
{
    string_register(1) = core::EngineString("veteran");
    (void)run(script::kOpSetUniqueIdText, {0x112233, 1});
    (void)run(script::kOpSetUniqueIdText, {5, 1});
    (void)run(script::kOpRemoveUniqueIdText, {5});
    // A reference to the live map, bound once: the later checks after the clear and after the
    // client's call read the current contents through it.
    const auto& texts = operations::multiplayer_server_values().unique_id_texts;
    // Id 5 was set and removed again, which leaves one text. The size is asserted first because
    // at() would throw for a missing key.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_STREQ(texts.at(0x112233).c_str(), "veteran");
    (void)run(script::kOpClearUniqueIdTexts, {});
    EXPECT_TRUE(texts.empty());

    (void)run(script::kOpSetServerFlags, {1, 0, int64_t{1} << 40, 0, 7});
    // Any nonzero argument is a set flag, tested in full width: 1, 0, 2 to the 40th, 0 and 7 give
    // true, false, true, false, true.
    const std::array<bool, operations::kServerFlagCount> flags{true, false, true, false, true};
    EXPECT_EQ(operations::multiplayer_server_values().server_flags, flags);
    // The host gets one entry for each accepted call, not one for each flag, so the size counts
    // announcements.
    ASSERT_EQ(m_host.told_flags.size(), 1u);
    set_mode(core::NetworkMode::client);
    (void)run(script::kOpSetServerFlags, {0, 0, 0, 0, 0});
    (void)run(script::kOpSetUniqueIdText, {1, 1});
    EXPECT_EQ(m_host.told_flags.size(), 1u);
    EXPECT_TRUE(texts.empty());
}

TEST_F(MultiplayerPlayerExtensionTest, TheServerListQueriesStoreMinusOneAndTheRestAreTrue)
{
    for (const uint32_t opcode :
         {script::kOpStoreServerNothing1, script::kOpStoreServerNothing2, script::kOpStoreServerNothing3}) {
        // The marker separates a stored -1 from a register that was never written.
        reg(0) = kUntouched;
        EXPECT_TRUE(run(opcode, {kMultiplayerExtRegister0}));
        EXPECT_EQ(reg(0), -1);
    }
    for (const uint32_t opcode :
         {script::kOpServerNoOperation1, script::kOpServerNoOperation2, script::kOpServerNoOperation3,
          script::kOpServerNoOperation4, script::kOpServerNoOperation5})
        EXPECT_TRUE(run(opcode, {}));
}

// 2900 and 2901 ask the host to tell everyone, only on a server with the
// compatibility switch; the same skin again, a skin the module lacks or a
// free slot asks nothing.
TEST_F(MultiplayerPlayerExtensionTest, ASkinChangeAndAnAgentsReleaseAreToldByASwitchedServer)
{
    // The guard is made before the count changes, so the old count comes back at the end of the
    // test. With a count of 3 the ids 0 to 2 are valid, and 3 is the first refused below.
    test_support::SettingsGuard<int32_t> skins{script::script_record_counts().skins};
    script::script_record_counts().skins = 3;
    player().skin = 0;
    config::settings::network.bBreakKaldrinCompatibility = false;
    clear_log();
    (void)run(script::kOpSetPlayerSkin, {kMultiplayerExtPlayer, 2});
    (void)run(script::kOpDetachPlayerAgent, {kMultiplayerExtPlayer});
    EXPECT_TRUE(logged(kCompatibilityMessage));
    EXPECT_TRUE(m_host.skins.empty());
    EXPECT_TRUE(m_host.detached.empty());

    // The operation asks the host and does not change the player's skin itself. This host only
    // records, so the player still has skin 0 after the call with 2, and the next call, with 0,
    // asks for no change.
    config::settings::network.bBreakKaldrinCompatibility = true;
    (void)run(script::kOpSetPlayerSkin, {kMultiplayerExtPlayer, 2});
    (void)run(script::kOpSetPlayerSkin, {kMultiplayerExtPlayer, 0});  // the skin it has
    expect_refused({script::kOpSetPlayerSkin, {kMultiplayerExtPlayer, 3}, "Invalid Skin ID: 3"});
    expect_refused({script::kOpDetachPlayerAgent, {5}, "Invalid Player ID: 5"});
    (void)run(script::kOpDetachPlayerAgent, {kMultiplayerExtPlayer});
    EXPECT_EQ(m_host.skins, (std::vector<std::pair<int32_t, int32_t>>{{kMultiplayerExtPlayer, 2}}));
    EXPECT_EQ(m_host.detached, std::vector<int32_t>{kMultiplayerExtPlayer});

    // Skin 1 is valid and differs from the player's skin 0, so without the mode check this call
    // would add a second entry.
    set_mode(core::NetworkMode::client);
    (void)run(script::kOpSetPlayerSkin, {kMultiplayerExtPlayer, 1});
    (void)run(script::kOpDetachPlayerAgent, {kMultiplayerExtPlayer});
    EXPECT_EQ(m_host.skins.size(), 1u) << "a client tells nobody";
    EXPECT_EQ(m_host.detached.size(), 1u);
}

// 3512 on a client reads the advertised values of the list's entry of the
// server it plays on (same address and port); a server stores nothing.
TEST_F(MultiplayerPlayerExtensionTest, AClientReadsTheAdvertisedValuesOfItsServersListEntry)
{
    // The server list is shared by the whole program, so a copy is kept here and put back at the
    // end.
    std::vector<network::ServerEntry>& listed = network::program_server_list();
    const std::vector<network::ServerEntry> saved = listed;
    // Both entries have the same address and differ in the port, and the wrong one stands first. A
    // match by address alone would store 1 instead of 5.
    network::ServerEntry other;
    other.address = "127.0.0.1";
    other.port = 7241;
    other.advertised_values = {1, 2};
    network::ServerEntry ours = other;
    ours.port = 7240;
    ours.advertised_values = {5, 9};
    listed = {other, ours};
    config::settings::network.sClientAddress = "127.0.0.1";
    network::ClientConnect connect;
    connect.server = platform::NetAddress{platform::kLoopbackIpv4, 7240};
    set_mode(core::NetworkMode::client);
    ASSERT_TRUE(network::network_manager().start_client(core::NetworkMode::client, connect));
    struct Case {
        int64_t index;
        int64_t stored;
    };
    // The entry advertises two values, so indexes 0 and 1 give 5 and 9. Index 2 is one past the
    // end and -1 is below the start, and both store -1.
    for (const Case c : {Case{0, 5}, Case{1, 9}, Case{2, -1}, Case{-1, -1}}) {
        reg(0) = kUntouched;
        (void)run(script::kOpStoreServerListValue, {kMultiplayerExtRegister0, c.index});
        EXPECT_EQ(reg(0), c.stored) << "value " << c.index;
    }
    // Only the entry with the other port is left, so index 0 is valid for it but must not be
    // answered from it.
    listed = {other};
    reg(0) = kUntouched;
    (void)run(script::kOpStoreServerListValue, {kMultiplayerExtRegister0, 0});
    EXPECT_EQ(reg(0), -1) << "a server the list lacks";
    // The client's threads are stopped before the mode is changed to a server.
    network::network_manager().stop_threads();

    set_mode(core::NetworkMode::standalone_server);
    reg(0) = kUntouched;
    (void)run(script::kOpStoreServerListValue, {kMultiplayerExtRegister0, 0});
    // This differs from a client's miss: a client without an answer stores -1, while a server
    // leaves the register as it was.
    EXPECT_EQ(reg(0), kUntouched) << "a server does nothing";
    listed = saved;
}

}  // namespace

}  // namespace zyn::extension
