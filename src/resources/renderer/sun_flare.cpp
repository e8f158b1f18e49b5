/*
 * Places a batch 500 units from the camera towards the sun and sets its colour and size. One
 * cosine between the view and the sun drives both, together with the weather's shared inputs; the
 * colour goes into the batch and the matrix is returned.
 */
#include "resources/renderer/sun_flare.h"

#include <algorithm>
#include <cmath>

#include "resources/renderer/mesh_batch.h"
#include "resources/renderer/render_view.h"

namespace zyn::resources {

SunFlareInputs& sun_flare_inputs()
{
    static SunFlareInputs inputs;
    return inputs;
}

namespace {

uint32_t flare_channel(float value)
{
    return static_cast<uint32_t>(std::clamp(std::floor(value * 256.0f), 0.0f, 255.0f));
}

}  // namespace

core::Matrix4 compute_sun_flare_frame(const RenderView& view, MeshBatch& batch)
{
    const core::Position& camera = view.camera.frame;
    core::Vec3 sun = view.sun_direction.to_vec3();
    sun.normalize();
    // The flare faces the camera from where the sun stands.
    core::Vec3 up = -sun;
    core::Vec3 side = std::fabs(up.z) < 0.99f ? core::Vec3(0, 0, 1).cross(up) : core::Vec3(1, 0, 0).cross(up);
    side.normalize();
    core::Vec3 forward = up.cross(side);
    forward.normalize();
    // view.sun_direction runs from the sun towards the scene, hence the minus.
    const core::Vec3 origin = camera.origin.to_vec3() - sun * 500.0f;

    // The camera looks along -u: looking into the sun gives full strength.
    const core::Vec3 look = -camera.u.to_vec3();
    // Zero once the cosine falls to 0.3 (about 73 degrees off the sun); a cosine of 0.65 gives
    // 0.5.
    const float l = std::clamp((look.dot(-sun) - 0.3f) / 0.7f, 0.0f, 1.0f);
    const SunFlareInputs& inputs = sun_flare_inputs();
    // No flare up to a fog distance of 150; 300 gives 0.5 and 600 gives 0.75.
    const float m = inputs.fog_distance > 0.0f ? std::clamp(1.0f - 150.0f / inputs.fog_distance, 0.0f, 1.0f) : 0.0f;
    const float o = l * l * inputs.strength * view.sun_visibility * m;
    const uint32_t red = flare_channel(o * 1.1f);
    const uint32_t green = flare_channel(o);
    const uint32_t blue = flare_channel(o * 0.8f);
    batch.color = 0xFF000000u | (red << 16) | (green << 8) | blue;
    float scale = 1.0f;
    // A black flare keeps scale 1, so a strength of 0 cannot collapse the matrix; otherwise the
    // scale is 100 to 350 times the strength.
    if (red != 0 || green != 0 || blue != 0)
        scale = (l * l * l * l * 5.0f + 2.0f) * 50.0f * inputs.strength;

    core::Matrix4 w;
    const core::Vec3 rows[3] = {side * scale, forward * scale, up * scale};
    for (int i = 0; i < 3; ++i) {
        w.m[i][0] = rows[i].x;
        w.m[i][1] = rows[i].y;
        w.m[i][2] = rows[i].z;
    }
    w.m[3][0] = origin.x;
    w.m[3][1] = origin.y;
    w.m[3][2] = origin.z;
    w.m[3][3] = 1.0f;
    return w;
}

}  // namespace zyn::resources
