// The profile window and the face generator through the real window stack:
// a new profile from Create through the face generator to the banner
// selection, the edit mode's Done, deletions and the first character's face.

#include "windows/profiles/profile_windows_fixture.h"

#include "config/application_settings.h"
#include "core/text/language_table.h"
#include "platform/input/input_queue.h"
#include "support/settings_guard.h"
#include "ui/ui_flags.h"
#include "ui/widgets/widget_factories.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/slider.h"

namespace zyn::windows {

namespace {

constexpr int32_t kProfileTestLeftCtrl = 0x1D;
constexpr int32_t kProfileTestKeyE = 0x12;

// The button of the message box on top whose text is the key's message.
ui::Widget* profile_dialog_button(const char* key)
{
    return test_support::WindowHarness::find_text(ui::text_by_key(core::EngineString(key)).c_str());
}

}  // namespace

// Follows one profile through both windows: the name is accepted in a message box, the profile
// enters the list, the face generator opens to choose its face, and Done stores that face, writes
// the file and moves on to the banner selection.
TEST_F(ProfileWindowsTest, CreatingAProfileGoesThroughTheFaceGeneratorToTheBannerWindow)
{
    harness.switch_to(ui::WindowId::profile);
    harness.frame();
    ProfileWindow& profiles = profile_window();
    EXPECT_FALSE(usable(profiles.delete_button));  // no profiles: only create and exit
    EXPECT_FALSE(usable(profiles.join_button));
    click(profiles.create_button);
    harness.frame();
    ASSERT_NE(top_message(), nullptr);
    click(profile_dialog_button("ui_ok"));  // the offered name "New_Player", male
    harness.frame();
    harness.frame();

    ASSERT_EQ(ui::window_stack().ids().back(), ui::window_slot(ui::WindowId::face_generator));
    FaceGeneratorWindow& face = face_window();
    EXPECT_EQ(face.mode, static_cast<int32_t>(FaceGeneratorMode::new_profile));
    EXPECT_EQ(face.subject, kProfileTestMan);
    network::ProfileSet& set = network::player_profiles();
    ASSERT_EQ(set.profile_count(), 1);
    EXPECT_EQ(set.profiles[0].name, "New_Player");
    EXPECT_EQ(set.selected_profile, 0);
    // This starting key is not the one of the troop shown in the preview: the profile gets 0x100,
    // while kProfileTestMan still holds 0x200 at the end of the test.
    EXPECT_EQ(set.profiles[0].face_key, resources::FaceKey({0x100, 0, 0, 0}));  // the troop of its gender

    click(face.next_face_button);
    click(face.done_button);
    harness.frame();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), ui::window_slot(ui::WindowId::banner_selection));
    EXPECT_EQ(set.profiles[0].face_key.get_face_texture(), 1);
    // Reading the file back shows that Done wrote the profiles and did not just change the list in
    // memory.
    const network::ProfileSet disk = profiles_on_disk();
    ASSERT_EQ(disk.profile_count(), 1);
    EXPECT_EQ(disk.profiles[0].name, "New_Player");
    EXPECT_EQ(disk.profiles[0].face_key, set.profiles[0].face_key);
    // The preview troop keeps its own face.
    EXPECT_EQ(resources::FaceKey(script::get_troop(kProfileTestMan).face_key_1), resources::FaceKey({0x200, 0, 0, 0}));
}

// The edited profile is the selected one; the subject only names the troop that wears its face in
// the preview. That is why the test checks two keys at the end: the profile's must have changed
// and the troop's must not.
TEST_F(ProfileWindowsTest, EditingStartsFromTheProfilesFaceAndDonePutsTheTroopsKeyBack)
{
    const resources::FaceKey profile_face({0x2000, 0, 0, 0});  // face texture 2
    add_profile("Edith", 1, profile_face);
    network::player_profiles().selected_profile = 0;
    FaceGeneratorWindow& face = face_window();
    // Mode, subject and next window are set before the switch, because the window works from them
    // once it opens.
    face.mode = static_cast<int32_t>(FaceGeneratorMode::edit_profile);
    face.subject = kProfileTestWoman;
    face.next_window = ui::window_slot(ui::WindowId::profile);
    harness.switch_to(ui::WindowId::face_generator);
    harness.frame();
    EXPECT_EQ(face.choices.face_texture, 2);  // the preview shows the profile's face

    click(face.prev_face_button);
    harness.frame();
    EXPECT_EQ(face.choices.face_texture, 1);
    click(face.done_button);
    harness.frame();
    // The banner selection opens although next_window names the profile window, so Done does not
    // follow next_window in this mode.
    EXPECT_EQ(opened.back(), ui::window_slot(ui::WindowId::banner_selection));
    const network::PlayerProfile& edited = network::player_profiles().profiles[0];
    EXPECT_EQ(edited.face_key.get_face_texture(), 1);
    // The preview showed the profile's face on this troop, so its own key, 0x300, has to be back
    // once the window is done.
    EXPECT_EQ(resources::FaceKey(script::get_troop(kProfileTestWoman).face_key_1),
              resources::FaceKey({0x300, 0, 0, 0}));
    const network::ProfileSet disk = profiles_on_disk();
    ASSERT_EQ(disk.profile_count(), 1);
    EXPECT_EQ(disk.profiles[0].face_key, edited.face_key);
}

