#pragma once
// The tableau scene stack: the small scenes that tableau scripts build and
// that are drawn into a tableau's texture (scene/rendering/tableau_rendering.h). The
// top one is the current tableau scene; every tableau operation acts on it
// and does nothing (returning false where it answers) while the stack is
// empty. Main thread only, like the scripts that call them.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/math/camera.h"
#include "core/math/color.h"

namespace zyn::core {
class EngineString;
struct Position;
struct Vec3;
}  // namespace zyn::core
namespace zyn::resources {
class Mesh;
struct VisualSlots;
}  // namespace zyn::resources

namespace zyn::scene {

class Entity;
class Scene;
struct AgentVisualRequest;

// Override items a tableau scene holds; a further one is refused.
constexpr int32_t kMaxTableauOverrideItems = 10;

struct TableauScene {
    TableauScene();
    ~TableauScene();
    TableauScene(const TableauScene&) = delete;
    TableauScene& operator=(const TableauScene&) = delete;

    std::unique_ptr<Scene> scene;
    core::Camera camera;
    core::Color ambient_color{1.0f, 1.0f, 1.0f, 1.0f};
    uint32_t background = 0;              // ARGB, the view's clear colour
    bool flag = false;                    // the view's character shadow pass
    uint32_t override_flags = 0;          // bit n: equipment slot n comes from the override items
    std::vector<int32_t> override_items;  // item kinds, at most kMaxTableauOverrideItems
    std::vector<std::unique_ptr<resources::VisualSlots>> figure_slots;  // what the figures hang their meshes on
};

// The stack.
void tableau_push_scene();
// Pops and deletes the current scene; nothing when the stack is empty.
void tableau_pop_scene();
[[nodiscard]] bool tableau_has_scene();
// The current scene; null when the stack is empty.
[[nodiscard]] TableauScene* current_tableau_scene();
[[nodiscard]] int32_t tableau_scene_depth();

// Operations on the current scene.
// An entity with the tableau's quad mesh for the key, scaled per axis
// unless every factor is within 0.99999 .. 1.00001, placed at the frame.
Entity* tableau_add_tableau_mesh(int32_t tableau, int32_t key, const core::Position& frame, const core::Vec3& scale);
// An entity with a light copy of the resource mesh of that name (the
// manager's fallback when missing), scaled uniformly unless the scale is
// within 0.99999 .. 1.00001. The script operation resolves a module mesh
// record to its resource mesh name.
Entity* tableau_add_mesh(const core::EngineString& mesh_name, float scale, const core::Position& frame);
// An entity with a map icon's mesh, which the caller made: a colour other
// than -1 sets every vertex colour to it with red, green and blue raised to
// the power 2.2; an alpha below 0.99 sets the vertex alpha to
// clamp(alpha, 0, 1) x 256.
Entity* tableau_add_map_icon_mesh(std::unique_ptr<resources::Mesh> icon_mesh, const core::Position& frame, float scale,
                                  int64_t color, float alpha);
// A troop or agent figure: the request's override mask and items are the
// scene's own.
Entity* tableau_add_figure(AgentVisualRequest request);
void tableau_set_override_flags(uint32_t flags);
void tableau_clear_override_items();
// Appends the item kind; false, with a warning, when the list is full.
bool tableau_add_override_item(int32_t item);
void tableau_set_flag(bool flag);
void tableau_set_background(uint32_t argb);
void tableau_set_ambient_light(const core::Color& color);
void tableau_set_camera_frame(const core::Position& frame);
void tableau_set_camera_box(float width, float height, bool perspective, float near, float far);
void tableau_add_point_light(const core::Position& frame, const core::Color& color);
void tableau_add_sun_light(const core::Position& frame, const core::Color& color);

}  // namespace zyn::scene
