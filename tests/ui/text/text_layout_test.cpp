// Plain text layout with the fixture font, quad by quad: lines, shrinking
// to the bounds, tab stops, colour tags, clipping at the bounds, alignment,
// wrapping and the extent; and message lines with their inline icons.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "resources/resource_manager.h"
#include "ui/text/ui_font.h"
#include "ui/ui_fixture.h"
#include "ui/ui_flags.h"

namespace zyn::ui {

namespace {

using namespace zyn::ui;

constexpr float kBottomV = 0.6875f;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// The fixture glyph of the letter at pen x on a baseline, at char size s.
Quad glyph_quad(char letter, float x, float baseline, float s, uint32_t color = kWhite)
{
    const float u = fixture_glyph_left_u(letter);
    return {x, baseline - 0.25f * s, x + s, baseline + s, u, kBottomV, u + 0.125f, 1.0f, color};
}

class TextLayoutTest : public UiTest {
protected:
    // Lays the text out into a fresh mesh; its quads.
    std::vector<Quad> lay_out(const char* text, float s, float left, float right, uint32_t flags,
                              uint32_t color = kWhite, float baseline = 0.5f)
    {
        m_mesh = std::make_unique<resources::Mesh>();
        m_font->layout_text(baseline, m_extent, core::EngineString(text), core::Vec2(s, s), *m_mesh, color, left, right,
                            flags, 0.3f);
        return quads_of(*m_mesh);
    }

