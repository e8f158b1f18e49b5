// A widget's text: setting it with its automatic placement and fitting,
// and laying it out into the text mesh (slot 6) in the widget's font. The
// text mesh is laid out only when the text, its scale, flags, offset or
// font change, never per frame.

#include <memory>

#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/text/ui_font.h"
#include "ui/widget.h"

namespace zyn::ui {

namespace {

constexpr float kTextDepth = 0.3f;
constexpr float kScaleOfHeight = 0.95f;        // text flag 2: glyphs of 0.95 the height
constexpr float kAutoOffsetOfHeight = 0.9f;    // text flag 1: the baseline at 0.9 the height ...
constexpr float kAutoOffsetOfScale = 0.6f;     // ... less 0.6 of a glyph
constexpr float kFittedOffsetOfScale = 0.63f;  // text flag 0x200: the baseline this far below the top
const core::Vec2 kWholeScreen{1.0f, 0.75f};

}  // namespace

void Widget::set_text_scale(core::Vec2 scale)
{
    text_flags &= ~kTextScaleFromHeight;
    text_scale = scale;
    if (text_flags & kTextFitExtent)
        fit_extent_to_text();
}

void Widget::set_text_offset(core::Vec2 offset)
{
    text_flags &= ~kTextAutoOffset;
    text_offset = offset;
}

void Widget::set_text_flags(uint32_t flags)
{
    text_flags = flags;
    rebuild_text();
}

void Widget::add_text_flags(uint32_t flags)
{
    text_flags |= flags;
    rebuild_text();
}

void Widget::set_font(UiFont* new_font)
{
    font = new_font;
    rebuild_text();
}

core::Vec2 Widget::fit_extent_to_text()
{
    if ((text_flags & kTextFitExtent) && !(text_flags & kTextWrap))
        set_extent(kWholeScreen);
    const core::Vec2 first = rebuild_text();
    if (text_flags & kTextFitExtent) {
        set_extent((text_flags & kTextWrap) ? core::Vec2(extent_max.x, first.y) : first);
        text_offset.y = first.y - kFittedOffsetOfScale * text_scale.y;
        rebuild_text();
    }
    return first;
}

core::Vec2 Widget::set_text(const core::EngineString& new_text)
{
    if (text_flags & kTextScaleFromHeight)
        text_scale = {kScaleOfHeight * extent_max.y, kScaleOfHeight * extent_max.y};
    text = new_text;
    if (text_flags & kTextAutoOffset)
        text_offset = {0.0f, kAutoOffsetOfHeight * extent_max.y - kAutoOffsetOfScale * text_scale.y};
    const core::Vec2 first = fit_extent_to_text();
    mesh_visible[kTextMeshSlot] = true;
    if ((text_flags & kTextOutline) && meshes[kTextMeshSlot])
        meshes[kTextMeshSlot]->set_material(resources::resource_manager().get_ui_font_outline_material());
    return first;
}

resources::Mesh& Widget::prepare_text_mesh()
{
    if (!meshes[kTextMeshSlot]) {
        auto text_mesh = std::make_unique<resources::Mesh>();
        text_mesh->set_material(resources::resource_manager().get_ui_font_material());
        meshes[kTextMeshSlot] = std::move(text_mesh);
    }
    resources::Mesh& text_mesh = *meshes[kTextMeshSlot];
    if (dynamic_text) {
        text_mesh.set_static_buffer_flag(0, 1);
        text_mesh.set_static_buffer_flag(1, 1);
    }
    text_mesh.clear_geometry();
    return text_mesh;
}

core::Vec2 Widget::rebuild_text()
{
    resources::Mesh& text_mesh = prepare_text_mesh();
    UiFont* layout = layout_font();
    if (!layout)
        return {text_offset.x, 0.0f};
    // A password shows one '*' per byte; the text itself stays.
    const core::EngineString shown = password ? core::EngineString(
                                                    std::string(static_cast<size_t>(text.get_length()), '*').c_str())
                                              : text;
    core::Vec2 extent;
    layout->layout_text(text_offset.y, extent, shown, text_scale, text_mesh, kDefaultTextColor, text_offset.x,
                        extent_max.x, text_flags, kTextDepth);
    return {text_offset.x + extent.x, extent.y};
}

float Widget::get_text_width() const
{
    const UiFont* layout = layout_font();
    return layout ? layout->text_width(text, text_scale) : 0.0f;
}

void Widget::layout_text_into_mesh(const core::EngineString& other_text, core::Vec2 offset)
{
    // Added to what the mesh holds: windows lay several lines into one
    // widget's text this way (setting the text empties it first).
    if (!meshes[kTextMeshSlot])
        (void)prepare_text_mesh();
    resources::Mesh& text_mesh = *meshes[kTextMeshSlot];
    if (dynamic_text) {
        text_mesh.set_static_buffer_flag(0, 1);
        text_mesh.set_static_buffer_flag(1, 1);
    }
    if (const UiFont* layout = layout_font()) {
        core::Vec2 extent;
        layout->layout_text(offset.y, extent, other_text, text_scale, text_mesh, kDefaultTextColor, offset.x,
                            extent_max.x, 0, kTextDepth);
    }
}

}  // namespace zyn::ui
