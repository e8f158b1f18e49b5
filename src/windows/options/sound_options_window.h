#pragma once
// SoundOptionsWindow (WindowId::sound_options, root "sound_options"): the
// [Sound] settings in nine rows. The volumes and the pitch variation take
// effect at once (the sound system reads them as it plays); sound
// occlusion needs a new scene, the other switches a restart of the program,
// which the frame tells when the tab is left.

#include "windows/options/options_tab_window.h"

namespace zyn::ui {
class CheckBox;
class Slider;
class Widget;
}  // namespace zyn::ui

namespace zyn::windows {

class SoundOptionsWindow final : public OptionsTabWindow {
public:
    static constexpr const char* kRootName = "sound_options";
    static constexpr int32_t kRowCount = 9;

    void create() override;
    void update(float seconds) override;

    ui::CheckBox* sound_check = nullptr;
    ui::CheckBox* music_check = nullptr;
    ui::Widget* music_volume_label = nullptr;
    ui::Slider* music_volume_slider = nullptr;
    ui::Widget* sound_volume_label = nullptr;
    ui::Slider* sound_volume_slider = nullptr;
    ui::CheckBox* variation_check = nullptr;
    ui::CheckBox* occlusion_check = nullptr;
    ui::CheckBox* occlusion_filter_check = nullptr;
    ui::CheckBox* hrtf_filter_check = nullptr;
    ui::CheckBox* distance_filter_check = nullptr;
};

}  // namespace zyn::windows
