#pragma once
// The scene of the sun's shadow-map tests: a ground slab (entity 1) and a
// block on it (entity 2), both casting shadows as terrain and flora do,
// with the ground and the block's top as static collision. The meshes come
// from the manager: "ground" (-20..20 across, top at z = 0) and "block"
// (-1..1 across, 0..2 high).

#include <memory>
#include <string>
#include <utility>

#include "core/math/vec2.h"
#include "core/math/vec3.h"
#include "resources/bodies/manifold.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::scene {

// The description of the meshes and of the material "stone" they draw
// with, whose shader runs the technique, beside the depth shaders the
// sun's shadow pass draws with.
inline std::string shadow_scene_meshes(const std::string& technique)
{
    return "shader lit\n  flags 0x20000000\n  technique " + technique + "\nend\n" + R"(
shader render_to_depth_shader
  flags 0x20000000
  technique render_to_depth
end
shader shadow_shader
  flags 0x20000000
  technique render_to_depth
end
material stone
  shader lit
end
mesh block
  material stone
  box -1 -1 0  1 1 2
end
mesh ground
  material stone
  box -20 -20 -1  20 20 0
end
)";
}

// Every view's bits and the sun's shadow view's.
inline constexpr uint32_t kCastsShadows = 0x1FFFF;

inline std::unique_ptr<Scene> make_shadow_casting_scene(resources::ResourceManager& manager)
{
    auto scene = std::make_unique<Scene>(core::Vec2(-50.0f, -50.0f), core::Vec2(50.0f, 50.0f), 2, 2, 0);
    for (const char* name : {"ground", "block"}) {
        Entity* entity = scene->add_entity();
        std::unique_ptr<resources::Mesh> copy = manager.find_mesh(core::EngineString(name))->create_copy();
        copy->set_visibility_mask(kCastsShadows);
        entity->add_mesh(std::move(copy));
    }
    return scene;
}

inline void add_ground_and_block_collision(Scene& scene)
{
    auto manifold = std::make_unique<resources::Manifold>();
    const core::Vec3 ground[4] = {{-20, -20, 0}, {20, -20, 0}, {20, 20, 0}, {-20, 20, 0}};
    const core::Vec3 top[4] = {{-1, -1, 2}, {1, -1, 2}, {1, 1, 2}, {-1, 1, 2}};
    manifold->add_polygon(4, ground);
    manifold->add_polygon(4, top);
    scene.set_static_collision(std::move(manifold));
}

}  // namespace zyn::scene
