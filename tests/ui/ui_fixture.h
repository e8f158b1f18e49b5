#pragma once
// The UI tests' fixture: a temporary home as the working folder, the log
// captured, the program's UI manager with a fixture font as both UI fonts,
// and everything put back afterwards (the UI reset, its message state and
// the application clock restored, the fonts removed).
//
// The fixture font: a 128 x 64 picture, padding 6 (boxes widen only left
// and above), font_size 16 (a cell is 0.125 of the picture's width and 0.25
// of its height), glyphs 'a' to 'f' and 'x' side by side 16 pixels apart
// (each box 0.125 wide, 0.3125 high, its top 0.25 above the baseline and an
// advance of 0.125, in texture units), a zero-size space with the same
// advance, and the extra glyph U+20AC. At char size (s, s) every glyph is s
// wide, advances s and stands from 0.25 s below the baseline to s above it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/math/vec2.h"
#include "support/log_capture.h"
#include "support/temp_home.h"
#include "ui/text/ui_font.h"

namespace zyn::resources {
class Mesh;
class RenderView;
}  // namespace zyn::resources

namespace zyn::ui {

// One laid-out glyph: its screen rectangle, texture rectangle and colour.
struct Quad {
    float x0, y0, x1, y1;  // left, bottom, right, top
    float u0, v0, u1, v1;  // left, bottom, right, top
    uint32_t color;
};

// The fixture font's description (see above).
std::string fixture_font_description();
std::unique_ptr<zyn::ui::UiFont> make_fixture_font();
// The quads a layout appended to the mesh, in order.
std::vector<Quad> quads_of(const resources::Mesh& mesh);
// The texture rectangle of the fixture glyph of that letter ('a'..'f', 'x').
float fixture_glyph_left_u(char letter);

// A flat quad mesh of the size at the origin.
std::unique_ptr<resources::Mesh> make_quad_mesh(float width, float height);
// What was queued into the view, in order: each mesh and the z it was placed at.
struct Submitted {
    const resources::Mesh* mesh;
    float x, y, z;
};
std::vector<Submitted> submitted_to(const resources::RenderView& view);

class UiTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Moves the application clock on, as the frames would.
    static void advance_seconds(float seconds);

    test_support::TempHome m_home;
    test_support::LogCapture m_log{m_home.path()};

private:
    uint64_t m_saved_clock = 0;
    bool m_saved_messages_enabled = false;
};

// Quad comparisons with a tolerance fit for single-precision layout sums.
::testing::AssertionResult quads_near(const std::vector<Quad>& expected, const std::vector<Quad>& actual);

}  // namespace zyn::ui
