/*
 * Picks an adapter, device and format combination for windowed or fullscreen display and turns the
 * pick into presentation parameters. Both searches walk the catalogue's adapters, devices and
 * combinations in order, consider hardware devices alone, and stop early at an exact format match.
 * A successful search fills its own half of the choice and sets the windowed flag that
 * build_present_params later branches on. The halves keep plain pointers into the catalogue, so
 * the catalogue must outlive the choice.
 */
#include "app/device_choice.h"

#include "config/rendering_settings.h"

using platform::DeviceType;
using platform::DisplayMode;
using platform::PixelFormat;

// All four settings must be positive or none of them counts: 1920 x 1080 at depth 32 with refresh
// rate 0 gives the whole desktop mode, not a mix of the two.
platform::DisplayMode wanted_fullscreen_mode(const DisplayMode& desktop_mode)
{
    const settings::GraphicsSettings& g = settings::graphics;
    if (g.iFullscreenDisplayWidth > 0 && g.iFullscreenDisplayHeight > 0 && g.iFullscreenDisplayDepth > 0 &&
        g.iFullscreenDisplayRefreshRate > 0) {
        // Depth 16 selects r5g6b5; every other positive depth, such as 24 or 32, selects x8r8g8b8.
        return DisplayMode{static_cast<uint32_t>(g.iFullscreenDisplayWidth), static_cast<uint32_t>(g.iFullscreenDisplayHeight),
                           static_cast<uint32_t>(g.iFullscreenDisplayRefreshRate),
                           g.iFullscreenDisplayDepth == 16 ? PixelFormat::r5g6b5 : PixelFormat::x8r8g8b8};
    }
    return desktop_mode;
}

// The highest rank wins. The comparison is strict, so between equal ranks the format listed
// earlier stays. An empty list gives unknown.
PixelFormat choose_depth_format(const FormatCombination& combination)
{
    if (combination.depth_stencil_formats.empty())
        return PixelFormat::unknown;
    PixelFormat best = combination.depth_stencil_formats.get(0);
    for (PixelFormat format : combination.depth_stencil_formats) {
        if (depth_format_rank(format) > depth_format_rank(best))
            best = format;
    }
    return best;
}

bool find_windowed_choice(const DeviceCatalogue& catalogue, const DisplayMode& current_mode, DeviceChoice& choice)
{
    const DisplayAdapter* best_adapter = nullptr;
    const AdapterDevice* best_device = nullptr;
    const FormatCombination* best = nullptr;
    for (const auto& adapter : catalogue.adapters) {
        for (const auto& device : adapter->devices) {
            if (device->device_type != DeviceType::hal)
                continue;
            for (const auto& combination : device->combinations) {
                if (!combination->windowed || combination->adapter_format != current_mode.format)
                    continue;
                const bool exact = combination->back_buffer_format == combination->adapter_format;
                // The first windowed combination in the desktop's format is kept as a fallback.
                // Later ones replace it only when their back buffer has the adapter's format too,
                // and such a match ends the search.
                if (!best || exact) {
                    best_adapter = adapter.get();
                    best_device = device.get();
                    best = combination.get();
                }
                if (exact)
                    goto found;
            }
        }
    }
found:
    if (!best)
        return false;
    DeviceChoiceHalf& half = choice.windowed_half;
    half.adapter = best_adapter;
    half.device = best_device;
    half.combination = best;
    half.display_mode = current_mode;
    half.depth_stencil_format = choose_depth_format(*best);
    // Here and on the next line the first list entry is taken as the preferred one, so the order
    // of the catalogue's lists matters.
    half.vertex_processing = best->vertex_processing.get(0);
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
        // The first mode of the format is a stopgap, and each later mode of the wanted width
        // replaces the pick. Wanting 1920 x 1080 at 60 Hz from 1280 x 720 at 60, 1920 x 1080 at 50
        // and 1920 x 1200 at 60 returns the last of them, since height and rate count only for the
        // exact match.
        if (mode.width == wanted.width || !have_pick) {
            picked = mode;
            have_pick = true;
        }
    }
    return picked;
}

