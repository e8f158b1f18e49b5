// The conversation window over a started battle, through the real window
// stack and UI manager with synthetic clicks: the partner's line and the
// player's answers as buttons, an answer clicked, the partner's reply, the
// mission kept running all along with the partner held facing the player,
// and the click after the closing line handing control to the window the
// conversation returns to; a sentence's request for the trade window opens
// it with the conversation to return to.

#include "windows/conversation/conversation_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "campaign/dialogue/dialogue_state.h"
#include "campaign/game.h"
#include "config/game_variables.h"
#include "core/files/key_value_text.h"
#include "core/files/text_file_reader.h"
#include "config/application_settings.h"
#include "config/campaign_settings.h"
#include "core/tasks/game_clock.h"
#include "input/game_keys.h"
#include "mission/flat_site_battle_fixture.h"
#include "mission/mission.h"
#include "script/loading/module_file_frame.h"
#include "script/records/troop.h"
#include "support/settings_guard.h"
#include "support/source_dir.h"
#include "support/window_harness.h"
#include "ui/manager/ui_manager.h"
#include "resources/renderer/render_view.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widgets/scene_view_widget.h"
#include "ui/widget_container.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/window_stack/window_stack.h"
#include "windows/conversation/conversation_choices.h"
#include "windows/presentations/presentation_windows_fixture.h"

namespace zyn::windows {
namespace {

// The step passed to the mission's update in SetUp and to the harness's frames, so both advance by
// the same amount. Forty of them make 2.0.
constexpr float kConversationFrame = 0.05f;
// Window ids as the stack's ids() reports them. The real window is registered through
// ui::WindowId::conversation but compared as the plain number 12, so these values must keep
// matching the stack's numbering.
constexpr int32_t kConversationMap = 6;
constexpr int32_t kConversationInventory = 7;
constexpr int32_t kConversationSelf = 12;

// The greeting, two answers, the partner's replies; the second reply's
// consequences ask for the trade window (a pending screen of kind 2).
std::string conversation_text()
{
    // An empty operation block. It fills both the conditions slot before a sentence's text and the
    // consequences slot after it, so a sentence using it twice is not restricted and does nothing
    // when said.
    const std::string none = script::block_text({});
    // Each sentence gives a name, flags, the token it starts from, conditions, text with
    // underscores for spaces, the token it leads to, and consequences. The 6 on the second line
    // must equal the number of sentences. From token 0 the greeting leads to 1, where the two
    // answers lead to 2 and 3; the replies lead to 6, which closes, and to 4, where no sentence
    // starts. Nothing leads to 9, so the last one stays unsaid. The trade reply's consequence
    // assigns 1 to global 0; the pending screen comes from the trade test's own
    // push_pending_screen call.
    return "dialogsfile version 1\n6\n"
           "dlga_greeting 4095 0\n" +
           none + "Well_met,_traveller. 1\n" + none + "dlga_ask 69631 1\n" + none + "Seen_any_bandits? 2\n" + none +
           "dlga_trade 69631 1\n" + none + "Let_us_trade. 3\n" + none + "dlga_answer 4095 2\n" + none +
           "In_the_forest,_east. 6\n" + none + "dlga_trade_answer 4095 3\n" + none + "Show_me_your_goods. 4\n" +
           script::block_text({{script::kTestAssign, {test_support::gvar(0), 1}}}) + "dlga_never 4095 9\n" + none +
           "Never_said. 6\n" + none;
}

// Gives each test a started soldier battle, a fresh game, the six sentences and a stack where the
// conversation window alone is real. Tests begin with open_conversation, act through the harness,
// then read the window's widgets, the top window id and m_openings. Variables, clock, game,
// sentences and stack are shared by the whole process, so TearDown must undo what SetUp puts
// there.
class ConversationWindowTest : public mission::FlatSiteBattleTest {
protected:
    // The variables and the clock are saved before the first ASSERT. If one fails, gtest skips the
    // test body but still runs TearDown, which then has real values to put back.
    void SetUp() override
    {
        FlatSiteBattleTest::SetUp();
        m_saved_variables = config::game_variables();
        m_saved_clock = core::clock_ticks[core::kMissionClock];
        const std::string layout = test_support::source_dir() + "/game/Modules/Sample/game_variables.txt";
        ASSERT_TRUE(core::load_key_value_text(core::EngineString(layout.c_str()), config::game_variables()));
        prepare_soldier_against_soldier();
        mission::Mission& m = the_mission();
        m.start();
        for (int32_t id = m.agent_pool.first_live_index(); id < m.agent_pool.count_in_use();
             m.agent_pool.next_live_index(id))
            m.get_agent(id).scale = 1.0f;
        m.update(kConversationFrame, true);
        // The soldier shows in the live view of the mission, as an image name of "0" asks.
        script::get_troop(kSoldier).third_name = "0";
        // The game must exist before player_troop is set, because TearDown leaves no game behind.
        // kCaptain is later expected as the speaker when the player says an answer.
        campaign::set_game(std::make_unique<campaign::Game>());
        campaign::game()->player_troop = kCaptain;
        ui::WindowStack& stack = ui::window_stack();
        for (int32_t id = 0; id < ui::kWindowIdCount; ++id)
            stack.register_window(id, std::make_unique<StandInWindow>(id, m_openings));
        stack.register_window(ui::WindowId::conversation, std::make_unique<ConversationWindow>());
        core::TextFileReader reader;
        open_text(reader, conversation_text());
        // The header has to be read first: it moves the reader past the version line and yields
        // the version that read_sentences needs.
        const int32_t version = script::read_file_header(reader);
        ASSERT_EQ(campaign::dialogue_state().read_sentences(reader, version), 6);
    }
    void TearDown() override
    {
        {
            // The windows are popped and deleted while the game, the sentences and the mission
            // still exist; those are taken down afterwards.
            ui::WindowStack& stack = ui::window_stack();
            while (!stack.ids().empty())
                stack.pop();
            stack.delete_game_windows();
        }
        campaign::dialogue_state().clear_sentences();
        campaign::set_game(nullptr);
        config::game_variables() = m_saved_variables;
        FlatSiteBattleTest::TearDown();
        // Restored after the base teardown, so that anything it does to the clock is overwritten
        // as well.
        core::clock_ticks[core::kMissionClock] = m_saved_clock;
    }

