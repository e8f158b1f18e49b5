/*
 * Forwards the game windows' calls to the one UI manager and keeps no state of its own, so what is
 * changed here is at once what the manager itself shows.
 */
#include "ui/manager/ui_widgets.h"

#include "resources/meshes/mesh.h"
#include "ui/manager/ui_manager.h"

namespace zyn::ui {

namespace {

constexpr float kTooltipTextScale = 0.02f;

}  // namespace

UiWidgets& ui_widgets()
{
    static UiWidgets widgets;
    return widgets;
}

void UiWidgets::reset() { ui_manager().reset(); }

// Passing no mesh is what hides the panel: tooltip_visible tests for a mesh and nothing else.
void UiWidgets::reset_tooltip(bool clear_lines) { ui_manager().reset_tooltip(nullptr, clear_lines); }

void UiWidgets::show_tooltip(const core::EngineString& line)
{
    // Left-aligned; the manager makes the panel's mesh on the first line and drops lines past its
    // limit.
    ui_manager().add_tooltip_line(line, UiManager::kDefaultColor, false, kTooltipTextScale);
}

bool UiWidgets::tooltip_visible() const { return ui_manager().get_tooltip_mesh() != nullptr; }

std::vector<core::EngineString> UiWidgets::tooltip_lines() const
{
    const UiManager& ui = ui_manager();
    std::vector<core::EngineString> lines;
    for (int32_t i = 0; i < ui.get_tooltip_line_count(); ++i)
        lines.push_back(ui.get_tooltip_line(i));
    return lines;
}

const std::vector<std::unique_ptr<Widget>>& UiWidgets::top_level() const { return ui_manager().top_levels; }

}  // namespace zyn::ui
