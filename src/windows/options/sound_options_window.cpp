/*
 * Builds the sound tab from two tables and reads the player's changes back through the same
 * tables. Pointers to members tie each table row to a widget of the window and a field of the
 * global sound settings, so create and update walk identical rows. Creating the tab fills the
 * widgets from the settings, and updating it copies a widget back only after an activation. The
 * frame's input handling comes last, so a switch changed in the same frame as leaving is already
 * in the restart lists.
 */
#include "windows/options/sound_options_window.h"

#include "config/application_settings.h"
#include "core/text/engine_string.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/window_stack/window_id.h"

namespace zyn::windows {

namespace {

constexpr float kSoundSliderScale = 0.02f;

// When a changed switch takes effect; at_once puts nothing in either of the frame's lists.
enum class SoundChange { at_once, new_scene, restart };

struct SoundSwitchRow {
    ui::CheckBox* SoundOptionsWindow::*box;
    const char* name;
    const char* label;
    bool config::settings::SoundSettings::*key;
    // Set where the setting disables what the box enables, so the value is flipped on both reading
    // and writing.
    bool negated;
    SoundChange change;
};

// The check-box rows in row order; the two volume rows sit between music and variation.
const SoundSwitchRow kSoundSwitchRows[] = {
    {&SoundOptionsWindow::sound_check, "sound", "ui_enable_sound", &config::settings::SoundSettings::bSound, false,
     SoundChange::restart},
    {&SoundOptionsWindow::music_check, "music", "ui_enable_music", &config::settings::SoundSettings::bMusic, false,
     SoundChange::restart},
    {&SoundOptionsWindow::variation_check, "sound_variation", "ui_enable_sound_variation",
     &config::settings::SoundSettings::bDisableFrequencyVariation, true, SoundChange::at_once},
    {&SoundOptionsWindow::occlusion_check, "sound_occlusion", "ui_sound_occlusion",
     &config::settings::SoundSettings::bOcclusion, false, SoundChange::new_scene},
    {&SoundOptionsWindow::occlusion_filter_check, "sound_occlusion_filter", "ui_sound_occlusion_filter",
     &config::settings::SoundSettings::bOcclusionFilter, false, SoundChange::restart},
    {&SoundOptionsWindow::hrtf_filter_check, "sound_hrtf_filter", "ui_sound_hrtf_filter",
     &config::settings::SoundSettings::bHrtfFilter, false, SoundChange::restart},
    {&SoundOptionsWindow::distance_filter_check, "sound_distance_filter", "ui_sound_distance_filter",
     &config::settings::SoundSettings::bDistanceFilter, false, SoundChange::restart},
};
// Splits the switch table around the volumes: 2 switches, 2 volumes, then the other 5 switches
// make the 9 of kRowCount. A switch added above the volumes has to raise both numbers.
constexpr size_t kSoundRowsBeforeVolumes = 2;

struct SoundVolumeRow {
    ui::Widget* SoundOptionsWindow::*label;
    ui::Slider* SoundOptionsWindow::*slider;
    const char* label_name;
    const char* slider_name;
    const char* label_key;
    float config::settings::SoundSettings::*key;
};

// There is no change kind here, because a new volume is never noted for a restart.
const SoundVolumeRow kSoundVolumeRows[] = {
    {&SoundOptionsWindow::music_volume_label, &SoundOptionsWindow::music_volume_slider, "music_volume_text",
     "music_volume_slider", "ui_music_volume", &config::settings::SoundSettings::fMusicVolume},
    {&SoundOptionsWindow::sound_volume_label, &SoundOptionsWindow::sound_volume_slider, "sound_volume_text",
     "sound_volume_slider", "ui_sound_volume", &config::settings::SoundSettings::fSoundVolume},
};

}  // namespace

void SoundOptionsWindow::create()
{
    start_options_tab(kRootName, ui::window_slot(ui::WindowId::sound_options), kRowCount);
    config::settings::SoundSettings& sound = config::settings::sound;
    // Counts down so that next_row runs between rows but not after the last one: nine rows take
    // eight steps.
    int32_t rows_left = kRowCount;
    auto add_switch = [&](const SoundSwitchRow& row) {
        ui::CheckBox& box = frame.add_check_box(core::EngineString(row.name), core::EngineString(row.label));
        // With bDisableFrequencyVariation true, the variation box starts unticked.
        box.set_bool_value(row.negated ? !(sound.*row.key) : sound.*row.key);
        this->*row.box = &box;
        if (--rows_left > 0)
            frame.next_row();
    };
    for (size_t i = 0; i < kSoundRowsBeforeVolumes; ++i)
        add_switch(kSoundSwitchRows[i]);
    for (const SoundVolumeRow& row : kSoundVolumeRows) {
        this->*row.label = &frame.add_row_label(core::EngineString(row.label_name), core::EngineString(row.label_key));
        ui::Slider& slider = ui::create_slider(frame.rows_container(), core::EngineString(row.slider_name),
                                               frame.slider_x, frame.control_y, kSoundSliderScale);
        slider.float_min = 0.0f;
        slider.float_max = 1.0f;
        // The setting and the slider share the range 0 to 1, so the value passes both ways without
        // conversion.
        slider.set_float_value(sound.*row.key);
        this->*row.slider = &slider;
        if (--rows_left > 0)
            frame.next_row();
    }
    for (size_t i = kSoundRowsBeforeVolumes; i < std::size(kSoundSwitchRows); ++i)
        add_switch(kSoundSwitchRows[i]);
    // The fit comes after the last row so that it takes in every child.
    frame.scroll_panel->fit_to_children();
}

void SoundOptionsWindow::update(float seconds)
{
    frame.update_quality_preset(seconds);
    config::settings::SoundSettings& sound = config::settings::sound;
    auto read_switch = [&](const SoundSwitchRow& row) {
        ui::CheckBox* box = this->*row.box;
        // Without an activation the setting is left alone, so a value changed elsewhere is not
        // overwritten by the box on each frame.
        if (!box || !box->take_event(ui::kEventActivated))
            return;
        sound.*row.key = row.negated ? !box->get_bool_value() : box->get_bool_value();
        // The box's own caption goes into the notice. Toggling a switch twice still leaves one
        // entry, and toggling it back does not take the entry out here.
        if (row.change == SoundChange::restart)
            OptionsFrame::note_change(frame.game_restart_changes, box->get_text());
        else if (row.change == SoundChange::new_scene)
            OptionsFrame::note_change(frame.scene_restart_changes, box->get_text());
    };
    for (size_t i = 0; i < kSoundRowsBeforeVolumes; ++i)
        read_switch(kSoundSwitchRows[i]);
    for (const SoundVolumeRow& row : kSoundVolumeRows) {
        if (ui::Slider* slider = this->*row.slider; slider && slider->take_event(ui::kEventActivated))
            sound.*row.key = slider->get_float_value();
    }
    for (size_t i = kSoundRowsBeforeVolumes; i < std::size(kSoundSwitchRows); ++i)
        read_switch(kSoundSwitchRows[i]);
    (void)frame.handle_input();
}

}  // namespace zyn::windows
