#pragma once
// The last value the renderer gave each main-effect parameter, so that a
// value equal to it is not set again. Forgotten at the start of every
// frame and whenever the effect is reloaded; a handle of 0 (a parameter the
// effect lacks) is never set.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/gfx/effect.h"

namespace zyn::resources {

class EffectParameterCache {
public:
    void forget() { m_values.clear(); }
    void set_floats(platform::Effect& effect, platform::EffectHandle parameter, const float* values, uint32_t count);
    void set_ints(platform::Effect& effect, platform::EffectHandle parameter, const int32_t* values, uint32_t count);
    void set_float(platform::Effect& effect, platform::EffectHandle parameter, float value)
    {
        set_floats(effect, parameter, &value, 1);
    }
    void set_int(platform::Effect& effect, platform::EffectHandle parameter, int32_t value)
    {
        set_ints(effect, parameter, &value, 1);
    }
    void set_bool(platform::Effect& effect, platform::EffectHandle parameter, bool value);
    void set_texture(platform::Effect& effect, platform::EffectHandle parameter, platform::TextureId texture);

private:
    // True when the words differ from the cached ones (which then become them).
    bool changed(platform::EffectHandle parameter, const void* words, uint32_t count);

    std::unordered_map<platform::EffectHandle, std::vector<uint32_t>> m_values;
};

}  // namespace zyn::resources
