// The text box's frame of three named meshes and its blinking caret.

#include <cmath>

#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/widgets/focus_widget.h"

namespace zyn::ui {
namespace {

constexpr float kCaretPeriod = 1.0f;  // seconds: shown for the first half
constexpr float kCaretShown = 0.5f;
constexpr float kTextBoxTextScalePerSize = 0.02f;
constexpr float kHeightOfScale = 1.3f;
constexpr float kTextInsetOfScale = 0.15f;  // the text's left offset and the frame's spare width (twice this)
constexpr float kBaselineOfScale = 0.45f;
constexpr float kCapOfHeight = 0.25f;

constexpr struct {
    int32_t slot;
    const char* mesh;
} kFrameMeshes[] = {
    {TextBox::kLeftCapSlot, "text_box_border_l"},
    {TextBox::kRightCapSlot, "text_box_border_r"},
    {TextBox::kMiddleSlot, "text_box_border_m"},
    {Widget::kCaretMeshSlot, "text_box_cursor"},
};

}  // namespace

void TextBox::update(float dt)
{
    mesh_visible[kCaretMeshSlot] = focused && std::fmod(caret_timer.get_elapsed_seconds(), kCaretPeriod) < kCaretShown;
    Widget::update(dt);
}

void TextBox::set_size(core::Vec2 new_size)
{
    set_text_scale(core::Vec2(kTextBoxTextScalePerSize * new_size.y, kTextBoxTextScalePerSize * new_size.y));
    set_width(new_size.x);
    size = new_size;
}

void TextBox::set_alpha(uint32_t alpha)
{
    for (const auto& frame : kFrameMeshes) {
        if (resources::Mesh* slot_mesh = meshes[frame.slot].get())
            slot_mesh->set_alpha(alpha);
    }
    Widget::set_alpha(alpha);
}

// The frame spans the whole width; the extent, and so the width the text
// wraps at, is a little narrower.
void TextBox::set_width(float width)
{
    for (const auto& frame : kFrameMeshes) {
        if (meshes[frame.slot])
            continue;
        if (resources::Mesh* named = resources::resource_manager().get_mesh(core::EngineString(frame.mesh)))
            meshes[frame.slot] = named->create_copy();
    }
    const float t = text_scale.x;
    const float height = kHeightOfScale * t;
    set_text_offset(core::Vec2(kTextInsetOfScale * t, kBaselineOfScale * t));
    set_extent(core::Vec2(width - 2.0f * kTextInsetOfScale * t, height));
    const float cap = kCapOfHeight * height;
    // Each slot keeps its own mesh: taken out and put back fitted.
    if (meshes[kLeftCapSlot])
        set_mesh_fitted(kLeftCapSlot, std::move(meshes[kLeftCapSlot]), core::Vec2(), core::Vec2(cap, height));
    if (meshes[kRightCapSlot])
        set_mesh_fitted(kRightCapSlot, std::move(meshes[kRightCapSlot]), core::Vec2(width - cap, 0.0f),
                        core::Vec2(width, height));
    if (meshes[kMiddleSlot])
        set_mesh_tiled(kMiddleSlot, std::move(meshes[kMiddleSlot]), core::Vec2(cap, 0.0f),
                       core::Vec2(width - cap, height));
    if (meshes[kCaretMeshSlot])
        set_mesh_fitted(kCaretMeshSlot, std::move(meshes[kCaretMeshSlot]), core::Vec2(), core::Vec2(cap, height));
}

}  // namespace zyn::ui
