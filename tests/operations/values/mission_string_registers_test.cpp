// The names the running mission and the network give string registers: an
// agent's troop, or a horse's item kind; a player's name or alias.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "mission/agent/agent.h"
#include "mission/mission.h"
#include "operations/mission_operation_fixture.h"
#include "script/interpreter/opcodes.h"
#include "script/items/item_kind.h"
#include "script/records/troop.h"
#include "support/settings_guard.h"

namespace zyn::operations {
namespace {

constexpr int32_t kRiderAgent = 0;
constexpr int32_t kHorseAgent = 1;
constexpr int32_t kBareAgent = 2;  // neither troop nor horse item
constexpr int32_t kHorseKind = 0;
constexpr int32_t kPlayer = 1;
// Put in the register before each operation, so that one which writes nothing leaves this text
// behind.
const char* const kUnchangedText = "untouched";

class MissionStringRegistersTest : public MissionOperationTest {
protected:
    void SetUp() override
    {
        MissionOperationTest::SetUp();
        // Names in module text carry underscores for spaces, so "Steppe_Horse" must reach the
        // register as "Steppe Horse".
        script::ItemText horse;
        horse.id = "itm_steppe_horse";
        horse.name = "Steppe_Horse";
        load_item_kinds({horse});
        script::script_record_counts().item_kinds = script::item_kind_count();
        script::TroopText rider;
        rider.id = "trp_rider";
        rider.name = "Jinete_de_Córdoba";
        load_troops(rider.text(), 1);
        script::script_record_counts().troops = script::troop_count();
        mission::Mission& m = the_mission();
        for (const int32_t id : {kRiderAgent, kHorseAgent, kBareAgent})
            ASSERT_TRUE(m.agent_pool.allocate_at(id));
        // The three agents cover the choices in turn: a troop, no troop but a horse item, and
        // neither. A troop of -1 means none, and a default ItemSlot holds no item.
        m.get_agent(kRiderAgent).troop = 0;
        m.get_agent(kHorseAgent).troop = -1;
        m.get_agent(kHorseAgent).horse_item = script::ItemSlot(kHorseKind, 0);
        m.get_agent(kBareAgent).troop = -1;
        m.get_agent(kBareAgent).horse_item = script::ItemSlot();
    }

    // Runs an operation whose first operand is string register 0 and returns the text left there.
    // Success is expected throughout, even where nothing is written, so callers tell such cases by
    // kUnchangedText.
    std::string into_register_0(uint32_t opcode, std::initializer_list<int64_t> operands)
    {
        core::EngineString& text = script::script_context().string_registers[0];
        text = core::EngineString(kUnchangedText);
        EXPECT_TRUE(run(opcode, operands)) << opcode;
        return text.c_str();
    }

    // The player test changes the player limit, so the network settings are held by a guard.
    test_support::SettingsGuard<config::settings::NetworkSettings> m_network_settings{config::settings::network};
};

TEST_F(MissionStringRegistersTest, AnAgentIsNamedAfterItsTroopOrItsHorse)
{
    EXPECT_EQ(into_register_0(script::kOpStringFromAgentName, {0, kRiderAgent}), "Jinete de Córdoba");
    EXPECT_EQ(into_register_0(script::kOpStringFromAgentName, {0, kHorseAgent}), "Steppe Horse");
    // With neither troop nor horse the operation succeeds and the register keeps its text; it is
    // not emptied.
    EXPECT_EQ(into_register_0(script::kOpStringFromAgentName, {0, kBareAgent}), kUnchangedText);
}

TEST_F(MissionStringRegistersTest, APlayerIsNamedByAliasUnlessItsOwnNameIsAsked)
{
    // Mode and limit are set before the connection, and earlier players are dropped, so that only
    // player 1 is present.
    core::game_context().network_mode = core::NetworkMode::hosted_server;
    config::settings::network.iNumPlayersLimit = 4;
    m_network.disconnect_all();
    wire::Peer& peer = m_network.connect(kPlayer);
    peer.name = core::EngineString("Ærendil");
    // With a last operand of 0 the alias is used once use_alias is set; until then the player's
    // own name is given. A last operand of 1 asks for the own name even while the alias is in use.
    EXPECT_EQ(into_register_0(script::kOpStringFromPlayerName, {0, kPlayer, 0}), "Ærendil");
    peer.use_alias = true;
    peer.alias = core::EngineString("Ghost");
    EXPECT_EQ(into_register_0(script::kOpStringFromPlayerName, {0, kPlayer, 0}), "Ghost");
    EXPECT_EQ(into_register_0(script::kOpStringFromPlayerName, {0, kPlayer, 1}), "Ærendil");
    clear_log();
    // Id 2 is below the limit but not connected: the register is left alone and the id is
    // reported.
    EXPECT_EQ(into_register_0(script::kOpStringFromPlayerName, {0, 2, 1}), kUnchangedText);
    EXPECT_TRUE(logged("Invalid Player ID: 2"));
}

}  // namespace
}  // namespace zyn::operations
