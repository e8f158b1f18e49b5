#pragma once
// Which point lights light a batch: of the first ten point lights of the
// view, those whose reach touches the batch's bounding sphere (every one
// for an instanced shader, whose instances spread beyond the batch's
// sphere), the four with the most influence. An unused index is 9, which
// the effect reads as "no light".

#include <array>
#include <cstdint>
#include <vector>

#include "core/math/light.h"
#include "core/math/vec3.h"

namespace zyn::resources {

constexpr int32_t kMaxViewPointLights = 10;
constexpr int32_t kMaxBatchLights = 4;
constexpr int32_t kNoLightIndex = 9;

struct BatchLights {
    std::array<int32_t, kMaxBatchLights> indices{kNoLightIndex, kNoLightIndex, kNoLightIndex, kNoLightIndex};
    std::array<float, kMaxBatchLights> influence{};
    int32_t count = 0;
};

// `lights` in the view's order (directional ones are passed over); `origin`
// and `radius` of the batch. Influence is (r + g + b) / d²; of equal
// influences the later light comes first.
[[nodiscard]] BatchLights select_batch_lights(const std::vector<core::Light*>& lights, const core::Vec3& origin,
                                              float radius, bool instanced_shader);

}  // namespace zyn::resources
