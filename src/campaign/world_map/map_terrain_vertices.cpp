// A vertex of a world map layer mesh: where it lies (the reverse foam's
// drawn a little out from the shore), its texture coordinates (the water's
// bent by noise so that the scrolled textures do not show their tiling) and
// its colour: the sun's shading with noise, deep water darker with its
// distance from the shore, and the alpha that fades a layer out at the
// corners its terrain does not reach.

#include <algorithm>
#include <cmath>

#include "campaign/world_map/map_terrain.h"
#include "campaign/world_map/map_terrain_build.h"
#include "config/campaign_settings.h"
#include "core/math/math_constants.h"
#include "core/random/noise.h"
#include "resources/bodies/manifold.h"
#include "resources/meshes/mesh.h"

namespace zyn::campaign {

namespace {

// Turns degrees into radians, since the settings give their angles in degrees: 90 becomes about
// 1.571.
constexpr float kDegrees = core::kPi / 180.0f;
// Bits 7 and 8 of a vertex's terrain mask (0x180). A corner counts as river when either bit is
// set.
constexpr uint32_t kRiverMask = (1u << 7) | (1u << 8);
constexpr float kFoamReachOut = 0.25f;
constexpr float kFoamLift = 0.03f;
constexpr float kShoreFoamLift = 0.01f;
constexpr float kTinyLength = 1e-10f;
constexpr float kOnShore = 0.01f;
constexpr float kShoreFade = 1.5f;
constexpr float kOceanDepthSteps = 5.0f;
constexpr float kOceanDepthDivisor = 6.0f;
constexpr float kPlainTexture = 0.1f;
constexpr float kSteppeTexture = 0.06f;

// Octave sums of gradient noise: octave k at scale base x w_k, weighed by w_k.
core::Vec3 octave_noise(const core::Vec3& p, float base, int32_t octaves, float second_weight)
{
    // Returns the plain weighted sum. A caller that wants a mean must divide by the total weight
    // itself, as scalar_noise does.
    core::Vec3 sum{0.0f, 0.0f, 0.0f};
    float weight = 1.0f;
    for (int32_t k = 0; k < octaves; ++k) {
        sum += core::gradient_noise(p, base * weight) * weight;
        // The weight also scales the sampling base. With second_weight 0.6 the octaves weigh 1,
        // 0.6, 0.366, 0.223 and 0.136.
        weight = k == 0 ? second_weight : weight * 0.61f;
    }
    return sum;
}

// One axis of the octave sum, over the octaves' total weight: a value of
// about +-0.1, so that the colours vary by a tenth or two around their mean.
float scalar_noise(float x, float y, float c, float base)
{
    // About 2.325, the sum of the weights for exactly five octaves and a second weight of 0.6.
    // Change it together with the arguments of the call below.
    constexpr float kColourOctaveWeights = 1.0f + 0.6f * (1.0f + 0.61f + 0.61f * 0.61f + 0.61f * 0.61f * 0.61f);
    const core::Vec3 n = octave_noise(core::Vec3{x, y, c}, base, 5, 0.6f);
    return n.x / kColourOctaveWeights;
}

// Scales by 256 rather than 255, so 0.5 gives 128 and 1.0 gives 256, which the clamp brings to
// 255. Negative values give 0, so no channel can spill into the next one.
uint32_t channel(float value) { return static_cast<uint32_t>(std::clamp(value * 256.0f, 0.0f, 255.0f)); }

uint32_t pack_argb(float r, float g, float b, float a)
{
    return channel(a) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
}

// A shore vertex keeps its place. Any other moves to the mean of one point for each of its shore
// neighbours, at most 0.25 from that neighbour on the line towards the vertex: with a single shore
// neighbour 2 units away it ends 0.25 from it. This keeps the strip narrow however large the faces
// are.
core::Vec3 reverse_foam_position(const resources::Manifold& map, const MapTerrainVertexData& data, int32_t v)
{
    const core::Vec3 p = map.vertices[static_cast<size_t>(v)].position;
    if (data.is_shore(v))
        return core::Vec3{p.x, p.y, p.z + kShoreFoamLift};
    core::Vec3 sum{0.0f, 0.0f, 0.0f};
    int32_t count = 0;
    for (const int32_t n : data.neighbours[static_cast<size_t>(v)]) {
        if (!data.is_shore(n))
            continue;
        const core::Vec3 q = map.vertices[static_cast<size_t>(n)].position;
        const core::Vec3 d = p - q;
        const float l = d.length();
        if (l < kFoamReachOut) {
            sum += q;
        } else {
            const core::Vec3 unit = l <= kTinyLength ? core::Vec3{0.0f, 1.0f, 0.0f} : d * (1.0f / l);
            sum += q + unit * kFoamReachOut;
        }
        ++count;
    }
    // Without a shore neighbour the vertex stays where it is, which also avoids dividing by zero.
    const core::Vec3 at = count > 0 ? sum * (1.0f / static_cast<float>(count)) : p;
    return core::Vec3{at.x, at.y, at.z + kFoamLift};
}

// Turns counterclockwise about the origin. x and y are copies, so writing rx first does not
// disturb ry.
void rotated(float x, float y, float degrees, float& rx, float& ry)
{
    const float a = degrees * kDegrees;
    rx = x * std::cos(a) - y * std::sin(a);
    ry = x * std::sin(a) + y * std::cos(a);
}

// The ocean's coordinates are polar about the map's origin, so its texture runs in rings; the
// other layers use flat x and y, scaled, with river and foam also turned and bent.
void texture_coordinates(int32_t layer, const core::Vec3& p, float uv[2])
{
    const config::settings::CampaignSettings& settings = config::settings::campaign;
    const float r = std::sqrt(p.x * p.x + p.y * p.y);
    switch (layer) {
    case kTerrainOcean: {
        // The angle is 0 along +y and grows counterclockwise. At the origin itself it is set to 0,
        // as r cannot divide there.
        float a = r > 0.0f ? std::atan2(-p.x / r, p.y / r) : std::atan2(0.0f, 1.0f);
        a += settings.fMapSeaWaveRotation * kDegrees;
        // Brings the turned angle back to -pi..pi, so u stays within about +-31.4 whatever
        // rotation the settings hold.
        a = std::remainder(a, 2.0f * core::kPi);
        uv[0] = 10.0f * a;
        uv[1] = 0.1f * r;
        return;
    }
    case kTerrainSteppe:
        // At 0.06 the texture repeats about every 16.7 units, against 10 units for the default
        // layers.
        uv[0] = kSteppeTexture * p.x;
        uv[1] = kSteppeTexture * p.y;
        return;
    case kTerrainRiver:
    case kMapLayerFoam:
    case kMapLayerReverseFoam: {
        float x = 0.0f;
        float y = 0.0f;
        const float direction = layer == kTerrainRiver ? settings.fMapRiverDirection : settings.fMapSeaDirection;
        rotated(kPlainTexture * p.x, kPlainTexture * p.y, direction, x, y);
        const core::Vec3 n = octave_noise(p, 6.0f, 4, 0.7f);
        const float bend = layer == kTerrainRiver ? 0.5f : layer == kMapLayerFoam ? 0.7f : 0.3f;
        const float repeat = layer == kTerrainRiver ? 0.4f : layer == kMapLayerFoam ? 2.3f : 5.3f;
        // The repeat factor also multiplies the bend: foam moves by 0.7 x 2.3 = 1.61 times the
        // noise, the river by only 0.2 times.
        uv[0] = (x + bend * n.x) * repeat;
        uv[1] = (y + bend * n.y) * repeat;
        return;
    }
    default:
        uv[0] = kPlainTexture * p.x;
        uv[1] = kPlainTexture * p.y;
        return;
    }
}

}  // namespace

// Appends vertex v to the mesh and returns add_vertex's result. Only the position uses the moved
// point p; texture and colour are taken at the source point, so drawing the reverse foam out does
// not shift them. Pass 0 is tested before the layer and stays opaque.
int32_t add_map_layer_vertex(resources::Mesh& mesh, const resources::Manifold& map, const MapTerrainVertexData& data,
                             int32_t v, int32_t layer, int32_t pass, int32_t face_code, float cx, float cy)
{
    const size_t at = static_cast<size_t>(v);
    const core::Vec3 source = map.vertices[at].position;
    const core::Vec3 p = layer == kMapLayerReverseFoam ? reverse_foam_position(map, data, v) : source;
    float uv[2] = {0.0f, 0.0f};
    texture_coordinates(layer, source, uv);

    // Light 0 still gives 0.1, and from about 0.69 upwards the brightness is full.
    const float base = std::min(data.light[at] * 1.3f + 0.1f, 1.0f);
    // Different third coordinates and bases give the three channels separate noise, so the hue
    // varies as well as the brightness. Green swings the widest.
    float red = base * (0.5f * scalar_noise(source.x, source.y, 6810.0f, 9.0f) + 0.86f);
    float green = base * (2.1f * scalar_noise(source.x, source.y, 2917.0f, 7.0f) + 0.89f);
    float blue = base * (0.6f * scalar_noise(source.x, source.y, -917.0f, 4.0f) + 0.87f);
    float alpha = 1.0f;
    const uint32_t mask = data.masks[at];
    const float d = data.shore_distance[at];
    if (pass == 0) {
        // The factor is 1 at the shore, 4/6 at distance value 4, and 1/6 from 25 on, so deep water
        // never turns fully black.
        const float depth = (kOceanDepthDivisor - std::min(std::sqrt(d), kOceanDepthSteps)) / kOceanDepthDivisor;
        red *= depth;
        green *= depth;
        blue *= depth;
    } else if (layer == kTerrainRiver) {
        alpha = (mask & kRiverMask) != 0 ? 1.0f : 0.0f;
        red *= 0.7f;
        green *= 0.7f;
        blue *= 0.7f;
    } else if (layer == kMapLayerShore) {
        if (d > kOnShore) {
            red *= 0.85f;
            green *= 0.85f;
            blue *= 0.85f;
        }
        // Fades from 1 at the shore through 0.5 at 0.75 to 0 at 1.5. On ocean faces it drops to 0
        // right off the shore, so the strip widens only inland.
        alpha = d > kOnShore && face_code == kTerrainOcean ? 0.0f : std::max(1.0f - d / kShoreFade, 0.0f);
    } else if (layer == kMapLayerFoam || layer == kMapLayerReverseFoam) {
        // Corners that touch a river get no foam, even on the shore.
        alpha = d <= kOnShore && (mask & kRiverMask) == 0 ? 1.0f : 0.0f;
    } else {
        // Mask bit n stands for terrain code n, so layer 3 tests the value 8.
        alpha = (mask & (1u << layer)) != 0 ? 1.0f : 0.0f;
        if (layer == kTerrainSnow) {
            // Snow drops the sun's shading and the noise for one flat light grey, 230 in each
            // channel.
            red = green = blue = 0.9f;
        } else if ((mask & kRiverMask) != 0) {
            red *= 0.65f;
            green *= 0.85f;
            blue *= 0.7f;
        }
    }
    // Stored relative to (cx, cy), while the height stays absolute.
    const int32_t position = mesh.add_position(core::Vec3{p.x - cx, p.y - cy, p.z});
    core::Vec3 normal = map.vertices[at].normal;
    // A normal shorter than 1e-6 has no usable direction, so straight up takes its place.
    if (normal.length_squared() < 1e-12f)
        normal = core::Vec3{0.0f, 0.0f, 1.0f};
    return mesh.add_vertex(position, uv, pack_argb(red, green, blue, alpha), normal);
}

}  // namespace zyn::campaign
