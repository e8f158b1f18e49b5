/*
 * Turns the catalogue into one concrete setup and then into presentation parameters. Both find
 * functions run the same search with different rules, fill their own half of the DeviceChoice and
 * set its windowed flag; build_present_params later reads the half that flag selects. The halves
 * point into the catalogue's records without owning them, so the catalogue must outlive the choice
 * and must not be enumerated again while it is in use.
 */
#include "graphics/device_choice.h"

#include "config/rendering_settings.h"

namespace zyn::graphics {

using platform::DeviceType;
using platform::DisplayMode;
using platform::PixelFormat;

platform::DisplayMode wanted_fullscreen_mode(const DisplayMode& desktop_mode)
{
    const config::settings::GraphicsSettings& g = config::settings::graphics;
    // The four settings count only as a group: 1920, 1080 and 32 with a refresh rate of 0 give the
    // desktop mode. The test also keeps negative values away from the unsigned casts below.
    if (g.iFullscreenDisplayWidth > 0 && g.iFullscreenDisplayHeight > 0 && g.iFullscreenDisplayDepth > 0 &&
        g.iFullscreenDisplayRefreshRate > 0) {
        return DisplayMode{static_cast<uint32_t>(g.iFullscreenDisplayWidth),
                           static_cast<uint32_t>(g.iFullscreenDisplayHeight),
                           static_cast<uint32_t>(g.iFullscreenDisplayRefreshRate),
                           g.iFullscreenDisplayDepth == 16 ? PixelFormat::r5g6b5 : PixelFormat::x8r8g8b8};
    }
    return desktop_mode;
}

PixelFormat choose_depth_format(const FormatCombination& combination)
{
    if (combination.depth_stencil_formats.empty())
        return PixelFormat::unknown;
    // Starting from the first entry lets an unranked format win when it stands alone. The strict
    // comparison keeps the earlier of two equals: d16 (6), d24x8 (9), d24s8 (8) ends with d24x8.
    PixelFormat best = combination.depth_stencil_formats.get(0);
    for (PixelFormat format : combination.depth_stencil_formats) {
        if (depth_format_rank(format) > depth_format_rank(best))
            best = format;
    }
    return best;
}

namespace {

// The three pointers are set together from one branch of the catalogue, or all stay null when
// nothing was accepted.
struct Pick {
    const DisplayAdapter* adapter = nullptr;
    const AdapterDevice* device = nullptr;
    const FormatCombination* combination = nullptr;
};

// Over the HAL device types' combinations of one kind (windowed or not) in
// catalogue order: take a combination when `better` says so; one that is
// `final` also ends the search.
template <class Better, class Final>
Pick search_combinations(const DeviceCatalogue& catalogue, bool windowed, Better better, Final final)
{
    Pick best;
    for (const auto& adapter : catalogue.adapters) {
        for (const auto& device : adapter->devices) {
            if (device->device_type != DeviceType::hal)
                continue;
            for (const auto& combination : device->combinations) {
                // `better` gets null until the first pick, so both callers must handle that.
                // `final` is asked only about combinations that were just accepted.
                if (combination->windowed != windowed || !better(best.combination, *combination))
                    continue;
                best = Pick{adapter.get(), device.get(), combination.get()};
                if (final(*combination))
                    return best;
            }
        }
    }
    return best;
}

}  // namespace

bool find_windowed_choice(const DeviceCatalogue& catalogue, const DisplayMode& current_mode, DeviceChoice& choice)
{
    // Of the combinations of the desktop's format, the first whose back buffer
    // has that format too, else the first.
    auto exact = [](const FormatCombination& c) { return c.back_buffer_format == c.adapter_format; };
    const Pick pick = search_combinations(
        catalogue, true,
        [&](const FormatCombination* best, const FormatCombination& c) {
            // Once there is a pick, only an exact match replaces it, and that match also ends the
            // search. The adapter format is tested first, so an exact pair in another format can't
            // win.
            return c.adapter_format == current_mode.format && (!best || exact(c));
        },
        exact);
    const FormatCombination* best = pick.combination;
    // Returns before anything is written, so a failed search leaves the earlier choice and its
    // windowed flag as they were.
    if (!best)
        return false;
    DeviceChoiceHalf& half = choice.windowed_half;
    half.adapter = pick.adapter;
    half.device = pick.device;
    half.combination = best;
    half.display_mode = current_mode;
    half.depth_stencil_format = choose_depth_format(*best);
    half.vertex_processing = best->vertex_processing.get(0);
    // Entry 0 exists because enumeration adds the default interval to each combination it keeps.
    // It is the immediate interval if the device's caps include it.
    half.presentation_interval = best->presentation_intervals.get(0);
    choice.windowed = true;
    return true;
}

// The display mode on the chosen adapter: the exact wanted mode if it
// exists; else the last mode of the wanted width in sort order; else the
// first mode of the format. All zero when the format has no mode.
static DisplayMode choose_fullscreen_mode(const DisplayAdapter& adapter, PixelFormat format, const DisplayMode& wanted)
{
    DisplayMode picked;
    bool have_pick = false;
    for (const DisplayMode& mode : adapter.display_modes) {
        if (mode.format != format)
            continue;
        if (mode.width == wanted.width && mode.height == wanted.height && mode.refresh_rate == wanted.refresh_rate)
            return mode;
        // Each mode of the wanted width replaces the pick, so the last one stays. Wanting
        // 1920x1080 at 75 from 1280x720, 1920x1080 and 1920x1200, all at 60, gives 1920x1200, as
        // the greater height sorts later.
        if (mode.width == wanted.width || !have_pick) {
            picked = mode;
            have_pick = true;
        }
    }
    return picked;
}

bool find_fullscreen_choice(const DeviceCatalogue& catalogue, const DisplayMode& wanted, DeviceChoice& choice)
{
    auto matches = [&](const FormatCombination& c) { return c.adapter_format == wanted.format; };
    auto exact = [&](const FormatCombination& c) { return matches(c) && c.back_buffer_format == c.adapter_format; };
    const Pick pick = search_combinations(
        catalogue, false,
        [&](const FormatCombination* best, const FormatCombination& c) {
            // The pick improves in up to three steps: any combination, then the first of the
            // wanted adapter format, then one whose back buffer matches as well. Wanting r5g6b5,
            // an x8r8g8b8 pick gives way to r5g6b5 with an a8r8g8b8 back buffer, and that to
            // r5g6b5 with r5g6b5.
            return !best || (best->adapter_format != wanted.format && matches(c)) || exact(c);
        },
        exact);
    const FormatCombination* best = pick.combination;
    if (!best)
        return false;
    DeviceChoiceHalf& half = choice.fullscreen_half;
    half.adapter = pick.adapter;
    half.device = pick.device;
    half.combination = best;
    // Uses the format of the combination found, not the wanted one, because the search may have
    // settled for another adapter format.
    half.display_mode = choose_fullscreen_mode(*pick.adapter, best->adapter_format, wanted);
    half.depth_stencil_format = choose_depth_format(*best);
    half.vertex_processing = best->vertex_processing.get(0);
    choice.windowed = false;
    return true;
}

void build_present_params(const DeviceChoice& choice, const PresentSettings& settings, platform::PresentParams& params,
                          platform::DisplayModeEx& display_mode_ex)
{
    // Clears values from an earlier call; the windowed path sets no back-buffer size, format or
    // refresh rate and so keeps the defaults.
    params = platform::PresentParams{};
    const DeviceChoiceHalf& half = choice.half_in_use();
    params.device_window = settings.window;
    params.windowed = choice.windowed;
    params.swap_effect = platform::kSwapEffectDiscard;
    params.enable_auto_depth_stencil = true;
    params.flags = platform::kPresentFlagDiscardDepthStencil;
    params.auto_depth_stencil_format = half.depth_stencil_format;
    // Any active post effect forces multisampling off, whatever type the settings ask for.
    params.multisample_type = settings.any_post_effect ? 0 : settings.multisample_type;
    params.multisample_quality = 0;
    if (choice.windowed) {
        // Forced vsync overrides the interval stored at selection time.
        params.presentation_interval = settings.force_vsync ? platform::kPresentIntervalOne
                                                            : half.presentation_interval;
    } else {
        params.back_buffer_width = half.display_mode.width;
        params.back_buffer_height = half.display_mode.height;
        // A half that was never filled has no combination, so the format falls back to unknown.
        params.back_buffer_format = half.combination ? half.combination->back_buffer_format : PixelFormat::unknown;
        params.fullscreen_refresh_rate = half.display_mode.refresh_rate;
        params.presentation_interval = settings.force_vsync ? platform::kPresentIntervalOne
                                                            : platform::kPresentIntervalImmediate;
    }
    // Must follow the interval selection above: immediate presentation gets one back buffer, any
    // other interval gets three.
    params.back_buffer_count = params.presentation_interval == platform::kPresentIntervalImmediate ? 1 : 3;
    // Built from the finished parameters so both structures describe the same mode. In windowed
    // use display_mode_ex is left untouched, so the caller shouldn't read it then.
    if (!choice.windowed) {
        display_mode_ex = platform::DisplayModeEx{24,
                                                  params.back_buffer_width,
                                                  params.back_buffer_height,
                                                  params.fullscreen_refresh_rate,
                                                  params.back_buffer_format,
                                                  platform::kScanlineOrderingProgressive};
    }
}

}  // namespace zyn::graphics
