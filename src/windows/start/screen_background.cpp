#include "windows/start/screen_background.h"

#include <memory>

#include "core/log/log.h"
#include "core/text/engine_string.h"
#include "resources/files/module_meshes.h"
#include "resources/files/resource_loading.h"
#include "resources/meshes/mesh.h"
#include "ui/widget.h"

namespace zyn::windows {

namespace {

constexpr float kScreenBackgroundTop = 0.7505f;  // a little over the screen's 0.75
constexpr uint32_t kScreenBackgroundGrey = 0xFFBBBBBB;

// The module's mesh "mesh_<name>" of meshes.txt; null when it has none.
std::unique_ptr<resources::Mesh> module_background(const char* name)
{
    core::EngineString id("mesh_");
    id.append_cstr(name);
    const int32_t index = resources::find_module_mesh(id);
    return index >= 0 ? resources::create_module_mesh_instance(index) : nullptr;
}

}  // namespace

std::unique_ptr<resources::Mesh> make_grey_background_quad()
{
    // The copy shares the quad's geometry until it takes its own, so the
    // quad must outlive that step.
    const std::shared_ptr<resources::Mesh> quad = resources::resource_loading().create_quad_mesh(0.0f, 0.0f, 1.0f, 1.0f,
                                                                                                 kScreenBackgroundGrey);
    std::unique_ptr<resources::Mesh> copy = quad->create_copy();
    copy->unshare_geometry();
    return copy;
}

void place_screen_background(ui::Widget& root, std::unique_ptr<resources::Mesh> background)
{
    root.set_mesh(0, std::move(background));
    if (resources::Mesh* placed = root.mesh(0))
        resources::resource_loading().fit_mesh_to_rect(*placed, 0.0f, 0.0f, 1.0f, kScreenBackgroundTop);
}

// The module names its background in meshes.txt as "mesh_" and the
// screen's name; without one the engine's default stands in for it.
void put_screen_background(ui::Widget& root, const ScreenBackgroundNames& names)
{
    std::unique_ptr<resources::Mesh> background = module_background(names.module_mesh);
    if (background) {
        place_screen_background(root, std::move(background));
        return;
    }
    if (std::shared_ptr<resources::Mesh> mesh = resources::resource_loading().find_mesh(
            core::EngineString(names.default_mesh))) {
        core::log_warning_once("This module does not have a valid \"%s\" mesh, loading default \"%s\" mesh!",
                               names.module_mesh, names.default_mesh);
        background = mesh->create_copy();
    } else {
        core::log_warning_once(
            "This module does not have a valid \"%s\" module_mesh and could not load default \"%s\" mesh!",
            names.module_mesh, names.default_mesh);
        background = make_grey_background_quad();
    }
    place_screen_background(root, std::move(background));
}

}  // namespace zyn::windows
