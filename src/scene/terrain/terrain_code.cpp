/*
 * Packs the settings of a generated terrain into six 32-bit words and turns those words into text
 * and back. Most setters clamp their argument and pass it to one bit helper, which leaves the
 * neighbouring fields alone, so setters can be called in any order. Text is written from the
 * highest word down and parsed from its end up, so written text gives back the same words.
 */
#include "scene/terrain/terrain_code.h"

#include <algorithm>

#include "core/math/numeric_helpers.h"
#include "core/text/engine_string.h"

namespace zyn::scene {

namespace {

constexpr int32_t kDigitsPerWord = 8;

// Replaces `width` bits of the word at `shift` by the low bits of `value`.
void set_bits(uint32_t& word, int32_t shift, int32_t width, int32_t value)
{
    // The width has to stay below 32, as shifting 1u by 32 is undefined; the widest field, a seed,
    // takes 31. Width 7 at shift 7 gives the mask 0x3F80.
    const uint32_t mask = ((1u << width) - 1u) << shift;
    word = (word & ~mask) | ((static_cast<uint32_t>(value) << shift) & mask);
}

int32_t hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // A bad character still takes up a digit place, so the digits around it keep their positions.
    return 0;
}

// A percentage from a fraction: round(f x 100) with halves down, 0..99.
int32_t fraction_to_percent(float fraction) { return std::min(std::max(core::round_to_int(fraction * 100.0f), 0), 99); }

}  // namespace

const char* terrain_region_name(int32_t region_type)
{
    static const char* const kNames[kTerrainRegionCount] = {
        "Water", "Mountain",        "Steppe",        "Plain",  "Snow",        "Desert",        "unknown", "unknown",
        "River", "Mountain Forest", "Steppe Forest", "Forest", "Snow Forest", "Desert Forest", "unknown", "unknown",
    };
    if (region_type < 0 || region_type >= kTerrainRegionCount)
        return "unknown";
    return kNames[region_type];
}

core::EngineString TerrainCode::to_text() const
{
    // The padding to eight digits is what lets parse cut the text into words: 0x1a has to appear
    // as 0000001a.
    return core::EngineString::format("0x%.8x%.8x%.8x%.8x%.8x%.8x", words[5], words[4], words[3], words[2], words[1],
                                      words[0]);
}

void TerrainCode::parse(const core::EngineString& text)
{
    words.fill(0);
    const int32_t start = text.get_length() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') ? 2 : 0;
    int32_t end = text.get_length();
    // An exactly empty last stretch (end == start) still stores one word of 0.
    for (int32_t n = 0; end >= start && n < kTerrainCodeWords; ++n, end -= kDigitsPerWord) {
        uint32_t value = 0;
        // The start bound keeps a short leading group from reading the prefix. "0x123456789" gives
        // word 0 = 0x23456789 and word 1 = 1; the other words stay 0.
        for (int32_t i = std::max(end - kDigitsPerWord, start); i < end; ++i)
            value = value * 16u + static_cast<uint32_t>(hex_digit_value(text[i]));
        words[static_cast<size_t>(n)] = value;
    }
}

void TerrainCode::set_seed(int32_t word_index, int32_t value)
{
    if (word_index < 0 || word_index > 2)
        return;
    // Width 31 spares the top bit, which in word 1 is the deep_water flag.
    set_bits(words[static_cast<size_t>(word_index)], 0, 31, std::min(value, 0x7FFFFFFF));
}

void TerrainCode::set_deep_water(int32_t value) { set_bits(words[1], 31, 1, std::min(value, 1)); }
void TerrainCode::set_place_river(int32_t value) { set_bits(words[3], 31, 1, std::min(value, 1)); }
void TerrainCode::set_disable_grass(int32_t value) { set_bits(words[5], 2, 2, std::min(value, 2)); }
void TerrainCode::set_polygon_size(int32_t value) { set_bits(words[5], 0, 2, std::min(value, 3)); }
void TerrainCode::set_size_x(float metres)
{
    // The cap comes before packing because the field keeps ten bits: 1024 would otherwise be
    // stored as 0.
    set_bits(words[3], 0, 10, std::min(core::truncate_float_to_int32(metres), 1023));
}
void TerrainCode::set_size_y(float metres)
{
    set_bits(words[3], 10, 10, std::min(core::truncate_float_to_int32(metres), 1023));
}

void TerrainCode::set_hill_height(float percent)
{
    // Without the lower bound, -1 would keep its low seven bits and be stored as 127.
    set_bits(words[4], 7, 7, std::min(std::max(core::truncate_float_to_int32(percent), 0), 127));
}

void TerrainCode::set_ruggedness(int32_t value) { set_bits(words[4], 14, 7, std::min(value, 127)); }
// 0.25 is stored as 25, while 1.0 rounds to 100 and is held at 99.
void TerrainCode::set_valley(float fraction) { set_bits(words[4], 0, 7, fraction_to_percent(fraction)); }
void TerrainCode::set_vegetation(float fraction) { set_bits(words[4], 21, 7, fraction_to_percent(fraction)); }
void TerrainCode::set_region_type(int32_t value) { set_bits(words[4], 28, 4, std::min(value, 15)); }

}  // namespace zyn::scene
