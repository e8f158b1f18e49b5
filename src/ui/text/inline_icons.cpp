// Inline icons of message lines and rich texts: the mesh a tag names and
// the copies the layout's holder keeps of them.

#include <algorithm>

#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"
#include "ui/text/text_layout_pass.h"

namespace zyn::ui {
namespace {

constexpr int32_t kMaxIconNameChars = 255;
constexpr float kIconDepth = 0.1f;

float mesh_width(const resources::Mesh& mesh)
{
    core::Vec3 min, max;
    mesh.get_bounding_box(min, max);
    // A mesh without geometry has an inverted box, min above max, and counts as zero wide rather
    // than negative.
    return min.x <= max.x ? max.x - min.x : 0.0f;
}

}  // namespace

// Reads up to codes[i + 4], so callers check first that i + 5 is still inside the text.
bool starts_icon_tag(const int32_t* codes, int32_t i)
{
    return codes[i] == '<' && codes[i + 1] == 'i' && codes[i + 2] == 'm' && codes[i + 3] == 'g' && codes[i + 4] == '=';
}

float icon_advance(const resources::Mesh& mesh, float icon_scale) { return mesh_width(mesh) * icon_scale; }

// Looks up the name between from and the closing '>' or end, with spaces turned into underscores:
// "my icon" finds "my_icon". Names are cut at 255 characters, and the result may be null.
resources::Mesh* find_icon_mesh(const int32_t* codes, int32_t from, int32_t end)
{
    char name[kMaxIconNameChars + 1] = {};
    int32_t length = 0;
    for (int32_t i = from; i < end && codes[i] != '>' && length < kMaxIconNameChars; ++i) {
        const char c = static_cast<char>(codes[i] & 0xFF);
        name[length++] = c == ' ' ? '_' : c;
    }
    return resources::resource_manager().get_mesh(core::EngineString(name));
}

void place_icons(resources::MetaMesh& holder, size_t fixed_meshes, const std::vector<IconRecord>& icons,
                 float icon_scale)
{
    std::vector<resources::Mesh*>& list = holder.lod_lists[0];
    // The copies from the last layout are kept when their number and order still match the icons,
    // which saves deleting and copying meshes on each relayout.
    bool current = list.size() == fixed_meshes + icons.size();
    for (size_t k = 0; current && k < icons.size(); ++k) {
        const resources::Mesh* mesh = list[fixed_meshes + k];
        // The list holds copies, so the meshes are matched by the owner of their geometry and not
        // by their own address.
        current = mesh && &mesh->geometry_owner() == &icons[k].mesh->geometry_owner();
    }
    if (!current) {
        for (size_t j = fixed_meshes; j < list.size(); ++j) {
            // Meshes marked resource_owned are dropped from the list but not deleted here.
            if (list[j] && !list[j]->resource_owned)
                delete list[j];
        }
        // Cuts off the deleted pointers before new copies are appended behind the fixed meshes.
        list.resize(std::min(list.size(), fixed_meshes));
        for (const IconRecord& icon : icons)
            holder.add_mesh(0, icon.mesh->create_copy());
        holder.lod_count = std::max(holder.lod_count, 1);
    }
    // Frames are set even for reused copies, since the text or its scale may have moved them.
    for (size_t k = 0; k < icons.size(); ++k) {
        resources::Mesh& mesh = *list[fixed_meshes + k];
        core::Position frame;
        frame.s = core::Vec4{icon_scale, 0.0f, 0.0f, 0.0f};
        frame.f = core::Vec4{0.0f, icon_scale, 0.0f, 0.0f};
        frame.u = core::Vec4{0.0f, 0.0f, icon_scale, 0.0f};
        // Half the scaled width is added because the pen marks the icon's left edge: with width 2
        // and scale 0.28 the advance is 0.56 and the origin lies 0.28 right of the pen.
        frame.origin = core::Vec4{icons[k].x + mesh_width(*icons[k].mesh) * icon_scale * 0.5f, icons[k].y, kIconDepth,
                                  1.0f};
        mesh.local_frame = frame;
    }
}

}  // namespace zyn::ui
