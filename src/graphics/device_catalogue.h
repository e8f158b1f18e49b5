#pragma once
// The device catalogue: what every adapter offers, asked once before any
// device exists. Adapters with their display modes, device types with their
// caps, and the combinations of adapter format, back-buffer format and
// windowed use that work, each with the depth-stencil formats, multisample
// types, vertex-processing kinds and presentation intervals it supports.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/gfx_types.h"

namespace zyn::platform {
class GraphicsSystem;
}

namespace zyn::graphics {

// A growable list: 16 entries at the first add, then twice the capacity.
// Lists of records own them through unique_ptr and compare them by identity;
// lists of values compare whole entries.
template <class T>
class EntryList {
public:
    void add(T entry)
    {
        if (m_entries.size() == m_entries.capacity())
            m_entries.reserve(m_entries.capacity() == 0 ? 16 : m_entries.capacity() * 2);
        m_entries.push_back(std::move(entry));
    }
    [[nodiscard]] const T& get(size_t index) const { return m_entries[index]; }
    [[nodiscard]] T& get(size_t index) { return m_entries[index]; }
    [[nodiscard]] bool contains(const T& entry) const
    {
        for (const T& e : m_entries)
            if (e == entry)
                return true;
        return false;
    }
    [[nodiscard]] size_t count() const { return m_entries.size(); }
    [[nodiscard]] size_t capacity() const { return m_entries.capacity(); }
    [[nodiscard]] bool empty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }
    template <class Less>
    void sort(Less less)
    {
        std::stable_sort(m_entries.begin(), m_entries.end(), less);
    }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

private:
    std::vector<T> m_entries;
};

enum class VertexProcessing : int32_t { software = 0, mixed = 1, hardware = 2, pure_hardware = 3 };

struct DepthMultisampleConflict {
    platform::PixelFormat depth_format = platform::PixelFormat::unknown;
    uint32_t multisample_type = 0;
    bool operator==(const DepthMultisampleConflict&) const = default;
};

struct FormatCombination {
    uint32_t adapter_ordinal = 0;
    platform::DeviceType device_type = platform::DeviceType::hal;
    platform::PixelFormat adapter_format = platform::PixelFormat::unknown;
    platform::PixelFormat back_buffer_format = platform::PixelFormat::unknown;
    bool windowed = false;
    EntryList<platform::PixelFormat> depth_stencil_formats;
    EntryList<uint32_t> multisample_types;
    EntryList<uint32_t> multisample_qualities;  // parallel to multisample_types
    EntryList<DepthMultisampleConflict> conflicts;
    EntryList<VertexProcessing> vertex_processing;
    EntryList<uint32_t> presentation_intervals;
};

struct AdapterDevice {
    uint32_t adapter_ordinal = 0;
    platform::DeviceType device_type = platform::DeviceType::hal;
    platform::DeviceCaps caps;
    EntryList<std::unique_ptr<FormatCombination>> combinations;
};

struct DisplayAdapter {
    uint32_t adapter_ordinal = 0;
    platform::AdapterIdentifier identifier;
    EntryList<platform::DisplayMode> display_modes;  // sorted by compare_display_modes
    EntryList<std::unique_ptr<AdapterDevice>> devices;
};

class DeviceCatalogue {
public:
    // Builds the catalogue from the system; fail without one. Called once.
    platform::GfxResult enumerate();

    platform::GraphicsSystem* direct3d = nullptr;
    EntryList<std::unique_ptr<DisplayAdapter>> adapters;
    uint32_t min_fullscreen_width = 640;
    uint32_t min_fullscreen_height = 480;
    uint32_t min_color_channel_bits = 5;
    uint32_t min_alpha_bits = 0;
    uint32_t min_depth_bits = 15;
    uint32_t min_stencil_bits = 0;
    bool uses_depth_buffer = true;
    bool uses_mixed_vertex_processing = false;
    bool requires_windowed = false;
    bool requires_fullscreen = false;
    EntryList<platform::PixelFormat> allowed_adapter_formats;

private:
    platform::GfxResult enumerate_devices(DisplayAdapter& adapter,
                                          const EntryList<platform::PixelFormat>& adapter_formats);
    platform::GfxResult enumerate_combinations(AdapterDevice& device,
                                               const EntryList<platform::PixelFormat>& adapter_formats);
    void build_combination(const AdapterDevice& device, FormatCombination& combination);
};

// Bits of the colour channels of a format (0 for formats without colour).
uint32_t color_channel_bits(platform::PixelFormat format);
uint32_t alpha_channel_bits(platform::PixelFormat format);
// −1, 0 or 1 by width, then height, then format, then refresh rate, ascending.
int32_t compare_display_modes(const platform::DisplayMode& a, const platform::DisplayMode& b);
// How much a depth-stencil format is preferred (0 for unranked ones).
int32_t depth_format_rank(platform::PixelFormat format);

}  // namespace zyn::graphics
