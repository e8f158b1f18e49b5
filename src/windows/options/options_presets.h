#pragma once
// The overall-quality presets: [Graphics] iPreset 1 (low) to 4 (very high)
// each set the same list of quality settings; 0 (custom) sets none.

#include <cstdint>

namespace zyn::windows {

constexpr int32_t kCustomQualityPreset = 0;
constexpr int32_t kQualityPresetCount = 5;  // custom, low, medium, high, very high

// Writes the preset's column; nothing for custom or a value out of range.
void write_quality_preset(int32_t preset);

}  // namespace zyn::windows
