#pragma once
// The sun and fill lights of a mission or menu scene and its two ambient
// colours, from a skybox, the hour of the campaign and the cloud cover.
//
// The sun stands at the skybox's elevation (the second of its values a, in
// degrees) and turns with the hour: south at noon (its light travels along
// -y), west at 18:00. The fill light comes from the side, turned 3.5
// radians from the sun, and lights with half the skybox's ambient colour.
// Clouds dim the sun and tint the ambient colour with the skybox's packed
// colour; a dark scene gets a black sun and a faint brownish fill. Colours
// the campaign overrides (campaign_lighting.h) win over all of these.

#include <cstdint>

namespace zyn::core {
struct Light;
}

namespace zyn::scene {

class Scene;

// Appends the sun and then the fill light to the scene's lights and sets
// its ambient colours. An index outside the skybox table lights the scene
// with an empty skybox record (with a warning).
void create_scene_sun_lights(Scene& scene, core::Light*& sun, core::Light*& fill, bool dark, int32_t skybox_index,
                             float cloud);

}  // namespace zyn::scene
