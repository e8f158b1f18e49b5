#pragma once
// How the video options show a setting and what a choice writes back: the
// selectors' item for a setting's value and the value of an item, the
// captions beside the sliders, and the rules of the three multisampling
// selectors (plain, with post effects, with HDR).

#include <cstdint>
#include <optional>
#include <vector>

#include "core/text/engine_string.h"

namespace zyn::windows {

// [Graphics] iAnisotropicFiltering: 2, 4, 8, 16 show items 1..4, anything else "none".
[[nodiscard]] int32_t anisotropy_item(int32_t value);
[[nodiscard]] int32_t anisotropy_value(int32_t item);
// [ShadowMap] iShadowMapTextureSize: above 2048 item 2, above 1024 item 1,
// above 512 item 0; nothing at 512 or less (the selector stays as made).
[[nodiscard]] std::optional<int32_t> shadow_quality_item(int32_t size);
[[nodiscard]] int32_t shadow_quality_size(int32_t item);
// [Reflections] iReflectionsTextureSize: 128 .. 2048 as items 0..4.
[[nodiscard]] int32_t reflections_quality_item(int32_t size);
[[nodiscard]] int32_t reflections_quality_size(int32_t item);
// [Flora] iFloraLod runs the other way to its items (0 is "very high").
[[nodiscard]] int32_t flora_detail_item(int32_t lod);
[[nodiscard]] int32_t flora_detail_lod(int32_t item);

// The gamma's caption: two decimals ("2.20"), the default's text for 2.2.
[[nodiscard]] core::EngineString gamma_caption(float gamma);
// A font scale's caption: "%.2f", the default's text for 1.00.
[[nodiscard]] core::EngineString font_scale_caption(float scale);
// The percentage of the slider's position in its range, truncated.
[[nodiscard]] int32_t range_percentage(float value, float minimum, float maximum);
[[nodiscard]] core::EngineString percentage_caption(int32_t percent);

// Which multisample list fits the post effects: HDR on takes the HDR list,
// else depth effects, FXAA or a post process the post-effect list, else
// the plain list.
enum class MultisampleList : int32_t { plain = 0, post_effects = 1, hdr = 2 };
[[nodiscard]] MultisampleList multisample_list_for(int32_t hdr, bool depth_effects, int32_t fxaa, int32_t post_process);
// The item showing the type in the list: the last entry equal to it, 0 (none) when none is.
[[nodiscard]] int32_t multisample_item(const std::vector<uint32_t>& types, int32_t type);
// The type made valid for the list: 0 when the list does not offer it.
[[nodiscard]] int32_t valid_multisample_type(const std::vector<uint32_t>& types, int32_t type);
// The selector's items: "ui_none" (localised), then "%dx" for each type after the first.
[[nodiscard]] std::vector<core::EngineString> multisample_items(const std::vector<uint32_t>& types);

// The pixel-shader tests of the "high" items: shader quality's (either of
// two cap sets) and HDR's (the second alone).
[[nodiscard]] bool offers_high_shader_quality(uint32_t ps20_caps, uint32_t ps20_temps);
[[nodiscard]] bool offers_high_hdr(uint32_t ps20_caps, uint32_t ps20_temps);

}  // namespace zyn::windows