TEST_F(ProfileWindowsTest, DeletingTheLastProfileSelectsTheOneBeforeAndTheOnlyOneLeavesNone)
{
    add_profile("Aldo", 0, resources::FaceKey());
    add_profile("Bera", 1, resources::FaceKey());
    network::player_profiles().selected_profile = 1;
    harness.switch_to(ui::WindowId::profile);
    harness.frame();
    ProfileWindow& profiles = profile_window();
    EXPECT_EQ(profiles.profiles_combo->get_int_value(), 1);

    // The expected selection also gives the count, which is one more. From two profiles with index
    // 1 selected, the first deletion leaves selection 0 and one profile on disk, the second leaves
    // -1 and none.
    for (const int32_t expected : {0, -1}) {
        click(profiles.delete_button);
        harness.frame();
        ASSERT_NE(top_message(), nullptr);
        click(profile_dialog_button("ui_yes"));
        harness.frame();
        harness.frame();
        EXPECT_EQ(network::player_profiles().selected_profile, expected);
        EXPECT_EQ(profiles_on_disk().profile_count(), expected + 1);
    }
    EXPECT_EQ(network::player_profiles().profile_count(), 0);
    // With an empty list the buttons that act on a selected profile are unusable again, and
    // creating one remains possible.
    EXPECT_FALSE(usable(profiles.delete_button));
    EXPECT_FALSE(usable(profiles.edit_button));
    EXPECT_FALSE(usable(profiles.join_button));
    EXPECT_TRUE(usable(profiles.create_button));
}

TEST_F(ProfileWindowsTest, CancellingTheDeleteQuestionKeepsTheProfile)
{
    add_profile("Aldo", 0, resources::FaceKey());
    network::player_profiles().selected_profile = 0;
    harness.switch_to(ui::WindowId::profile);
    harness.frame();
    // The button only raises the question. The profile goes when the answer is yes, so after no
    // both the count and the selection must be as they were.
    click(profile_window().delete_button);
    harness.frame();
    click(profile_dialog_button("ui_no"));
    harness.frame();
    harness.frame();
    EXPECT_EQ(network::player_profiles().profile_count(), 1);
    EXPECT_EQ(network::player_profiles().selected_profile, 0);
}

TEST_F(ProfileWindowsTest, JoiningWritesTheProfilesAndOpensTheClientWindow)
{
    // Four different words in the key, so that one lost or swapped on its way to the file would
    // show in the comparison at the end.
    add_profile("Aldo", 0, resources::FaceKey({5, 6, 7, 8}));
    network::player_profiles().selected_profile = 0;
    harness.switch_to(ui::WindowId::profile);
    harness.frame();
    click(profile_window().join_button);
    harness.frame();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), ui::window_slot(ui::WindowId::multiplayer_client));
    // The client window is told to come back to the profile window when it is left.
    EXPECT_EQ(ui::window_stack().window(ui::WindowId::multiplayer_client)->next_window,
              ui::window_slot(ui::WindowId::profile));
    EXPECT_EQ(profiles_on_disk().profiles, network::player_profiles().profiles);
}