    // The partner, a soldier of the other side, greets; the window opens
    // returning to the map.
    ConversationWindow& open_conversation()
    {
        // ASSERT macros need a function returning void, and this one returns a reference. A
        // missing partner is therefore reported by EXPECT, and -1 is passed as the agent id
        // instead of reading through null.
        m_partner = human_of_team(1);
        EXPECT_NE(m_partner, nullptr);
        campaign::dialogue_state().start(kSoldier, m_partner ? m_partner->id() : -1, -1, 0, false);
        ConversationWindow& window = dynamic_cast<ConversationWindow&>(
            *ui::window_stack().window(ui::WindowId::conversation));
        // Set before the switch, so the window knows where to return from its first frame. The
        // closing click is expected to land on this id.
        window.next_window = kConversationMap;
        m_harness.switch_to(ui::WindowId::conversation);
        return window;
    }
    // The panel places its content on its frame's update: the button's place is read after one.
    void click_choice(const ConversationWindow& window, int32_t k)
    {
        m_harness.frame(kConversationFrame);
        // The index k follows screen order and is not checked, so it must name a button that
        // shows.
        const ui::ImageButton& button = *window.choice_buttons[static_cast<size_t>(k)];
        // Aims at the middle of the button: extents of (0, 0) and (0.4, 0.02) add (0.2, 0.01) to
        // its position.
        m_harness.click(button.position + (button.extent_min + button.extent_max) * 0.5f);
    }
    // Gives -1 for an empty stack, since back() on an empty container is undefined.
    static int32_t top_window() { return ui::window_stack().ids().empty() ? -1 : ui::window_stack().ids().back(); }
    static uint64_t mission_ticks() { return core::clock_ticks[core::kMissionClock]; }

