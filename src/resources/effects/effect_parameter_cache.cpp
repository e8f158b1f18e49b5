/*
 * Stands between the renderer and the effect's setters. Each setter passes its value as 32-bit
 * words to changed(), which compares them with the words last stored for that handle, and calls
 * the effect only when they differ. Entries are keyed by handle alone, so values from one effect
 * must be forgotten before another is used.
 */
#include "resources/effects/effect_parameter_cache.h"

#include <cstring>

namespace zyn::resources {

bool EffectParameterCache::changed(platform::EffectHandle parameter, const void* words, uint32_t count)
{
    // A handle seen for the first time gets an empty entry, whose size differs from any non-zero
    // count, so its first value is sent.
    std::vector<uint32_t>& cached = m_values[parameter];
    // The sizes are compared first, which keeps memcmp inside the cached words. The comparison is
    // by bits: 0.0f and -0.0f count as different.
    if (cached.size() == count && std::memcmp(cached.data(), words, count * sizeof(uint32_t)) == 0)
        return false;
    cached.resize(count);
    std::memcpy(cached.data(), words, count * sizeof(uint32_t));
    return true;
}

void EffectParameterCache::set_floats(platform::Effect& effect, platform::EffectHandle parameter, const float* values,
                                      uint32_t count)
{
    static_assert(sizeof(float) == sizeof(uint32_t));
    if (parameter != 0 && changed(parameter, values, count))
        (void)effect.set_floats(parameter, values, count);
}

void EffectParameterCache::set_ints(platform::Effect& effect, platform::EffectHandle parameter, const int32_t* values,
                                    uint32_t count)
{
    if (parameter != 0 && changed(parameter, values, count))
        (void)effect.set_ints(parameter, values, count);
}

void EffectParameterCache::set_bool(platform::Effect& effect, platform::EffectHandle parameter, bool value)
{
    const uint32_t word = value ? 1 : 0;
    if (parameter != 0 && changed(parameter, &word, 1))
        (void)effect.set_bool(parameter, value);
}

void EffectParameterCache::set_texture(platform::Effect& effect, platform::EffectHandle parameter,
                                       platform::TextureId texture)
{
    const uint32_t word = texture;
    if (parameter != 0 && changed(parameter, &word, 1))
        (void)effect.set_texture(parameter, texture);
}

}  // namespace zyn::resources
