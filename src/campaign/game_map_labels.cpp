// The text of a label on the world map. A centred label (a settlement's
// name) grows with the map camera's zoom so that it stays readable from
// afar; the others keep the fixed glyph size of a party's troop count.

#include "campaign/game.h"
#include "core/math/vec2.h"
#include "resources/meshes/mesh.h"
#include "ui/text/ui_font.h"
#include "ui/ui_flags.h"

namespace zyn::campaign {

namespace {

constexpr float kLabelGlyphSize = 0.2f;
constexpr float kLabelLeft = 0.05f;
constexpr float kLabelRight = 0.95f;
constexpr float kCentredGlyphShare = 0.6f;  // of the zoomed half width
constexpr float kLabelBaseline = 0.1f;
constexpr float kLabelDepth = 0.3f;

}  // namespace

void Game::layout_map_label(resources::Mesh* mesh, const core::EngineString& text, bool centred, uint32_t colour,
                            float scale) const
{
    if (mesh == nullptr)
        return;
    mesh->clear_geometry();
    core::Vec2 glyph(kLabelGlyphSize, kLabelGlyphSize);
    float left = kLabelLeft;
    float right = kLabelRight;
    uint32_t flags = 0;
    if (centred) {
        const float half_width = map_zoom * scale;
        glyph = core::Vec2(kCentredGlyphShare * half_width, kCentredGlyphShare * half_width);
        left = -half_width;
        right = half_width;
        flags = ui::kTextCentred;
    }
    const ui::UiFont* font = ui::main_font();
    if (font == nullptr)
        return;
    core::Vec2 extent;
    font->layout_text(kLabelBaseline, extent, text, glyph, *mesh, colour, left, right, flags, kLabelDepth);
}

}  // namespace zyn::campaign
