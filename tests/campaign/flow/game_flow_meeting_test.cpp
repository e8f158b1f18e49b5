// A conversation on the map: the meeting scene (site 1, template 1) is
// filled with the player and the partner, played for a moment, and the
// dialogue begins with the encounter's enemy party.

#include <gtest/gtest.h>

#include <vector>

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/flow/game_flow_fixture.h"
#include "campaign/flow/game_flow_windows.h"
#include "core/files/text_file_reader.h"
#include "mission/mission.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "support/seam_guard.h"

namespace zyn::campaign {
namespace {

// The dialogues the flow started, and the screens it reset.
class RecordingFlowWindows final : public GameFlowWindows {
public:
    struct Dialogue {
        int32_t troop;
        int32_t agent;
        int32_t party;
        int32_t token;
        bool on_map;
        bool operator==(const Dialogue&) const = default;
    };
    void reset_battle_window() override { ++battle_resets; }
    void reset_menu_window() override { ++menu_resets; }
    void reset_notice_box() override { ++notice_resets; }
    void start_dialogue(int32_t troop, int32_t agent, int32_t party, int32_t token, bool on_map) override
    {
        dialogues.push_back({troop, agent, party, token, on_map});
    }

    std::vector<Dialogue> dialogues;
    int32_t battle_resets = 0;
    int32_t menu_resets = 0;
    int32_t notice_resets = 0;
};

class GameFlowMeetingTest : public GameFlowTest {
protected:
    void SetUp() override
    {
        GameFlowTest::SetUp();
        load_meeting_scene();
    }

    RecordingFlowWindows m_windows;
    test_support::SeamGuard<GameFlowWindows> m_windows_guard{game_flow_windows_seam(), &m_windows};
};

TEST_F(GameFlowMeetingTest, AConversationRequestMeetsTheEnemysLeaderInTheMeetingScene)
{
    Game& g = campaign_game();
    const int32_t band = make_party(kOutlawFaction, {{4, kSoldier}});
    const int32_t event = g.create_battle_event(core::Vec2(0.0f, 0.0f), band, g.main_party);
    GameFlow& flow = game_flow();
    flow.begin_encounter(event);
    EXPECT_EQ(flow.player_side, kPlayerIsFirstParty);
    EXPECT_EQ(flow.encounter_parties, (std::array<int32_t, 2>{band, -1}));
    flow.prepare_battle_sides(0);  // the other side attacks: they talk first
    ASSERT_EQ(flow.requests, kRequestConversation);

    flow.process_next_request();
    const scene::Site& meeting = *scene::find_site(kMeetingSite);
    EXPECT_EQ(meeting.entry_slots[0].values, std::vector<int32_t>{kCaptain}) << "the player, no other hero";
    EXPECT_EQ(meeting.entry_slots[1].values, std::vector<int32_t>{kSoldier}) << "the band's leader";
    EXPECT_EQ(meeting.entry_slots[1].value, band * 31671 + 17883 + kSoldier * 447)
        << "the id the leader's stack would bring into the main party";
    const mission::Mission& m = *mission::mission();
    EXPECT_EQ(m.template_no, kMeetingTemplate);
    EXPECT_EQ(m.site, kMeetingSite);
    EXPECT_EQ(m.conversation_troop, kSoldier);
    EXPECT_EQ(flow.mission_counter, 1);
    EXPECT_EQ(m_windows.notice_resets, 1);
    EXPECT_EQ(m_windows.dialogues, (std::vector<RecordingFlowWindows::Dialogue>{{kSoldier, -1, band, 1, true}}));
    // The scripts of the conversation see whom the player talks with, met on the map.
    EXPECT_EQ(dialogue_state().partner_party, band);
    EXPECT_EQ(dialogue_state().partner_troop, kSoldier);
    EXPECT_EQ(dialogue_state().partner_agent, -1);
    EXPECT_EQ(dialogue_state().started_on_map, 1);
    EXPECT_EQ(open_ids(), std::vector<int32_t>{ui::window_slot(ui::WindowId::conversation)});
    ASSERT_EQ(openings(ui::WindowId::conversation).size(), 1u);
    EXPECT_EQ(openings(ui::WindowId::conversation)[0].timer, kOpenedWindowTimer);
}

// A script's request names the troop, its party and the state to begin in
// (as request_conversation stores them); the meeting talks with that troop
// of that party from that state.
TEST_F(GameFlowMeetingTest, AScriptedMeetingBeginsInTheStateTheScriptAskedFor)
{
    Game& g = campaign_game();
    const int32_t band = make_party(kOutlawFaction, {{4, kSoldier}});
    constexpr int32_t kAskedState = 3;
    g.pending_meeting_args = {kSoldier, band, kAskedState};
    game_flow().start_requested_meeting();
    EXPECT_EQ(m_windows.dialogues,
              (std::vector<RecordingFlowWindows::Dialogue>{{kSoldier, -1, band, kAskedState, true}}));
    EXPECT_EQ(scene::find_site(kMeetingSite)->entry_slots[1].values, std::vector<int32_t>{kSoldier});
    EXPECT_EQ(dialogue_state().partner_party, band);
}

TEST_F(GameFlowMeetingTest, TheBattleAndTheMenuWindowsAreResetBeforeTheyOpen)
{
    GameFlow& flow = game_flow();
    campaign_game().request_template = 0;
    campaign_game().request_site = 0;
    flow.requests = kRequestBattle;
    flow.process_next_request();
    EXPECT_EQ(m_windows.battle_resets, 1);
    flow.process_next_request();
    EXPECT_EQ(m_windows.menu_resets, 1);
    EXPECT_EQ(open_ids(), std::vector<int32_t>{ui::window_slot(ui::WindowId::game_menu)});
}

}  // namespace
}  // namespace zyn::campaign
