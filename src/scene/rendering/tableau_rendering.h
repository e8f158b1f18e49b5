#pragma once
// Drawing tableau materials: the quad mesh of a tableau for a key, the
// material instance the script operations ask for, and the render callback
// that the renderer calls when it draws with an instance whose texture
// holds no picture yet. The callback runs the tableau's script with the key
// on a new tableau scene (scene/rendering/tableau_scene.h) and renders that scene
// into the instance's texture at the tableau's effective size.

#include <cstdint>
#include <memory>

namespace zyn::resources {
class Material;
class Mesh;
}  // namespace zyn::resources

namespace zyn::scene {

// Renders are tried this many times before the callback gives up for this
// frame (logged once per tableau); the texture keeps no picture, so the
// next draw with it tries again.
constexpr int32_t kMaxTableauRenderAttempts = 3;

// A new mesh, owned by the caller, of one quad over the tableau's rectangle
// with the instance for the key as its material. Unused instances are freed
// first. Null for a tableau index outside the table.
[[nodiscard]] std::unique_ptr<resources::Mesh> create_tableau_mesh(int32_t tableau, int32_t key);
// The instance for the key with its tableau and render callback set, after
// freeing the unused ones; null for a tableau index outside the table.
resources::Material* get_tableau_material_instance(int32_t tableau, int32_t key);
// Draws the instance's tableau into its texture (main thread, inside frame
// building).
void tableau_render_callback(resources::Material& instance);

}  // namespace zyn::scene