bool find_fullscreen_choice(const DeviceCatalogue& catalogue, const DisplayMode& wanted, DeviceChoice& choice)
{
    const DisplayAdapter* best_adapter = nullptr;
    const AdapterDevice* best_device = nullptr;
    const FormatCombination* best = nullptr;
    for (const auto& adapter : catalogue.adapters) {
        for (const auto& device : adapter->devices) {
            if (device->device_type != DeviceType::hal)
                continue;
            for (const auto& combination : device->combinations) {
                if (combination->windowed)
                    continue;
                const bool matches = combination->adapter_format == wanted.format;
                const bool exact = matches && combination->back_buffer_format == combination->adapter_format;
                // The pick can improve in steps: any fullscreen combination first, then one with
                // the wanted adapter format, then one whose back buffer shares that format. A
                // combination that only equals the current pick does not replace it, so catalogue
                // order settles ties.
                if (!best || (best->adapter_format != wanted.format && matches) || exact) {
                    best_adapter = adapter.get();
                    best_device = device.get();
                    best = combination.get();
                }
                if (exact)
                    goto found;
            }
        }
    }
found:
    if (!best)
        return false;
    DeviceChoiceHalf& half = choice.fullscreen_half;
    half.adapter = best_adapter;
    half.device = best_device;
    half.combination = best;
    // The mode is looked up in the combination's own adapter format, because a fallback pick may
    // differ from the wanted format. Only width, height and refresh rate are then taken from the
    // wanted mode.
    half.display_mode = choose_fullscreen_mode(*best_adapter, best->adapter_format, wanted);
    half.depth_stencil_format = choose_depth_format(*best);
    half.vertex_processing = best->vertex_processing.get(0);
    // The half's presentation interval is left untouched, as build_present_params does not read it
    // for fullscreen.
    choice.windowed = false;
    return true;
}

void build_present_params(const DeviceChoice& choice, const PresentSettings& settings, platform::PresentParams& params,
                          platform::DisplayModeEx& display_mode_ex)
{
    // Starting from defaults matters for windowed mode, where the back buffer's size and format
    // and the refresh rate are not set below. The extended display mode is written for fullscreen
    // only; a windowed call leaves the caller's value as it was.
    params = platform::PresentParams{};
    const DeviceChoiceHalf& half = choice.half_in_use();
    params.device_window = settings.window;
    params.windowed = choice.windowed;
    params.swap_effect = platform::kSwapEffectDiscard;
    params.enable_auto_depth_stencil = true;
    params.flags = platform::kPresentFlagDiscardDepthStencil;
    params.auto_depth_stencil_format = half.depth_stencil_format;
    // Any active post effect turns multisampling off, whatever type the settings ask for.
    params.multisample_type = settings.any_post_effect ? 0 : settings.multisample_type;
    params.multisample_quality = 0;
    if (choice.windowed) {
        params.presentation_interval = settings.force_vsync ? platform::kPresentIntervalOne : half.presentation_interval;
    } else {
        params.back_buffer_width = half.display_mode.width;
        params.back_buffer_height = half.display_mode.height;
        params.back_buffer_format = half.combination ? half.combination->back_buffer_format : PixelFormat::unknown;
        params.fullscreen_refresh_rate = half.display_mode.refresh_rate;
        params.presentation_interval = settings.force_vsync ? platform::kPresentIntervalOne : platform::kPresentIntervalImmediate;
    }
    // Immediate presentation gets one back buffer and every other interval three, so forcing
    // vertical sync also raises the count from 1 to 3 in fullscreen. The interval must be settled
    // before this line.
    params.back_buffer_count = params.presentation_interval == platform::kPresentIntervalImmediate ? 1 : 3;
    if (!choice.windowed) {
        display_mode_ex = platform::DisplayModeEx{24,
                                                  params.back_buffer_width,
                                                  params.back_buffer_height,
                                                  params.fullscreen_refresh_rate,
                                                  params.back_buffer_format,
                                                  platform::kScanlineOrderingProgressive};
    }
}
