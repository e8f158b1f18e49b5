// The rows of the video options, top to bottom, each with how its control
// shows its setting and what a change writes.

#include "config/application_settings.h"
#include "config/battle_settings.h"
#include "config/campaign_settings.h"
#include "config/rendering_settings.h"
#include "core/text/language_table.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_thread.h"
#include "resources/meshes/mesh.h"
#include "ui/manager/ui_manager.h"
#include "ui/text/ui_font.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widgets/arrow_selector.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/number_box.h"
#include "ui/widgets/value_widget_factories.h"
#include "ui/widgets/widget_factories.h"
#include "windows/options/options_frame.h"
#include "windows/options/video_option_values.h"
#include "windows/options/video_options_window.h"

namespace zyn::windows {

namespace {

namespace vs = config::settings;
using Flags = VideoControl;

// The same 0.02 that the shared row helpers give their selectors and sliders, so controls made
// directly here match those rows.
constexpr float kVideoRowControlScale = 0.02f;
// Bits 1 and 16, together 17: picking a multisample type turns the preset to custom, and a preset
// may set the selectors again. kMultisample is left out because the type itself has no say in
// which of the three lists shows.
constexpr uint32_t kVideoMultisampleFlags = Flags::kCustom | Flags::kPresetDriven;
constexpr int32_t kVideoFrameRateLowest = 45;
constexpr int32_t kVideoFrameRateHighest = 1001;  // allowed
constexpr float kVideoFrameRateWidth = 0.08f;
// Position of ui_full among the items of the reflections selector, counted from 0. Reordering
// those items means changing this too.
constexpr int32_t kVideoFullReflections = 3;
// Position of the optional last item in the shader list, so 3 - 1 = 2 is the highest choice when
// that item is left out. The HDR constant below works the same way.
constexpr int32_t kVideoHighShaderItem = 3;
constexpr int32_t kVideoHighHdrItem = 2;

// In the order of offer.multisample_types. The loop that builds the selectors uses one index for
// the names, the lists and msaa_selectors.
const char* const kVideoMultisampleNames[3] = {"msaa_button", "msaa_postfx_button", "msaa_postfx_hdr_button"};

core::EngineString row_name(const char* text) { return core::EngineString(text); }

// The font's metrics for the scale, the same way the start-up sets them.
void apply_font_scale(ui::UiFont* font, float scale)
{
    // Without a font nothing is scaled, but the callers have stored the setting by then.
    if (font)
        font->apply_scale(scale);
}

}  // namespace

// Builds the first rows of the tab. create must have filled display_modes and offer before this
// runs, because the items are read from them here. Controls made by hand instead of by a row
// helper need their own begin_row call.
void VideoOptionsWindow::build_display_rows()
{
    vs::GraphicsSettings& graphics = vs::graphics;
    // 1: the display mode, or the desktop's.
    begin_row();
    ui::Widget& mode_label = frame.add_row_label(row_name("screen_resolution_text"), row_name("ui_screen_size2"));
    resolution_combo = &ui::create_combo_box(frame.rows_container(), row_name("screen_resolution_button"),
                                             frame.combo_x, frame.control_y, kVideoRowControlScale);
    // Item i stands for display_modes[i], so that vector must keep its order and length while the
    // combo box is in use. The desktop entry follows at index display_modes.size(): with 12 modes,
    // items 0 to 11 are modes and item 12 is the desktop.
    for (const VideoDisplayMode& mode : display_modes)
        resolution_combo->add_item(display_mode_text(mode));
    resolution_combo->add_item(core::localize(row_name("ui_use_desktop_resolution2")));
    // Flags 0: a new display mode leaves the quality preset alone and is not noted as needing a
    // new scene or a restart.
    add_control(
        *resolution_combo, &mode_label, 0,
        [this](ui::Widget& w) {
            const vs::GraphicsSettings& g = vs::graphics;
            w.set_int_value(
                shown_display_mode(display_modes, {g.iFullscreenDisplayWidth, g.iFullscreenDisplayHeight,
                                                   g.iFullscreenDisplayDepth, g.iFullscreenDisplayRefreshRate}));
        },
        [this](ui::Widget& w) {
            vs::GraphicsSettings& g = vs::graphics;
            const int32_t item = w.get_int_value();
            // The desktop entry's index lies just past the modes. It, or a negative index, gives a
            // default mode instead of a read outside the vector. All four fields are then stored,
            // so nothing of the earlier mode stays behind.
            const VideoDisplayMode mode = item >= 0 && item < static_cast<int32_t>(display_modes.size())
                                              ? display_modes[static_cast<size_t>(item)]
                                              : VideoDisplayMode{};
            g.iFullscreenDisplayWidth = mode.width;
            g.iFullscreenDisplayHeight = mode.height;
            g.iFullscreenDisplayDepth = mode.bits;
            g.iFullscreenDisplayRefreshRate = mode.refresh_rate;
            // Fullscreen takes the new mode with the next reset; windowed keeps it for later.
            if (!graphics::graphics_manager().windowed)
                graphics::graphics_manager().force_reset = true;
        });

    // 2: windowed, toggled by update.
    begin_row();
    // This box is not passed to add_control, so act_on never sees it. update compares it with the
    // setting and takes its event itself.
    windowed_check = &frame.add_check_box(row_name("windowed_button"), row_name("ui_windowed"));
    windowed_check->set_bool_value(graphics.bWindowed);

    // 3: vertical sync, which makes the frame-rate limit moot.
    add_check_row("vsync_button", "ui_vsync", graphics.bForceVSync, 0).write = [this](ui::Widget& w) {
        vs::graphics.bForceVSync = w.get_bool_value();
        if (frame_rate_box && vs::graphics.bForceVSync)
            frame_rate_box->disable();
        else if (frame_rate_box)
            frame_rate_box->enable();
    };
    // add_check_row appends its control at the end, so back() is the vertical sync box only until
    // another control is added.
    vsync_check = static_cast<ui::CheckBox*>(controls.back().control);

    // 4: three multisample selectors in one place; update_msaa_selectors shows one.
    begin_row();
    ui::Widget& msaa_label = frame.add_row_label(row_name("multisample_text"), row_name("ui_msaa"));
    for (int32_t i = 0; i < 3; ++i) {
        ui::ArrowSelector& selector = ui::create_arrow_selector(frame.rows_container(),
                                                                row_name(kVideoMultisampleNames[i]), frame.selector_x,
                                                                frame.control_y, kVideoRowControlScale);
        for (const core::EngineString& item : multisample_items(offer.multisample_types[i]))
            selector.add_item(item);
        msaa_selectors[i] = &selector;
        const std::vector<uint32_t>& types = offer.multisample_types[i];
        // There is no show function, because update_msaa_selectors sets all three selectors and
        // refresh_controls ends by calling it. The lambda keeps a reference to a vector inside
        // offer; that vector is a member of the window, so filling offer anew does not leave the
        // reference dangling.
        add_control(selector, &msaa_label, kVideoMultisampleFlags, nullptr, [&types](ui::Widget& w) {
            const int32_t item = w.get_int_value();
            // The item is an index into this selector's own list, so one position can mean
            // different types in the three lists. With types {0, 2, 4}, item 2 stores 4. An index
            // outside the list leaves the setting as it was.
            if (item >= 0 && item < static_cast<int32_t>(types.size()))
                vs::graphics.iMultisampleType = static_cast<int32_t>(types[static_cast<size_t>(item)]);
        });
    }
    // Leaves one of the three visible from the start. It reads the post-effect settings and not
    // their controls, so it can run before those rows exist.
    update_msaa_selectors();

    // 5: alpha to coverage, which the render thread reads.
    add_check_row("alpha_to_coverage_button", "ui_atoc", graphics.bAlphaToCoverage, 0).write = [](ui::Widget& w) {
        // The lock object lives to the end of the lambda and so covers the store.
        graphics::RenderThreadLock lock;
        vs::graphics.bAlphaToCoverage = w.get_bool_value();
    };
}

// Builds the rows for image quality and text size, leaving out what offer lacks. The references
// returned by the row helpers point into the controls vector, which may move its elements when it
// grows, so each is used up before another row is added. For the same reason the lambdas capture
// the window or nothing, not such a reference.
void VideoOptionsWindow::build_quality_rows()
{
    vs::GraphicsSettings& graphics = vs::graphics;
    vs::PostFxSettings& fx = vs::post_fx;
    const uint32_t quality = Flags::kCustom | Flags::kPresetDriven;
    if (offer.shader_model3) {
        // FXAA and post processing both help decide which multisample list shows, hence
        // kMultisample: act_on picks the selector again after either is written.
        add_selector_row("fxaa_text", "ui_fxaa", "fxaa_button", {"ui_none", "ui_low", "ui_medium", "ui_high"}, fx.iFxaa,
                         quality | Flags::kMultisample);
        add_selector_row("postprocess_text", "ui_postprocess", "postprocess_button",
                         {"ui_none", "ui_postprocess_light", "ui_postprocess_strong", "ui_postprocess_color"},
                         fx.iPostProcess, quality | Flags::kMultisample);
    }
    VideoControl& anisotropy = add_selector_row("anisotropy_text", "ui_anisotropic_filtering", "anisotropy_button",
                                                {"ui_none", "2x", "4x", "8x", "16x"}, graphics.iAnisotropicFiltering,
                                                quality);
    // The selector counts positions, where position 3 reads 8x, while the setting is kept in
    // another form, so both directions need a conversion. add_selector_row has already shown the
    // raw setting; show is therefore replaced and run once more to put the row on the right item.
    anisotropy.show = [](ui::Widget& w) { w.set_int_value(anisotropy_item(vs::graphics.iAnisotropicFiltering)); };
    anisotropy.write = [](ui::Widget& w) { vs::graphics.iAnisotropicFiltering = anisotropy_value(w.get_int_value()); };
    anisotropy.show(*anisotropy.control);

    VideoControl& gamma = add_slider_row("gamma_text", "ui_gamma", "gamma_slider", 1.5f, 2.5f, graphics.fGamma, 0);
    // Unlike the default write of a slider row, this one stores the value under the render
    // thread's lock.
    gamma.write = [](ui::Widget& w) {
        graphics::RenderThreadLock lock;
        vs::graphics.fGamma = w.get_float_value();
    };
    // Must be set before the label is made, since it supplies the label's first text. It reads the
    // setting and not the slider, so later updates of the caption have to come after the write, as
    // they do in act_on.
    gamma.caption_text = [] { return gamma_caption(vs::graphics.fGamma); };
    gamma.caption = &frame.add_label(row_name("gamma_value_text"), gamma.caption_text());

    VideoControl& font_scale = add_slider_row("font_scale_text", "ui_font_scale", "font_scale_slider", 0.5f, 1.5f,
                                              vs::font.fScale, 0);
    // The order matters: the setting is stored, the main font takes the new scale, and only then
    // are the texts under root rebuilt with it.
    font_scale.write = [this](ui::Widget& w) {
        vs::font.fScale = w.get_float_value();
        apply_font_scale(ui::main_font(), vs::font.fScale);
        if (root)
            root->rebuild_text();
    };
    font_scale.caption_text = [] { return font_scale_caption(vs::font.fScale); };
    font_scale.caption = &frame.add_label(row_name("font_scale_value_text"), font_scale.caption_text());
    // The widget pointer is copied out because the reference to the control may not survive the
    // next row. The row below gives its slider the same widget name, so these two members are what
    // tells the sliders apart.
    font_scale_slider = font_scale.control;

    VideoControl& messages_scale = add_slider_row("font_scale_text", "ui_messages_font_scale", "font_scale_slider",
                                                  0.5f, 1.5f, vs::font.fMessagesScale, 0);
    // Only the message font is rescaled here; the texts of this window are not rebuilt.
    messages_scale.write = [](ui::Widget& w) {
        vs::font.fMessagesScale = w.get_float_value();
        apply_font_scale(ui::message_font(), vs::font.fMessagesScale);
    };
    messages_scale.caption_text = [] { return font_scale_caption(vs::font.fMessagesScale); };
    messages_scale.caption = &frame.add_label(row_name("font_scale_value_text"), messages_scale.caption_text());
    messages_font_scale_slider = messages_scale.control;

    VideoControl& shadows = add_selector_row("shadow_quality_text", "ui_shadow_quality2", "shadow_quality_button",
                                             {"ui_m_low2", "ui_m_high2", "ui_m_ultra_high2"},
                                             vs::shadow_map.iShadowMapTextureSize, quality | Flags::kScene);
    // A stored size that matches no item gives an empty optional, and the control then keeps the
    // position it has.
    shadows.show = [](ui::Widget& w) {
        if (const std::optional<int32_t> item = shadow_quality_item(vs::shadow_map.iShadowMapTextureSize))
            w.set_int_value(*item);
    };
    shadows.write = [](ui::Widget& w) {
        vs::shadow_map.iShadowMapTextureSize = shadow_quality_size(w.get_int_value());
    };
    // The helper has already handed the selector the raw texture size, which is not an item
    // position. Position 0 is set first, so a size without an item still leaves a valid choice on
    // screen. The stored size is not changed by this.
    shadows.control->set_int_value(0);
    shadows.show(*shadows.control);

    // A change is noted for a program restart under the text of the box itself, because check rows
    // have no separate label.
    add_check_row("on_demand_textures_button", "ui_ondemand_textures_zyn2", graphics.bOnDemandTextures, Flags::kGame);
    add_selector_row("texture_detail_text", "ui_texture_detail2", "texture_quality_button",
                     {"ui_abysmal", "ui_low", "ui_medium", "ui_high"}, graphics.iTextureQuality, quality);

    // Where the device cannot run the high shaders, the fourth item is left out and a stored 3 is
    // lowered to clamp(3, 0, 2) = 2. This has to happen before the row is added, because adding it
    // shows the setting at once.
    const bool high_shaders = offers_high_shader_quality(offer.ps20_caps, offer.ps20_temps);
    std::vector<const char*> shader_items{"ui_abysmal", "ui_low", "ui_medium"};
    if (high_shaders)
        shader_items.push_back("ui_high");
    else
        graphics.iShaderQuality = std::clamp(graphics.iShaderQuality, 0, kVideoHighShaderItem - 1);
    add_selector_row("shader_quality_text", "ui_shader_quality", "shader_quality_button", shader_items,
                     graphics.iShaderQuality, quality | Flags::kScene);

    add_check_row("dynamic_batching_button", "ui_dynamic_batching", graphics.bDynamicMeshBatching, 0);

    if (offer.hdr) {
        std::vector<const char*> hdr_items{"ui_off2", "ui_low"};
        // The items are off at 0, low at 1 and, if offered, high at 2. Without the last one a
        // stored 2 becomes 1 before the row shows it.
        if (offers_high_hdr(offer.ps20_caps, offer.ps20_temps))
            hdr_items.push_back("ui_high");
        else
            fx.iHighDynamicRange = std::clamp(fx.iHighDynamicRange, 0, kVideoHighHdrItem - 1);
        VideoControl& hdr = add_selector_row("hdr_mode_text", "ui_hdr_mode", "hdr_mode_button", hdr_items,
                                             fx.iHighDynamicRange, quality | Flags::kMultisample);
        hdr_selector = static_cast<ui::ArrowSelector*>(hdr.control);
        // Auto exposure can be chosen only while the HDR mode is not 0. Its box is made after this
        // lambda, hence the null test. Because of kMultisample, act_on updates the multisample
        // selectors once this has stored the new mode.
        hdr.write = [this](ui::Widget& w) {
            vs::post_fx.iHighDynamicRange = w.get_int_value();
            if (autoexp_check && vs::post_fx.iHighDynamicRange != 0)
                autoexp_check->enable();
            else if (autoexp_check)
                autoexp_check->disable();
        };
        VideoControl& autoexp = add_check_row("autoexp_button", "ui_autoexp", fx.bAutoExposure, quality);
        autoexp_check = static_cast<ui::CheckBox*>(autoexp.control);
        // The write above runs only on a change, so the first state is set here by the same rule.
        if (fx.iHighDynamicRange == 0)
            autoexp_check->disable();
    }
    if (offer.depth_effects)
        add_check_row("dof_mode_button", "ui_use_depth_effects", fx.bDepthEffects, quality | Flags::kMultisample);
    // Flags 0: switching instancing does not turn the preset to custom, and refresh_controls
    // passes over this box.
    if (offer.vertex_shader3)
        add_check_row("instancing_button", "ui_use_instancing", graphics.bInstancing, 0);
}

// Builds the rows for plants, characters, effects and water. All of them carry kCustom and
// kPresetDriven; kScene is added where a change must be noted as needing a new scene.
void VideoOptionsWindow::build_scene_rows()
{
    const uint32_t quality = Flags::kCustom | Flags::kPresetDriven;
    VideoControl& grass = add_slider_row("grass_density_text", "ui_grass_density", "grass_density_slider", 0.0f, 1.0f,
                                         vs::flora.fGrassDensity, quality | Flags::kScene);
    // The cast cuts off the fraction: a density of 0.756 gives 75.6 and is shown as 75.
    grass.caption_text = [] { return percentage_caption(static_cast<int32_t>(vs::flora.fGrassDensity * 100.0f)); };
    grass.caption = &frame.add_label(row_name("grass_density_value_text"), grass.caption_text());

    add_selector_row("realistic_shadows_on_plants_text", "ui_realistic_shadows_on_plants",
                     "realistic_shadows_on_plants_button", {"ui_none", "ui_quick", "ui_full"}, vs::flora.iFloraShadows,
                     quality | Flags::kScene);

    VideoControl& flora_lod = add_selector_row("flora_lod_detail_text", "ui_flora_lod_detail",
                                               "flora_lod_detail_button",
                                               {"ui_low", "ui_medium", "ui_high", "ui_very_high"}, vs::flora.iFloraLod,
                                               quality);
    // Item positions and stored levels are different scales, so both directions convert, and show
    // runs again to replace the raw value the helper has put in.
    flora_lod.show = [](ui::Widget& w) { w.set_int_value(flora_detail_item(vs::flora.iFloraLod)); };
    flora_lod.write = [](ui::Widget& w) { vs::flora.iFloraLod = flora_detail_lod(w.get_int_value()); };
    flora_lod.show(*flora_lod.control);

    VideoControl& flora_distance = add_slider_row("flora_degrade_distance_text", "ui_flora_degrade_distance",
                                                  "flora_degrade_distance_slider", 75.0f, 150.0f,
                                                  vs::flora.fFloraDegradeDistance, quality);
    // The bounds 75 and 150 repeat those of the slider; change them together, or the percentage no
    // longer fits the slider's position.
    flora_distance.caption_text = [] {
        return percentage_caption(range_percentage(vs::flora.fFloraDegradeDistance, 75.0f, 150.0f));
    };
    flora_distance.caption = &frame.add_label(row_name("flora_degrade_distance_value_text"),
                                              flora_distance.caption_text());

    add_slider_row("character_detail_text", "ui_character_detail", "character_detail_slider", 0.0f, 1.0f,
                   vs::scene.fCharacterDetail, quality);
    // Fixed texts for low and high stand beside this slider instead of a value. The control's
    // caption stays null, so act_on and refresh_controls have no text to update.
    frame.add_left_label(row_name("character_detail_low_text"), row_name("ui_low"));
    frame.add_label(row_name("character_detail_high_text"), row_name("ui_high"));
    add_slider_row("character_shadow_detail_text", "ui_character_shadow_detail", "character_shadow_detail_slider", 0.0f,
                   1.0f, vs::fake_character_shadows.fFakeCharacterShadowDetail, quality);
    frame.add_left_label(row_name("character_shadow_detail_low_text"), row_name("ui_low"));
    frame.add_label(row_name("character_shadow_detail_high_text"), row_name("ui_high"));

    add_selector_row("blood_stains_text", "ui_blood_stains", "blood_stains_button",
                     {"ui_off2", "ui_near_player_only", "ui_on"}, vs::battle.iBloodStains, quality);
    add_check_row("dynamic_lighting_button", "ui_dynamic_lighting", vs::graphics.bDynamicLighting, quality);
    add_check_row("character_shadows_button", "ui_character_shadows", vs::fake_character_shadows.bFakeCharacterShadows,
                  quality);
    add_check_row("environment_shadows_button", "ui_environment_shadows", vs::shadow_map.bShadowMap,
                  quality | Flags::kScene);
    add_check_row("particles_button", "ui_particle_systems", vs::particle_systems.bParticleSystems, quality);

    VideoControl& particles = add_slider_row("particle_degrade_distance_text", "ui_particle_degrade_distance",
                                             "particle_degrade_distance_slider", 10.0f, 60.0f,
                                             vs::particle_systems.fParticleSystemDegradeDistance, quality);
    // As with the plants' distance, 10 and 60 must stay equal to the slider's bounds.
    particles.caption_text = [] {
        return percentage_caption(range_percentage(vs::particle_systems.fParticleSystemDegradeDistance, 10.0f, 60.0f));
    };
    particles.caption = &frame.add_label(row_name("particle_degrade_distance_value_text"), particles.caption_text());

    add_selector_row("weapon_trails_text", "ui_weapon_trails", "weapon_trails_button",
                     {"ui_none", "ui_partial", "ui_full"}, vs::battle.iWeaponTrails, quality);
    add_check_row("sun_flare_button", "ui_sun_flare", vs::scene.bSunFlare, quality | Flags::kScene);

    VideoControl& reflections = add_selector_row("reflections_text", "ui_water_reflections", "reflections_button",
                                                 {"ui_none", "ui_sky", "ui_sky_landscape_objects", "ui_full"},
                                                 vs::reflections.iReflectionsMode, quality);
    reflections_selector = static_cast<ui::ArrowSelector*>(reflections.control);
    // The explanation appears when the user picks position 3. A preset that sets full reflections
    // does not bring it up through refresh_controls, which calls show and not write.
    reflections.write = [](ui::Widget& w) {
        vs::reflections.iReflectionsMode = w.get_int_value();
        if (vs::reflections.iReflectionsMode == kVideoFullReflections)
            push_options_message(core::localize(row_name("ui_change_reflections_explanation")));
    };

    VideoControl& reflection_size = add_selector_row("reflections_quality_text", "ui_reflections_quality",
                                                     "reflections_quality_button",
                                                     {"ui_abysmal", "ui_low", "ui_medium", "ui_high", "ui_very_high"},
                                                     vs::reflections.iReflectionsTextureSize, quality | Flags::kScene);
    // The setting is a texture size and the selector holds a position from 0 to 4, so both
    // directions convert. The call after the two lambdas replaces the raw size that the helper has
    // shown.
    reflection_size.show = [](ui::Widget& w) {
        w.set_int_value(reflections_quality_item(vs::reflections.iReflectionsTextureSize));
    };
    reflection_size.write = [](ui::Widget& w) {
        vs::reflections.iReflectionsTextureSize = reflections_quality_size(w.get_int_value());
    };
    reflection_size.show(*reflection_size.control);
}

// Builds the last rows: the frame-rate limit, the frame-rate display and the screenshot format.
// The limit is made by hand because no row helper makes a number box.
void VideoOptionsWindow::build_display_setting_rows()
{
    vs::GeneralSettings& general = vs::general;
    begin_row();
    ui::Widget& rate_label = frame.add_row_label(row_name("max_game_frame_rate_text"),
                                                 row_name("ui_maximum_game_frame_rate"));
    // The highest rate is itself allowed, so the upper argument is one more: 1001 + 1 = 1002.
    frame_rate_box = &ui::create_number_box(frame.rows_container(), row_name("max_game_frame_rate_number_box"),
                                            kVideoFrameRateLowest, kVideoFrameRateHighest + 1, frame.combo_x,
                                            frame.row_y, kVideoFrameRateWidth, kVideoRowControlScale);
    // The write takes the box's value as it is, so keeping the limit in range is left to the
    // bounds given above.
    add_control(
        *frame_rate_box, &rate_label, Flags::kCustom | Flags::kPresetDriven,
        [](ui::Widget& w) { w.set_int_value(vs::general.iMaxFrameRate); },
        [](ui::Widget& w) { vs::general.iMaxFrameRate = w.get_int_value(); });
    // Gives the box its first state; from then on the write of the vertical sync row enables or
    // disables it.
    if (vs::graphics.bForceVSync)
        frame_rate_box->disable();

    VideoControl& show_rate = add_check_row("show_frame_rate_button", "ui_show_framerate_zyn2", general.bShowFrameRate,
                                            0);
    show_frame_rate_check = static_cast<ui::CheckBox*>(show_rate.control);
    show_rate.write = [](ui::Widget& w) {
        vs::general.bShowFrameRate = w.get_bool_value();
        if (!vs::general.bShowFrameRate) {
            // Built again from nothing when switched on.
            ui::ui_manager().fps_mesh.reset();
            ui::ui_manager().last_fps = -1;
        }
    };
    // The setting stores the position, so the order of the items fixes its meaning: 0 is JPG, 1
    // PNG, 2 BMP and 3 TGA.
    add_selector_row("screenshot_format_text", "ui_screenshot_format", "screenshot_format_button",
                     {"JPG", "PNG", "BMP", "TGA"}, general.iScreenshotFormat, 0);
}

}  // namespace zyn::windows