    test_support::WindowHarness m_harness;
    std::vector<Opening> m_openings;
    // Borrowed from the mission's agents and set anew by each open_conversation; null until then.
    mission::Agent* m_partner = nullptr;

private:
    core::KeyValueMap m_saved_variables;
    uint64_t m_saved_clock = 0;
};

TEST_F(ConversationWindowTest, TheRealMissionRunsUntilTheClosingLineHandsControlBack)
{
    ConversationWindow& window = open_conversation();
    EXPECT_EQ(std::string(window.partner_text->text.c_str()), "Well met, traveller.");
    EXPECT_EQ(window.choice_count, 2);
    EXPECT_EQ(shown_choices(window), (std::vector<std::string>{"Seen any bandits?", "Let us trade."}));
    EXPECT_TRUE((window.continue_hint->state & ui::Widget::kHiddenState) != 0) << "answers to choose: no hint";

    // The tick count is compared for growth and not for an exact value, so the check doesn't
    // depend on how many ticks a frame adds.
    const uint64_t before = mission_ticks();
    for (int32_t i = 0; i < 3; ++i)
        m_harness.frame(kConversationFrame);
    EXPECT_GT(mission_ticks(), before) << "the mission runs while the conversation shows";
    // One click both says the answer and brings the reply: token 1 leads to 2, where the partner's
    // sentence starts, and that one leads to the end token with nothing left to choose.
    click_choice(window, 0);
    EXPECT_TRUE(the_mission().in_conversation);
    EXPECT_EQ(the_mission().talk_target_agent, m_partner->id());
    EXPECT_EQ(std::string(window.partner_text->text.c_str()), "In the forest, east.");
    EXPECT_EQ(campaign::dialogue_state().current_token, campaign::kConversationEndToken);
    EXPECT_EQ(window.choice_count, 0);
    EXPECT_TRUE(shown_choices(window).empty());
    EXPECT_TRUE((window.continue_hint->state & ui::Widget::kHiddenState) == 0) << "nothing to choose: click on";
    EXPECT_EQ(top_window(), kConversationSelf);

    m_openings.clear();
    // With no answer buttons showing, a click at this point moves the conversation on. The later
    // tests use the same point for that.
    m_harness.click(core::Vec2(0.5f, 0.6f));
    EXPECT_EQ(top_window(), kConversationMap);
    EXPECT_EQ(m_openings, (std::vector<Opening>{{kConversationMap, 0, 0, 0}}));
    EXPECT_FALSE(the_mission().in_conversation) << "the partner is let go";
}

TEST_F(ConversationWindowTest, ASentenceThatAsksForTheTradeWindowOpensItReturningToTheConversation)
{
    ConversationWindow& window = open_conversation();
    m_openings.clear();
    // The second answer leads to token 3 and the trade reply, which leads to 4. No sentence starts
    // there, so the window has no answers and waits for a click with its line still showing.
    click_choice(window, 1);
    EXPECT_EQ(std::string(window.partner_text->text.c_str()), "Show me your goods.");
    ASSERT_EQ(top_window(), kConversationSelf) << "the reply shows first";
    EXPECT_TRUE(m_openings.empty());
    // The reply's consequences asked for trading; no answer follows it.
    campaign::game()->push_pending_screen(2, 0);
    // The pending screen takes precedence over next_window: the same click without one would go on
    // to the map. The opening names the partner's troop and the conversation's own id to come back
    // to.
    m_harness.click(core::Vec2(0.5f, 0.6f));
    EXPECT_EQ(top_window(), kConversationInventory);
    EXPECT_EQ(m_openings, (std::vector<Opening>{{kConversationInventory, 1, kSoldier, kConversationSelf}}));
}

TEST_F(ConversationWindowTest, TheTalkOverlayShowsTheRelationOverThePartnerWithinItsRange)
{
    ConversationWindow& window = open_conversation();
    ASSERT_NE(window.scene_view, nullptr) << "the partner's troop asks for the live view";
    // pointer_x is the pointer's expected distance from the overlay's left edge. It is compared
    // only when bar is true, so the other rows leave it at 0.
    struct Case {
        const char* what;
        uint8_t shown;
        int32_t relation;
        core::Vec2 mouse;
        bool overlay;
        bool bar;
        float pointer_x;
    };
    const core::Vec2 over_partner{0.15f, 0.6f};
    // Relations -100 and 0 must put the pointer at 0.02 and 0.125, which is 0.105 per hundred
    // points. At 102 the bar and pointer hide while the overlay stays. The last two rows each drop
    // one condition, first the mouse position and then the request.
    const Case cases[] = {
        {"the lowest relation", 1, -100, over_partner, true, true, 0.02f},
        {"a neutral one", 1, 0, over_partner, true, true, 0.125f},
        {"past the bar's range", 1, 102, over_partner, true, false, 0.0f},
        {"the mouse elsewhere", 1, 0, core::Vec2(0.6f, 0.2f), false, false, 0.0f},
        {"not asked for", 0, 0, over_partner, false, false, 0.0f},
    };
    campaign::Game& game = *campaign::game();
    game.dialogue_texts[0] = core::EngineString("Lord of the Forest");
    game.dialogue_flag = 1;
    // All cases share one open window, so each sets both values and the mouse before the frame
    // that updates the widgets, leaving nothing over from the case before.
    for (const Case& c : cases) {
        game.dialogue_values.show_relation = c.shown;
        game.dialogue_values.relation = c.relation;
        m_harness.move_mouse(c.mouse);
        m_harness.frame(kConversationFrame);
        const auto shows = [](const ui::Widget* widget) { return (widget->state & ui::Widget::kHiddenState) == 0; };
        EXPECT_EQ(shows(window.talk_overlay), c.overlay) << c.what;
        // Once the overlay is hidden, the state of the widgets belonging to it is not checked.
        if (!c.overlay)
            continue;
        EXPECT_EQ(shows(window.relation_bar), c.bar) << c.what;
        EXPECT_EQ(shows(window.relation_pointer), c.bar) << c.what;
        if (c.bar) {
            EXPECT_NEAR(window.relation_pointer->position.x - window.talk_overlay->position.x, c.pointer_x, 1e-4f)
                << c.what;
        }
        EXPECT_EQ(std::string(window.info_lines[0]->text.c_str()), "Lord of the Forest") << c.what;
    }
}

TEST_F(ConversationWindowTest, ALongAnswerWithTheWideFlagTakesOneMoreLinePerLineWidthItPasses)
{
    // Comes from the variables file loaded in SetUp. It must not be zero, because the character
    // count below divides by a value derived from it.
    const float size = config::get_game_variable_float("conv_sentence_size_y", 0.0f);
    const float line = 0.65f * size;
    const float limit = 23.5f * size - 0.02f;
    // Characters whose estimated width passes the limit once and twice.
    const auto chars_for = [&](float widths) { return static_cast<size_t>(widths * limit / (line * 0.39f)) + 1; };
    struct Case {
        const char* what;
        uint32_t flags;
        size_t characters;
        float height;
    };
    // With a size of 0.04, a line is 0.026, the limit 0.92 and a character about 0.01014 wide.
    // chars_for(1.0f) gives 91 characters, 0.9227 wide, and chars_for(2.0f) gives 182, 1.8455
    // wide, each just past its multiple of the limit. The expected heights are then 0.066 and
    // 0.092, while the same long text without the flag stays at 0.04.
    const Case cases[] = {
        {"a short wide answer", campaign::kSentenceWideLine, 10, size},
        {"past the width once", campaign::kSentenceWideLine, chars_for(1.0f), size + line},
        {"past it twice", campaign::kSentenceWideLine, chars_for(2.0f), size + 2.0f * line},
        {"long but not wide", 0, chars_for(2.0f), size},
    };
    for (const Case& c : cases) {
        const std::string text(c.characters, 'a');
        const std::string none = script::block_text({});
        // Reading these replaces the sentences loaded before. The short second answer is needed
        // because a single answer gets no button; it also shows that the growth stays with the
        // long one.
        const std::string sentences = "dialogsfile version 1\n3\n"
                                      "dlga_hello 4095 0\n" +
                                      none + "Hello. 1\n" + none + "dlga_long " + std::to_string(0x10FFF | c.flags) +
                                      " 1\n" + none + text + " 6\n" + none + "dlga_short 69631 1\n" + none +
                                      "Short. 6\n" + none;
        core::TextFileReader reader;
        open_text(reader, sentences);
        const int32_t version = script::read_file_header(reader);
        ASSERT_EQ(campaign::dialogue_state().read_sentences(reader, version), 3) << c.what;
        ConversationWindow& window = open_conversation();
        ASSERT_EQ(window.choice_count, 2) << c.what;
        EXPECT_NEAR(window.choice_buttons[0]->extent_max.y, c.height, 1e-5f) << c.what;
        EXPECT_NEAR(window.choice_buttons[1]->extent_max.y, size, 1e-5f) << c.what;
    }
}

TEST_F(ConversationWindowTest, TheCameraStandsAtTheSpeakersEyesLookingAlongItsForwardAxis)
{
    ConversationWindow& window = open_conversation();
    ASSERT_NE(window.scene_view, nullptr);
    EXPECT_EQ(find_speaking_agent(window.speaker_troop), m_partner->id()) << "the partner speaks its line";
    // Lets 2.0 of mission time pass before comparing. The partner's frame is read after the loop,
    // so both sides of the comparison belong to the same moment.
    for (int32_t i = 0; i < 40; ++i)
        m_harness.frame(kConversationFrame);
    const mission::Agent& partner = *m_partner;
    // An agent with an entity is placed by its frame; otherwise its position counts.
    const core::Vec3 base = partner.entity ? partner.frame.origin.to_vec3() : partner.position.to_vec3();
    const core::Vec3 eyes = base + core::Vec3(0.0f, 0.0f, partner.get_height());
    const core::Vec3 forward = partner.frame.f.to_vec3().normalized();
    // The forward axis has length one, so the camera is expected one unit in front of the eyes. A
    // base of (10, 5, 0), a height of 1.7 and a forward of (0, 1, 0) give (10, 6, 1.7).
    const core::Vec3 expected = eyes + forward;
    EXPECT_NEAR(window.camera_frame.origin.x, expected.x, 0.05f);
    EXPECT_NEAR(window.camera_frame.origin.y, expected.y, 0.05f);
    EXPECT_NEAR(window.camera_frame.origin.z, expected.z, 0.05f);
    // The camera's u axis points against its view, hence the minus sign. For unit vectors, a
    // tolerance of 0.02 allows an angle of about 11 degrees.
    EXPECT_NEAR(-window.camera_frame.u.to_vec3().dot(forward), 1.0f, 0.02f) << "it looks where the speaker faces";
    EXPECT_EQ(window.scene_view->view->camera.frame.origin, window.camera_frame.origin);
}

TEST_F(ConversationWindowTest, InEditModeTheLeaveKeyEndsTheConversationUnlessTheCampaignForbidsIt)
{
    constexpr int32_t kLeaveGameKey = 18;
    constexpr int32_t kKeyL = 0x26;
    const test_support::SettingsGuard<config::settings::GeneralSettings> general{config::settings::general};
    const test_support::SettingsGuard<config::settings::CampaignSettings> campaign{config::settings::campaign};
    // The two settings come back through their guards, but the key binding is restored by hand on
    // the last line. The loop therefore uses EXPECT: a failing ASSERT would return early and leave
    // the binding changed for later tests.
    const input::GameKey saved = input::game_key_bindings[kLeaveGameKey][0];
    input::game_key_bindings[kLeaveGameKey][0] = input::GameKey{kKeyL};
    struct Case {
        bool edit_mode;
        bool forbidden;
        int32_t top;
    };
    // Leaving needs edit mode on and the campaign's ban off; each of the other rows breaks one of
    // the two, and the conversation stays on top.
    const Case cases[] = {{true, false, kConversationMap},
                          {false, false, kConversationSelf},
                          {true, true, kConversationSelf}};
    for (const Case& c : cases) {
        config::settings::general.bEditMode = c.edit_mode;
        config::settings::campaign.bDisableForceLeavingConversations = c.forbidden;
        open_conversation();
        m_harness.press_key(kKeyL);
        EXPECT_EQ(top_window(), c.top) << c.edit_mode << " " << c.forbidden;
    }
    input::game_key_bindings[kLeaveGameKey][0] = saved;
}

TEST_F(ConversationWindowTest, OneAnswerShowsNoButtonAndTwoClicksSayItAndBringTheReply)
{
    const std::string none = script::block_text({});
    core::TextFileReader reader;
    open_text(reader, "dialogsfile version 1\n3\n"
                      "dlga_hello 4095 0\n" +
                          none + "Halt! 1\n" + none + "dlga_only 69631 1\n" + none + "I_mean_no_harm. 2\n" + none +
                          "dlga_reply 4095 2\n" + none + "Then_pass. 6\n" + none);
    const int32_t version = script::read_file_header(reader);
    ASSERT_EQ(campaign::dialogue_state().read_sentences(reader, version), 3);
    ConversationWindow& window = open_conversation();
    // The single answer is counted although no button shows it, so choice_count is what tells this
    // state from having no answers at all. The hint shows in both.
    EXPECT_EQ(window.choice_count, 1);
    EXPECT_TRUE(shown_choices(window).empty());
    EXPECT_TRUE((window.continue_hint->state & ui::Widget::kHiddenState) == 0);
    // The first click turns the answer into the shown line with the player as speaker. The second
    // brings the partner's reply, and the third closes the conversation.
    m_harness.click(core::Vec2(0.5f, 0.6f));
    EXPECT_EQ(std::string(window.partner_text->text.c_str()), "I mean no harm.");
    EXPECT_EQ(window.speaker_troop, kCaptain) << "the player says the answer";
    EXPECT_EQ(top_window(), kConversationSelf);
    m_harness.click(core::Vec2(0.5f, 0.6f));
    EXPECT_EQ(std::string(window.partner_text->text.c_str()), "Then pass.");
    EXPECT_EQ(window.speaker_troop, kSoldier);
    EXPECT_EQ(top_window(), kConversationSelf) << "the closing line shows until the next click";
    m_harness.click(core::Vec2(0.5f, 0.6f));
    EXPECT_EQ(top_window(), kConversationMap);
}

}  // namespace
}  // namespace zyn::windows
