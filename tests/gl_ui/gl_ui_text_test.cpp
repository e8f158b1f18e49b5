// A line of text drawn by the UI on the OpenGL device (EGL offscreen,
// Mesa's llvmpipe here), through the game folder's core resources, font
// and effects: a screen root with a text widget, submitted by the UI
// manager and drawn by the renderer, read back from the back buffer. The
// text is sized so that one glyph texel falls on one pixel, so every pixel
// of the line must equal the glyph picture's coverage there, in the text's
// colour over the cleared background. Skipped, with the reason, where no
// EGL context can be made.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "config/application_settings.h"
#include "graphics/graphics_manager.h"
#include "graphics/render_device.h"
#include "graphics/render_thread.h"
#include "graphics/renderer_hooks.h"
#include "platform/gfx/gl/gl_context.h"
#include "gl_ui_fixture.h"
#include "resources/effects/main_effect.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/renderer.h"
#include "resources/materials/texture.h"
#include "support/file_text.h"
#include "ui/ui_flags.h"
#include "ui/text/ui_font.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"

namespace zyn::ui {

namespace {

constexpr uint32_t kPicture = 512;  // the glyph picture's edge
constexpr size_t kDdsHeaderBytes = 128;
constexpr int kGlUiTextTolerance = 3;  // of 255, for the device's rounding

using GlUiTextTest = GlUiTest;

// The text's colour is its mesh colour, alpha included: each case draws
// the line in its colour over its cleared background, and every pixel must
// be the background blended with the colour by the glyph's coverage.
TEST_F(GlUiTextTest, ALineOfTextShowsTheGlyphPicturesCoverageInItsColour)
{
    const zyn::ui::UiFont& font = *zyn::ui::main_font();
    ASSERT_EQ(font.texture_width, static_cast<int32_t>(kPicture));
    // A char size of one cell per cell_pixels pixels: a texel per pixel.
    const float char_size = static_cast<float>(font.cell_pixels) * kPixel;

    zyn::ui::ScreenRoot& root = zyn::ui::create_screen_root(core::EngineString("gl_text"), false);
    auto label = std::make_unique<Widget>();
    label->text_flags = zyn::ui::kTextWrap;
    label->set_position(core::Vec2(16.0f * kPixel, 64.0f * kPixel));
    label->set_extent(core::Vec2(0.9f, 0.2f));
    label->set_text_offset(core::Vec2(0.0f, 0.0f));
    label->set_text_scale(core::Vec2(char_size, char_size));
    Widget& text = root.add_child(std::move(label));
    // Two lines: the second wraps below the first at the widget's right edge.
    text.set_text(core::EngineString("Zynthar 2: \xC3\x84rger \xC3\x9F g!"));
    const resources::Mesh& mesh = *text.mesh(Widget::kTextMeshSlot);
    ASSERT_GE(mesh.get_vertices().size(), 40u);

    // What the line covers: each glyph quad's texels, one per pixel.
    const std::string picture = test_support::read_file_text(game_folder() + "/Textures/ui_font.dds");
    ASSERT_GE(picture.size(), kDdsHeaderBytes + kPicture * kPicture);
    std::vector<int> coverage(static_cast<size_t>(kWidth) * kHeight, 0);
    const std::vector<resources::MeshVertex>& vertices = mesh.get_vertices();
    const std::vector<resources::MeshPosition>& positions = mesh.get_positions();
    for (size_t v = 0; v + 3 < vertices.size(); v += 4) {
        const core::Vec3& low = positions[vertices[v].position_index].rest;
        const core::Vec3& high = positions[vertices[v + 2].position_index].rest;
        const long left = std::lround((text.position.x + low.x) / kPixel);
        const long right = std::lround((text.position.x + high.x) / kPixel);
        const long top = std::lround((0.75f - (text.position.y + high.y)) / kPixel);
        const long bottom = std::lround((0.75f - (text.position.y + low.y)) / kPixel);
        const long texel_left = std::lround(vertices[v].uv[0] * kPicture);
        const long texel_top = std::lround((1.0f - vertices[v + 2].uv[1]) * kPicture);
        for (long y = top; y < bottom; ++y) {
            for (long x = left; x < right; ++x) {
                const size_t texel = static_cast<size_t>(texel_top + (y - top)) * kPicture +
                                     static_cast<size_t>(texel_left + (x - left));
                const int glyph = static_cast<unsigned char>(picture[kDdsHeaderBytes + texel]);
                int& covered = coverage[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)];
                covered = covered + glyph - covered * glyph / 255;  // neighbouring boxes overlap in their empty margins
            }
        }
    }
    int inked = 0;
    for (const int covered : coverage)
        inked += covered > 128;
    EXPECT_GT(inked, 300);  // the line has ink to compare

