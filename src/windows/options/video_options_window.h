#pragma once
// VideoOptionsWindow (WindowId::screen_options, root "options"): the display
// mode, the renderer's quality switches and a few display settings, one row
// each in the frame's scrolling panel. Every change is written at once; a
// change of a single quality setting turns the overall preset to custom,
// and a preset chosen in the frame sets every preset-driven control again.
// Rows for what the device cannot do (FXAA and post processing without
// shader model 3, HDR, depth effects, instancing) are not built. The
// renderer-side consequences are the frame's when the tab is left.

#include <cstdint>
#include <functional>
#include <vector>

#include "windows/options/options_tab_window.h"
#include "windows/options/video_display_modes.h"

namespace zyn::ui {
class ArrowSelector;
class CheckBox;
class ComboBox;
class NumberBox;
class Slider;
class Widget;
}  // namespace zyn::ui

namespace zyn::windows {

// What the device offers the video options.
struct VideoDeviceOffer {
    bool shader_model3 = false;
    bool hdr = false;
    bool depth_effects = false;
    bool vertex_shader3 = false;
    uint32_t ps20_caps = 0;
    uint32_t ps20_temps = 0;
    std::vector<uint32_t> multisample_types[3];  // plain, with post effects, with HDR; each begins with 0
};
// From the render device (nothing offered before one is made).
[[nodiscard]] VideoDeviceOffer video_device_offer();

// One control of a row and what a change of it does.
struct VideoControl {
    static constexpr uint32_t kCustom = 1;         // the preset turns to custom
    static constexpr uint32_t kScene = 2;          // needs a new scene
    static constexpr uint32_t kGame = 4;           // needs a restart of the program
    static constexpr uint32_t kMultisample = 8;    // the multisample selectors follow
    static constexpr uint32_t kPresetDriven = 16;  // set again after a preset

    ui::Widget* control = nullptr;
    ui::Widget* label = nullptr;  // whose text names the change
    uint32_t flags = 0;
    std::function<void(ui::Widget&)> show;   // the control from the setting
    std::function<void(ui::Widget&)> write;  // the setting from the control
    ui::Widget* caption = nullptr;
    std::function<core::EngineString()> caption_text;
};

class VideoOptionsWindow final : public OptionsTabWindow {
public:
    static constexpr const char* kRootName = "options";
    static constexpr int32_t kRowCount = 38;

    void create() override;
    void update(float seconds) override;

    // The selector of the list the post effects need shows; the others hide;
    // [Graphics] iMultisampleType becomes one the shown list offers.
    void update_msaa_selectors();
    // Every preset-driven control from the settings again.
    void refresh_controls();

    std::vector<VideoDisplayMode> display_modes;
    VideoDeviceOffer offer;
    std::vector<VideoControl> controls;
    ui::ComboBox* resolution_combo = nullptr;
    ui::CheckBox* windowed_check = nullptr;
    ui::CheckBox* vsync_check = nullptr;
    ui::ArrowSelector* msaa_selectors[3] = {nullptr, nullptr, nullptr};
    ui::Widget* font_scale_slider = nullptr;
    ui::Widget* messages_font_scale_slider = nullptr;
    ui::CheckBox* autoexp_check = nullptr;
    ui::ArrowSelector* hdr_selector = nullptr;
    ui::ArrowSelector* reflections_selector = nullptr;
    ui::NumberBox* frame_rate_box = nullptr;
    ui::CheckBox* show_frame_rate_check = nullptr;

private:
    void build_rows();
    void build_display_rows();
    void build_quality_rows();
    void build_scene_rows();
    void build_display_setting_rows();
    void act_on(VideoControl& control);
    // A row begins one step below the last built (rows not built take no room).
    void begin_row();
    VideoControl& add_control(ui::Widget& control, ui::Widget* label, uint32_t flags,
                              std::function<void(ui::Widget&)> show, std::function<void(ui::Widget&)> write);
    ui::ArrowSelector& add_selector(const char* label_name, const char* label_key, const char* name,
                                    const std::vector<const char*>& items);
    VideoControl& add_selector_row(const char* label_name, const char* label_key, const char* name,
                                   const std::vector<const char*>& items, int32_t& setting, uint32_t flags);
    VideoControl& add_check_row(const char* name, const char* label_key, bool& setting, uint32_t flags);
    VideoControl& add_slider_row(const char* label_name, const char* label_key, const char* name, float minimum,
                                 float maximum, float& setting, uint32_t flags);
    int32_t m_rows_built = 0;
    ui::Widget* m_last_label = nullptr;  // the label add_selector made
};

}  // namespace zyn::windows
