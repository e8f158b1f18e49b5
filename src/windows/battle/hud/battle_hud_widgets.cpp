/*
 * Builds the black copy behind a HUD text by taking over the source's layout and slipping a new
 * widget in before it. The copy is not linked to the source afterwards: whoever changes the text,
 * position or visibility of one must do the same to the other.
 */
#include "windows/battle/hud/battle_hud_widgets.h"

#include <cstdint>
#include <memory>
#include <utility>

#include "core/text/engine_string.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/widget.h"
#include "ui/widget_container.h"

namespace zyn::windows {
namespace {

constexpr uint32_t kHudShadowTextColour = 0xFF000000;

}  // namespace

ui::Widget& create_text_shadow(ui::WidgetContainer& parent, const ui::Widget& source)
{
    auto shadow = std::make_unique<ui::Widget>();
    shadow->set_extent_min(source.extent_min);
    shadow->set_extent(source.extent_max);
    shadow->set_text_scale(source.text_scale);
    shadow->set_text_flags(source.text_flags);
    shadow->set_highlight_text_color(kHudShadowTextColour);
    shadow->set_text_color(kHudShadowTextColour);
    // A placeholder until the caller sets the real text on both widgets.
    shadow->set_text(core::EngineString("0"));
    if (resources::Mesh* text_mesh = shadow->mesh(ui::Widget::kTextMeshSlot))
        text_mesh->set_material(resources::resource_manager().get_ui_font_background_material());
    // Drawn just before the source, so that the text covers its black copy.
    int32_t index = static_cast<int32_t>(parent.children.size());
    // When the source is not found, index stays at the child count, which appends the shadow.
    for (size_t i = 0; i < parent.children.size(); ++i)
        if (parent.children[i].get() == &source)
            index = static_cast<int32_t>(i);
    ui::Widget& added = parent.insert_child(std::move(shadow), index);
    // Placed after adding: the parent's add sets the position relative to itself.
    added.set_position(source.position - parent.position);
    return added;
}

}  // namespace zyn::windows
