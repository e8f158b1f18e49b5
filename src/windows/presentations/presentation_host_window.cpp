#include "windows/presentations/presentation_host_window.h"

#include <memory>
#include <vector>

#include "core/text/engine_string.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"

namespace zyn::windows {

namespace {

// Whether the root is still one of the UI's top-level widgets: after a
// reset of the UI it is gone, and the presentation's root with it.
bool is_shown(const ui::ScreenRoot* root)
{
    if (!root)
        return false;
    for (const std::unique_ptr<ui::Widget>& widget : ui::ui_manager().top_levels) {
        if (widget.get() == root)
            return true;
    }
    return false;
}

}  // namespace

PresentationHostWindow::~PresentationHostWindow()
{
    if (is_shown(root))
        presentation.stop();
    else if (ui::running_presentation() == &presentation)
        ui::set_running_presentation(nullptr);
    presentation.overlays.clear();
    presentation.root = nullptr;
}

void PresentationHostWindow::close()
{
    if (is_shown(root))
        presentation.stop();
    ui::ui_manager().reset();
    root = nullptr;
    presentation.root = nullptr;
    presentation.overlays.clear();
}

void PresentationHostWindow::start_screen(const char* root_name, int32_t presentation_id)
{
    // The old root and its overlays go with the reset below.
    if (is_shown(root))
        presentation.stop();
    presentation.root = nullptr;
    presentation.overlays.clear();
    // A start that fails leaves the id as it was: the frame update must not
    // run the triggers of what the window showed before.
    presentation.kind_id = -1;
    ui::ui_manager().reset();
    root = &ui::create_screen_root(core::EngineString(root_name), false);
    presentation.start(*root, presentation_id);
}

void PresentationHostWindow::cover_with_load_window(int32_t presentation_id)
{
    if (!root || (presentation_id >= 0 && root->meshes[0]))
        return;
    if (resources::Mesh* background = resources::resource_manager().get_mesh(core::EngineString("load_window")))
        root->set_mesh_fitted_to_widget(0, background->create_copy());
}

bool PresentationHostWindow::presentation_finished() const
{
    return presentation.elapsed_seconds() > presentation.duration;
}

}  // namespace zyn::windows
