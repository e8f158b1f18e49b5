/*
 * Builds known inputs for the UI tests and turns what the UI produced back into plain values to
 * compare. The font description is generated as text and goes through the font's own reader;
 * laid-out meshes are read back as Quad and queued batches as Submitted. Setup and teardown
 * bracket the state that outlives a single test: the UI manager, its fonts, the screen, the render
 * lists and the application clock.
 */
#include "ui/ui_fixture.h"

#include <cmath>
#include <filesystem>
#include <sstream>

#include "core/log/log.h"
#include "core/tasks/game_clock.h"
#include "graphics/graphics_manager.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/mesh_batch.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "ui/manager/ui_manager.h"

namespace zyn::ui {

namespace {

constexpr float kTolerance = 1e-4f;
constexpr char kLetters[] = "abcdefx";

}  // namespace

std::string fixture_font_description()
{
    std::ostringstream out;
    out << "<FontData padding=\"6\" width=\"128\" height=\"64\" font_scale=\"100\" line_spacing=\"100\" "
           "font_size=\"16\">\n"
        << "  <FontDetails>\n"
        << "    <Glyph code=\"32\" u=\"4\" v=\"4\" w=\"0\" h=\"0\" preshift=\"4\" yadjust=\"-4\" postshift=\"12\"/>\n";
    // Here w and h are the right and lower edges in pixels, not a size, so w grows with the index.
    // For 'b', i is 1: u is 20 and w is 32, and the reader's widening of 4 to the left makes the
    // box run from 16 to 32 of 128, which is 0.125 to 0.25.
    for (int i = 0; kLetters[i]; ++i) {
        out << "    <Glyph code=\"" << static_cast<int>(kLetters[i]) << "\" u=\"" << 4 + 16 * i << "\" v=\"4\" w=\""
            << 16 + 16 * i << "\" h=\"20\" preshift=\"4\" yadjust=\"12\" postshift=\"12\"/>\n";
    }
    // Takes the same box as 'a', but its code is above 511, so it exercises the font's map of
    // extra glyphs.
    out << "    <Glyph code=\"8364\" u=\"4\" v=\"4\" w=\"16\" h=\"20\" preshift=\"4\" yadjust=\"12\" "
           "postshift=\"12\"/>\n"
        << "  </FontDetails>\n</FontData>\n";
    return out.str();
}

std::unique_ptr<zyn::ui::UiFont> make_fixture_font()
{
    auto font = std::make_unique<zyn::ui::UiFont>();
    const std::string text = fixture_font_description();
    EXPECT_TRUE(font->read_description(text.data(), text.size(), "fixture_font.xml", 1.0f));
    return font;
}

// A letter outside kLetters, the space included, gives -1, which is no texture coordinate of the
// fixture; 'x' has index 6 and gives 0.75.
float fixture_glyph_left_u(char letter)
{
    for (int i = 0; kLetters[i]; ++i) {
        if (kLetters[i] == letter)
            return 0.125f * static_cast<float>(i);
    }
    return -1.0f;
}

std::vector<Quad> quads_of(const resources::Mesh& mesh)
{
    const std::vector<resources::MeshVertex>& vertices = mesh.get_vertices();
    const std::vector<resources::MeshPosition>& positions = mesh.get_positions();
    std::vector<Quad> quads;
    // Four vertices make one quad, the first and third being opposite corners. Adding 3 to v,
    // rather than subtracting it from the size, keeps an empty mesh from wrapping the unsigned
    // count.
    for (size_t v = 0; v + 3 < vertices.size(); v += 4) {
        const core::Vec3& low = positions[vertices[v].position_index].rest;
        const core::Vec3& high = positions[vertices[v + 2].position_index].rest;
        quads.push_back({low.x, low.y, high.x, high.y, vertices[v].uv[0], vertices[v].uv[1], vertices[v + 2].uv[0],
                         vertices[v + 2].uv[1], vertices[v].color});
    }
    return quads;
}

std::unique_ptr<resources::Mesh> make_quad_mesh(float width, float height)
{
    auto mesh = std::make_unique<resources::Mesh>();
    const float uv_origin[2] = {0.0f, 1.0f}, uv_size[2] = {1.0f, 1.0f};
    mesh->add_quad(core::Vec3(), core::Vec3(width, height, 0.0f), uv_origin, uv_size, 0xFFFFFFFF);
    mesh->compute_bounds();
    return mesh;
}

std::vector<Submitted> submitted_to(const resources::RenderView& view)
{
    std::vector<Submitted> out;
    for (const resources::MeshBatch* batch : view.batches) {
        // Row 3 holds the translation. The numbers are copied, but the mesh pointer is borrowed
        // and good only while the mesh lives.
        const core::Matrix4& placed = batch->mesh->world_matrix;
        out.push_back({batch->mesh, placed.m[3][0], placed.m[3][1], placed.m[3][2]});
    }
    return out;
}

::testing::AssertionResult quads_near(const std::vector<Quad>& expected, const std::vector<Quad>& actual)
{
    // The counts must match first, since the loop indexes both lists with one counter.
    if (expected.size() != actual.size())
        return ::testing::AssertionFailure() << expected.size() << " quads expected, " << actual.size() << " laid out";
    for (size_t i = 0; i < expected.size(); ++i) {
        const Quad& e = expected[i];
        const Quad& a = actual[i];
        const float want[] = {e.x0, e.y0, e.x1, e.y1, e.u0, e.v0, e.u1, e.v1};
        const float got[] = {a.x0, a.y0, a.x1, a.y1, a.u0, a.v0, a.u1, a.v1};
        for (int k = 0; k < 8; ++k) {
            if (std::fabs(want[k] - got[k]) > kTolerance)
                return ::testing::AssertionFailure()
                       << "quad " << i << " value " << k << ": expected " << want[k] << ", got " << got[k];
        }
        if (e.color != a.color)
            return ::testing::AssertionFailure()
                   << "quad " << i << std::hex << ": colour " << a.color << ", expected " << e.color;
    }
    return ::testing::AssertionSuccess();
}

void UiTest::SetUp()
{
    std::filesystem::current_path(m_home.path());  // the home restores the folder afterwards
    ASSERT_TRUE(core::open_log());
    m_saved_clock = core::clock_ticks[core::kApplicationClock];
    UiManager& ui = ui_manager();
    ui.reset();
    m_saved_messages_enabled = ui.messages_enabled;
    zyn::ui::set_ui_fonts(make_fixture_font(), make_fixture_font());
}

void UiTest::TearDown()
{
    UiManager& ui = ui_manager();
    ui.reset();
    ui.reset_messages();
    ui.message_log.clear();
    // Flushing empties the queue but can add its lines to the message log, so the log is cleared
    // again afterwards.
    ui.flush_queued_messages();
    ui.message_log.clear();
    ui.mouse_position = core::Vec2();
    graphics::graphics_manager().screen = graphics::ScreenState();
    ui.messages_enabled = m_saved_messages_enabled;
    zyn::ui::set_ui_fonts(nullptr, nullptr);
    resources::renderer().clear_render_lists();
    core::clock_ticks[core::kApplicationClock] = m_saved_clock;
}

void UiTest::advance_seconds(float seconds) { core::advance_clock(core::kApplicationClock, seconds); }

}  // namespace zyn::ui
