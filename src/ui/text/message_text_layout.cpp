// Message lines (UiFont::layout_message_text): white, left-aligned text
// always shrunk to its bounds, with inline icons <img=mesh name> drawn as
// copies of the named meshes beside the text mesh.

#include <algorithm>
#include <memory>

#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"
#include "ui/text/text_layout_pass.h"
#include "ui/ui_flags.h"

namespace zyn::ui {
namespace {

// Multiplies the sum of both character sizes: 0.02 by 0.02 gives an icon scale of 0.04 * 7 = 0.28.
constexpr float kIconScalePerCharSize = 7.0f;

}  // namespace

core::Vec2 UiFont::layout_message_text(float baseline_y, core::Vec2& extent, const core::EngineString& text,
                                       core::Vec2 char_size, resources::MetaMesh& holder, float left, float right,
                                       float depth) const
{
    // Slot 0 of the list is the text mesh, made on the first layout and reused later; the icon
    // copies follow it.
    std::vector<resources::Mesh*>& list = holder.lod_lists[0];
    if (list.empty()) {
        auto mesh = std::make_unique<resources::Mesh>();
        mesh->set_material(resources::resource_manager().get_ui_font_material());
        mesh->set_static_buffer_flag(0, 1);
        mesh->set_static_buffer_flag(1, 1);
        holder.add_mesh(0, std::move(mesh));
        holder.lod_count = std::max(holder.lod_count, 1);
    }
    resources::Mesh& text_mesh = *list[0];
    text_mesh.clear_geometry();
    // Taken after the clearing and before any glyph is placed, because finish_text_normals needs
    // to know whether older geometry is in the mesh.
    const bool started_empty = text_mesh.get_vertices().empty();

    const float icon_scale = (char_size.x + char_size.y) * kIconScalePerCharSize;
    std::vector<IconRecord> icons;
    // No flags means left-aligned, neither wrapped nor single-line, so the pass shrinks a text
    // that is too wide.
    LayoutPass pass(*this, text, char_size, baseline_y, left, right, 0);
    const int32_t* codes = pass.codes;
    while (pass.has_more_lines()) {
        const LineRange line = pass.begin_line();
        for (int32_t i = line.start; i < line.end; ++i) {
            const int32_t c = codes[i];
            // Checked against the whole text and not the line, so a tag that a line break cuts is
            // still recognised and reaches the unclosed case below.
            if (c == '<' && i + 5 < pass.count && starts_icon_tag(codes, i)) {
                int32_t close = i + 5;
                while (close < line.end && codes[close] != '>')
                    ++close;
                if (close < line.end) {
                    if (resources::Mesh* mesh = find_icon_mesh(codes, i + 5, close)) {
                        // Only noted here; the copies are placed once the whole text is laid out.
                        // A name without a mesh draws nothing and takes no width, but its tag is
                        // still skipped.
                        icons.push_back({pass.pen_x, pass.y, mesh});
                        pass.pen_x += icon_advance(*mesh, icon_scale);
                    }
                    // Stops on the '>', which the loop's own step then passes.
                    i = close;
                    continue;
                }
                // The line ends inside the tag: the '<' shows, the rest of the line does not.
                pass.place_glyph(text_mesh, c, kDefaultTextColor, depth);
                break;
            }
            if (!pass.skip_or_tab(c))
                pass.place_glyph(text_mesh, c, kDefaultTextColor, depth);
        }
        pass.end_line();
    }
    finish_text_normals(text_mesh, started_empty);
    // The 1 protects the text mesh in slot 0 from being replaced along with the icons.
    place_icons(holder, 1, icons, icon_scale);
    extent = pass.extent();
    return extent;
}

}  // namespace zyn::ui
