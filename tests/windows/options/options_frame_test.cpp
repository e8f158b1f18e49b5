// The options frame through the sound tab over the real window stack and UI
// manager: the preset table written exactly (and custom writing nothing but
// noting the change), the notice of changes that need a new scene or a
// restart (held back from the main menu, both parts, when the lists empty),
// the renderer steps that leaving applies for each changed setting, the
// panel's size for the row count, Done and the tabs.

#include "windows/options/options_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "config/config_files.h"
#include "core/text/language_table.h"
#include "platform/fs/file_system.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/scroll_panel.h"
#include "windows/options/options_applies.h"
#include "windows/options/options_presets.h"
#include "windows/options/options_tabs_fixture.h"

namespace zyn::windows {

namespace {

namespace fs = config::settings;

core::EngineString frame_text(const char* text) { return core::EngineString(text); }

// One row for one setting. Values pass through double so that bool, integer and float settings fit
// in the same table and the same loop.
struct PresetKey {
    const char* name;
    std::function<double()> read;
    std::function<void()> scramble;  // a value no column has
    double columns[4];               // low, medium, high, very high; kKeep: left as it was
};
// A marker compared with ==, which is exact because the rows use this same constant. It must stay
// a number that no preset writes.
constexpr double kKeep = -999.0;
// Cast to the setting's own type when stored, so a bool becomes true and reads back as 1, not 77.
// A row with kKeep therefore needs a setting that can hold 77.
constexpr double kScrambled = 77.0;

// The rows refer to the live settings and hold no copies, so calling read after a preset was
// written gives the new value.
std::vector<PresetKey> preset_keys()
{
    // The setting comes in by reference and the lambdas capture that reference, which still leads
    // to the global setting once this helper has returned. T is the setting's type without the
    // reference, as the cast needs.
    auto key = [](const char* name, auto& setting, double low, double medium, double high, double very_high) {
        using T = std::remove_reference_t<decltype(setting)>;
        return PresetKey{name,
                         [&setting] { return static_cast<double>(setting); },
                         [&setting] { setting = static_cast<T>(kScrambled); },
                         {low, medium, high, very_high}};
    };
    return {
        key("iBloodStains", fs::battle.iBloodStains, 0, 1, 2, 2),
        key("iReflectionsMode", fs::reflections.iReflectionsMode, 0, 1, 2, 2),
        key("bFakeCharacterShadows", fs::fake_character_shadows.bFakeCharacterShadows, 0, 1, 1, 1),
        key("bDynamicLighting", fs::graphics.bDynamicLighting, 0, 0, 1, 1),
        key("iAnisotropicFiltering", fs::graphics.iAnisotropicFiltering, 0, 4, 8, 16),
        key("iMultisampleType", fs::graphics.iMultisampleType, 0, 0, kKeep, kKeep),
        key("iHighDynamicRange", fs::post_fx.iHighDynamicRange, 0, 1, 2, 2),
        key("bAutoExposure", fs::post_fx.bAutoExposure, 0, 0, 1, 1),
        key("bDepthEffects", fs::post_fx.bDepthEffects, 0, 0, 0, 1),
        key("iMaxNumCorpses", fs::battle.iMaxNumCorpses, 0, 20, 50, 100),
        key("iMaxNumRagdolls", fs::battle.iMaxNumRagdolls, 0, 5, 10, 50),
        key("bShadowMap", fs::shadow_map.bShadowMap, 0, 1, 1, 1),
        key("iFloraShadows", fs::flora.iFloraShadows, 0, 1, 2, 2),
        key("bParticleSystems", fs::particle_systems.bParticleSystems, 0, 1, 1, 1),
        key("fParticleSystemDegradeDistance", fs::particle_systems.fParticleSystemDegradeDistance, 10, 15, 40, 60),
        key("iShaderQuality", fs::graphics.iShaderQuality, 0, 1, 2, 3),
        key("iShadowMapTextureSize", fs::shadow_map.iShadowMapTextureSize, 1024, 2048, 4096, 4096),
        key("iReflectionsTextureSize", fs::reflections.iReflectionsTextureSize, 128, 128, 256, 512),
        key("fGrassDensity", fs::flora.fGrassDensity, 0.0, 0.5, 1.0, 1.0),
        key("fCharacterDetail", fs::scene.fCharacterDetail, 0.1, 0.7, 1.0, 1.0),
        key("iTextureQuality", fs::graphics.iTextureQuality, 1, 2, 3, 3),
        key("iFloraLod", fs::flora.iFloraLod, 3, 2, 1, 0),
        key("fFakeCharacterShadowDetail", fs::fake_character_shadows.fFakeCharacterShadowDetail, 0.1, 0.7, 1.0, 1.0),
        key("fFloraDegradeDistance", fs::flora.fFloraDegradeDistance, 75, 100, 125, 150),
        key("iFxaa", fs::post_fx.iFxaa, 0, 0, 1, 2),
        key("iPostProcess", fs::post_fx.iPostProcess, 0, 0, kKeep, kKeep),
        key("iMaxFrameRate", fs::general.iMaxFrameRate, 45, 60, 90, 120),
        key("iWeaponTrails", fs::battle.iWeaponTrails, 0, 0, 2, 2),
        key("bSunFlare", fs::scene.bSunFlare, 0, 0, 1, 1),
    };
}

class OptionsFrameTest : public OptionsTabsTest {
protected:
    SoundOptionsWindow& open_sound(int32_t returning_to)
    {
        return open_tab<SoundOptionsWindow>(kSoundTab, returning_to);
    }
    // Returns void because ASSERT_NE leaves the function with a plain return. The item index is
    // the preset number: 0 is custom, and 1 to 4 are low to very high.
    void choose_preset(OptionsFrame& frame, int32_t item)
    {
        ASSERT_NE(frame.quality_combo, nullptr);
        choose_item(*frame.quality_combo, item);
    }
};

}  // namespace

TEST_F(OptionsFrameTest, EachPresetWritesItsColumnExactlyAndKeepsWhatItLeavesOut)
{
    const std::vector<PresetKey> keys = preset_keys();
    for (int32_t preset = 1; preset <= 4; ++preset) {
        // Scrambled anew before each preset, or a value left by the preset before could pass for
        // one this preset wrote.
        for (const PresetKey& key : keys)
            key.scramble();
        write_quality_preset(preset);
        for (const PresetKey& key : keys) {
            // Presets count from 1 and columns from 0. For iMultisampleType, preset 1 expects
            // columns[0], which is 0, while preset 3 finds kKeep in columns[2] and expects the
            // scrambled 77 to be still there.
            const double expected = key.columns[preset - 1] == kKeep ? kScrambled : key.columns[preset - 1];
            // A tolerance is needed because a float setting holding 0.1 does not equal the double
            // 0.1 once widened.
            EXPECT_NEAR(key.read(), expected, 1e-6) << key.name << " in preset " << preset;
        }
    }
    std::vector<double> scrambled;
    for (const PresetKey& key : keys) {
        key.scramble();
        // What was read back is kept, not kScrambled itself, because a bool gives 1 here. Custom
        // must then leave exactly these values, so the comparison below needs no tolerance.
        scrambled.push_back(key.read());
    }
    write_quality_preset(kCustomQualityPreset);
    for (size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(keys[i].read(), scrambled[i]) << keys[i].name << " written by custom";
}

TEST_F(OptionsFrameTest, ThePresetComboWritesThePresetAndCustomOnlyNotesTheChange)
{
    // Both values differ from what preset 3 gives, so the checks after the choice cannot pass on
    // the starting state.
    fs::graphics.iPreset = 1;
    fs::battle.iBloodStains = 0;
    SoundOptionsWindow& tab = open_sound(kEscapeMenu);
    // Looked up only after the tab is open. The fixture has loaded the English texts by then, so
    // the note can be compared with the one the frame adds.
    const core::EngineString note = core::localize(frame_text("ui_preset_change"));

    choose_preset(tab.frame, 3);
    EXPECT_EQ(fs::graphics.iPreset, 3);
    EXPECT_EQ(fs::battle.iBloodStains, 2);
    EXPECT_EQ(tab.frame.scene_restart_changes, std::vector<core::EngineString>{note});
    EXPECT_TRUE(tab.frame.preset_changed);

    // The list and the flag are emptied by hand so that whatever the next choice leaves in them is
    // its own doing.
    tab.frame.scene_restart_changes.clear();
    tab.frame.preset_changed = false;
    // Preset 3 wrote 2 here. With 1 in its place, the check after choosing custom would notice any
    // preset column being written.
    fs::battle.iBloodStains = 1;
    choose_preset(tab.frame, 0);
    EXPECT_EQ(fs::graphics.iPreset, 0);
    EXPECT_EQ(fs::battle.iBloodStains, 1) << "custom writes nothing";
    EXPECT_EQ(tab.frame.scene_restart_changes, std::vector<core::EngineString>{note});

    tab.frame.scene_restart_changes.clear();
    tab.frame.preset_changed = false;
    // Item 0 is chosen while iPreset is already 0. The list still opens and the row is still
    // clicked, but neither a note nor the flag may result.
    choose_preset(tab.frame, 0);
    EXPECT_TRUE(tab.frame.scene_restart_changes.empty()) << "the preset already set is no change";
    EXPECT_FALSE(tab.frame.preset_changed);
}

TEST(OptionsRestartNoticeTest, TheNoticeTellsTheSceneAndTheGamePartsExceptAScenePartForTheMainMenu)
{
    // The heads are looked up, not spelled out, so the expected notice follows whichever language
    // is loaded.
    const core::EngineString scene_head = core::localize(frame_text("ui_scene_restart_required"));
    const core::EngineString game_head = core::localize(frame_text("ui_game_restart_required"));
    auto texts = [](std::initializer_list<const char*> list) {
        std::vector<core::EngineString> out;
        for (const char* text : list)
            out.emplace_back(text);
        return out;
    };
    struct Case {
        const char* what;
        std::vector<core::EngineString> scene;
        std::vector<core::EngineString> game;
        int32_t returning_to;
        std::string notice;
        // Whether the scene list still holds its changes after the notice was composed. The game
        // list has no such field, since it must end empty in all the cases.
        bool scene_left;
    };
    const int32_t main_menu = ui::window_slot(ui::WindowId::main_menu);
    const int32_t escape = ui::window_slot(ui::WindowId::escape_menu);
    // The names are joined with a comma and a space. The scene part ends in a blank line even when
    // no game part follows, while the game part has no line end.
    const std::string scene_part = std::string(scene_head.c_str()) + " Shadows, Flare\n\n";
    const std::string game_part = std::string(game_head.c_str()) + " Sound";
    // The two main menu rows with scene changes differ in what is left. With nothing to tell, the
    // scene list is kept for a later leave; when a game part is told, both lists are emptied
    // although the notice holds no scene part.
    const Case cases[] = {
        {"both", texts({"Shadows", "Flare"}), texts({"Sound"}), escape, scene_part + game_part, false},
        {"scene only", texts({"Shadows", "Flare"}), {}, escape, scene_part, false},
        {"game only", {}, texts({"Sound"}), main_menu, game_part, false},
        {"scene from the main menu", texts({"Shadows", "Flare"}), {}, main_menu, "", true},
        {"both from the main menu", texts({"Shadows"}), texts({"Sound"}), main_menu, game_part, false},
        {"nothing", {}, {}, escape, "", false},
    };
    // Taken by value, because compose_restart_notice empties the lists it is given and the table
    // is const.
    for (Case c : cases) {
        const core::EngineString notice = compose_restart_notice(c.scene, c.game, c.returning_to);
        EXPECT_EQ(std::string(notice.c_str()), c.notice) << c.what;
        EXPECT_EQ(!c.scene.empty(), c.scene_left) << c.what;
        EXPECT_TRUE(c.game.empty()) << c.what;
    }
}

TEST(OptionsAppliesTest, LeavingAppliesTheStepsOfEachChangedSettingOnce)
{
    using A = OptionsApply;
    // `change` edits a copy of the starting snapshot. `client` and `scene` are handed to
    // options_applies and decide whether some of the steps apply at all.
    struct Case {
        const char* what;
        std::function<void(OptionsSnapshot&)> change;
        bool client;
        bool scene;
        // Compared as a whole vector, so the order of the steps counts as well as their number.
        // For hdr the post effects come first, then the texture reload, then the device reset.
        std::vector<A> applies;
    };
    // Blood stains give a step only on a client, and the flora level only with a scene. Both are
    // therefore listed with and without their condition, and the row without it expects an empty
    // list.
    const Case cases[] = {
        {"nothing", [](OptionsSnapshot&) {}, true, true, {}},
        {"frame rate", [](OptionsSnapshot& s) { s.max_frame_rate = 120; }, false, false, {A::frame_rate_limit}},
        {"vsync",
         [](OptionsSnapshot& s) { s.force_vsync = true; },
         false,
         false,
         {A::frame_rate_limit, A::device_reset}},
        {"instancing", [](OptionsSnapshot& s) { s.instancing = true; }, false, false, {A::instancing}},
        {"anisotropy", [](OptionsSnapshot& s) { s.anisotropic_filtering = 16; }, false, false, {A::sampler_states}},
        {"hdr",
         [](OptionsSnapshot& s) { s.high_dynamic_range = 2; },
         false,
         false,
         {A::post_effects, A::texture_reload, A::device_reset}},
        {"depth effects",
         [](OptionsSnapshot& s) { s.depth_effects = true; },
         false,
         false,
         {A::post_effects, A::device_reset}},
        {"fxaa", [](OptionsSnapshot& s) { s.fxaa = 1; }, false, false, {A::post_effects}},
        {"post process", [](OptionsSnapshot& s) { s.post_process = 1; }, false, false, {A::post_effects}},
        {"multisampling",
         [](OptionsSnapshot& s) { s.multisample_type = 4; },
         false,
         false,
         {A::multisample_state, A::device_reset}},
        {"shaders", [](OptionsSnapshot& s) { s.shader_quality = 3; }, false, false, {A::material_shaders}},
        {"textures", [](OptionsSnapshot& s) { s.texture_quality = 3; }, false, false, {A::texture_reload}},
        {"blood on a client", [](OptionsSnapshot& s) { s.blood_stains = 0; }, true, false, {A::client_effect_settings}},
        {"blood alone", [](OptionsSnapshot& s) { s.blood_stains = 0; }, false, true, {}},
        {"particles on a client",
         [](OptionsSnapshot& s) { s.particle_systems = false; },
         true,
         false,
         {A::client_effect_settings}},
        {"flora with a scene", [](OptionsSnapshot& s) { s.flora_lod = 3; }, false, true, {A::flora_levels}},
        {"flora without", [](OptionsSnapshot& s) { s.flora_lod = 3; }, false, false, {}},
    };
    // These three fields are set so that the cases touching them are real changes: 90 to 120, 2 to
    // 0 and true to false. The other cases count on the snapshot's default differing from the
    // value they set.
    OptionsSnapshot before;
    before.max_frame_rate = 90;
    before.blood_stains = 2;
    before.particle_systems = true;
    for (const Case& c : cases) {
        OptionsSnapshot now = before;
        c.change(now);
        EXPECT_EQ(options_applies(before, now, c.client, c.scene), c.applies) << c.what;
    }
}

// Below fifteen rows the height is 0.04 a row plus 0.01: 14 rows give 0.57 and 5 give 0.21.
// Position and height then add up to 0.66, just under the tabs that the fixture puts at 0.68. From
// 15 rows on, both stay at 0.05 and 0.6, so 38 rows get the same panel as 15.
TEST(OptionsPanelTest, ThePanelEndsBelowTheTabsAndScrollsFromFifteenRows)
{
    struct Case {
        int32_t rows;
        float y;
        float height;
    };
    const Case cases[] = {
        {15, 0.05f, 0.6f}, {38, 0.05f, 0.6f}, {14, 0.09f, 0.57f}, {9, 0.29f, 0.37f}, {5, 0.45f, 0.21f}};
    for (const Case& c : cases) {
        EXPECT_NEAR(options_panel_position(c.rows).y, c.y, 1e-5f) << c.rows;
        EXPECT_NEAR(options_panel_extent(c.rows).y, c.height, 1e-5f) << c.rows;
        EXPECT_NEAR(options_panel_extent(c.rows).x, 0.76f, 1e-6f) << c.rows;
    }
}

TEST_F(OptionsFrameTest, DoneWritesTheConfigurationEvenUnchangedAndReturnsWhereTheOptionsOpened)
{
    // Copied into a std::string at once, because the pointer from c_str() may not outlive the
    // temporary path.
    const std::string path = config::get_user_config_path().c_str();
    // With the old file gone, finding one afterwards proves that Done wrote it, although no
    // setting was changed.
    platform::remove_file(path);
    SoundOptionsWindow& tab = open_sound(kEscapeMenu);
    // Drops whatever openings were noted on the way here, so the list compared below holds only
    // what Done caused.
    openings.clear();
    click_done(tab.frame);
    harness.frame();
    EXPECT_TRUE(platform::file_exists(path));
    EXPECT_EQ(openings, std::vector<int32_t>{kEscapeMenu});
    EXPECT_FALSE(message_on_top());
}

TEST_F(OptionsFrameTest, AnotherTabKeepsTheReturnWindowAndShowsThePendingNoticeFirst)
{
    fs::sound.bSound = true;
    SoundOptionsWindow& sound = open_sound(kEscapeMenu);
    // Turning the sound off is a change that needs a game restart, so there is a notice pending
    // when the other tab is clicked.
    click_box(*sound.sound_check);
    ASSERT_FALSE(fs::sound.bSound);
    click_tab(sound.frame, kVideoTab);
    harness.frame();
    ASSERT_TRUE(message_on_top()) << "the restart notice comes before the switch";
    // The notice names the change by the label of its check box, so the text is searched for that
    // label and not for a fixed word.
    EXPECT_NE(std::string(message().text.c_str()).find(sound.sound_check->get_text().c_str()), std::string::npos);
    EXPECT_FALSE(harness.stack().is_on_top(kVideoTab));
    // Closing the message is what lets the waiting switch go on. Only after it may the video tab
    // be on top.
    answer_message();
    harness.frame();
    ASSERT_TRUE(harness.stack().is_on_top(kVideoTab));
    auto& video = dynamic_cast<VideoOptionsWindow&>(*harness.stack().window(kVideoTab));
    // The return window has to travel with the switch. Without it, Done on the video tab would not
    // lead back to the escape menu where the options were opened.
    EXPECT_EQ(video.next_window, kEscapeMenu);
    EXPECT_EQ(video.frame.return_window_id, kEscapeMenu);
    EXPECT_TRUE(sound.frame.game_restart_changes.empty());
}

TEST_F(OptionsFrameTest, ASceneChangeFromTheMainMenuWaitsInItsTabForALaterLeave)
{
    fs::sound.bOcclusion = false;
    SoundOptionsWindow& sound = open_sound(kMainMenu);
    // Occlusion needs a new scene and not a restart, so from the main menu there is nothing to
    // tell and Done goes straight back.
    click_box(*sound.occlusion_check);
    ASSERT_TRUE(fs::sound.bOcclusion);
    openings.clear();
    click_done(sound.frame);
    harness.frame();
    EXPECT_FALSE(message_on_top());
    EXPECT_EQ(openings, std::vector<int32_t>{kMainMenu});
    EXPECT_EQ(sound.frame.scene_restart_changes.size(), 1u);

    // Opening the tab again must not clear its lists: the change noted before is all that can
    // bring up the message, since nothing is clicked this time but Done.
    SoundOptionsWindow& again = open_sound(kEscapeMenu);
    click_done(again.frame);
    harness.frame();
    EXPECT_TRUE(message_on_top()) << "told once a scene is loaded";
    EXPECT_TRUE(again.frame.scene_restart_changes.empty());
}

}  // namespace zyn::windows