    std::unique_ptr<UiFont> m_font = make_fixture_font();
    std::unique_ptr<resources::Mesh> m_mesh;
    core::Vec2 m_extent;
};

TEST_F(TextLayoutTest, ALineFeedStartsASecondLine)
{
    for (const uint32_t flags : {0u, kTextWrap}) {
        const std::vector<Quad> quads = lay_out("a\nb", 0.1f, 0.0f, 1.0f, flags);
        // Lines 0.9 of the char height apart.
        EXPECT_TRUE(quads_near({glyph_quad('a', 0.0f, 0.5f, 0.1f), glyph_quad('b', 0.0f, 0.41f, 0.1f)}, quads))
            << flags;
        EXPECT_NEAR(m_extent.x, 0.1001f, 1e-6f);
        EXPECT_NEAR(m_extent.y, 2 * 0.09f + 0.001f, 1e-6f);
    }
    EXPECT_EQ(m_mesh->get_vertices().front().normal.z, 1.0f);  // facing the UI camera
}

TEST_F(TextLayoutTest, ATextWiderThanItsBoundsShrinksByAvailableOverTotal)
{
    // 0.375 texture units x 1.001 x 0.8 = 0.3003 for an available 0.15.
    const float ratio = 0.15f / (0.375f * 1.001f * 0.8f);
    const float s = 0.1f * ratio;
    const std::vector<Quad> quads = lay_out("abc", 0.1f, 0.0f, 0.15f, 0);
    EXPECT_TRUE(
        quads_near({glyph_quad('a', 0.0f, 0.5f, s), glyph_quad('b', s, 0.5f, s), glyph_quad('c', 2 * s, 0.5f, s)},
                   quads));
    EXPECT_NEAR((quads[0].x1 - quads[0].x0) / 0.1f, ratio, 1e-5f);
    EXPECT_NEAR((quads[0].y1 - quads[0].y0) / 0.125f, ratio, 1e-5f);
    // With flag 2 or 0x100 nothing shrinks.
    for (const uint32_t flags : {kTextScaleFromHeight, kTextWrap}) {
        const std::vector<Quad> kept = lay_out("abc", 0.1f, 0.0f, 1.0f, flags);
        EXPECT_NEAR(kept[0].x1 - kept[0].x0, 0.1f, 1e-6f) << flags;
    }
}

// At char size 0.125 the screen and the texture units agree: after four
// glyphs the pen stands at 0.5, and the tab takes it to the next stop.
TEST_F(TextLayoutTest, ATabGoesToTheNextQuarterStop)
{
    struct Case {
        float tab_factor;
        float x;
    };
    for (const Case& c : {Case{1.0f, 0.75f}, Case{0.5f, 0.625f}}) {
        m_font->tab_factor = c.tab_factor;
        const std::vector<Quad> quads = lay_out("abcd\tx", 0.125f, 0.0f, 2.0f, kTextWrap);
        ASSERT_EQ(quads.size(), 5u);
        EXPECT_TRUE(quads_near({glyph_quad('x', c.x, 0.5f, 0.125f)}, {quads[4]})) << c.tab_factor;
    }
}

TEST_F(TextLayoutTest, AColourTagColoursTheGlyphsAfterItUntilItsEnd)
{
    const uint32_t black = 0xFF101010;
    std::vector<Quad> quads = lay_out("a<c=0xff0000>b</c>c", 0.1f, 0.0f, 1.0f, kTextWrap, black);
    EXPECT_TRUE(quads_near({glyph_quad('a', 0.0f, 0.5f, 0.1f, black), glyph_quad('b', 0.1f, 0.5f, 0.1f, 0xFFFF0000),
                            glyph_quad('c', 0.2f, 0.5f, 0.1f, black)},
                           quads));
    // The colour goes on across lines; the number's base follows its prefix.
    quads = lay_out("a<c=010>b\nc", 0.1f, 0.0f, 1.0f, kTextWrap, black);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_EQ(quads[1].color, 0xFF000008u);
    EXPECT_EQ(quads[2].color, 0xFF000008u);
}

// With the single-line flag the text keeps its size and is shifted left by
// its overflow: the first glyph lies left of the bounds, the second
// straddles the left bound and is cut with its texture in proportion.
TEST_F(TextLayoutTest, AGlyphStraddlingTheLeftBoundIsCut)
{
    const float shift = 0.375f * 1.001f * 0.8f - 0.15f;
    const float b_right = 0.2f - shift;  // b runs from 0.1 - shift, left of 0, to here
    const std::vector<Quad> quads = lay_out("abc", 0.1f, 0.0f, 0.15f, kTextSingleLine);
    const Quad cut{0.0f, 0.475f, b_right, 0.6f, 0.25f - 0.125f * b_right / 0.1f, kBottomV, 0.25f, 1.0f, kWhite};
    EXPECT_TRUE(quads_near({cut, glyph_quad('c', b_right, 0.5f, 0.1f)}, quads));
}

TEST_F(TextLayoutTest, AWordLongerThanTheBoundsStaysAloneAndIsCutAtTheRight)
{
    const std::vector<Quad> quads = lay_out("abc d", 0.1f, 0.0f, 0.25f, kTextWrap);
    // The space after "abc" is a zero-size glyph at 0.3, beyond the bound: not drawn.
    const Quad cut{0.2f, 0.475f, 0.25f, 0.6f, 0.25f, kBottomV, 0.25f + 0.125f * 0.5f, 1.0f, kWhite};
    EXPECT_TRUE(quads_near({glyph_quad('a', 0.0f, 0.5f, 0.1f), glyph_quad('b', 0.1f, 0.5f, 0.1f), cut,
                            glyph_quad('d', 0.0f, 0.41f, 0.1f)},
                           quads));
}

TEST_F(TextLayoutTest, AlignmentPlacesEachLineAndSetsTheExtent)
{
    struct Case {
        uint32_t flags;
        float first_x;
        float extent_x;
    };
    const Case cases[] = {
        {0, 0.0f, 0.2001f},
        {kTextCentred, 0.4f, 0.6001f},
        {kTextCentred | kTextWrap, 0.4f, 1.0f},  // the whole available width
        {kTextRight, 0.8f, 1.0001f},
        {kTextRight | kTextCentred, 0.4f, 0.6001f},
        {kTextRight | kTextFitExtent, 0.0f, 0.2001f},              // left again
        {kTextRight | kTextFitExtent | kTextWrap, 0.8f, 1.0001f},  // unless it wraps
        {kTextOutline, 0.025f, 0.2501f},                           // a quarter cell in and beyond
    };
    for (const Case& c : cases) {
        const std::vector<Quad> quads = lay_out("ab", 0.1f, 0.0f, 1.0f, c.flags);
        ASSERT_EQ(quads.size(), 2u) << c.flags;
        EXPECT_NEAR(quads[0].x0, c.first_x, 1e-5f) << std::hex << c.flags;
        EXPECT_NEAR(m_extent.x, c.extent_x, 1e-5f) << std::hex << c.flags;
    }
    // An empty text draws nothing.
    EXPECT_TRUE(lay_out("", 0.1f, 0.0f, 1.0f, 0).empty());
    EXPECT_NEAR(m_extent.x, 0.0001f, 1e-7f);
    EXPECT_NEAR(m_extent.y, 0.001f, 1e-7f);
    lay_out("", 0.1f, 0.2f, 0.9f, kTextCentred | kTextWrap);
    EXPECT_NEAR(m_extent.x, 0.7f, 1e-6f);
}

TEST_F(TextLayoutTest, WideLinesAndAMissingGlyph)
{
    std::vector<Quad> quads = lay_out("a\nb", 0.1f, 0.0f, 1.0f, kTextWideLines);
    EXPECT_NEAR(quads[1].y1, 0.5f - 0.09f * 1.2f + 0.1f, 1e-6f);
    // U+2603 has no entry: a quad of no width and no advance.
    quads = lay_out("a\xe2\x98\x83"
                    "b",
                    0.1f, 0.0f, 1.0f, kTextWrap);
    ASSERT_EQ(quads.size(), 3u);
    EXPECT_NEAR(quads[1].x1 - quads[1].x0, 0.0f, 1e-7f);
    EXPECT_NEAR(quads[2].x0, 0.1f, 1e-6f);
    EXPECT_FALSE(m_font->extra_glyphs.count(0x2603));
}

// The normals the layout writes with each glyph are the ones its faces give
// (what compute_normals makes of the mesh), bit for bit: plain, cut at the
// bounds, shifted, coloured, of no size and with a glyph of no width.
TEST_F(TextLayoutTest, ALaidOutTextCarriesTheNormalsItsFacesGive)
{
    struct Case {
        const char* text;
        float size;
        float left, right;
        uint32_t flags;
    };
    const Case cases[] = {
        {"ab c\nd\tef", 0.1f, 0.0f, 1.0f, kTextWrap},
        {"abcdef abcdef", 0.1f, 0.05f, 0.3f, kTextWrap},  // cut at both bounds
        {"abcdef", 0.1f, 0.0f, 0.25f, kTextSingleLine},   // shifted left
        {"a<c=0xFF0000>b</c>c", 0.1f, 0.0f, 1.0f, kTextCentred},
        {"ab", 1e-6f, 0.0f, 1.0f, 0},  // glyphs too small to have a normal of their own
        {"a\xe2\x98\x83"
         "b",
         0.1f, 0.0f, 1.0f, kTextRight},  // a glyph of no width
        {"abc", 0.1f, 0.0f, 1.0f, kTextOutline},
    };
    for (const Case& c : cases) {
        lay_out(c.text, c.size, c.left, c.right, c.flags);
        const std::vector<resources::MeshVertex> laid_out = m_mesh->get_vertices();
        ASSERT_FALSE(laid_out.empty()) << c.text;
        m_mesh->compute_normals();
        for (size_t i = 0; i < laid_out.size(); ++i) {
            const core::Vec3& written = laid_out[i].current_normal;
            const core::Vec3& computed = m_mesh->get_vertices()[i].current_normal;
            EXPECT_EQ(std::memcmp(&written, &computed, sizeof written), 0)
                << c.text << " vertex " << i << ": " << written.y << " " << written.z << " for " << computed.y << " "
                << computed.z;
        }
    }
}

// Laid out into a mesh that holds more already (a tooltip's panel), the
// mesh's normals are all computed again, those it held included.
TEST_F(TextLayoutTest, ATextLaidOutBesideOtherGeometryRecomputesAllItsNormals)
{
    resources::Mesh panel;
    const float uv_origin[2] = {0.0f, 1.0f}, uv_size[2] = {1.0f, 1.0f};
    // Added facing +z, but wound to face -z: compute_normals turns it.
    panel.add_quad(core::Vec3(0.0f, 0.0f, 0.0f), core::Vec3(-0.5f, 0.5f, 0.0f), uv_origin, uv_size, kWhite);
    ASSERT_EQ(panel.get_vertices()[1].current_normal, (core::Vec3{0.0f, 0.0f, 1.0f}));
    core::Vec2 extent;
    m_font->layout_text(0.5f, extent, core::EngineString("ab"), core::Vec2(0.1f, 0.1f), panel, kWhite, 0.0f, 1.0f, 0,
                        0.3f);
    ASSERT_EQ(panel.get_vertices().size(), 12u);
    EXPECT_EQ(panel.get_vertices()[1].current_normal, (core::Vec3{0.0f, 0.0f, -1.0f}));
    EXPECT_EQ(panel.get_vertices()[5].current_normal, (core::Vec3{0.0f, 0.0f, 1.0f}));
}

// A message line: white, shrunk to its bounds, and an inline icon drawn as a
// copy of the named mesh beside the text (the name's blank read as '_').
TEST_F(TextLayoutTest, AMessageLineCarriesItsIconsAsMeshCopies)
{
    resources::ResourceManager resources;
    resources::replace_resource_manager(&resources);
    auto icon = std::make_unique<resources::Mesh>();
    icon->name = core::EngineString("a_b");
    icon->resource_owned = true;
    const float uv_origin[2] = {0.0f, 1.0f}, uv_size[2] = {1.0f, 1.0f};
    icon->add_quad(core::Vec3(-0.005f, 0.0f, 0.0f), core::Vec3(0.01f, 0.01f, 0.0f), uv_origin, uv_size, kWhite);
    icon->compute_bounds();
    resources::Mesh* named = icon.get();
    resources.meshes.push_back(icon.release());
    {
        resources::MetaMesh holder;
        core::Vec2 extent;
        const float s = 0.017f;
        const float icon_scale = (s + s) * 7.0f;
        m_font->layout_message_text(-0.03f, extent, core::EngineString("a<img=a b>b"), core::Vec2(s, s), holder, 0.02f,
                                    0.8f, 0.3f);
        ASSERT_EQ(holder.lod_lists[0].size(), 2u);
        const std::vector<Quad> text = quads_of(*holder.lod_lists[0][0]);
        ASSERT_EQ(text.size(), 2u);
        EXPECT_EQ(text[0].color, kWhite);
        EXPECT_NEAR(text[1].x0, 0.02f + s + 0.01f * icon_scale, 1e-5f);  // the icon's width moved the pen
        resources::Mesh& copy = *holder.lod_lists[0][1];
        EXPECT_EQ(&copy.geometry_owner(), named);
        EXPECT_NEAR(copy.local_frame.s.x, icon_scale, 1e-6f);
        EXPECT_NEAR(copy.local_frame.origin.x, 0.02f + s + 0.01f * icon_scale * 0.5f, 1e-5f);
        EXPECT_NEAR(copy.local_frame.origin.z, 0.1f, 1e-6f);
        // Laid out again, the copy stays.
        m_font->layout_message_text(-0.03f, extent, core::EngineString("a<img=a b>b"), core::Vec2(s, s), holder, 0.02f,
                                    0.8f, 0.3f);
        EXPECT_EQ(holder.lod_lists[0][1], &copy);
        // A tag the line ends in shows its '<'.
        m_font->layout_message_text(-0.03f, extent, core::EngineString("a<img=a b"), core::Vec2(s, s), holder, 0.02f,
                                    0.8f, 0.3f);
        EXPECT_EQ(holder.lod_lists[0].size(), 1u);
        EXPECT_EQ(quads_of(*holder.lod_lists[0][0]).size(), 2u);
    }
    resources::replace_resource_manager(nullptr);
}

}  // namespace

}  // namespace zyn::ui