    struct Case {
        uint32_t text_color;
        uint32_t background;
    };
    const Case cases[] = {
        {0xFFFFFFFF, 0xFF000000},  // white on black
        {0xFF000000, 0xFFFFFFFF},  // black on white
        {0x80FF2000, 0xFF0000FF},  // half-faded red on blue
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.text_color << " on " << c.background);
        text.set_text_color(c.text_color);
        UiManager& ui = ui_manager();
        ui.submit();
        resources::RenderView& view = ui.get_ui_view();
        view.flags |= resources::kViewClearColor | resources::kViewClearDepth;
        view.clear_color = c.background;
        ASSERT_TRUE(resources::renderer().render_frame());
        resources::renderer().clear_render_lists();
        const std::vector<uint32_t> pixels = read_back_buffer_argb();
        ASSERT_EQ(pixels.size(), coverage.size());
        const int alpha = static_cast<int>(c.text_color >> 24);
        int mismatches = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            const int weight = coverage[i] * alpha / 255;  // of 255
            for (const int shift : {16, 8, 0}) {
                const int ink = static_cast<int>((c.text_color >> shift) & 0xFF);
                const int ground = static_cast<int>((c.background >> shift) & 0xFF);
                const int expected = (ground * (255 - weight) + ink * weight) / 255;
                const int got = static_cast<int>((pixels[i] >> shift) & 0xFF);
                if (std::abs(got - expected) > kGlUiTextTolerance) {
                    if (++mismatches <= 5)
                        ADD_FAILURE() << "pixel (" << i % kWidth << ", " << i / kWidth << ") is " << std::hex
                                      << pixels[i] << ", the glyphs give " << std::dec << expected << " at shift "
                                      << shift;
                    break;
                }
            }
        }
        EXPECT_EQ(mismatches, 0);
    }
}

// Pixels bright in all three channels in the rows [top, bottom).
int bright_pixels(const std::vector<uint32_t>& pixels, uint32_t top, uint32_t bottom)
{
    int count = 0;
    for (size_t i = static_cast<size_t>(top) * GlUiTest::kWidth;
         i < static_cast<size_t>(bottom) * GlUiTest::kWidth && i < pixels.size(); ++i)
        count += ((pixels[i] >> 16) & 0xFF) >= 0x80 && ((pixels[i] >> 8) & 0xFF) >= 0x80 && (pixels[i] & 0xFF) >= 0x80;
    return count;
}

// Frames as the game draws them (the render calls' pass: the frame's clear,
// the views, the present) with the UI's own view flags, which clear nothing:
// a line of text that moves from the upper half of the window to the lower
// half and back shows only where it is now, never also where it was.
TEST_F(GlUiTextTest, TextMovedBetweenFramesShowsOnlyWhereItIsNow)
{
    graphics::set_renderer_hooks(&resources::renderer());
    graphics::GraphicsManager& graphics = graphics::graphics_manager();
    const platform::SurfaceDesc saved_back_buffer = graphics.back_buffer_desc;
    graphics.back_buffer_desc.width = kWidth;
    graphics.back_buffer_desc.height = kHeight;

    zyn::ui::ScreenRoot& root = zyn::ui::create_screen_root(core::EngineString("gl_moving_text"), false);
    auto label = std::make_unique<Widget>();
    label->set_extent(core::Vec2(0.9f, 0.1f));
    label->set_text_offset(core::Vec2(0.0f, 0.0f));
    label->set_text_scale(core::Vec2(0.06f, 0.06f));
    label->set_text_color(0xFFFFFFFF);
    Widget& text = root.add_child(std::move(label));
    text.set_text(core::EngineString("Screenshot taken"));

    struct Case {
        float y;          // the widget's bottom in screen space (0.75 high, upward)
        bool upper_half;  // where its text lies in the picture
    };
    const Case cases[] = {{0.55f, true}, {0.05f, false}, {0.55f, true}};
    for (const Case& c : cases) {
        text.set_position(core::Vec2(0.05f, c.y));
        ui_manager().submit();
        graphics::execute_render_calls(false);
        resources::renderer().clear_render_lists();
        const std::vector<uint32_t> pixels = read_back_buffer_argb();
        ASSERT_EQ(pixels.size(), static_cast<size_t>(kWidth) * kHeight);
        const int upper = bright_pixels(pixels, 0, kHeight / 2);
        const int lower = bright_pixels(pixels, kHeight / 2, kHeight);
        EXPECT_GT(c.upper_half ? upper : lower, 100) << "the text at y " << c.y << " does not show";
        EXPECT_EQ(c.upper_half ? lower : upper, 0) << "the text at y " << c.y << " still shows where it was before";
    }
    graphics.back_buffer_desc = saved_back_buffer;
    graphics::set_renderer_hooks(nullptr);
}

}  // namespace

}  // namespace zyn::ui
