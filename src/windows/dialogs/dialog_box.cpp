/*
 * Opens and closes the one box a dialog shows, keeping the caller's pointer in step with the UI
 * manager's list of top-level widgets. Opening first closes whatever box the slot still names.
 * Closing looks the box up in that list by address and deletes it there.
 */
#include "windows/dialogs/dialog_box.h"

#include <algorithm>
#include <memory>

#include "core/math/vec2.h"
#include "resources/meshes/mesh.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget_mesh_slots.h"

namespace zyn::windows {

namespace {

const core::Vec2 kBoxPosition(0.25f, 0.2f);
const core::Vec2 kBoxExtent(0.5f, 0.44f);
constexpr int32_t kBoxMeshSlot = 0;
constexpr char kBoxMesh[] = "message_window";

}  // namespace

DialogBox::DialogBox(const core::EngineString& box_name, DialogBox** owner_slot)
    : WidgetContainer(box_name), m_owner_slot(owner_slot)
{
}

DialogBox::~DialogBox()
{
    // The slot may have moved on to another box, so it is nulled only while it still names this
    // one.
    if (m_owner_slot && *m_owner_slot == this)
        *m_owner_slot = nullptr;
}

DialogBox& open_dialog_box(const char* name, DialogBox** slot)
{
    close_dialog_box(slot);
    auto box = std::make_unique<DialogBox>(core::EngineString(name), slot);
    box->set_position(kBoxPosition);
    box->set_extent(kBoxExtent);
    box->set_mesh_fitted_to_widget(kBoxMeshSlot, ui::copy_ui_mesh(core::EngineString(kBoxMesh)));
    *slot = box.get();
    ui::ui_manager().add_top_level(std::move(box));
    return **slot;
}

void close_dialog_box(DialogBox** slot)
{
    if (!*slot)
        return;
    std::vector<std::unique_ptr<ui::Widget>>& top_levels = ui::ui_manager().top_levels;
    const auto found = std::find_if(top_levels.begin(), top_levels.end(),
                                    [slot](const std::unique_ptr<ui::Widget>& widget) {
                                        return widget.get() == *slot;
                                    });
    if (found == top_levels.end()) {
        // Not the UI's any more: whoever holds it now deletes it.
        *slot = nullptr;
        return;
    }
    // The box leaves the list before it is deleted, so its destructor does not run in the middle
    // of the erase. That destructor is also what nulls *slot here.
    std::unique_ptr<ui::Widget> closing = std::move(*found);
    top_levels.erase(found);
    closing.reset();
}

}  // namespace zyn::windows
