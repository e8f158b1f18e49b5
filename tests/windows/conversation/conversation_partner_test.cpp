// The partner of a meeting on the map, as the game flow sets it: the
// encounter's request meets the band's leader in the meeting scene, the
// program's screens start the dialogue, the real conversation window shows
// its line, and the real script operations in the sentences ask after the
// partner, its agent and where the conversation began. All of them read
// the one partner the dialogue keeps.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/flow/game_flow_fixture.h"
#include "campaign/flow/game_flow_windows.h"
#include "core/files/text_file_reader.h"
#include "mission/mission.h"
#include "operations/base_operation_executor.h"
#include "scene/sites/site_table.h"
#include "script/interpreter/opcodes.h"
#include "script/interpreter/statement.h"
#include "script/interpreter/script_host.h"
#include "script/loading/module_file_frame.h"
#include "script/records/mission_template.h"
#include "support/seam_guard.h"
#include "support/test_statements.h"
#include "ui/widget.h"
#include "ui/widgets/image_button.h"
#include "ui/window_stack/window_stack.h"
#include "windows/conversation/conversation_window.h"
#include "windows/conversation/conversation_choices.h"
#include "windows/game_flow_screens.h"

namespace zyn::windows {
namespace {

constexpr int32_t kPartnerTroopGlobal = 0;
constexpr int32_t kPartnerAgentGlobal = 1;
constexpr int64_t kPartnerUnset = 555;

// The leader hails the player, its consequences asking the operations who
// it is; the player may answer as one met on the map, or as one met in a
// scene, or ask the way; the second answer's conditions fail in a meeting.
std::string meeting_sentences()
{
    const std::string none = script::block_text({});
    const std::string asks = script::block_text({
        {script::kOpStoreDialoguePartnerTroop, {test_support::gvar(kPartnerTroopGlobal)}},
        {script::kOpStoreDialoguePartnerAgent, {test_support::gvar(kPartnerAgentGlobal)}},
    });
    const std::string on_map = script::block_text({{script::kOpConversationIsFromEncounter, {}}});
    const std::string in_scene = script::block_text(
        {{script::kOpConversationIsFromEncounter | script::kNegateFlag, {}}});
    return "dialogsfile version 1\n4\n"
           "dlga_hail 4095 1\n" +
           none + "Who_goes_there? 2\n" + asks + "dlga_from_the_road 69631 2\n" + on_map +
           "A_traveller_on_the_road. 6\n" + none + "dlga_from_the_hall 69631 2\n" + in_scene +
           "A_guest_of_the_hall. 6\n" + none + "dlga_the_way 69631 2\n" + none + "Which_way_to_Eastford? 6\n" + none;
}

class ConversationPartnerTest : public campaign::GameFlowTest {
protected:
    void SetUp() override
    {
        GameFlowTest::SetUp();
        m_real_operations.emplace(script::operation_executor_seam(), &operations::base_operation_executor());
        load_meeting_scene();
        core::TextFileReader sentences;
        open_text(sentences, meeting_sentences());
        const int32_t version = script::read_file_header(sentences);
        ASSERT_EQ(campaign::dialogue_state().read_sentences(sentences, version), 4);
        ui::window_stack().register_window(ui::WindowId::conversation, std::make_unique<ConversationWindow>());
        core::script_registers().global_variables.assign(4, kPartnerUnset);
    }
    void TearDown() override
    {
        campaign::dialogue_state().clear_sentences();
        core::script_registers().global_variables.clear();
        m_real_operations.reset();
        GameFlowTest::TearDown();
    }
    static int64_t global(int32_t index) { return core::script_registers().get_global_variable(index); }

    // Installed after the script fixture's own executor.
    std::optional<test_support::SeamGuard<script::OperationExecutor>> m_real_operations;
    test_support::SeamGuard<campaign::GameFlowWindows> m_real_screens{campaign::game_flow_windows_seam(),
                                                                      &game_flow_screens()};
};

TEST_F(ConversationPartnerTest, TheMeetingsPartnerIsWhomTheOperationsAndTheWindowTalkWith)
{
    campaign::Game& g = campaign_game();
    const int32_t band = make_party(kOutlawFaction, {{4, kSoldier}});
    const int32_t event = g.create_battle_event(core::Vec2(0.0f, 0.0f), band, g.main_party);
    campaign::GameFlow& flow = campaign::game_flow();
    flow.begin_encounter(event);
    flow.prepare_battle_sides(0);  // the other side attacks: they talk first
    flow.process_next_request();

    const campaign::DialogueState& dialogue = campaign::dialogue_state();
    EXPECT_EQ(dialogue.partner_troop, kSoldier);
    EXPECT_EQ(dialogue.partner_party, band);
    EXPECT_EQ(dialogue.partner_agent, -1) << "met on the map, not an agent talked to";
    EXPECT_EQ(dialogue.started_on_map, 1);
    // The hail's consequences ran through the real operations.
    EXPECT_EQ(global(kPartnerTroopGlobal), kSoldier);
    EXPECT_EQ(global(kPartnerAgentGlobal), mission::mission()->find_agent_by_troop(kSoldier))
        << "a common soldier met on the map: the mission's last agent of its troop";

    ASSERT_FALSE(ui::window_stack().ids().empty());
    ASSERT_EQ(ui::window_stack().ids().back(), ui::window_slot(ui::WindowId::conversation));
    const auto& window = dynamic_cast<const ConversationWindow&>(
        *ui::window_stack().window(ui::WindowId::conversation));
    EXPECT_EQ(std::string(window.partner_text->text.c_str()), "Who goes there?");
    EXPECT_EQ(window.speaker_troop, kSoldier);
    EXPECT_EQ(shown_choices(window), (std::vector<std::string>{"A traveller on the road.", "Which way to Eastford?"}))
        << "the answers' conditions see a conversation begun on the map";
}

}  // namespace
}  // namespace zyn::windows
