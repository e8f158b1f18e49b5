#pragma once
// The choice of adapter, formats and display mode, one half for windowed use
// and one for fullscreen use, and the presentation parameters made from it.

#include <cstdint>

#include "graphics/device_catalogue.h"

namespace zyn::graphics {

struct DeviceChoiceHalf {
    const DisplayAdapter* adapter = nullptr;
    const AdapterDevice* device = nullptr;
    const FormatCombination* combination = nullptr;
    platform::DisplayMode display_mode;
    platform::PixelFormat depth_stencil_format = platform::PixelFormat::unknown;
    VertexProcessing vertex_processing = VertexProcessing::software;
    uint32_t presentation_interval = 0;  // used by the windowed half only
};

struct DeviceChoice {
    bool windowed = false;
    DeviceChoiceHalf windowed_half;
    DeviceChoiceHalf fullscreen_half;

    [[nodiscard]] const DeviceChoiceHalf& half_in_use() const { return windowed ? windowed_half : fullscreen_half; }
};

// The fullscreen mode the configuration asks for: the four [Graphics]
// iFullscreenDisplay keys when all are above 0 (R5G6B5 for a depth of 16,
// X8R8G8B8 otherwise), else the desktop's mode.
platform::DisplayMode wanted_fullscreen_mode(const platform::DisplayMode& desktop_mode);

// The searches over the catalogue; each fills its half and sets or clears
// DeviceChoice::windowed. False when nothing fits.
bool find_windowed_choice(const DeviceCatalogue& catalogue, const platform::DisplayMode& current_mode,
                          DeviceChoice& choice);
bool find_fullscreen_choice(const DeviceCatalogue& catalogue, const platform::DisplayMode& wanted,
                            DeviceChoice& choice);

// The best-ranked depth-stencil format of a combination (the first among equals).
platform::PixelFormat choose_depth_format(const FormatCombination& combination);

// The presentation parameters (and, fullscreen, the extended mode) for a choice.
struct PresentSettings {
    platform::Window* window = nullptr;
    bool any_post_effect = false;   // the renderer's post-effect flags are not 0
    uint32_t multisample_type = 0;  // the graphics manager's
    bool force_vsync = false;       // [Graphics] bForceVSync
};
void build_present_params(const DeviceChoice& choice, const PresentSettings& settings, platform::PresentParams& params,
                          platform::DisplayModeEx& display_mode_ex);

}  // namespace zyn::graphics
