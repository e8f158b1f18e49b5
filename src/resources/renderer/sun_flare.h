#pragma once
// The sun flare: a batch drawn where the sun stands, as bright as the
// camera looks into it, sees it and the air lets it through.

#include "core/math/matrix4.h"

namespace zyn::resources {

class RenderView;
struct MeshBatch;

// What the weather keeps for the flare: how far one sees through the fog
// and the sky's flare strength.
struct SunFlareInputs {
    float fog_distance = 0.0f;
    float strength = 0.0f;
};
SunFlareInputs& sun_flare_inputs();

// The flare's world matrix in the view; stores its colour in the batch.
[[nodiscard]] core::Matrix4 compute_sun_flare_frame(const RenderView& view, MeshBatch& batch);

}  // namespace zyn::resources
