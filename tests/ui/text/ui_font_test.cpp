// The font description: glyph boxes and advances in texture units, the
// metrics a reload keeps or resets, the order in which the files are tried,
// the refusal of impossible numbers with the file named, and the game
// folder's own font covering every character of its languages.

#include "ui/text/ui_font.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/files/current_module.h"
#include "core/log/log.h"
#include "core/text/engine_string.h"
#include "support/file_text.h"
#include "support/source_dir.h"
#include "ui/ui_fixture.h"

namespace zyn::ui {

namespace {

using zyn::ui::Glyph;
using zyn::ui::UiFont;

class UiFontTest : public UiTest {
protected:
    bool read(UiFont& font, const std::string& text, float scale = 1.0f)
    {
        return font.read_description(text.data(), text.size(), "Data\\font_data.xml", scale);
    }
};

TEST_F(UiFontTest, GlyphBoxesAreWidenedAndCountedInTextureUnits)
{
    UiFont font;
    ASSERT_TRUE(
        read(font, "<f padding=\"2\" width=\"256\" height=\"128\" font_size=\"32\" font_scale=\"150\" "
                   "line_spacing=\"90\"><FontDetails>"
                   "<g code=\"65\" u=\"10\" v=\"20\" w=\"30\" h=\"50\" preshift=\"3\" yadjust=\"25\" postshift=\"18\"/>"
                   "<g code=\"66\" u=\"40\"/>"
                   "<g u=\"1\"/>"
                   "<g code=\"8364\" u=\"60\" v=\"4\" w=\"70\" h=\"20\" preshift=\"1\" yadjust=\"12\" postshift=\"9\"/>"
                   "<g code=\"65\" u=\"12\" v=\"20\" w=\"30\" h=\"50\" preshift=\"3\" yadjust=\"25\" postshift=\"18\"/>"
                   "</FontDetails></f>"));
    EXPECT_EQ(font.texture_width, 256);
    EXPECT_EQ(font.texture_height, 128);
    EXPECT_EQ(font.cell_pixels, 32);
    EXPECT_FLOAT_EQ(font.cell_u, 32.0f / 256.0f);
    EXPECT_FLOAT_EQ(font.cell_v, 32.0f / 128.0f);
    EXPECT_FLOAT_EQ(font.scale_factor, 1.5f);
    EXPECT_FLOAT_EQ(font.line_factor, 0.9f);

    const Glyph& a = font.get_glyph('A');  // the later element of the same code replaced the first
    EXPECT_FLOAT_EQ(a.left_u, 8.0f / 256.0f);
    EXPECT_FLOAT_EQ(a.top_v, (128.0f - 20.0f + 4.0f) / 128.0f);
    EXPECT_FLOAT_EQ(a.right_u, (30.0f - 2.0f + 6.0f) / 256.0f);
    EXPECT_FLOAT_EQ(a.bottom_v, (128.0f - 50.0f + 2.0f - 6.0f) / 128.0f);
    EXPECT_FLOAT_EQ(a.preshift, -1.0f / 256.0f);
    EXPECT_FLOAT_EQ(a.yadjust, 29.0f / 128.0f);
    EXPECT_FLOAT_EQ(a.postshift, 22.0f / 256.0f);
    // Missing attributes stay 0, not the formula's value for 0.
    const Glyph& b = font.get_glyph('B');
    EXPECT_FLOAT_EQ(b.left_u, 36.0f / 256.0f);
    EXPECT_EQ(b.top_v, 0.0f);
    EXPECT_EQ(b.postshift, 0.0f);
    // Codes of 512 and above live in the map; a missing one reads as the zero glyph and is not added.
    EXPECT_EQ(font.extra_glyphs.size(), 1u);
    EXPECT_FLOAT_EQ(font.get_glyph(8364).postshift, 13.0f / 256.0f);
    EXPECT_EQ(font.get_glyph(9000).postshift, 0.0f);
    EXPECT_EQ(font.extra_glyphs.size(), 1u);
}

TEST_F(UiFontTest, AReloadResetsGlyphsAndLineSpacingButKeepsSizes)
{
    UiFont font;
    ASSERT_TRUE(read(font,
                     "<f font_size=\"40\" font_scale=\"80\" line_spacing=\"120\"><FontDetails>"
                     "<g code=\"97\" u=\"4\" postshift=\"10\"/></FontDetails></f>",
                     0.5f));
    EXPECT_EQ(font.cell_pixels, 80);  // font_size / fScale
    ASSERT_TRUE(read(font, "<f width=\"1024\"/>"));
    EXPECT_EQ(font.font_size, 40);
    EXPECT_EQ(font.font_scale, 80);
    EXPECT_FLOAT_EQ(font.line_factor, 1.0f);
    EXPECT_EQ(font.get_glyph('a').postshift, 0.0f);
    EXPECT_FLOAT_EQ(font.cell_u, 40.0f / 1024.0f);
    // A document without any element: glyphs zero, the cell back at 75.
    ASSERT_TRUE(read(font, "<?xml version=\"1.0\"?><!-- nothing -->"));
    EXPECT_EQ(font.cell_pixels, 75);
}

// Negative or huge numbers: the whole description is refused when its
// sizes are, a glyph is skipped when its code or box is; the log names the file.
TEST_F(UiFontTest, ImpossibleNumbersAreRefusedWithTheFileNamed)
{
    struct Case {
        const char* text;
        bool accepted;
        const char* logged;
    };
    const Case cases[] = {
        {"<f width=\"-512\"/>", false, "Data\\font_data.xml: font width=\"-512\" refused"},
        {"<f height=\"0\"/>", false, "Data\\font_data.xml: font height=\"0\" refused"},
        {"<f width=\"99999999999999999999\"/>", false, "font width=\"99999999999999999999\" refused"},
        {"<f font_size=\"-3\"/>", false, "font font_size=\"-3\" refused"},
        {"<f font_size=\"1000000\"/>", false, "font font_size=\"1000000\" refused"},
        {"<f line_spacing=\"0\"/>", false, "font line_spacing=\"0\" refused"},
        {"<f padding=\"twelve\"/>", false, "font padding=\"twelve\" refused"},
        {"<f><FontDetails><g code=\"-5\" u=\"4\"/><g code=\"99\" u=\"8\"/></FontDetails></f>", true,
         "Data\\font_data.xml: glyph code=\"-5\" refused"},
        {"<f><FontDetails><g code=\"2000000000\" u=\"4\"/><g code=\"99\" u=\"8\"/></FontDetails></f>", true,
         "glyph code=\"2000000000\" refused"},
        {"<f><FontDetails><g code=\"98\" u=\"-40\"/><g code=\"99\" u=\"8\"/></FontDetails></f>", true,
         "glyph u=\"-40\" refused"},
        {"<f><FontDetails><g code=\"98\" w=\"70000\"/><g code=\"99\" u=\"8\"/></FontDetails></f>", true,
         "glyph w=\"70000\" refused"},
    };
    for (const Case& c : cases) {
        UiFont font;
        font.cell_pixels = 12;  // a refused description changes nothing
        m_log.clear();
        EXPECT_EQ(read(font, c.text), c.accepted) << c.text;
        bool found = false;
        for (const std::string& line : m_log.lines())
            found = found || line.find(c.logged) != std::string::npos;
        EXPECT_TRUE(found) << c.text;
        if (!c.accepted) {
            EXPECT_EQ(font.cell_pixels, 12) << c.text;
        } else {
            EXPECT_EQ(font.get_glyph('b').left_u, 0.0f) << c.text;
            EXPECT_FLOAT_EQ(font.get_glyph('c').left_u, 4.0f / 512.0f) << c.text;
            EXPECT_TRUE(font.extra_glyphs.empty()) << c.text;
        }
    }
}

// The module's language description first, then the module's default, then
// the game folder's language and default descriptions.
TEST_F(UiFontTest, LoadTakesTheFirstDescriptionThatParses)
{
    core::ModuleSelection saved = core::module_selection();
    core::module_selection().module_path = core::EngineString("Modules\\Mod\\");
    const auto describe = [](int size) { return "<f font_size=\"" + std::to_string(size) + "\"/>"; };
    m_home.write_file("Data/font_data.xml", describe(11));
    m_home.write_file("Data/languages/de/font_data.xml", describe(12));
    m_home.write_file("Modules/Mod/Data/font_data.xml", describe(13));
    m_home.write_file("Modules/Mod/Data/languages/de/font_data.xml", "<f font_size=");  // does not parse
    const core::EngineString language("Data\\languages\\de\\font_data.xml"), fallback("Data\\font_data.xml");
    UiFont font;
    font.load(language, fallback, 1.0f);
    EXPECT_EQ(font.cell_pixels, 13);
    std::filesystem::remove(m_home.path() + "/Modules/Mod/Data/font_data.xml");
    font.load(language, fallback, 1.0f);
    EXPECT_EQ(font.cell_pixels, 12);
    font.load(core::EngineString(), fallback, 1.0f);
    EXPECT_EQ(font.cell_pixels, 11);
    core::module_selection() = saved;
}

TEST_F(UiFontTest, NoFontFileEndsTheProgram)
{
    core::close_log();  // no logger thread in the forked child
    UiFont font;
    EXPECT_EXIT(font.load(core::EngineString("Data\\languages\\xx\\font_data.xml"),
                          core::EngineString("Data\\font_data.xml"), 1.0f),
                ::testing::ExitedWithCode(core::kFatalErrorExitCode), "Unable To Load Font File!");
}

TEST_F(UiFontTest, MeasuringSkipsTagsAndStopsTabsAtTenthsOfFour)
{
    const std::unique_ptr<UiFont> font = make_fixture_font();
    struct Case {
        const char* text;
        float width;  // texture units
    };
    const Case cases[] = {
        {"abc", 0.375f},          {"a<c=0xff0000>b</c>c", 0.375f},  // tags add nothing
        {"a<img=icon>b", 0.25f},                                    // icons add nothing here
        {"a\tb", 0.525f},                                           // trunc(4 * 0.125) / 4 + 0.4, then b
        {"\xe2\x82\xac", 0.125f},                                   // U+20AC from the map
        {"a<unclosed b", 0.125f},
    };
    for (const Case& c : cases) {
        int32_t codes[core::EngineString::kMaxDecodedChars];
        const int32_t count = core::EngineString(c.text).decode_utf8(codes);
        EXPECT_NEAR(font->measure_range(codes, count, 0, count), c.width, 1e-6f) << c.text;
    }
    EXPECT_NEAR(font->text_width(core::EngineString("ab"), core::Vec2(0.1f, 0.1f)), 0.2f * 1.001f, 1e-6f);
}

// Every character of the game folder's and the Sample module's language
// files has a glyph with an advance in the shipped font, read by the real loader.
TEST_F(UiFontTest, TheShippedFontCoversTheGameFoldersLanguages)
{
    const std::string game = test_support::source_dir() + "/game";
    UiFont font;
    const std::string description = game + "/Data/font_data.xml";
    font.load(core::EngineString(), core::EngineString(description.c_str()), 1.0f);
    EXPECT_EQ(font.texture_width, 512);
    EXPECT_EQ(font.cell_pixels, 40);
    int32_t checked = 0;
    for (const std::string& folder : {game + "/languages", game + "/Modules/Sample/languages"}) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (!entry.is_regular_file())
                continue;
            const std::string text = test_support::read_file_text(entry.path().string());
            int32_t codes[core::EngineString::kMaxDecodedChars];
            const int32_t count = core::EngineString(text.c_str()).decode_utf8(codes);
            for (int32_t i = 0; i < count; ++i) {
                if (codes[i] == '\n' || codes[i] == '\r' || codes[i] == '\t')
                    continue;
                const Glyph& glyph = font.get_glyph(codes[i]);
                EXPECT_GT(glyph.preshift + glyph.postshift, 0.0f)
                    << "U+" << std::hex << codes[i] << " of " << entry.path().string();
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 500);
}

}  // namespace

}  // namespace zyn::ui
