// Texts with links (UiFont::layout_rich_text): the notes' and encyclopedia
// pages' names of troops, factions, parties, quests and info pages, written
// "<trp=5>Name</>". Laid out as plain text; a link's glyphs are blue, red
// while it is the highlighted one, and each line a link occupies becomes a
// span the link text widget hit-tests against the mouse.
//
// A link that wraps continues on the next line at that line's first glyph;
// a line that ends inside an open link closes its span there. So every span
// has its start, end, link, kind and id, even when a line of a link begins
// with a tab or a tag.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"
#include "ui/text/text_layout_pass.h"

namespace zyn::ui {
namespace {

constexpr float kRichTextLayoutIconScalePerCharSize = 7.0f;
constexpr uint32_t kPlainColor = 0xFF000000;
constexpr uint32_t kLinkColor = 0xFF0000FF;
constexpr uint32_t kHighlightedLinkColor = 0xFFFF0000;
constexpr uint32_t kOpaque = 0xFF000000;
constexpr int32_t kMaxTagChars = 63;

struct LinkPrefix {
    const char* prefix;
    int32_t kind;
};
constexpr LinkPrefix kLinkPrefixes[] = {
    {"trp=", 1}, {"fac=", 2}, {"p=", 3}, {"qst=", 4}, {"ip=", 5},
};
constexpr int32_t kOtherLink = -1;

// The kind and id of an opening tag's text.
void read_link_tag(const int32_t* codes, int32_t from, int32_t to, int32_t& kind, int32_t& id)
{
    char text[kMaxTagChars + 1] = {};
    int32_t length = 0;
    for (int32_t i = from; i < to && length < kMaxTagChars; ++i)
        text[length++] = static_cast<char>(codes[i] & 0xFF);
    kind = kOtherLink;
    for (const LinkPrefix& link : kLinkPrefixes) {
        if (std::strncmp(text, link.prefix, std::strlen(link.prefix)) == 0) {
            kind = link.kind;
            break;
        }
    }
    const char* equals = std::strchr(text, '=');
    id = static_cast<int32_t>(std::strtol(equals ? equals + 1 : text, nullptr, 10));
}

std::unique_ptr<resources::Mesh> new_text_mesh(resources::Material* material)
{
    auto mesh = std::make_unique<resources::Mesh>();
    mesh->set_material(material);
    mesh->set_static_buffer_flag(0, 1);
    mesh->set_static_buffer_flag(1, 1);
    return mesh;
}

}  // namespace

core::Vec2 UiFont::layout_rich_text(float baseline_y, core::Vec2& extent, const core::EngineString& text,
                                    core::Vec2 char_size, resources::MetaMesh& holder, float left, float right,
                                    uint32_t flags, float depth, int32_t highlighted_link, LinkSpans& spans,
                                    bool background) const
{
    std::vector<resources::Mesh*>& list = holder.lod_lists[0];
    if (list.empty()) {
        resources::ResourceManager& resources = resources::resource_manager();
        holder.add_mesh(0, new_text_mesh(resources.get_ui_font_material()));
        if (background)
            holder.add_mesh(0, new_text_mesh(resources.get_ui_font_background_material()));
        holder.lod_count = std::max(holder.lod_count, 1);
    }
    spans.clear();
    resources::Mesh& text_mesh = *list[0];
    resources::Mesh* background_mesh = background && list.size() > 1 ? list[1] : nullptr;
    const float icon_scale = (char_size.x + char_size.y) * kRichTextLayoutIconScalePerCharSize;
    std::vector<IconRecord> icons;

    uint32_t current = kPlainColor;
    bool link_open = false;
    int32_t link_number = -1;
    bool in_tag = false;
    int32_t tag_start = 0;  // the tag text's first code point

    LayoutPass pass(*this, text, char_size, baseline_y, left, right, flags);
    const bool started_empty = text_mesh.get_vertices().empty();
    const int32_t* codes = pass.codes;
    while (pass.has_more_lines()) {
        const LineRange line = pass.begin_line();
        bool span_on_line = false;  // this line holds the start of the open link's span
        for (int32_t i = line.start; i < line.end; ++i) {
            const int32_t c = codes[i];
            if (in_tag) {
                if (c != '>')
                    continue;
                in_tag = false;
                if (link_open) {
                    if (span_on_line)
                        spans.ends.push_back({pass.pen_x, pass.line_top(), 0.0f});
                    link_open = span_on_line = false;
                } else {
                    int32_t kind = kOtherLink, id = 0;
                    read_link_tag(codes, tag_start, i, kind, id);
                    ++link_number;
                    spans.kinds.push_back(kind);
                    spans.ids.push_back(id);
                    spans.starts.push_back({pass.pen_x, pass.y, depth});
                    spans.links.push_back(link_number);
                    link_open = span_on_line = true;
                }
                continue;
            }
            if (c == '<' && i + 5 < line.end && starts_icon_tag(codes, i)) {
                int32_t close = i + 5;
                while (close < line.end && codes[close] != '>')
                    ++close;
                if (resources::Mesh* mesh = find_icon_mesh(codes, i + 5, close)) {
                    icons.push_back({pass.pen_x, pass.y, mesh});
                    pass.pen_x += icon_advance(*mesh, icon_scale);
                }
                i = close;
                continue;
            }
            if (c == '<' && i + 3 < line.end && codes[i + 1] == 'c' && codes[i + 2] == '=') {
                const uint32_t value = parse_tag_number(codes, i + 3, line.end, i);
                if (background)
                    current = (value & 0xFFFFFF) | kOpaque;
                continue;
            }
            if (c == '<') {
                in_tag = true;
                tag_start = i + 1;
                continue;
            }
            if (pass.skip_or_tab(c))
                continue;
            if (link_open && !span_on_line) {
                // The link goes on from the line before.
                spans.kinds.push_back(spans.kinds.back());
                spans.ids.push_back(spans.ids.back());
                spans.starts.push_back({pass.pen_x, pass.y, depth});
                spans.links.push_back(link_number);
                span_on_line = true;
            }
            const uint32_t color = link_open ? (link_number == highlighted_link ? kHighlightedLinkColor : kLinkColor)
                                             : current;
            pass.place_glyph(text_mesh, c, color, depth);
        }
        if (link_open && span_on_line)
            spans.ends.push_back({pass.pen_x, pass.line_top(), 0.0f});
        pass.end_line();
    }
    finish_text_normals(text_mesh, started_empty);
    if (background_mesh)
        (void)background_mesh->append_mesh(text_mesh, core::Position(), -1, 0xFFFFFFFF, false);
    place_icons(holder, background_mesh ? 2 : 1, icons, icon_scale);
    extent = pass.extent();
    return extent;
}

}  // namespace zyn::ui
