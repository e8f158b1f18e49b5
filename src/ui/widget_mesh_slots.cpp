/*
 * Applies one change to the meshes in a list of widget slots, skipping slots that hold none, and
 * makes the copies that fill such slots.
 */
#include "ui/widget_mesh_slots.h"

#include "core/math/vec3.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/widget.h"

namespace zyn::ui {

std::unique_ptr<resources::Mesh> copy_ui_mesh(const core::EngineString& name)
{
    resources::Mesh* mesh = resources::resource_manager().get_mesh(name);
    return mesh ? mesh->create_copy() : nullptr;
}

void rescale_slot_meshes(Widget& widget, std::initializer_list<int32_t> slots, core::Vec2 old_size, core::Vec2 new_size)
{
    // From (1, 2) to (2, 2) the ratio is (2, 1, 1); a zero old component takes 1 instead of
    // dividing by zero.
    const core::Vec3 ratio(old_size.x != 0.0f ? new_size.x / old_size.x : 1.0f,
                           old_size.y != 0.0f ? new_size.y / old_size.y : 1.0f, 1.0f);
    for (int32_t slot : slots) {
        if (resources::Mesh* mesh = widget.mesh(slot))
            mesh->scale_axes(ratio, false, 1.0f);
    }
}

void set_slot_meshes_rgb(Widget& widget, std::initializer_list<int32_t> slots, uint32_t rgb)
{
    for (int32_t slot : slots) {
        // The top byte stays the mesh's own: 0x80112233 with rgb 0xFFAABBCC becomes 0x80AABBCC.
        if (resources::Mesh* mesh = widget.mesh(slot))
            mesh->set_color((mesh->color & 0xFF000000u) | (rgb & 0xFFFFFFu));
    }
}

void set_slot_meshes_alpha(Widget& widget, std::initializer_list<int32_t> slots, uint32_t alpha)
{
    for (int32_t slot : slots) {
        if (resources::Mesh* mesh = widget.mesh(slot))
            mesh->set_alpha(alpha);
    }
}

}  // namespace zyn::ui
