// Text layout: 2,000 glyphs of prose in 32 lines laid out by
// UiFont::layout_text into a widget's text mesh (emptied first, as a
// widget's text is), in the game's own font, beside a plain loop that makes
// the same glyph quads: a pen walks the text's bytes, each glyph's rectangle
// goes straight into the mesh's kind of records (four positions, four
// vertices facing the camera, two faces), a line feed moves the baseline.
//
// Both start from the same font and text, and before timing the benchmark
// checks that the two make the same records; a difference is an error.

#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/text/engine_string.h"
#include "resources/meshes/mesh.h"
#include "ui/text/ui_font.h"
#include "ui/ui_flags.h"

namespace {

constexpr int32_t kGlyphs = 2000;
constexpr int32_t kLineLength = 62;  // characters before the line feed
constexpr float kCharSize = 0.02f;
constexpr float kBaseline = 0.7f;
constexpr float kLeft = 0.05f;
constexpr float kRight = 0.95f;
constexpr float kDepth = 0.3f;
constexpr uint32_t kColor = 0xFFDDCCBB;
constexpr float kLineAdvance = 0.9f;  // of a char height, as the layout moves its baseline

const zyn::ui::UiFont& game_font()
{
    static const zyn::ui::UiFont font = [] {
        zyn::ui::UiFont loaded;
        std::ifstream in(std::string(ZYN_SOURCE_DIR) + "/game/Data/font_data.xml", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        const std::string description = text.str();
        (void)loaded.read_description(description.data(), description.size(), "font_data.xml", 1.0f);
        return loaded;
    }();
    return font;
}

// Words of two to nine letters, a line feed after every kLineLength characters.
std::string prose()
{
    static const char* const kWords[] = {"the",    "shield", "wall",  "held", "at",  "dawn",   "while",  "archers",
                                         "loosed", "over",   "river", "ford", "and", "riders", "turned", "north"};
    std::string out;
    int32_t column = 0;
    for (size_t w = 0; static_cast<int32_t>(out.size()) < kGlyphs; ++w) {
        std::string word = kWords[w % (sizeof kWords / sizeof kWords[0])];
        word += ' ';
        if (column + static_cast<int32_t>(word.size()) > kLineLength) {
            out.back() = '\n';
            column = 0;
        }
        out += word;
        column += static_cast<int32_t>(word.size());
    }
    out.resize(kGlyphs);
    return out;
}

struct GlyphQuads {
    std::vector<zyn::resources::MeshPosition> positions;
    std::vector<zyn::resources::MeshVertex> vertices;
    std::vector<zyn::resources::MeshFace> faces;
};

// The plain loop: every byte but a line feed is a glyph placed at the pen.
void plain_glyph_quads(const zyn::ui::UiFont& font, const std::string& text, GlyphQuads& out)
{
    out.positions.clear();
    out.vertices.clear();
    out.faces.clear();
    const float hscale = font.scale_factor * kCharSize / font.cell_u;
    const float vscale = font.scale_factor * kCharSize / font.cell_v;
    const float line_step = kCharSize * kLineAdvance * font.scale_factor * font.line_factor;
    const zyn::core::Vec3 up{0.0f, 0.0f, 1.0f};
    float pen = kLeft;
    float y = kBaseline;
    for (const char byte : text) {
        if (byte == '\n') {
            pen = kLeft;
            y -= line_step;
            continue;
        }
        const zyn::ui::Glyph& glyph = font.glyphs[static_cast<unsigned char>(byte)];
        const float gx = pen + glyph.preshift * hscale;
        const float x1 = gx + (glyph.right_u - glyph.left_u) * hscale;
        // A glyph reaching left of the bounds is cut there, its texture in proportion.
        float x0 = gx, u0 = glyph.left_u;
        if (x0 < kLeft) {
            u0 = glyph.right_u - (glyph.right_u - glyph.left_u) * (x1 - kLeft) / (x1 - gx);
            x0 = kLeft;
        }
        const float top = y + glyph.yadjust * vscale;
        const float bottom = top - (glyph.top_v - glyph.bottom_v) * vscale;
        const zyn::core::Vec3 corners[4] = {{x0, bottom, kDepth},
                                            {x1, bottom, kDepth},
                                            {x1, top, kDepth},
                                            {x0, top, kDepth}};
        const float uvs[4][2] = {{u0, glyph.bottom_v},
                                 {glyph.right_u, glyph.bottom_v},
                                 {glyph.right_u, glyph.top_v},
                                 {u0, glyph.top_v}};
        const auto first = static_cast<uint16_t>(out.vertices.size());
        for (int corner = 0; corner < 4; ++corner) {
            out.positions.push_back({corners[corner], corners[corner]});
            zyn::resources::MeshVertex vertex;
            vertex.normal = vertex.current_normal = up;
            vertex.uv[0] = uvs[corner][0];
            vertex.uv[1] = uvs[corner][1];
            vertex.color = kColor;
            vertex.position_index = static_cast<uint16_t>(first + corner);
            out.vertices.push_back(vertex);
        }
        out.faces.push_back({{first, static_cast<uint16_t>(first + 1), static_cast<uint16_t>(first + 2)}});
        out.faces.push_back({{first, static_cast<uint16_t>(first + 2), static_cast<uint16_t>(first + 3)}});
        pen = gx + glyph.postshift * hscale;
    }
}

void lay_out(const zyn::ui::UiFont& font, const zyn::core::EngineString& text, zyn::resources::Mesh& mesh)
{
    mesh.clear_geometry();
    zyn::core::Vec2 extent;
    font.layout_text(kBaseline, extent, text, zyn::core::Vec2(kCharSize, kCharSize), mesh, kColor, kLeft, kRight,
                     zyn::ui::kTextWrap, kDepth);
}

bool same_vertex(const zyn::resources::MeshVertex& a, const zyn::resources::MeshVertex& b)
{
    return a.normal == b.normal && a.current_normal == b.current_normal && a.uv[0] == b.uv[0] && a.uv[1] == b.uv[1] &&
           a.color == b.color && a.color2 == b.color2 && a.position_index == b.position_index;
}

// Whether the layout and the plain loop made the same records.
const char* compare(const zyn::resources::Mesh& mesh, const GlyphQuads& plain)
{
    if (mesh.get_vertices().size() != plain.vertices.size() || mesh.get_faces().size() != plain.faces.size())
        return "the layout and the plain loop make different numbers of quads";
    for (size_t i = 0; i < plain.positions.size(); ++i) {
        if (!(mesh.get_positions()[i].rest == plain.positions[i].rest))
            return "the layout and the plain loop place a quad differently";
    }
    for (size_t i = 0; i < plain.vertices.size(); ++i) {
        if (!same_vertex(mesh.get_vertices()[i], plain.vertices[i]))
            return "the layout and the plain loop make different vertices";
    }
    if (std::memcmp(mesh.get_faces().data(), plain.faces.data(), plain.faces.size() * sizeof(plain.faces[0])) != 0)
        return "the layout and the plain loop make different faces";
    return nullptr;
}

void TextLayoutOfTwoThousandGlyphs(benchmark::State& state)
{
    const zyn::ui::UiFont& font = game_font();
    const std::string text = prose();
    const zyn::core::EngineString engine_text(text.c_str());
    zyn::resources::Mesh mesh;
    GlyphQuads plain;
    lay_out(font, engine_text, mesh);
    plain_glyph_quads(font, text, plain);
    if (const char* difference = compare(mesh, plain)) {
        state.SkipWithError(difference);
        return;
    }
    for (auto _ : state) {
        lay_out(font, engine_text, mesh);
        benchmark::DoNotOptimize(mesh.get_vertices().data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(mesh.get_faces().size() / 2));
}
BENCHMARK(TextLayoutOfTwoThousandGlyphs)->Unit(benchmark::kMicrosecond);

// Anchor: the plain loop over the same text into the same kind of records.
void AnchorPlainGlyphQuadLoop(benchmark::State& state)
{
    const zyn::ui::UiFont& font = game_font();
    const std::string text = prose();
    GlyphQuads plain;
    plain_glyph_quads(font, text, plain);
    for (auto _ : state) {
        plain_glyph_quads(font, text, plain);
        benchmark::DoNotOptimize(plain.vertices.data());
        benchmark::DoNotOptimize(plain.positions.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(plain.faces.size() / 2));
}
BENCHMARK(AnchorPlainGlyphQuadLoop)->Unit(benchmark::kMicrosecond);

}  // namespace