// The stage, not the mode alone, marks the first creation. It brings up the tutorial and makes
// Done go on to the game menu, even though next_window names the character window; the game menu
// is in turn given the campaign map as its next window.
TEST_F(ProfileWindowsTest, TheFirstCharactersFaceShowsTheTutorialAndGoesOnToTheGameMenu)
{
    FaceGeneratorWindow& face = face_window();
    face.mode = static_cast<int32_t>(FaceGeneratorMode::character);
    face.subject = 0;
    face.stage = FaceGeneratorWindow::kFirstCreationStage;
    face.next_window = ui::window_slot(ui::WindowId::character);
    harness.switch_to(ui::WindowId::face_generator);
    harness.frame();
    ASSERT_NE(top_message(), nullptr);  // the tutorial over the window
    harness.press_key(0x1C);            // Enter answers it
    harness.frame();
    // The answer must close only the message: the face generator is still on top and takes the
    // clicks that follow.
    ASSERT_EQ(ui::window_stack().ids().back(), ui::window_slot(ui::WindowId::face_generator));
    click(face.next_face_button);
    click(face.done_button);
    harness.frame();
    EXPECT_EQ(opened.back(), ui::window_slot(ui::WindowId::game_menu));
    EXPECT_EQ(ui::window_stack().window(ui::WindowId::game_menu)->next_window,
              ui::window_slot(ui::WindowId::campaign_map));
    // Done moves the stage on, so the window no longer stands at the first creation.
    EXPECT_EQ(face.stage, FaceGeneratorWindow::kFirstCreationDoneStage);
    // In character mode the chosen face goes into the troop itself, unlike the profile modes,
    // where the troop's key is left as it was.
    EXPECT_EQ(resources::FaceKey(script::get_troop(0).face_key_1).get_face_texture(), 1);  // the click
}

// Three moves are tried in turn. One of 0.02 with the mouse still on the slider is held back, the
// same move is taken once the mouse leaves, and a large one is taken at once without waiting for
// that.
TEST_F(ProfileWindowsTest, ASmallDeformMoveWaitsUntilTheMouseLeavesTheSlider)
{
    FaceGeneratorWindow& face = face_window();
    face.mode = static_cast<int32_t>(FaceGeneratorMode::character);
    face.subject = 0;
    harness.switch_to(ui::WindowId::face_generator);
    harness.frame();
    ASSERT_EQ(face.deform_sliders.size(), 3u);  // four deform keys, the last has no slider
    // The UI clears the widgets' events at the start of its frame, so the
    // slider's report is raised here and the window's frame reads it.
    ui::Slider& slider = *face.deform_sliders[1];
    const float start = face.choices.deforms[1];
    slider.set_float_value(start + 0.02f);
    slider.raise_event(ui::kEventActivated);
    face.update(0.0f);
    EXPECT_FLOAT_EQ(face.choices.deforms[1], start);
    EXPECT_FLOAT_EQ(slider.get_float_value(), start);  // snapped back to the stored value
    // Set again because the update before it put the slider back to the stored value.
    slider.set_float_value(start + 0.02f);
    slider.raise_event(ui::kEventActivated | ui::kInputMouseLeave);
    face.update(0.0f);
    EXPECT_FLOAT_EQ(face.choices.deforms[1], start + 0.02f);
    // The stored value is now start + 0.02, so this is a move of 0.28, and no mouse leave event is
    // raised with it.
    slider.set_float_value(start + 0.3f);
    slider.raise_event(ui::kEventActivated);
    face.update(0.0f);
    EXPECT_FLOAT_EQ(face.choices.deforms[1], start + 0.3f);
    // An accepted move has to reach the face key as well as the choices.
    EXPECT_NE(face.face_key, resources::FaceKey({0x100, 0, 0, 0}));
}

TEST_F(ProfileWindowsTest, InEditModeCtrlEShowsTheFaceKeyAsText)
{
    test_support::SettingsGuard<config::settings::GeneralSettings> general{config::settings::general};
    config::settings::general.bEditMode = true;
    FaceGeneratorWindow& face = face_window();
    face.mode = static_cast<int32_t>(FaceGeneratorMode::character);
    face.subject = 0;
    harness.switch_to(ui::WindowId::face_generator);
    harness.frame();
    ASSERT_NE(face.key_button, nullptr);
    EXPECT_FALSE(usable(face.key_button));
    // Ctrl goes down and gets a frame of its own before E arrives, so it counts as held by then.
    // Its release is queued only after E, and leaves no key down in the shared input queue.
    platform::main_window_input().push_key(kProfileTestLeftCtrl, true);
    harness.frame();
    harness.press_key(kProfileTestKeyE);
    platform::main_window_input().push_key(kProfileTestLeftCtrl, false);
    harness.frame();
    EXPECT_TRUE(usable(face.key_button));
    EXPECT_EQ(std::string(face.key_button->text.c_str()), face.face_key.to_hex_string().c_str());
    // The comparison above takes its expected text from the key's own conversion, so the fixed
    // length is checked separately; a text that dropped leading zeros would fail here.
    EXPECT_EQ(face.key_button->text.get_length(), resources::kFaceKeyHexLength);
}

}  // namespace zyn::windows
