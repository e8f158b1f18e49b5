/*
 * Builds the video options tab and carries values between its controls and the settings. create
 * reads what the device offers, drops what an earlier build left, and has the rows built; the row
 * helpers append a VideoControl with a show and a write function to controls. update polls that
 * list, and an activated control goes through act_on, which writes the setting and then follows
 * the control's flags. A chosen preset runs the other way: refresh_controls shows the settings
 * again. Which rows exist depends on the device, so pointers to single widgets can be null.
 */
#include "windows/options/video_options_window.h"

#include <algorithm>
#include <utility>

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "config/rendering_settings.h"
#include "core/text/language_table.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_device.h"
#include "graphics/render_thread.h"
#include "ui/manager/ui_manager.h"
#include "ui/text/ui_font.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widgets/arrow_selector.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/number_box.h"
#include "ui/widgets/scroll_panel.h"
#include "ui/widgets/slider.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_id.h"
#include "windows/options/options_presets.h"
#include "windows/options/video_option_values.h"

namespace zyn::windows {

namespace {

constexpr float kVideoControlScale = 0.02f;
constexpr uint32_t kVertexShader3 = 0x0300;

core::EngineString video_name(const char* text) { return core::EngineString(text); }

}  // namespace

VideoDeviceOffer video_device_offer()
{
    const graphics::RenderDevice& device = graphics::render_device();
    VideoDeviceOffer offer;
    offer.shader_model3 = device.shader_model3_usable;
    offer.hdr = device.hdr_supported;
    offer.depth_effects = device.depth_effects_supported;
    // The low 16 bits hold the version, under a fixed prefix in Direct3D 9: 0xFFFE0300 & 0xFFFF =
    // 0x0300 passes, while 0xFFFE0200 gives 0x0200 and does not.
    offer.vertex_shader3 = (device.caps.vertex_shader_version & 0xFFFF) >= kVertexShader3;
    offer.ps20_caps = device.caps.ps20_caps;
    offer.ps20_temps = device.caps.ps20_num_temps;
    offer.multisample_types[0] = device.multisample_types_back_buffer;
    offer.multisample_types[1] = device.multisample_types_argb;
    offer.multisample_types[2] = device.multisample_types_hdr;
    // After this loop no list is empty, so each multisample selector has a type to offer, if only
    // 0.
    for (std::vector<uint32_t>& types : offer.multisample_types) {
        if (types.empty())
            types.push_back(0);
    }
    return offer;
}

void VideoOptionsWindow::begin_row()
{
    // The counter is compared before it goes up, so the first row stays where the frame starts and
    // each later one moves down a step.
    if (m_rows_built++ > 0)
        frame.next_row();
}

// Appends a control and runs its show at once, so the setting must already hold a valid value. The
// returned reference lasts only until the next control is added, because the vector may move its
// elements.
VideoControl& VideoOptionsWindow::add_control(ui::Widget& control, ui::Widget* label, uint32_t flags,
                                              std::function<void(ui::Widget&)> show,
                                              std::function<void(ui::Widget&)> write)
{
    VideoControl& added = controls.emplace_back();
    added.control = &control;
    // Without a label the control's own text names the change in the restart notes.
    added.label = label ? label : &control;
    added.flags = flags;
    added.show = std::move(show);
    added.write = std::move(write);
    if (added.show)
        added.show(control);
    return added;
}

ui::ArrowSelector& VideoOptionsWindow::add_selector(const char* label_name, const char* label_key, const char* name,
                                                    const std::vector<const char*>& items)
{
    // Kept in a member because the selector is the return value; add_selector_row reads it
    // straight afterwards.
    m_last_label = &frame.add_row_label(video_name(label_name), video_name(label_key));
    ui::ArrowSelector& selector = ui::create_arrow_selector(frame.rows_container(), video_name(name), frame.selector_x,
                                                            frame.control_y, kVideoControlScale);
    for (const char* item : items)
        selector.add_item(ui::text_by_key(video_name(item)));
    return selector;
}

VideoControl& VideoOptionsWindow::add_selector_row(const char* label_name, const char* label_key, const char* name,
                                                   const std::vector<const char*>& items, int32_t& setting,
                                                   uint32_t flags)
{
    begin_row();
    ui::ArrowSelector& selector = add_selector(label_name, label_key, name, items);
    // Both lambdas keep a reference to the setting, so it must outlive the control; a local
    // variable must not be passed.
    return add_control(
        selector, m_last_label, flags, [&setting](ui::Widget& w) { w.set_int_value(setting); },
        [&setting](ui::Widget& w) { setting = w.get_int_value(); });
}

VideoControl& VideoOptionsWindow::add_check_row(const char* name, const char* label_key, bool& setting, uint32_t flags)
{
    begin_row();
    ui::CheckBox& box = frame.add_check_box(video_name(name), video_name(label_key));
    return add_control(
        box, nullptr, flags, [&setting](ui::Widget& w) { w.set_bool_value(setting); },
        [&setting](ui::Widget& w) { setting = w.get_bool_value(); });
}

VideoControl& VideoOptionsWindow::add_slider_row(const char* label_name, const char* label_key, const char* name,
                                                 float minimum, float maximum, float& setting, uint32_t flags)
{
    begin_row();
    ui::Widget& label = frame.add_row_label(video_name(label_name), video_name(label_key));
    ui::Slider& slider = ui::create_slider(frame.rows_container(), video_name(name), frame.slider_x, frame.control_y,
                                           kVideoControlScale);
    // The range has to be in place before add_control, which sets the slider's value straight
    // away.
    slider.float_min = minimum;
    slider.float_max = maximum;
    return add_control(
        slider, &label, flags, [&setting](ui::Widget& w) { w.set_float_value(setting); },
        [&setting](ui::Widget& w) { setting = w.get_float_value(); });
}

void VideoOptionsWindow::create()
{
    offer = video_device_offer();
    display_modes.clear();
    // Without a Direct3D object the list stays empty, and the resolution box then offers only the
    // desktop entry.
    if (graphics::RenderDevice& device = graphics::render_device(); device.direct3d) {
        graphics::RenderThreadLock lock;
        display_modes = enumerate_display_modes(*device.direct3d);
    }
    // The old controls and widget pointers go before anything is built. A row that is skipped this
    // time would otherwise leave its pointer on a widget of the earlier build.
    controls.clear();
    resolution_combo = nullptr;
    windowed_check = vsync_check = autoexp_check = show_frame_rate_check = nullptr;
    std::fill(std::begin(msaa_selectors), std::end(msaa_selectors), nullptr);
    font_scale_slider = messages_font_scale_slider = nullptr;
    hdr_selector = reflections_selector = nullptr;
    frame_rate_box = nullptr;
    m_rows_built = 0;
    start_options_tab(kRootName, ui::window_slot(ui::WindowId::screen_options), kRowCount);
    build_rows();
    // Comes last because the panel is fitted to the rows it holds by then.
    frame.scroll_panel->fit_to_children();
}

void VideoOptionsWindow::build_rows()
{
    // The order of these calls is the order of the rows on screen.
    build_display_rows();
    build_quality_rows();
    build_scene_rows();
    build_display_setting_rows();
}

// Works from the settings and not from the controls, so a changed effect must be written before
// this is called. All three selectors are set and hidden first, then one is shown, so they do not
// overlap in their common place.
void VideoOptionsWindow::update_msaa_selectors()
{
    config::settings::GraphicsSettings& graphics = config::settings::graphics;
    const config::settings::PostFxSettings& fx = config::settings::post_fx;
    for (int32_t i = 0; i < 3; ++i) {
        if (ui::ArrowSelector* selector = msaa_selectors[i]) {
            selector->set_int_value(multisample_item(offer.multisample_types[i], graphics.iMultisampleType));
            selector->hide();
        }
    }
    // The result indexes both msaa_selectors and offer.multisample_types, so their order must
    // match that of the lists.
    const auto shown = static_cast<int32_t>(
        multisample_list_for(fx.iHighDynamicRange, fx.bDepthEffects, fx.iFxaa, fx.iPostProcess));
    if (ui::ArrowSelector* selector = msaa_selectors[shown])
        selector->show();
    graphics.iMultisampleType = valid_multisample_type(offer.multisample_types[shown], graphics.iMultisampleType);
}

// Calls show and not write, so a preset is not turned to custom again by its own refresh.
void VideoOptionsWindow::refresh_controls()
{
    for (VideoControl& control : controls) {
        if ((control.flags & VideoControl::kPresetDriven) && control.show)
            control.show(*control.control);
        if ((control.flags & VideoControl::kPresetDriven) && control.caption && control.caption_text)
            control.caption->set_text(control.caption_text());
    }
    // Needed because the multisample selectors have no show function and the loop passes over
    // them.
    update_msaa_selectors();
}

// The write comes first, since the caption and the multisample selectors read the new setting. An
// HDR change, for example, has flags 1 + 16 + 8 = 25: the preset turns to custom and the selectors
// are updated, but no restart is noted.
void VideoOptionsWindow::act_on(VideoControl& control)
{
    if (control.write)
        control.write(*control.control);
    if (control.caption && control.caption_text)
        control.caption->set_text(control.caption_text());
    if (control.flags & VideoControl::kCustom) {
        config::settings::graphics.iPreset = kCustomQualityPreset;
        if (frame.quality_combo)
            frame.quality_combo->set_int_value(kCustomQualityPreset);
    }
    if (control.flags & VideoControl::kScene)
        OptionsFrame::note_change(frame.scene_restart_changes, control.label->get_text());
    if (control.flags & VideoControl::kGame)
        OptionsFrame::note_change(frame.game_restart_changes, control.label->get_text());
    if (control.flags & VideoControl::kMultisample)
        update_msaa_selectors();
}

void VideoOptionsWindow::update(float seconds)
{
    frame.update_quality_preset(seconds);
    graphics::GraphicsManager& graphics = graphics::graphics_manager();
    if (resolution_combo) {
        if (graphics.windowed)
            resolution_combo->disable();
        else
            resolution_combo->enable();
    }
    // The box follows the setting on each update. A click counts through its event below and not
    // through the box's value, so after a switch the box shows what the setting then says.
    if (windowed_check && windowed_check->get_bool_value() != config::settings::graphics.bWindowed)
        windowed_check->set_bool_value(config::settings::graphics.bWindowed);
    if (windowed_check && windowed_check->take_event(ui::kEventActivated)) {
        // The switch takes the render thread's lock, which comes before the
        // render queue's that the frame holds.
        graphics.set_paused(true);
        // Remembered in a local so that the unlock and the lock stay paired. In threaded mode the
        // caller must hold buffer_lock when it calls update.
        const bool threaded = graphics::render_thread_mode();
        if (threaded)
            graphics::render_thread().buffer_lock.unlock();
        graphics.toggle_fullscreen();
        if (threaded)
            graphics::render_thread().buffer_lock.lock();
        graphics.set_paused(false);
    }
    if (frame.preset_changed) {
        frame.preset_changed = false;
        refresh_controls();
    }
    // take_event is asked once per control and update. The loop runs over the vector itself, so a
    // write function must not add or remove controls.
    for (VideoControl& control : controls) {
        if (control.control && control.control->take_event(ui::kEventActivated))
            act_on(control);
    }
    (void)frame.handle_input();
}

}  // namespace zyn::windows
