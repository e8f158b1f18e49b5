// Texts with links: the spans a link gives (one per line it occupies), their
// numbers, kinds and ids, the link colours and the highlighted link, open
// links, colour tags and the background copy.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "resources/meshes/mesh.h"
#include "resources/meshes/meta_mesh.h"
#include "ui/text/ui_font.h"
#include "ui/ui_fixture.h"
#include "ui/ui_flags.h"

namespace zyn::ui {

namespace {

using namespace zyn::ui;

constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr float kBaseline = 0.5f;
constexpr float kLineTop = 0.09f;  // above the baseline: 0.9 of the char size

class RichTextTest : public UiTest {
protected:
    // Lays the text out at char size 0.1 from x 0; the colours of its glyphs.
    std::vector<uint32_t> lay_out(const char* text, float right, int32_t highlighted = -1, bool background = false)
    {
        m_holder = std::make_unique<resources::MetaMesh>();
        m_font->layout_rich_text(kBaseline, m_extent, core::EngineString(text), core::Vec2(0.1f, 0.1f), *m_holder, 0.0f,
                                 right, kTextWrap, 0.3f, highlighted, m_spans, background);
        std::vector<uint32_t> colors;
        for (const Quad& quad : quads_of(*m_holder->lod_lists[0][0]))
            colors.push_back(quad.color);
        return colors;
    }

    std::unique_ptr<UiFont> m_font = make_fixture_font();
    std::unique_ptr<resources::MetaMesh> m_holder;
    LinkSpans m_spans;
    core::Vec2 m_extent;
};

void expect_point(const SpanPoint& point, float x, float y, float z, const char* what)
{
    EXPECT_NEAR(point.x, x, 1e-5f) << what;
    EXPECT_NEAR(point.y, y, 1e-5f) << what;
    EXPECT_NEAR(point.z, z, 1e-5f) << what;
}

TEST_F(RichTextTest, ALinkGivesOneSpanFromItsFirstToItsLastGlyph)
{
    for (const int32_t highlighted : {-1, 0}) {
        const std::vector<uint32_t> colors = lay_out("x<trp=5>abc</>x", 1.0f, highlighted);
        const uint32_t link = highlighted == 0 ? kRed : kBlue;
        EXPECT_EQ(colors, (std::vector<uint32_t>{kBlack, link, link, link, kBlack}));
        ASSERT_EQ(m_spans.paired_count(), 1);
        EXPECT_EQ(m_spans.kinds, std::vector<int32_t>{1});
        EXPECT_EQ(m_spans.ids, std::vector<int32_t>{5});
        EXPECT_EQ(m_spans.links, std::vector<int32_t>{0});
        expect_point(m_spans.starts[0], 0.1f, kBaseline, 0.3f, "start");
        expect_point(m_spans.ends[0], 0.4f, kBaseline + kLineTop, 0.0f, "end");
    }
}

// "x ", "ab " fit the first line; the link goes on with "cd" on the second.
TEST_F(RichTextTest, ALinkThatWrapsGivesTwoSpansWithTheSameLinkNumber)
{
    const std::vector<uint32_t> colors = lay_out("x <qst=7>ab cd</> e", 0.55f);
    const float second = kBaseline - 0.09f;
    EXPECT_EQ(colors, (std::vector<uint32_t>{kBlack, kBlack, kBlue, kBlue, kBlue, kBlue, kBlue, kBlack, kBlack}));
    ASSERT_EQ(m_spans.paired_count(), 2);
    EXPECT_EQ(m_spans.links, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(m_spans.kinds, (std::vector<int32_t>{4, 4}));
    EXPECT_EQ(m_spans.ids, (std::vector<int32_t>{7, 7}));
    expect_point(m_spans.starts[0], 0.2f, kBaseline, 0.3f, "first start");
    expect_point(m_spans.ends[0], 0.5f, kBaseline + kLineTop, 0.0f, "first end, at the line's end");
    expect_point(m_spans.starts[1], 0.0f, second, 0.3f, "second start, at the line's first glyph");
    expect_point(m_spans.ends[1], 0.2f, second + kLineTop, 0.0f, "second end");
}

TEST_F(RichTextTest, LinksAreNumberedInOrderAndOnlyTheHighlightedOneIsRed)
{
    struct Case {
        const char* tag;
        int32_t kind;
        int32_t id;
    };
    const Case kinds[] = {{"<trp=3>", 1, 3}, {"<fac=12>", 2, 12}, {"<p=40>", 3, 40}, {"<qst=2>", 4, 2},
                          {"<ip=9>", 5, 9},  {"<zz=4>", -1, 4},   {"<abc>", -1, 0}};
    for (const Case& c : kinds) {
        lay_out((std::string(c.tag) + "a</>").c_str(), 1.0f);
        ASSERT_EQ(m_spans.paired_count(), 1) << c.tag;
        EXPECT_EQ(m_spans.kinds[0], c.kind) << c.tag;
        EXPECT_EQ(m_spans.ids[0], c.id) << c.tag;
    }
    const std::vector<uint32_t> colors = lay_out("<trp=1>a</>b<fac=2>c</>", 1.0f, 1);
    EXPECT_EQ(colors, (std::vector<uint32_t>{kBlue, kBlack, kRed}));
    EXPECT_EQ(m_spans.links, (std::vector<int32_t>{0, 1}));
}

// A quest tag that never closes: every later glyph is blue and every line
// gets its span, started at its first glyph even after a tab.
TEST_F(RichTextTest, AnOpenLinkRunsToTheEndOfTheText)
{
    const std::vector<uint32_t> colors = lay_out("<qst=12>ab\n\tcd\nef", 1.0f);
    EXPECT_EQ(colors, std::vector<uint32_t>(6, kBlue));
    ASSERT_EQ(m_spans.paired_count(), 3);
    EXPECT_EQ(m_spans.links, (std::vector<int32_t>{0, 0, 0}));
    EXPECT_EQ(m_spans.ids, (std::vector<int32_t>{12, 12, 12}));
    EXPECT_NEAR(m_spans.starts[1].x, 0.2f, 1e-5f);  // after the tab: a quarter texture unit
    // A tag that never closes draws nothing after it.
    EXPECT_EQ(lay_out("ab<c", 1.0f).size(), 2u);
    EXPECT_EQ(m_spans.paired_count(), 0);
}

TEST_F(RichTextTest, ColourTagsAndTheBackgroundCopyNeedTheBackgroundOption)
{
    EXPECT_EQ(lay_out("a<c=0xff00>b", 1.0f), (std::vector<uint32_t>{kBlack, kBlack}));
    EXPECT_EQ(m_holder->lod_lists[0].size(), 1u);
    EXPECT_EQ(lay_out("a<c=0xff00>b", 1.0f, -1, true), (std::vector<uint32_t>{kBlack, 0xFF00FF00}));
    ASSERT_EQ(m_holder->lod_lists[0].size(), 2u);
    const resources::Mesh& background = *m_holder->lod_lists[0][1];
    EXPECT_EQ(background.get_vertices().size(), m_holder->lod_lists[0][0]->get_vertices().size());
}

}  // namespace

}  // namespace zyn::ui
