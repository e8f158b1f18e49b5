/*
 * Keeps the stack of tableau scenes and carries out the script operations that build them. Each
 * operation looks up the top scene and leaves quietly when there is none. Meshes and figures
 * become entities of its scene, lights are added to that scene directly, while camera, background,
 * ambient colour and flag are only stored, to be read when the tableau is drawn. Override settings
 * are also stored, and affect figures added after them. The entity pointers returned belong to the
 * scene and end with it.
 */
#include "scene/rendering/tableau_scene.h"

#include <algorithm>
#include <cmath>

#include "core/log/log.h"
#include "core/math/light.h"
#include "core/math/position.h"
#include "core/text/engine_string.h"
#include "resources/characters/agent_visual.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "scene/entities/agent_visual_entity.h"
#include "scene/entities/entity.h"
#include "scene/rendering/tableau_rendering.h"
#include "scene/scene.h"

namespace zyn::scene {

namespace {

// Scale factors this close to 1 leave the mesh as it is.
constexpr float kUnscaledLow = 0.99999f;
constexpr float kUnscaledHigh = 1.00001f;
// Point lights reach 10 times the sum of their colour channels.
constexpr float kPointLightRangePerColor = 10.0f;
// The sun stands this far back along its direction from the frame's origin (metres).
constexpr float kSunDistance = 1000.0f;
constexpr float kIconColorGamma = 2.2f;
constexpr float kIconOpaqueAlpha = 0.99f;

bool is_unscaled(float factor) { return factor >= kUnscaledLow && factor <= kUnscaledHigh; }

// Built on first use and shared by every function here. Holding pointers lets the vector grow
// without moving the scenes, so a caller's pointer to a lower scene survives a push.
std::vector<std::unique_ptr<TableauScene>>& scene_stack()
{
    static std::vector<std::unique_ptr<TableauScene>> stack;
    return stack;
}

// Takes over the mesh and gives back a pointer that the scene owns. The mesh goes in before the
// bounds are computed from it, and the entity's present scale is passed back unchanged with the
// new frame.
Entity* add_mesh_entity(TableauScene& tableau, std::unique_ptr<resources::Mesh> mesh, const core::Position& frame)
{
    Entity* entity = tableau.scene->add_entity();
    entity->add_mesh(std::move(mesh));
    entity->update_bounds();
    entity->set_frame(frame, entity->get_scale());
    return entity;
}

// Raises red, green and blue to the power 2.2 and keeps the top byte. For example 0xFF808080
// becomes 0xFF383838: 128 / 255 is about 0.502, which to the power 2.2 is about 0.22, and times
// 255 rounds to 56. Bytes 0 and 255 stay as they are.
uint32_t linear_icon_color(int64_t color)
{
    const auto word = static_cast<uint32_t>(color);
    const auto to_linear = [word](int shift) {
        const float channel = static_cast<float>((word >> shift) & 0xFFu) / 255.0f;
        return static_cast<uint32_t>(std::lround(std::pow(channel, kIconColorGamma) * 255.0f)) << shift;
    };
    return (word & 0xFF000000u) | to_linear(16) | to_linear(8) | to_linear(0);
}

}  // namespace

TableauScene::TableauScene() : scene(std::make_unique<Scene>()) {}
// Defined here rather than in the header, where Scene and VisualSlots are only declared and their
// owning pointers couldn't be destroyed.
TableauScene::~TableauScene() = default;

void tableau_push_scene() { scene_stack().push_back(std::make_unique<TableauScene>()); }

void tableau_pop_scene()
{
    if (!scene_stack().empty())
        scene_stack().pop_back();
}

bool tableau_has_scene() { return !scene_stack().empty(); }

TableauScene* current_tableau_scene() { return scene_stack().empty() ? nullptr : scene_stack().back().get(); }

int32_t tableau_scene_depth() { return static_cast<int32_t>(scene_stack().size()); }

Entity* tableau_add_tableau_mesh(int32_t tableau, int32_t key, const core::Position& frame, const core::Vec3& scale)
{
    TableauScene* current = current_tableau_scene();
    if (!current)
        return nullptr;
    std::unique_ptr<resources::Mesh> mesh = create_tableau_mesh(tableau, key);
    if (!mesh)
        return nullptr;
    // One factor outside the tolerance is enough to scale by all three.
    if (!is_unscaled(scale.x) || !is_unscaled(scale.y) || !is_unscaled(scale.z))
        mesh->scale_axes(scale, false, 1.0f);
    return add_mesh_entity(*current, std::move(mesh), frame);
}

Entity* tableau_add_mesh(const core::EngineString& mesh_name, float scale, const core::Position& frame)
{
    TableauScene* current = current_tableau_scene();
    if (!current)
        return nullptr;
    resources::Mesh* source = resources::resource_manager().get_mesh(mesh_name);
    if (!source)
        return nullptr;
    // The scale is applied to the copy, not to the mesh the resource manager returned, so repeated
    // calls don't build on each other's scaling.
    std::unique_ptr<resources::Mesh> mesh = source->create_light_copy();
    if (!is_unscaled(scale))
        mesh->scale(scale);
    return add_mesh_entity(*current, std::move(mesh), frame);
}

// The mesh is owned from the moment of the call, so it is deleted when there is no current scene.
Entity* tableau_add_map_icon_mesh(std::unique_ptr<resources::Mesh> icon_mesh, const core::Position& frame, float scale,
                                  int64_t color, float alpha)
{
    TableauScene* current = current_tableau_scene();
    if (!current || !icon_mesh)
        return nullptr;
    if (!is_unscaled(scale))
        icon_mesh->scale(scale);
    // The colour has 64 bits, so -1 can't be confused with opaque white, 0xFFFFFFFF, which arrives
    // as 4294967295 and is applied.
    if (color != -1)
        icon_mesh->set_vertex_colors(linear_icon_color(color));
    // An alpha of 0.5 gives 128. The test keeps values near 1 out, so the product stays below 254
    // and fits a byte.
    if (alpha < kIconOpaqueAlpha)
        icon_mesh->set_vertex_alpha(static_cast<uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 256.0f));
    return add_mesh_entity(*current, std::move(icon_mesh), frame);
}

