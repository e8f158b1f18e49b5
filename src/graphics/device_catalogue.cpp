/*
 * Queries the graphics system for what each adapter can do and stores the answers as a tree:
 * adapters own device types, and these own format combinations. enumerate() works from the top
 * down: it gathers the display modes first, because the formats found there drive the combination
 * search, then each level is attached to its parent only if it has content. Queries that are
 * refused skip one item instead of ending the run. The min_, uses_ and requires_ fields act as
 * filters, so they must be set before enumerate() runs. List order carries meaning, since later
 * selection often takes the first entry.
 */
#include "graphics/device_catalogue.h"

#include "platform/gfx/graphics_device.h"

namespace zyn::graphics {

using platform::DeviceType;
using platform::GfxResult;
using platform::PixelFormat;

namespace {

// Inclusive upper bound: the probe in build_combination runs from 0 through 16, so 17 values are
// tried.
constexpr uint32_t kMaxMultisampleType = 16;

// The bit counts are kept beside the format so the minimums can be tested before the graphics
// system is asked. With min_stencil_bits at 8, for example, only d24s8 gets past that test.
struct DepthCandidate {
    PixelFormat format;
    uint32_t depth_bits;
    uint32_t stencil_bits;
};

// The depth-stencil formats a combination may offer, in the order they are tried.
constexpr DepthCandidate kDepthCandidates[] = {
    {PixelFormat::d16, 16, 0},   {PixelFormat::d15s1, 15, 1},   {PixelFormat::d24x8, 24, 0},
    {PixelFormat::d24s8, 24, 8}, {PixelFormat::d24x4s4, 24, 4}, {PixelFormat::d32, 32, 0},
};

// This order becomes the order of combinations within an adapter format, so it decides which one a
// search meets first.
constexpr PixelFormat kBackBufferFormats[] = {
    PixelFormat::a8r8g8b8, PixelFormat::x8r8g8b8, PixelFormat::a2r10g10b10,
    PixelFormat::r5g6b5,   PixelFormat::a1r5g5b5, PixelFormat::x1r5g5b5,
};

constexpr DeviceType kDeviceTypes[] = {DeviceType::hal, DeviceType::sw, DeviceType::ref};

// Immediate comes first on purpose: the windowed choice takes entry 0 of the filtered list, so
// reordering this table changes the default presentation behaviour.
constexpr uint32_t kPresentIntervals[] = {
    platform::kPresentIntervalImmediate, platform::kPresentIntervalDefault, platform::kPresentIntervalOne,
    platform::kPresentIntervalTwo,       platform::kPresentIntervalThree,   platform::kPresentIntervalFour,
};

}  // namespace

// Switches on the numeric value of the format, and a value without a case counts as 0 bits. With
// the default minimum of 5, modes whose format yields 4, 2 or 0 are dropped by enumerate().
uint32_t color_channel_bits(PixelFormat format)
{
    switch (static_cast<uint32_t>(format)) {
    case 20:
    case 21:
    case 22:
        return 8;
    case 23:
    case 24:
    case 25:
        return 5;
    case 26:
    case 30:
        return 4;
    case 27:
    case 29:
        return 2;
    case 31:
    case 35:
        return 10;
    default:
        return 0;
    }
}

// Formats without alpha fall to the default and give 0. They pass while min_alpha_bits is 0;
// raising it to 1 removes x8r8g8b8, r5g6b5 and x1r5g5b5 from the back buffers.
uint32_t alpha_channel_bits(PixelFormat format)
{
    switch (format) {
    case PixelFormat::a8r8g8b8:
    case PixelFormat::a8r3g3b2:
        return 8;
    case PixelFormat::a4r4g4b4:
        return 4;
    case PixelFormat::a2b10g10r10:
    case PixelFormat::a2r10g10b10:
        return 2;
    case PixelFormat::a1r5g5b5:
        return 1;
    default:
        return 0;
    }
}

int32_t compare_display_modes(const platform::DisplayMode& a, const platform::DisplayMode& b)
{
    // Compares instead of subtracting, because the fields are unsigned: 640 - 800 would wrap to a
    // huge value. A result of 0 lets the next field decide.
    auto order = [](uint32_t x, uint32_t y) { return x < y ? -1 : (x > y ? 1 : 0); };
    if (int32_t c = order(a.width, b.width))
        return c;
    if (int32_t c = order(a.height, b.height))
        return c;
    if (int32_t c = order(static_cast<uint32_t>(a.format), static_cast<uint32_t>(b.format)))
        return c;
    return order(a.refresh_rate, b.refresh_rate);
}

// Only the relative size of the ranks matters. d32 is a catalogue candidate but has no rank here,
// so it gets 0 and loses to each ranked format.
int32_t depth_format_rank(PixelFormat format)
{
    switch (format) {
    case PixelFormat::d24x8:
        return 9;
    case PixelFormat::d24s8:
        return 8;
    case PixelFormat::d24x4s4:
        return 7;
    case PixelFormat::d16:
        return 6;
    case PixelFormat::d16_lockable:
        return 5;
    case PixelFormat::d15s1:
        return 4;
    default:
        return 0;
    }
}

GfxResult DeviceCatalogue::enumerate()
{
    if (!direct3d)
        return GfxResult::fail;
    // Destroys the records of an earlier run, so raw pointers a DeviceChoice holds into them would
    // dangle. The allowed formats are rebuilt too, which discards entries a caller added
    // beforehand.
    adapters.clear();
    allowed_adapter_formats.clear();
    for (PixelFormat format :
         {PixelFormat::x8r8g8b8, PixelFormat::x1r5g5b5, PixelFormat::r5g6b5, PixelFormat::a2r10g10b10})
        allowed_adapter_formats.add(format);

    const uint32_t adapter_count = direct3d->adapter_count();
    for (uint32_t ordinal = 0; ordinal < adapter_count; ++ordinal) {
        auto adapter = std::make_unique<DisplayAdapter>();
        adapter->adapter_ordinal = ordinal;
        (void)direct3d->get_adapter_identifier(ordinal, adapter->identifier);
        EntryList<PixelFormat> adapter_formats;
        for (PixelFormat format : allowed_adapter_formats) {
            const uint32_t mode_count = direct3d->adapter_mode_count(ordinal, format);
            for (uint32_t index = 0; index < mode_count; ++index) {
                platform::DisplayMode mode;
                // A mode that can't be read is skipped, and the remaining indices are still tried.
                if (!platform::gfx_succeeded(direct3d->enum_adapter_modes(ordinal, format, index, mode)))
                    continue;
                if (mode.width < min_fullscreen_width || mode.height < min_fullscreen_height ||
                    color_channel_bits(mode.format) < min_color_channel_bits)
                    continue;
                adapter->display_modes.add(mode);
                // Collects each format once, and only from modes that passed the filters. A format
                // whose modes are all too small therefore yields no combinations, not even
                // windowed ones.
                if (!adapter_formats.contains(mode.format))
                    adapter_formats.add(mode.format);
            }
        }
        // The modes arrive grouped by format; sorting puts width first. choose_fullscreen_mode
        // depends on this ascending order for its fallbacks.
        adapter->display_modes.sort([](const platform::DisplayMode& a, const platform::DisplayMode& b) {
            return compare_display_modes(a, b) < 0;
        });
        const GfxResult result = enumerate_devices(*adapter, adapter_formats);
        if (!platform::gfx_succeeded(result))
            return result;
        // An adapter without a usable device type is dropped, so positions in the adapters list
        // can differ from ordinals. Use adapter_ordinal when calling the graphics system.
        if (!adapter->devices.empty())
            adapters.add(std::move(adapter));
    }
    return GfxResult::ok;
}

GfxResult DeviceCatalogue::enumerate_devices(DisplayAdapter& adapter, const EntryList<PixelFormat>& adapter_formats)
{
    for (DeviceType type : kDeviceTypes) {
        auto device = std::make_unique<AdapterDevice>();
        device->adapter_ordinal = adapter.adapter_ordinal;
        device->device_type = type;
        // A device type whose caps can't be read is left out. The caps must be filled before the
        // combinations are built, since build_combination reads them.
        if (!platform::gfx_succeeded(direct3d->get_device_caps(adapter.adapter_ordinal, type, device->caps)))
            continue;
        const GfxResult result = enumerate_combinations(*device, adapter_formats);
        if (!platform::gfx_succeeded(result))
            return result;
        if (!device->combinations.empty())
            adapter.devices.add(std::move(device));
    }
    return GfxResult::ok;
}

GfxResult DeviceCatalogue::enumerate_combinations(AdapterDevice& device, const EntryList<PixelFormat>& adapter_formats)
{
    for (PixelFormat adapter_format : adapter_formats) {
        for (PixelFormat back_buffer_format : kBackBufferFormats) {
            if (alpha_channel_bits(back_buffer_format) < min_alpha_bits)
                continue;
            // Windowed and fullscreen use are separate combinations because support is checked for
            // each. If both requires_ flags are set, each pass is skipped and the catalogue stays
            // empty.
            for (bool windowed : {false, true}) {
                if ((!windowed && requires_windowed) || (windowed && requires_fullscreen))
                    continue;
                if (!platform::gfx_succeeded(direct3d->check_device_type(device.adapter_ordinal, device.device_type,
                                                                         adapter_format, back_buffer_format, windowed)))
                    continue;
                auto combination = std::make_unique<FormatCombination>();
                combination->adapter_ordinal = device.adapter_ordinal;
                combination->device_type = device.device_type;
                combination->adapter_format = adapter_format;
                combination->back_buffer_format = back_buffer_format;
                combination->windowed = windowed;
                build_combination(device, *combination);
                // Keeps only combinations whose needed lists have entries, which is what lets the
                // choice functions read vertex_processing entry 0 without a check. An empty depth
                // list is acceptable when no depth buffer is used.
                if ((uses_depth_buffer && combination->depth_stencil_formats.empty()) ||
                    combination->multisample_types.empty() || combination->vertex_processing.empty())
                    continue;
                device.combinations.add(std::move(combination));
            }
        }
    }
    return GfxResult::ok;
}

// Fills the lists of one combination; the caller discards it when a list it needs stays empty.
void DeviceCatalogue::build_combination(const AdapterDevice& device, FormatCombination& combination)
{
    const uint32_t ordinal = combination.adapter_ordinal;
    const DeviceType type = combination.device_type;
    if (uses_depth_buffer) {
        for (const DepthCandidate& candidate : kDepthCandidates) {
            if (candidate.depth_bits < min_depth_bits || candidate.stencil_bits < min_stencil_bits)
                continue;
            // Two questions are needed: whether the format works as a depth-stencil surface under
            // this adapter format, and then whether it can be paired with this back-buffer format.
            if (!platform::gfx_succeeded(direct3d->check_device_format(ordinal, type, combination.adapter_format,
                                                                       platform::FormatUsage::depth_stencil,
                                                                       platform::ResourceKind::surface,
                                                                       candidate.format)))
                continue;
            if (!platform::gfx_succeeded(direct3d->check_depth_stencil_match(ordinal, type, combination.adapter_format,
                                                                             combination.back_buffer_format,
                                                                             candidate.format)))
                continue;
            combination.depth_stencil_formats.add(candidate.format);
        }
        // Stops early, as the caller will discard the combination; the remaining queries would be
        // wasted.
        if (combination.depth_stencil_formats.empty())
            return;
    }
    for (uint32_t multisample = 0; multisample <= kMaxMultisampleType; ++multisample) {
        uint32_t quality = 0;
        if (platform::gfx_succeeded(direct3d->check_multisample_type(ordinal, type, combination.back_buffer_format,
                                                                     combination.windowed, multisample, &quality))) {
            // Both adds must stay together so that an index means the same multisample type in
            // both lists.
            combination.multisample_types.add(multisample);
            combination.multisample_qualities.add(quality);
        }
    }
    if (combination.multisample_types.empty())
        return;
    // The types above were tested against the back buffer only, so each one is tested again with
    // each depth format. Three depth formats and two types make six checks. A refused pair is
    // recorded as a conflict, while both members stay in their own lists.
    for (PixelFormat depth : combination.depth_stencil_formats) {
        for (uint32_t multisample : combination.multisample_types) {
            if (!platform::gfx_succeeded(
                    direct3d->check_multisample_type(ordinal, type, depth, combination.windowed, multisample, nullptr)))
                combination.conflicts.add(DepthMultisampleConflict{depth, multisample});
        }
    }
    // Entries go in from most to least hardware use, and the choice functions take entry 0. A
    // device with both caps bits gets pure_hardware, hardware, then software, with mixed before
    // software if enabled.
    const uint32_t dev_caps = device.caps.dev_caps;
    if (dev_caps & platform::kDevCapsHwTransformAndLight) {
        if (dev_caps & platform::kDevCapsPureDevice)
            combination.vertex_processing.add(VertexProcessing::pure_hardware);
        combination.vertex_processing.add(VertexProcessing::hardware);
        if (uses_mixed_vertex_processing)
            combination.vertex_processing.add(VertexProcessing::mixed);
    }
    // Added whatever the caps say, so this list is empty only when one of the early returns above
    // was taken.
    combination.vertex_processing.add(VertexProcessing::software);
    for (uint32_t interval : kPresentIntervals) {
        const bool multi_frame = interval == platform::kPresentIntervalTwo ||
                                 interval == platform::kPresentIntervalThree ||
                                 interval == platform::kPresentIntervalFour;
        // Intervals of two or more frames are offered to fullscreen combinations only.
        if (combination.windowed && multi_frame)
            continue;
        // The default interval needs no caps bit, so the list gets at least one entry and
        // find_windowed_choice can read entry 0.
        if (interval == platform::kPresentIntervalDefault || (device.caps.presentation_intervals & interval))
            combination.presentation_intervals.add(interval);
    }
}

}  // namespace zyn::graphics
