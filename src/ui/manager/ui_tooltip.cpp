// The tooltip panel (a dark framed box of up to 80 lines near the mouse,
// filled by widgets and by windows that build rich tooltips) and the
// floating text box a window fills and places itself.

#include <algorithm>

#include "resources/meshes/argb.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/manager/ui_manager.h"
#include "ui/text/ui_font.h"
#include "ui/ui_flags.h"

namespace zyn::ui {

namespace {

constexpr uint32_t kTooltipBackgroundColor = 0xFF101010;
constexpr float kFirstTooltipLeft = -0.03f;
constexpr float kPanelMargin = 0.01f;
constexpr float kMinPanelX = 0.05f;  // the requested x is kept within these
constexpr float kMaxPanelX = 0.95f;
constexpr float kScreenLow = 0.011f;  // the panel stays within these edges
constexpr float kScreenRight = 0.99f;
constexpr float kScreenTop = 0.74f;
constexpr float kFloatingBottom = 0.061f;
constexpr float kMaxPanelHeight = 0.728f;
constexpr float kWideningShare = 0.525f;  // how far a wider line moves the panel's left edge
constexpr float kWidthOfLeft = -2.1f;
constexpr int32_t kMaxRelayoutDepth = 8;
constexpr float kCornerOverhang = 0.003f;
constexpr float kCornerScale = 1.3f;
constexpr uint32_t kPanelQuadColor = 0xA0FFFFFF;
constexpr uint32_t kFloatingQuadColor = 0xFF000000;
constexpr uint32_t kWhite = 0xFFFFFFFF;
const core::Vec3 kPanelQuadSize{0.1f, 1.0f, 0.0f};
constexpr const char* kCornerNames[UiManager::kTooltipCorners] = {"frame_corner_a", "frame_corner_b", "frame_corner_c",
                                                                  "frame_corner_d"};

struct Box {
    core::Vec2 min, max;
    [[nodiscard]] bool empty() const { return min.x > max.x; }
};

Box box_of(const resources::Mesh& mesh)
{
    core::Vec3 min, max;
    mesh.get_bounding_box(min, max);
    return {{min.x, min.y}, {max.x, max.y}};
}

// Moves a quad's four corners (in add_quad's order) onto the rectangle.
void move_quad(resources::Mesh& quad, core::Vec2 origin, core::Vec2 size)
{
    if (quad.get_positions().size() != 4)
        return;
    quad.unshare_geometry();
    const core::Vec3 corners[4] = {{origin.x, origin.y, 0.0f},
                                   {origin.x + size.x, origin.y, 0.0f},
                                   {origin.x + size.x, origin.y + size.y, 0.0f},
                                   {origin.x, origin.y + size.y, 0.0f}};
    for (int i = 0; i < 4; ++i)
        quad.positions[static_cast<size_t>(i)].rest = quad.positions[static_cast<size_t>(i)].current = corners[i];
    quad.compute_bounds();
    quad.mark_vertices_dirty();
}

void build_quad(resources::Mesh& quad, uint32_t color)
{
    if (!quad.get_vertices().empty())
        return;
    const float uv_origin[2] = {0.0f, kPanelQuadSize.y};
    const float uv_size[2] = {kPanelQuadSize.x, kPanelQuadSize.y};
    quad.add_quad(core::Vec3(), kPanelQuadSize, uv_origin, uv_size, color);
    quad.compute_normals();
}

// Keeps a panel whose box is given relative to the point on screen.
core::Vec2 keep_on_screen(core::Vec2 point, const Box& box, float bottom_edge)
{
    if (point.x + box.min.x < kScreenLow)
        point.x = kScreenLow - box.min.x;
    else if (point.x + box.max.x > kScreenRight)
        point.x = kScreenRight - box.max.x;
    if (point.y + box.min.y < bottom_edge)
        point.y = bottom_edge - box.min.y;
    else if (point.y + box.max.y > kScreenTop)
        point.y = kScreenTop - box.max.y;
    return point;
}

}  // namespace

void UiManager::reset_tooltip(std::unique_ptr<resources::Mesh> mesh, bool clear_lines)
{
    tooltip_reset_timer.reset();
    tooltip_mesh.reset();
    if (!mesh)
        tooltip_background_color = kTooltipBackgroundColor;
    if (clear_lines) {
        for (TooltipLine& line : m_tooltip_lines)
            line.text = core::EngineString();
        tooltip_width = 0.0f;
        tooltip_left = kFirstTooltipLeft;
    }
    tooltip_mesh = std::move(mesh);
    tooltip_y_cursor = 0.0f;
    tooltip_line_count = 0;
}

void UiManager::add_tooltip_line(const core::EngineString& line, int32_t argb, bool centred, float scale)
{
    if (!tooltip_mesh)
        reset_tooltip(std::make_unique<resources::Mesh>(), true);
    if (tooltip_line_count >= kTooltipLines)
        return;
    m_tooltip_lines[tooltip_line_count] = {line, centred, scale, argb};
    resources::Mesh& panel = *tooltip_mesh;
    panel.set_material(resources::resource_manager().get_ui_font_material());
    if (const UiFont* font = main_font()) {
        core::Vec2 extent;
        const float left = centred ? -1.0f : tooltip_left;
        const float right = centred ? 1.0f : tooltip_left + 1.0f;
        font->layout_text(tooltip_y_cursor, extent, line, core::Vec2(scale, scale), panel, static_cast<uint32_t>(argb),
                          left, right, centred ? kTextCentred : 0, 0.0f);
        tooltip_y_cursor -= extent.y;
    }
    ++tooltip_line_count;

    const Box box = box_of(panel);
    if (box.empty())
        return;
    set_tooltip_background({box.min.x - kPanelMargin, box.min.y - kPanelMargin},
                           {box.max.x - box.min.x + 2.0f * kPanelMargin, box.max.y - box.min.y + 2.0f * kPanelMargin});
    set_tooltip_position(m_tooltip_request, 2);

    // A wider left-aligned line moves the panel's left edge so that all lines share it.
    const float width = box.max.x - box.min.x;
    if (width <= tooltip_width)
        return;
    if (centred) {
        tooltip_width = width;
        return;
    }
    const float old_width = tooltip_width;
    tooltip_left += old_width - width;
    if (tooltip_left >= -0.5f * old_width) {
        tooltip_width = width;
    } else {
        tooltip_left -= (old_width - width) * kWideningShare;
        tooltip_width = tooltip_left * kWidthOfLeft;
    }
    // Laid out again so that every line starts at the new edge. The wide
    // line may move the edge once more while it is laid out again; the
    // moves shrink each time, and a few levels settle them.
    if (m_tooltip_relayout_depth < kMaxRelayoutDepth) {
        ++m_tooltip_relayout_depth;
        relayout_tooltip();
        --m_tooltip_relayout_depth;
    }
}

void UiManager::relayout_tooltip()
{
    const int32_t count = tooltip_line_count;
    reset_tooltip(std::make_unique<resources::Mesh>(), false);
    for (int32_t i = 0; i < count; ++i) {
        const TooltipLine line = m_tooltip_lines[i];
        add_tooltip_line(line.text, line.color, line.centred, line.scale);
    }
}

// The placement keeps the panel on screen and shrinks one taller than the
// screen allows; the aspect correction is applied to the requested point,
// so placing again after each added line never corrects twice.
void UiManager::set_tooltip_position(core::Vec2 point, int32_t mode)
{
    m_tooltip_request = point;
    tooltip_scale = 1.0f;
    point.x = std::clamp(point.x, kMinPanelX, kMaxPanelX);
    if (tooltip_mesh) {
        const Box box = box_of(*tooltip_mesh);
        if (!box.empty()) {
            point = keep_on_screen(point, box, kScreenLow);
            const float height = box.max.y - box.min.y;
            if (height > kMaxPanelHeight) {
                tooltip_scale = kMaxPanelHeight / height;
                point.y = kScreenLow - tooltip_scale * box.min.y;
            }
        }
    }
    if (mode == 1 || (mode == 2 && m_tooltip_corrected)) {
        point = adjust_x(point);
        m_tooltip_corrected = true;
    } else {
        m_tooltip_corrected = false;
    }
    tooltip_position = point;
}

void UiManager::set_tooltip_background(core::Vec2 origin, core::Vec2 box_size)
{
    if (!tooltip_background)
        return;
    move_quad(*tooltip_background, origin, box_size);
    // The colour goes into the quad's vertices (over its own translucent
    // white), so every device shows it, whether or not its UI programs
    // tint by the mesh colour.
    tooltip_background->set_vertex_colors(resources::argb::multiply(kPanelQuadColor, tooltip_background_color));
    tooltip_background->set_material(resources::resource_manager().get_matte_material());
    if (!tooltip_corners[0])
        return;
    // All four corners have the first one's size.
    const Box corner = box_of(*tooltip_corners[0]);
    if (corner.empty())
        return;
    const float left = origin.x - corner.min.x - kCornerOverhang;
    const float right = origin.x + box_size.x - corner.max.x + kCornerOverhang;
    const float top = origin.y + box_size.y - corner.max.y + kCornerOverhang;
    const float bottom = origin.y - corner.min.y - kCornerOverhang;
    const core::Vec2 places[kTooltipCorners] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
    for (int32_t i = 0; i < kTooltipCorners; ++i) {
        if (!tooltip_corners[i])
            continue;
        tooltip_corners[i]->local_frame.origin = core::Vec4{places[i].x, places[i].y, 0.0f, 1.0f};
        tooltip_corners[i]->set_color(kWhite);
    }
}

void UiManager::build_panel_meshes()
{
    if (!tooltip_background)
        tooltip_background = std::make_unique<resources::Mesh>();
    build_quad(*tooltip_background, kPanelQuadColor);
    if (!floating_background)
        floating_background = std::make_unique<resources::Mesh>();
    build_quad(*floating_background, kFloatingQuadColor);
    resources::ResourceManager& resources = resources::resource_manager();
    for (int32_t i = 0; i < kTooltipCorners; ++i) {
        if (tooltip_corners[i])
            continue;
        resources::Mesh* named = resources.get_mesh(core::EngineString(kCornerNames[i]));
        if (!named)
            continue;
        tooltip_corners[i] = named->create_copy();
        tooltip_corners[i]->scale_axes(core::Vec3(kCornerScale, kCornerScale, 1.0f), false, 1.0f);
        tooltip_corners[i]->compute_normals();
        tooltip_corners[i]->compute_bounds();
    }
}

void UiManager::add_floating_text_line(float scale, const core::EngineString& line, int32_t argb)
{
    if (!floating_text_mesh) {
        floating_text_mesh = std::make_unique<resources::Mesh>();
        floating_y_cursor = 0.0f;
    }
    resources::Mesh& text = *floating_text_mesh;
    text.set_material(resources::resource_manager().get_ui_font_material());
    if (const UiFont* font = main_font()) {
        core::Vec2 extent;
        font->layout_text(floating_y_cursor, extent, line, core::Vec2(scale, scale), text, static_cast<uint32_t>(argb),
                          -1.0f, 1.0f, kTextCentred, 0.0f);
        floating_y_cursor -= extent.y;
    }
    const Box box = box_of(text);
    if (floating_background && !box.empty()) {
        move_quad(*floating_background, box.min - core::Vec2(kPanelMargin, kPanelMargin),
                  box.max - box.min + core::Vec2(2.0f * kPanelMargin, 2.0f * kPanelMargin));
        floating_background->set_material(resources::resource_manager().get_matte_material());
    }
    set_floating_text_position(floating_position);
}

void UiManager::set_floating_text_position(core::Vec2 point)
{
    point.x = std::clamp(point.x, kMinPanelX, kMaxPanelX);
    if (floating_text_mesh) {
        const Box box = box_of(*floating_text_mesh);
        if (!box.empty())
            point = keep_on_screen(point, box, kFloatingBottom);
    }
    floating_position = point;
}

}  // namespace zyn::ui