// The request is a copy, so filling in the overrides doesn't touch the caller's. They are taken as
// they stand now, which means a script has to set them before it adds the figure.
Entity* tableau_add_figure(AgentVisualRequest request)
{
    TableauScene* current = current_tableau_scene();
    if (!current)
        return nullptr;
    request.override_mask = current->override_flags;
    request.override_items = current->override_items;
    // The slots sit on the heap, so their address stays the same when the pointer moves into the
    // list below, and they last as long as the tableau scene.
    auto slots = std::make_unique<resources::VisualSlots>();
    Entity* entity = create_agent_visual_entity(*current->scene, request, *slots);
    current->figure_slots.push_back(std::move(slots));
    return entity;
}

void tableau_set_override_flags(uint32_t flags)
{
    if (TableauScene* current = current_tableau_scene())
        current->override_flags = flags;
}

void tableau_clear_override_items()
{
    if (TableauScene* current = current_tableau_scene())
        current->override_items.clear();
}

bool tableau_add_override_item(int32_t item)
{
    TableauScene* current = current_tableau_scene();
    if (!current)
        return false;
    // Checked before appending: the tenth item is accepted, the eleventh is refused and the list
    // stays unchanged.
    if (static_cast<int32_t>(current->override_items.size()) >= kMaxTableauOverrideItems) {
        core::log_warning("A tableau scene holds at most %d override items; item %d is refused.",
                          kMaxTableauOverrideItems, item);
        return false;
    }
    current->override_items.push_back(item);
    return true;
}

void tableau_set_flag(bool flag)
{
    if (TableauScene* current = current_tableau_scene())
        current->flag = flag;
}

void tableau_set_background(uint32_t argb)
{
    if (TableauScene* current = current_tableau_scene())
        current->background = argb;
}

void tableau_set_ambient_light(const core::Color& color)
{
    // Kept beside the scene and copied into it only after the script has ended, so the last call
    // wins.
    if (TableauScene* current = current_tableau_scene())
        current->ambient_color = color;
}

void tableau_set_camera_frame(const core::Position& frame)
{
    if (TableauScene* current = current_tableau_scene()) {
        current->camera.frame = frame;
        // The planes are derived from the frame and go stale unless rebuilt with it.
        current->camera.update_frustum();
    }
}

void tableau_set_camera_box(float width, float height, bool perspective, float near, float far)
{
    TableauScene* current = current_tableau_scene();
    if (!current)
        return;
    core::Camera& camera = current->camera;
    // The box is centred on the camera's axis: a width of 1 and a height of 0.75 give -0.5 to 0.5
    // and -0.375 to 0.375. The camera's frame is left alone.
    camera.left = -width / 2.0f;
    camera.right = width / 2.0f;
    camera.bottom = -height / 2.0f;
    camera.top = height / 2.0f;
    camera.perspective = perspective;
    camera.near = near;
    camera.far = far;
    camera.update_frustum();
}

void tableau_add_point_light(const core::Position& frame, const core::Color& color)
{
    TableauScene* current = current_tableau_scene();
    if (!current)
        return;
    auto light = std::make_unique<core::Light>();
    light->kind = 0;
    light->color = light->second_color = color;
    light->position = light->second_position = frame.origin;
    // Brighter lights reach farther: colour (1, 0.5, 0.5) sums to 2 and reaches 20. Alpha doesn't
    // count, and black reaches nothing.
    light->radius = kPointLightRangePerColor * (color.r + color.g + color.b);
    current->scene->add_light(std::move(light));
}

void tableau_add_sun_light(const core::Position& frame, const core::Color& color)
{
    TableauScene* current = current_tableau_scene();
    if (!current)
        return;
    auto light = std::make_unique<core::Light>();
    light->kind = core::kLightDirectional;
    light->color = light->second_color = color;
    light->direction = frame.f;
    // The fourth component is 0, so the subtraction leaves the origin's own as it was. With the
    // origin at zero and f = (0, 1, 0), the sun stands at (0, -1000, 0) and shines along f.
    const core::Vec4 back{frame.f.x * kSunDistance, frame.f.y * kSunDistance, frame.f.z * kSunDistance, 0.0f};
    light->position = light->second_position = frame.origin - back;
    current->scene->add_light(std::move(light));
}

}  // namespace zyn::scene
