#pragma once
// SceneViewWidget: a 3D scene (the world map, the face generator, a
// tableau preview) shown inside a rectangle of the UI through a view of its
// own, and the conversions between the mouse, the screen and the world.
// The creator sets the scene and the view's camera; the widget's own meshes
// are drawn over the scene. It starts as the whole screen.
//
// The camera looks along -u; screen x follows its s axis, screen y its f axis.

#include <memory>

#include "core/math/vec3.h"
#include "ui/widget.h"

namespace zyn::scene {
class Scene;
}

namespace zyn::ui {

class SceneViewWidget : public Widget {
public:
    SceneViewWidget();
    ~SceneViewWidget() override;

    void update(float dt) override {}
    // The scene into the widget's viewport, then the widget's meshes; nothing
    // at all (and the flag cleared) when skip_next_render is set.
    void render(resources::RenderView& view, float& depth, core::Vec2 clip_min, core::Vec2 clip_max) override;

    // The screen position of a world point; a point behind a perspective
    // camera maps as the view-plane point (-1, -1) would.
    [[nodiscard]] core::Vec2 world_to_screen(const core::Vec3& point) const;
    // The world segment under the UI manager's mouse, near plane to far plane.
    void get_mouse_ray(core::Vec3& near_point, core::Vec3& far_point) const;

    scene::Scene* scene = nullptr;                // not owned
    std::unique_ptr<resources::RenderView> view;  // the scene is drawn into it; its camera is the creator's
    bool skip_next_render = false;
};

}  // namespace zyn::ui
