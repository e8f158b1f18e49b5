// The panels the map window shows beside what the mouse rests on: a party's
// tooltip with its strength, activity and troops, a track's tooltip as the
// main party's tracker reads it, and the module's menu a right click asks
// for. (The context menu's items are laid out by the UI font, which only
// the OpenGL tests load: its hover and choice are tested there.)

#include <gtest/gtest.h>

#include <string>

#include "campaign/map/map_track.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/party_templates/party_template.h"
#include "core/text/language_table.h"
#include "platform/input/input_queue.h"
#include "script/records/troop.h"
#include "windows/map/map_window_fixture.h"

namespace zyn::windows {

namespace {

// Rests the mouse on parties and tracks and compares the lines that the UI manager then holds for
// the tooltip, joined with a newline after each. What a tooltip may tell is steered through
// campaign state: the spotted flag, the hero's tracking skill, the language table and the party's
// battle. The right click is checked through a script hook that leaves a trace when the window
// calls it. Hovering needs a frame after the mouse has moved, because the tooltip is chosen while
// the window runs.
constexpr int32_t kMapPanelsTrackingSkill = 16;
constexpr int32_t kMapPanelsRightButton = 1;

class MapPanelsTest : public MapWindowTest {
protected:
    void SetUp() override
    {
        MapWindowTest::SetUp();
        // Every party is spotted, whatever the main party's scouts see.
        campaign().reveal_map = 1;
        // Runs a frame with the map revealed before the test body, so a test may then change a
        // single party's state on top of it.
        harness->frame();
    }
    void hover(core::Vec2 point)
    {
        harness->move_mouse(point);
        harness->frame();
    }
    // A track the main party has seen, at a point of the plain.
    int32_t add_track(float age, uint32_t men, uint32_t flags)
    {
        campaign::MapTrack track;
        track.x = 3.5f;
        track.y = 6.5f;
        // Also fills in the track's height, which the hover needs to project the track to the
        // right point of the screen.
        EXPECT_TRUE(campaign::get_map_ground_height(track.x, track.y, track.z));
        track.age = age;
        // One word holds the number of men, the template shifted up by the caller and the flag
        // bits. The seen flag is added here for every track.
        track.packed = men | flags | campaign::kTrackSeenByPlayer;
        campaign().map_tracks.push_back(track);
        // The index of the new track, which the tooltip reports as its argument; it holds until
        // the list is cleared.
        return static_cast<int32_t>(campaign().map_tracks.size()) - 1;
    }
};

TEST_F(MapPanelsTest, APartysTooltipCountsItsFitMenOfAllAndItsPrisoners)
{
    hover(screen_of_party(raiders));
    const std::string text = tooltip_text();
    // The fixture's raiders are 10 men with 2 wounded and 3 prisoners: 10 - 2 = 8 fit of 10, then
    // the 3 prisoners.
    EXPECT_NE(text.find("Raiders (8/10 + 3)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("ui_troops"), std::string::npos) << text;
    EXPECT_NE(text.find("ui_prisoners"), std::string::npos) << text;
    EXPECT_NE(text.find("ui_waiting"), std::string::npos) << text;
    EXPECT_EQ(window().tooltip_shown_kind, kMapTooltipParty);
}

TEST_F(MapPanelsTest, AnUnspottedPartyShowsItsNameAloneAndNoTroops)
{
    party(raiders).spotted = 0;
    hover(screen_of_party(raiders));
    const std::string text = tooltip_text();
    // The newline straight after the name shows that no strength text follows it on that line.
    EXPECT_NE(text.find("Raiders\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("(8/10"), std::string::npos) << text;
    EXPECT_EQ(text.find("ui_troops"), std::string::npos) << text;
}

TEST_F(MapPanelsTest, ATrackTellsItsAgeSizeAndMakersOnlyToATracker)
{
    // Template 8 left it; the language names that template's id.
    campaign::party_templates().resize(9);
    // Index 8 is the last of the nine entries. The plain name is what shows without a translation,
    // and string_id is the key a translation is found by.
    campaign::party_templates()[8].name = core::EngineString("Looters");
    campaign::party_templates()[8].string_id = core::EngineString("pt_looters");
    campaign::party_templates()[8].faction = -1;
    struct Case {
        const char* what;
        int32_t skill;
        bool translated;
        bool battleground;
        const char* expected;
    };
    // Age 5.5 reads as 5 hours. Skill 2 sees 12 men as 12 to 15 and skill 5 sees exactly 12. The
    // makers show at skill 5 because 8 mod 7 = 1 is below 5 - 3 = 2.
    const Case cases[] = {
        {"no tracker", 1, false, false, "STR NOT FOUND: ui_tracks\n"},
        {"a tracker", 2, false, false, "STR NOT FOUND: ui_tracks\n5 hours\n12-15 men\n"},
        {"a good tracker knows its makers", 5, false, false, "STR NOT FOUND: ui_tracks\n5 hours\n12 men\nLooters\n"},
        {"by their own language's name", 5, true, false, "STR NOT FOUND: ui_tracks\n5 hours\n12 men\nPlunderers\n"},
        {"a battleground", 5, false, true, "STR NOT FOUND: ui_battleground\n5 hours\n12 combatants\n"},
    };
    for (const Case& c : cases) {
        // Emptied for every case, or the translated name would still show in the cases after it.
        core::language_table().clear();
        if (c.translated) {
            m_home.write_file("languages/en/map_panels_test.csv", "pt_looters|Plunderers\n");
            core::language_table().set_language_code(core::EngineString("en"));
            core::language_table().load_language_files(core::EngineString((m_home.path() + "/").c_str()));
        }
        // With the list emptied, each case's track gets index 0 again.
        campaign().map_tracks.clear();
        const int32_t track = add_track(5.5f, 12u | 8u << campaign::kTrackTemplateShift,
                                        c.battleground ? campaign::kTrackBattle : 0u);
        // The skill is set on the hero's own troop record, which stands for the main party's
        // tracker.
        script::get_troop(campaign::kPlayerHero).set_skill_level(kMapPanelsTrackingSkill, c.skill);
        // Kind and index are the same in every case, so the last case's tooltip is taken down
        // first to have the hover show this case's text.
        window().show_tooltip(kMapTooltipNone, 0);
        const campaign::MapTrack& shown = campaign().map_tracks[0];
        hover(window().view->world_to_screen(core::Vec3(shown.x, shown.y, shown.z)));
        EXPECT_EQ(window().tooltip_shown_kind, kMapTooltipTrack) << c.what;
        EXPECT_EQ(window().tooltip_shown_argument, track) << c.what;
        EXPECT_EQ(tooltip_text(), c.expected) << c.what;
    }
    // The template table is shared by the whole program and must not keep this test's entries.
    campaign::party_templates().clear();
}

TEST_F(MapPanelsTest, APartyInABattleShowsBothSidesAndWhatNeitherIsDoing)
{
    const int32_t guards = make_party({regulars(6)}, kRaidersX + 0.05f, kRaidersY);
    party(guards).name = core::EngineString("Guards");
    const int32_t battle = campaign().create_battle_event(core::Vec2(kRaidersX, kRaidersY), raiders, guards);
    ASSERT_GE(battle, 0);
    harness->frame();
    // Asks for the tooltip directly, so the result does not depend on what the mouse would hit
    // where two parties and a battle lie together.
    window().show_tooltip(kMapTooltipParty, raiders);
    const std::string text = tooltip_text();
    // The event's second party first, then its first.
    EXPECT_EQ(text.find("STR NOT FOUND: ui_capital_battle\nGuards (6)\n"), 0u) << text;
    const size_t versus = text.find("\n \nSTR NOT FOUND: ui_capital_versus\nRaiders (8/10 + 3)\n");
    EXPECT_NE(versus, std::string::npos) << text;
    EXPECT_EQ(text.find("ui_fighting_against"), std::string::npos) << "no activity in a battle: " << text;
}

TEST_F(MapPanelsTest, ARightClickAsksTheModuleForAPartysMenuUnlessTheMouseTurnedTheCamera)
{
    constexpr int64_t kMenuAsked = 77;
    // The module's hook only records 77, so a trace that is not empty means that the window asked
    // for the menu.
    load_scripts("1\ngame_context_menu_get_buttons 0\n" + script::block_text({{script::kTestTrace, {kMenuAsked}}}));
    struct Case {
        const char* what;
        int32_t drag;  // sideways mouse counts while the button is held
        bool asked;
    };
    const Case cases[] = {{"a plain right click", 0, true}, {"a drag that turned the camera", 40, false}};
    for (const Case& c : cases) {
        // Each case starts with an empty trace; otherwise the plain click's record would count for
        // the drag as well.
        m_executor.trace.clear();
        harness->move_mouse(screen_of_party(raiders));
        harness->frame();
        platform::main_window_input().push_mouse_button(kMapPanelsRightButton, true);
        harness->frame();
        if (c.drag != 0) {
            platform::main_window_input().push_mouse_motion(c.drag, 0);
            harness->frame();
            // The mouse is put back on the party before the release, so a missing request is due
            // to the drag and not to a missed party.
            harness->move_mouse(screen_of_party(raiders));
            harness->frame();
        }
        platform::main_window_input().push_mouse_button(kMapPanelsRightButton, false);
        harness->frame();
        EXPECT_EQ(!m_executor.trace.empty(), c.asked) << c.what;
        // The module added no items: no menu opens.
        EXPECT_EQ(window().menu_kind, kMapMenuNone) << c.what;
        EXPECT_EQ(campaign().free_camera_values[0], 0) << c.what;
    }
}

}  // namespace

}  // namespace zyn::windows
