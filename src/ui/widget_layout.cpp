/*
 * Turns text entries of the game variables into calls on a widget, and builds the root widget of a
 * screen. The layout pass joins the prefix with one suffix after another, converts the text it
 * finds to a number or a pair and hands it to the matching setter, noting whether anything was
 * found so that a prefix without entries can be reported. A screen root is sized and given its
 * background here, then handed over to the UI manager.
 */
#include "ui/widget_layout.h"

#include <cstdlib>
#include <optional>
#include <string>

#include "config/game_variables.h"
#include "core/log/log.h"
#include "resources/materials/material.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_container.h"

namespace zyn::ui {
namespace {

constexpr int32_t kTextBoxKind = 7;
constexpr int32_t kTableKind = 13;
// With the extent below, the root spans -0.00001 to 1.00001 across and -0.00001 to 0.75001 in
// height, so it overhangs a 1 by 0.75 screen equally on each side.
const core::Vec2 kRootCorner{-0.00001f, -0.00001f};
const core::Vec2 kRootExtent{1.00002f, 0.75002f};

// The suffix brings its own underscore: "menu_ok" and "_width" look up "menu_ok_width". An entry
// that exists but is empty still counts as found and reads as 0.
std::optional<std::string> find_key(const core::EngineString& prefix, const char* suffix)
{
    const core::KeyValueMap& variables = config::game_variables();
    const auto found = variables.find(std::string(prefix.c_str()) + suffix);
    if (found == variables.end())
        return std::nullopt;
    return std::string(found->second.c_str());
}

float as_float(const std::string& text) { return static_cast<float>(std::strtod(text.c_str(), nullptr)); }
uint32_t as_hex(const std::string& text) { return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16)); }

// A pair of keys: nothing when neither exists; a missing half is 0.
std::optional<core::Vec2> find_pair(const core::EngineString& prefix, const char* x_suffix, const char* y_suffix)
{
    const std::optional<std::string> x = find_key(prefix, x_suffix), y = find_key(prefix, y_suffix);
    if (!x && !y)
        return std::nullopt;
    // A half-given pair replaces both components: a lone "_size_x" of 0.3 gives the extent (0.3,
    // 0) and does not keep the old height.
    return core::Vec2(x ? as_float(*x) : 0.0f, y ? as_float(*y) : 0.0f);
}

// Layouts applied before the UI's materials are ready stay silent.
bool ui_materials_ready()
{
    const resources::Material* material = resources::resource_manager().find_material(
        core::EngineString("ui_font_background"));
    return material && material->shader;
}

}  // namespace

void apply_widget_layout(Widget& widget, const core::EngineString& prefix)
{
    bool found = false;
    if (const std::optional<std::string> value = find_key(prefix, "_text_color")) {
        widget.set_text_color(as_hex(*value));
        found = true;
    }
    if (const std::optional<std::string> value = find_key(prefix, "_highlight_text_color")) {
        widget.set_highlight_text_color(as_hex(*value));
        found = true;
    }
    if (const std::optional<core::Vec2> position = find_pair(prefix, "_position_x", "_position_y")) {
        widget.set_position(*position);
        found = true;
    }
    if (const std::optional<core::Vec2> extent = find_pair(prefix, "_size_x", "_size_y")) {
        widget.set_extent(*extent);
        found = true;
    }
    if (const std::optional<core::Vec2> scale = find_pair(prefix, "_text_size_x", "_text_size_y")) {
        widget.set_text_scale(*scale);
        found = true;
    }
    if (const std::optional<core::Vec2> offset = find_pair(prefix, "_text_position_x", "_text_position_y")) {
        widget.set_text_offset(*offset);
        found = true;
    }
    if (const std::optional<std::string> value = find_key(prefix, "_text_flags")) {
        widget.set_text_flags(as_hex(*value));
        found = true;
    }
    if (const std::optional<std::string> value = find_key(prefix, "_width")) {
        // The key counts as found for any kind, but only a text box that also derives from
        // LayoutSizedWidget takes the value.
        if (widget.get_kind() == kTextBoxKind) {
            if (auto* sized = dynamic_cast<LayoutSizedWidget*>(&widget))
                sized->set_layout_width(as_float(*value));
        }
        found = true;
    }
    // The frame thickness marks nothing as found, but its presence alone keeps the warning away.
    bool has_thickness = false;
    if (const std::optional<std::string> value = find_key(prefix, "_frame_thickness")) {
        has_thickness = true;
        if (widget.get_kind() == kTableKind) {
            if (auto* sized = dynamic_cast<LayoutSizedWidget*>(&widget))
                sized->set_frame_thickness(as_float(*value));
        }
    }
    // The readiness test comes last, so the material lookup runs only for a prefix that matched
    // nothing.
    if (!found && !has_thickness && ui_materials_ready())
        core::log_warning_once("Could not find any definition for GUI widget \"%s\" in game_variables.txt",
                               prefix.c_str());
}

ScreenRoot& create_screen_root(const core::EngineString& name, bool with_background)
{
    auto root = std::make_unique<ScreenRoot>(name);
    root->set_position(kRootCorner);
    root->set_extent(kRootExtent);
    if (with_background) {
        // The root gets a copy of its own, so fitting it leaves the resource manager's mesh as it
        // was; without a mesh the root has no background.
        if (resources::Mesh* background = resources::resource_manager().get_mesh(core::EngineString("load_window")))
            root->set_mesh_fitted_to_widget(0, background->create_copy());
    }
    UiManager& ui = ui_manager();
    ui.stop_input = true;
    // The UI manager owns the root from here on, so the reference is good only while the manager
    // keeps the widget.
    return static_cast<ScreenRoot&>(ui.add_top_level(std::move(root)));
}

}  // namespace zyn::ui
