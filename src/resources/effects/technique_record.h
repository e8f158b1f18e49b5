#pragma once
// TechniqueRecord: the main effect's technique handles for one technique
// name and its four variants. Shaders that name the same technique share
// one record; the handles are looked up again whenever the effect is
// (re)loaded. Never read from a file.

#include <cstdint>

#include "platform/gfx/effect.h"
#include "resources/resource.h"

namespace zyn::resources {

constexpr uint32_t kTechniqueHasHdr = 0x1;  // flag: a real "_HDR" technique exists

class TechniqueRecord final : public Resource {
public:
    [[nodiscard]] ResourceType get_type() const override { return ResourceType::technique; }

    void clear_handles()
    {
        resolved = false;
        base = shadowed = shadowed_nvidia = preshaded = hdr = 0;
    }

    bool resolved = false;
    platform::EffectHandle base = 0;
    platform::EffectHandle shadowed = 0;         // name + "_SHDW"
    platform::EffectHandle shadowed_nvidia = 0;  // name + "_SHDWNVIDIA"
    platform::EffectHandle preshaded = 0;        // name + "_PRESHADED"
    platform::EffectHandle hdr = 0;              // name + "_HDR"
};

}  // namespace zyn::resources
