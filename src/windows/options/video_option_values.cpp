/*
 * Converts between stored video settings and what the selectors and captions show. Lookups from a
 * setting to an item accept values outside the tables and fall to a nearby or default item, while
 * table lookups from an item clamp the index. The remaining functions choose and check multisample
 * types and test pixel-shader capabilities for the high items. They work on their arguments and
 * the language table, without touching the settings themselves.
 */
#include "windows/options/video_option_values.h"

#include <cstdio>

#include "core/text/language_table.h"
#include "platform/gfx/gfx_types.h"

namespace zyn::windows {

namespace {

constexpr int32_t kAnisotropyValues[] = {0, 2, 4, 8, 16};
constexpr int32_t kShadowQualitySizes[] = {1024, 2048, 4096};
constexpr int32_t kReflectionsQualitySizes[] = {128, 256, 512, 1024, 2048};
constexpr int32_t kFloraDetailLevels = 3;  // the last level of detail
constexpr uint32_t kHighShaderTemps = 22;
constexpr uint32_t kHighShaderCaps = platform::kPs20ArbitrarySwizzle | platform::kPs20GradientInstructions |
                                     platform::kPs20Predication | platform::kPs20NoDependentReadLimit;
constexpr uint32_t kUnlimitedShaderTemps = 32;

// Out-of-range items clamp to the ends: for anisotropy, -1 gives 0 and 7 gives 16.
template <size_t N>
int32_t table_value(const int32_t (&table)[N], int32_t item)
{
    if (item < 0)
        item = 0;
    if (item >= static_cast<int32_t>(N))
        item = static_cast<int32_t>(N) - 1;
    return table[item];
}

// The comparison is on the finished text, so a font scale of 1.001 prints as "1.00" and also shows
// the default's text.
core::EngineString default_or(const char* text, const char* default_text)
{
    if (std::string_view(text) == default_text)
        return core::localize(core::EngineString("ui_default"));
    return core::EngineString(text);
}

}  // namespace

int32_t anisotropy_item(int32_t value)
{
    // Item 0 is skipped because it is the fallback anyway; a value of 3 matches nothing and shows
    // item 0.
    for (int32_t i = 1; i < static_cast<int32_t>(std::size(kAnisotropyValues)); ++i) {
        if (kAnisotropyValues[i] == value)
            return i;
    }
    return 0;
}

int32_t anisotropy_value(int32_t item) { return table_value(kAnisotropyValues, item); }

std::optional<int32_t> shadow_quality_item(int32_t size)
{
    // The bounds are exclusive: 2048 gives item 1 and 4096 gives item 2. An in-between size such
    // as 3000 also shows item 2, which stands for 4096.
    if (size > 2048)
        return 2;
    if (size > 1024)
        return 1;
    if (size > 512)
        return 0;
    return std::nullopt;
}

int32_t shadow_quality_size(int32_t item) { return table_value(kShadowQualitySizes, item); }

int32_t reflections_quality_item(int32_t size)
{
    if (size > 1024)
        return 4;
    if (size > 512)
        return 3;
    if (size > 256)
        return 2;
    if (size > 128)
        return 1;
    return 0;
}

int32_t reflections_quality_size(int32_t item) { return table_value(kReflectionsQualitySizes, item); }

// Mirrors the scale, so level 0 is item 3 and level 3 is item 0. Neither direction clamps.
int32_t flora_detail_item(int32_t lod) { return kFloraDetailLevels - lod; }

int32_t flora_detail_lod(int32_t item) { return kFloraDetailLevels - item; }

core::EngineString gamma_caption(float gamma)
{
    // The hundredths' digits with the point after the first: 2.2 gives "2.20".
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int32_t>(gamma * 100.0f));
    char text[20];
    std::snprintf(text, sizeof text, "%c.%s", digits[0], digits + 1);
    return default_or(text, "2.20");
}

core::EngineString font_scale_caption(float scale)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(scale));
    return default_or(text, "1.00");
}

int32_t range_percentage(float value, float minimum, float maximum)
{
    // An empty or reversed range would divide by zero or flip the sign. Otherwise 0.75 in 0.5 to
    // 1.0 gives 50.
    if (maximum <= minimum)
        return 0;
    return static_cast<int32_t>((value - minimum) / (maximum - minimum) * 100.0f);
}

core::EngineString percentage_caption(int32_t percent)
{
    const char* format = core::language_table().find_format(core::EngineString("ui_percentage_value"), "%d%%");
    return core::EngineString::format(format, percent);
}

MultisampleList multisample_list_for(int32_t hdr, bool depth_effects, int32_t fxaa, int32_t post_process)
{
    // HDR is tested first, so it wins even when FXAA or depth effects are on too.
    if (hdr != 0)
        return MultisampleList::hdr;
    if (depth_effects || fxaa != 0 || post_process != 0)
        return MultisampleList::post_effects;
    return MultisampleList::plain;
}

int32_t multisample_item(const std::vector<uint32_t>& types, int32_t type)
{
    int32_t item = 0;
    for (size_t i = 0; i < types.size(); ++i) {
        if (static_cast<int32_t>(types[i]) == type)
            item = static_cast<int32_t>(i);
    }
    return item;
}

int32_t valid_multisample_type(const std::vector<uint32_t>& types, int32_t type)
{
    for (const uint32_t offered : types) {
        if (static_cast<int32_t>(offered) == type)
            return type;
    }
    return 0;
}

std::vector<core::EngineString> multisample_items(const std::vector<uint32_t>& types)
{
    // The first type is taken to be "none" without being read, which keeps items and types at
    // equal indices: {0, 2, 4} gives none, 2x, 4x.
    std::vector<core::EngineString> items{core::localize(core::EngineString("ui_none"))};
    for (size_t i = 1; i < types.size(); ++i)
        items.push_back(core::EngineString::format("%ux", types[i]));
    return items;
}

bool offers_high_hdr(uint32_t ps20_caps, uint32_t ps20_temps)
{
    return ps20_temps >= kUnlimitedShaderTemps && (ps20_caps & platform::kPs20NoTexInstructionLimit) != 0;
}

bool offers_high_shader_quality(uint32_t ps20_caps, uint32_t ps20_temps)
{
    // All four capability bits are needed with 22 or more temporaries. Hardware with 24 and those
    // bits gets high shader quality but not high HDR, while passing the HDR test grants both.
    return (ps20_temps >= kHighShaderTemps && (ps20_caps & kHighShaderCaps) == kHighShaderCaps) ||
           offers_high_hdr(ps20_caps, ps20_temps);
}

}  // namespace zyn::windows
