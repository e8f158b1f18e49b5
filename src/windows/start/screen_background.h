#pragma once
// The background of the start screens (the main and escape menus, the
// loading screen): the module's own mesh when it has one, else a resource
// mesh of the engine's with a warning once, else a grey quad with a second
// warning once. The mesh goes into the root's mesh slot 0, fitted to the
// whole screen.

#include <memory>

namespace zyn::resources {
class Mesh;
}
namespace zyn::ui {
class Widget;
}

namespace zyn::windows {

struct ScreenBackgroundNames {
    const char* module_mesh;   // the module's mesh (meshes.txt), named in the warnings without "mesh_"
    const char* default_mesh;  // the engine's resource mesh in its place
};

void put_screen_background(ui::Widget& root, const ScreenBackgroundNames& names);

// The grey quad (1 x 1 at the origin) that stands in for a missing
// background, with geometry of its own.
[[nodiscard]] std::unique_ptr<resources::Mesh> make_grey_background_quad();
// Puts the mesh into the root's slot 0, fitted to the whole screen.
void place_screen_background(ui::Widget& root, std::unique_ptr<resources::Mesh> background);

}  // namespace zyn::windows
