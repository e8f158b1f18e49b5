// The sound tab through the real window stack and UI manager: each row's
// check box shows and writes its [Sound] key (the pitch variation the other
// way round) and notes a restart or a new scene as the key needs; the
// volume sliders write at once and note nothing.

#include "windows/options/sound_options_window.h"

#include <gtest/gtest.h>

#include <string>

#include "ui/widgets/check_box.h"
#include "ui/widgets/slider.h"
#include "windows/options/options_tabs_fixture.h"

namespace zyn::windows {

namespace {

namespace ss = config::settings;

// Which of the frame's two lists a change of the row has to be noted in, if any.
enum class SoundNote { none, scene, game };

// Member pointers keep the table free of any tab or settings object. They are applied to the tab
// just opened and to the global sound section.
struct SoundRowCase {
    const char* what;
    ui::CheckBox* SoundOptionsWindow::*box;
    bool ss::SoundSettings::*key;
    // The box shows the opposite of the key. With bDisableFrequencyVariation true the variation
    // box opens unchecked, and a click checks it and writes false.
    bool negated;
    SoundNote note;
};

const SoundRowCase kSoundRowCases[] = {
    {"sound", &SoundOptionsWindow::sound_check, &ss::SoundSettings::bSound, false, SoundNote::game},
    {"music", &SoundOptionsWindow::music_check, &ss::SoundSettings::bMusic, false, SoundNote::game},
    {"variation", &SoundOptionsWindow::variation_check, &ss::SoundSettings::bDisableFrequencyVariation, true,
     SoundNote::none},
    {"occlusion", &SoundOptionsWindow::occlusion_check, &ss::SoundSettings::bOcclusion, false, SoundNote::scene},
    {"occlusion filter", &SoundOptionsWindow::occlusion_filter_check, &ss::SoundSettings::bOcclusionFilter, false,
     SoundNote::game},
    {"hrtf", &SoundOptionsWindow::hrtf_filter_check, &ss::SoundSettings::bHrtfFilter, false, SoundNote::game},
    {"distance", &SoundOptionsWindow::distance_filter_check, &ss::SoundSettings::bDistanceFilter, false,
     SoundNote::game},
};

class SoundOptionsWindowTest : public OptionsTabsTest {
protected:
    SoundOptionsWindow& open_sound() { return open_tab<SoundOptionsWindow>(kSoundTab, kEscapeMenu); }
};

}  // namespace

TEST_F(SoundOptionsWindowTest, EachSwitchShowsAndWritesItsKeyAndNotesWhatItNeeds)
{
    for (const SoundRowCase& c : kSoundRowCases) {
        for (const bool start : {false, true}) {
            // Written before the tab opens, because the box is expected to show this value without
            // any click.
            ss::sound.*c.key = start;
            SoundOptionsWindow& tab = open_sound();
            // The lists outlast an opening, so notes from an earlier click would still be in them.
            // Clearing comes after opening and before the click, which leaves only this row's note
            // to compare.
            tab.frame.scene_restart_changes.clear();
            tab.frame.game_restart_changes.clear();
            ui::CheckBox* box = tab.*c.box;
            ASSERT_NE(box, nullptr) << c.what;
            EXPECT_EQ(box->get_bool_value(), c.negated ? !start : start) << c.what << " shown";
            click_box(*box);
            // A click flips the key whether or not the row is negated, so one expectation serves
            // both kinds.
            EXPECT_EQ(ss::sound.*c.key, !start) << c.what << " written";
            const std::vector<core::EngineString> noted{box->get_text()};
            // Both lists are compared in full, so a note in the wrong list, a second note or one
            // with another label fails.
            EXPECT_EQ(tab.frame.game_restart_changes,
                      c.note == SoundNote::game ? noted : std::vector<core::EngineString>{})
                << c.what;
            EXPECT_EQ(tab.frame.scene_restart_changes,
                      c.note == SoundNote::scene ? noted : std::vector<core::EngineString>{})
                << c.what;
        }
    }
}

TEST_F(SoundOptionsWindowTest, TogglingSoundTwiceNotesItOnceAndTheNoticeStillNamesIt)
{
    ss::sound.bSound = true;
    SoundOptionsWindow& tab = open_sound();
    click_box(*tab.sound_check);
    click_box(*tab.sound_check);
    EXPECT_TRUE(ss::sound.bSound);
    // The second click puts the setting back to true but neither adds a second note nor takes the
    // first away.
    ASSERT_EQ(tab.frame.game_restart_changes.size(), 1u);
    click_done(tab.frame);
    harness.frame();
    // The message is expected although the sound ends as it began: the notice goes by the noted
    // changes, not by comparing values.
    ASSERT_TRUE(message_on_top());
    EXPECT_NE(std::string(message().text.c_str()).find(tab.sound_check->get_text().c_str()), std::string::npos);
}

TEST_F(SoundOptionsWindowTest, AVolumeSliderWritesItsKeyInTheSameFrameAndNotesNothing)
{
    struct Case {
        const char* what;
        ui::Slider* SoundOptionsWindow::*slider;
        float ss::SoundSettings::*key;
    };
    const Case cases[] = {{"music", &SoundOptionsWindow::music_volume_slider, &ss::SoundSettings::fMusicVolume},
                          {"sound", &SoundOptionsWindow::sound_volume_slider, &ss::SoundSettings::fSoundVolume}};
    for (const Case& c : cases) {
        ss::sound.*c.key = 0.5f;
        SoundOptionsWindow& tab = open_sound();
        ui::Slider* slider = tab.*c.slider;
        ASSERT_NE(slider, nullptr);
        EXPECT_FLOAT_EQ(slider->get_float_value(), 0.5f);
        // The click below goes to the harness directly, so the height that OptionsTabsTest::click
        // would supply is set by hand. That helper is no use here, as it hits the middle of the
        // slider, where the value already is.
        slider->set_extent(core::Vec2(slider->extent_max.x, kDrawnControlHeight));
        // Nine tenths along the width and half way up, well away from the starting 0.5.
        const core::Vec2 at = slider->position + core::Vec2(slider->extent_max.x * 0.9f, slider->extent_max.y * 0.5f);
        harness.click(at);
        // A bound and not an exact value: 0.7 lies between the starting 0.5 and the 0.9 aimed at,
        // so the test does not depend on how the slider turns a position into a value.
        EXPECT_GT(ss::sound.*c.key, 0.7f) << c.what;
        // The key must hold just what the slider shows, with no extra frame run in between.
        EXPECT_FLOAT_EQ(ss::sound.*c.key, slider->get_float_value()) << c.what;
        EXPECT_TRUE(tab.frame.scene_restart_changes.empty()) << c.what;
        EXPECT_TRUE(tab.frame.game_restart_changes.empty()) << c.what;
    }
}

}  // namespace zyn::windows
