// The factories of labels, images and buttons: the no-geometry sentinel
// reads the layout keys of "<parent>_<name>", other values are explicit;
// texts by key; meshes copied from the resource manager (a missing one
// warned about once and replaced); and the two-state button's text fitting.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "config/game_variables.h"
#include "core/math/vec3.h"
#include "core/text/language_table.h"
#include "resources/meshes/mesh.h"
#include "resources/resource_manager.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_factory_fixture.h"
#include "ui/ui_flags.h"
#include "ui/widget_container.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/widget_factories.h"

namespace zyn::ui {

namespace {

using namespace zyn::ui;

// Absolute, not relative: the sizes compared with it stay below 1, where neighbouring floats are
// at most about 6e-8 apart, so a few roundings in a product still pass. The two checks with the
// factors 23.148148 and 35 use 1e-5 instead.
constexpr float kWidgetFactoriesTolerance = 1e-6f;

using WidgetFactoriesTest = UiFactoryTest;

TEST_F(WidgetFactoriesTest, TheSentinelReadsTheLayoutAndAnyOtherValueIsExplicit)
{
    // The keys join the parent's name, the widget's name and the property, so the label below has
    // to be created as "label" for these three values to reach it.
    config::game_variables()["screen_label_position_x"] = "0.25";
    config::game_variables()["screen_label_position_y"] = "0.5";
    config::game_variables()["screen_label_text_size_x"] = "0.03";
    struct Case {
        core::Vec2 at;
        float t;
        core::Vec2 position;
        float scale;
        uint32_t flags;
    };
    // The second row shows that a position of -1, -1 is not enough for the sentinel: with a t of
    // 0.5 it is taken literally, and the label really sits at -1, -1. The text size has to be 0 as
    // well before the layout is read.
    const Case cases[] = {
        {core::Vec2(-1.0f, -1.0f), 0.0f, core::Vec2(0.25f, 0.5f), 0.03f, kDefaultTextFlags},
        {core::Vec2(-1.0f, -1.0f), 0.5f, core::Vec2(-1.0f, -1.0f), 0.5f, kTextFitExtent},
        {core::Vec2(0.1f, 0.2f), 0.02f, core::Vec2(0.1f, 0.2f), 0.02f, kTextFitExtent},
    };
    for (const Case& c : cases) {
        Widget& label = create_text_widget(*parent, core::EngineString("label"), core::EngineString("abc"), c.at.x,
                                           c.at.y, c.t);
        EXPECT_EQ(label.parent, parent.get());
        EXPECT_EQ(label.relative_position, c.position) << c.t;
        EXPECT_FLOAT_EQ(label.text_scale.x, c.scale) << c.t;
        // kTextAutoOffset is masked out of both sides, so the rows compare the remaining flags and
        // hold whether or not a factory adds that bit.
        EXPECT_EQ(label.text_flags & ~kTextAutoOffset, c.flags & ~kTextAutoOffset) << c.t;
    }
    // The layout does not set the explicit branch's highlight colour.
    config::game_variables()["screen_button_position_x"] = "0.3";
    // Both buttons share parent, name and text, so the differing colours can come only from the
    // sentinel arguments against the explicit ones.
    ImageButton& from_layout = create_image_button(*parent, core::EngineString("button"), core::EngineString("x"),
                                                   -1.0f, -1.0f, 0.0f);
    ImageButton& explicit_one = create_image_button(*parent, core::EngineString("button"), core::EngineString("x"),
                                                    0.1f, 0.1f, 0.02f);
    EXPECT_EQ(from_layout.highlight_color, 0xFF000000u);
    EXPECT_EQ(explicit_one.highlight_color, 0xFF007700u);
}

TEST_F(WidgetFactoriesTest, TextsBeginningUiAreShownAsTheirMessages)
{
    const std::filesystem::path folder = std::filesystem::path(m_home.path()) / "languages" / "en";
    // An ofstream does not create missing folders; without this the write below would fail
    // silently and "ui_leave" would have no message to find.
    std::filesystem::create_directories(folder);
    // The stream is a temporary that closes at the end of the statement, so the line is on disk
    // before the table loads it. A row is the key, a bar and the message.
    std::ofstream(folder / "ui.csv") << "ui_leave|Leave\n";
    // The code equals the name of the folder made above and is set before the load, so that the
    // load can pick that folder.
    core::language_table().set_language_code(core::EngineString("en"));
    // The load is given the root above "languages", with a slash at its end, and not the language
    // folder itself.
    core::language_table().load_language_files(core::EngineString((m_home.path() + "/").c_str()));
    struct Case {
        const char* text;
        std::string shown;
    };
    // The prefix is the lower-case "ui_" with its underscore: "UI_leave" and the bare "ui" come
    // out unchanged. For a key without a message the label has to show whatever localize() gives,
    // so that row takes its expectation from the table.
    const Case cases[] = {
        {"ui_leave", "Leave"},
        {"UI_leave", "UI_leave"},
        {"ui", "ui"},
        {"plain", "plain"},
        {"ui_missing", std::string(core::localize(core::EngineString("ui_missing")).c_str())},
    };
    for (const Case& c : cases) {
        Widget& label = create_text_widget(*parent, core::EngineString("l"), core::EngineString(c.text), 0.1f, 0.1f,
                                           0.02f);
        EXPECT_EQ(std::string(label.get_text().c_str()), c.shown) << c.text;
    }
    // Keeps the last row meaningful: if localize() returned an unknown key as it is, a label that
    // skipped the lookup would pass too.
    EXPECT_NE(cases[4].shown, "ui_missing");
    // Plain texts are never looked up.
    ImageButton& button = create_short_button(*parent, core::EngineString("ui_leave"), 0.1f, 0.1f, 0.03f);
    EXPECT_EQ(button.get_text(), core::EngineString("ui_leave"));
}

// h 0.03, aspect 3: the text scale 0.0195 while 0.39 x the scale per
// character fits into 0.09 less 0.085 x 0.03 / 0.072; a longer text's
// estimate fits exactly.
TEST_F(WidgetFactoriesTest, ATwoStateButtonShrinksALongTextToFitItsFace)
{
    add_mesh("short_button", 0.216f, 0.072f);
    add_mesh("short_button_down", 0.216f, 0.072f);
    // The face is 3 x 0.03 = 0.09 wide. The part kept free is 0.085 scaled like the mesh, by 0.03
    // / 0.072, or about 0.0354, which leaves about 0.0546 for the text.
    const float available = 0.09f - 0.085f * 0.03f / 0.072f;
    // One text on each side of the limit. "abc" is estimated at 3 x 0.0195 x 0.39 = 0.0228 and
    // keeps its scale; the 20 characters come to 0.1521 and shrink to 0.0195 x 0.0546 / 0.1521,
    // about 0.0070.
    for (const char* text : {"abc", "abcdefabcdefabcdefab"}) {
        ImageButton& button = create_short_button(*parent, core::EngineString(text), 0.1f, 0.2f, 0.03f);
        // The width is estimated from the number of characters, not from the glyphs, so two texts
        // of equal length get the same scale.
        const float estimate = static_cast<float>(std::string(text).size()) * 0.0195f * 0.39f;
        const float expected = estimate > available ? 0.0195f * available / estimate : 0.0195f;
        EXPECT_NEAR(button.text_scale.x, expected, kWidgetFactoriesTolerance) << text;
        // The offset follows the final scale, so it has to be worked out after the shrinking:
        // 0.015 is half the height, giving 0.00915 for "abc" and about 0.0129 for the long text.
        EXPECT_NEAR(button.text_offset.y, 0.015f - 0.3f * expected, kWidgetFactoriesTolerance) << text;
        EXPECT_NEAR(button.extent_max.x, 0.09f, kWidgetFactoriesTolerance);
        EXPECT_EQ(button.highlight_color, 0xFF007700u);
        // The meshes made for 0.072 scaled to the height.
        EXPECT_NEAR(mesh_size(button.mesh(kButtonUpSlot)).y, 0.03f, kWidgetFactoriesTolerance) << text;
        EXPECT_NEAR(mesh_size(button.mesh(kButtonDownSlot)).x, 0.09f, kWidgetFactoriesTolerance) << text;
    }
}

TEST_F(WidgetFactoriesTest, MeshesAreFittedOrKeptAtTheirOwnSize)
{
    // "track" is the mesh expected in place of a missing one further down, so it has to exist
    // before a missing name is asked for.
    add_mesh("track", 0.01f, 0.01f);
    add_mesh("picture", 0.3f, 0.2f);
    // The layout gives no size: the mesh at its own size.
    config::game_variables()["screen_image_position_x"] = "0.4";
    // With the sentinel, the zero width and height are not a size to fit to; the picture keeps its
    // 0.3 x 0.2.
    Widget& as_is = create_image_widget(*parent, core::EngineString("image"), core::EngineString("picture"), -1.0f,
                                        -1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(mesh_size(as_is.mesh(0)).x, 0.3f, kWidgetFactoriesTolerance);
    EXPECT_NEAR(as_is.relative_position.x, 0.4f, kWidgetFactoriesTolerance);
    // Each axis is scaled on its own, here by 0.1 / 0.3 and 0.05 / 0.2, so the picture's
    // proportions are not kept.
    Widget& fitted = create_image_widget(*parent, core::EngineString("image"), core::EngineString("picture"), 0.1f,
                                         0.1f, 0.1f, 0.05f);
    EXPECT_NEAR(mesh_size(fitted.mesh(0)).x, 0.1f, kWidgetFactoriesTolerance);
    EXPECT_NEAR(mesh_size(fitted.mesh(0)).y, 0.05f, kWidgetFactoriesTolerance);
    // Each widget owns its copy.
    EXPECT_NE(as_is.mesh(0), fitted.mesh(0));

    // A missing mesh: warned about once (a name of this test's own, since the
    // warning is once per process), the default mesh in its place.
    m_log.clear();
    // The same missing name is asked for twice, so that the count of one below shows the second
    // request staying silent while still getting a mesh.
    for (int i = 0; i < 2; ++i) {
        Widget& missing = create_image_widget(*parent, core::EngineString("image"),
                                              core::EngineString("factories_test_missing"), 0.1f, 0.1f, 0.1f, 0.05f);
        // An assertion that ends the test, because the next line reads through the pointer.
        ASSERT_NE(missing.mesh(0), nullptr);
        // The copy keeps the name of the mesh it was made from, not the name asked for; tests can
        // therefore tell a replacement from a mesh that was found.
        EXPECT_EQ(missing.mesh(0)->name, core::EngineString("track"));
    }
    // Each log line containing the message adds 1 through the bool, so lines about other meshes do
    // not disturb the count.
    int warnings = 0;
    for (const std::string& line : m_log.lines())
        warnings += line.find("Unable to find mesh factories_test_missing") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    // The small arrows (their meshes missing here) sit at y 0.7 s pointing up, else at 0.
    for (bool up : {true, false}) {
        // The last argument is the s of the comment above: 0.7 x 0.05 = 0.035 for the arrow
        // pointing up. The width is 0.6 x 0.05 = 0.03 in both directions.
        ImageButton& arrow = create_small_arrow_button(*parent, up, 0.5f, 0.05f);
        ASSERT_NE(arrow.mesh(kButtonUpSlot), nullptr);
        EXPECT_NEAR(arrow.relative_position.y, up ? 0.035f : 0.0f, kWidgetFactoriesTolerance);
        EXPECT_NEAR(arrow.extent_max.x, 0.03f, kWidgetFactoriesTolerance);
    }
}

// The text buttons size their meshes and faces from the text scale.
TEST_F(WidgetFactoriesTest, TextButtonFacesFollowTheTextScale)
{
    add_mesh("medium_button", 0.1f, 0.03f);
    add_mesh("medium_button_down", 0.1f, 0.03f);
    TextButton& button = create_medium_text_button(*parent, core::EngineString("ok"), core::EngineString("abc"), 0.2f,
                                                   0.3f, 0.02f);
    EXPECT_EQ(button.get_kind(), 10);
    // The face depends on the text scale alone: 0.02 x 6.1666665 is about 0.1233 wide, whatever
    // the size of the mesh.
    EXPECT_NEAR(button.extent_max.x, 0.02f * 6.1666665f, kWidgetFactoriesTolerance);
    EXPECT_NEAR(button.extent_max.y, 0.02f * 1.6666666f, kWidgetFactoriesTolerance);
    // The mesh is multiplied by a factor and not fitted to the face: 0.02 x 23.148148 is about
    // 0.463, which turns the 0.1 wide mesh into about 0.0463. A mesh of another size would come
    // out at another size.
    EXPECT_NEAR(mesh_size(button.mesh(kButtonUpSlot)).x, 0.1f * 0.02f * 23.148148f, 1e-5f);
    EXPECT_EQ(button.highlight_color, 0xFF007700u);
    EXPECT_EQ(button.get_text(), core::EngineString("abc"));
}

// Each two-state button's face and the meshes it names; the arrows add their
// highlight, scaled like the rest.
TEST_F(WidgetFactoriesTest, TheTwoStateButtonsUseTheirOwnMeshesAndFaces)
{
    struct Case {
        const char* up;
        const char* down;
        const char* highlight;  // null: none
        float width;            // at h 0.036
        // A plain function pointer, which the lambdas convert to because they capture nothing. It
        // gives factories with different parameter lists one common call.
        ImageButton& (*make)(WidgetContainer&);
    };
    // The medium, longer and restore buttons bring their own proportion of width to height, while
    // the dialog, party member and arrow factories are passed it, as 5, 2 and 1. Each face is that
    // proportion times 0.036, for example 0.1332 for the medium button.
    const Case cases[] = {
        {"medium_button", "medium_button_down", nullptr, 0.036f * 3.7f,
         [](WidgetContainer& p) -> ImageButton& {
             return create_medium_button(p, core::EngineString("a"), 0, 0, 0.036f);
         }},
        {"longer_button", "longer_button_down", nullptr, 0.036f * 9.7f,
         [](WidgetContainer& p) -> ImageButton& {
             return create_longer_button(p, core::EngineString("a"), 0, 0, 0.036f);
         }},
        {"restore_game_panel", "restore_game_panel_down", nullptr, 0.036f * 1.5544f,
         [](WidgetContainer& p) -> ImageButton& {
             return create_restore_game_button(p, core::EngineString("a"), 0, 0, 0.036f, 0.072f);
         }},
        {"dlg_button", "dlg_button_down", nullptr, 0.036f * 5.0f,
         [](WidgetContainer& p) -> ImageButton& {
             return create_dialog_button(p, core::EngineString("a"), 0, 0, 0.036f, 5.0f, 0.072f);
         }},
        {"party_member_button", "party_member_button_pressed", nullptr, 0.036f * 2.0f,
         [](WidgetContainer& p) -> ImageButton& {
             return create_party_member_button(p, core::EngineString("a"), 0, 0, 0.036f, 2.0f, 0.072f);
         }},
        {"right_arrow", "right_arrow_down", "right_arrow_hl", 0.036f,
         [](WidgetContainer& p) -> ImageButton& { return create_right_arrow_button(p, 0, 0, 0.036f, 1.0f, 0.072f); }},
        {"left_arrow", "left_arrow_down", "left_arrow_hl", 0.036f,
         [](WidgetContainer& p) -> ImageButton& { return create_left_arrow_button(p, 0, 0, 0.036f, 1.0f, 0.072f); }},
    };
    for (const Case& c : cases) {
        add_mesh(c.up, 0.144f, 0.072f);
        add_mesh(c.down, 0.144f, 0.072f);
        if (c.highlight)
            add_mesh(c.highlight, 0.144f, 0.072f);
        ImageButton& button = c.make(*parent);
        EXPECT_NEAR(button.extent_max.x, c.width, kWidgetFactoriesTolerance) << c.up;
        EXPECT_NEAR(button.extent_max.y, 0.036f, kWidgetFactoriesTolerance) << c.up;
        // The names also show that the meshes were found: a missing one would have been replaced
        // by a mesh with a different name.
        EXPECT_EQ(button.mesh(kButtonUpSlot)->name, core::EngineString(c.up));
        EXPECT_EQ(button.mesh(kButtonDownSlot)->name, core::EngineString(c.down));
        // Each mesh is scaled evenly by 0.036 / 0.072 = 0.5, so 0.144 becomes 0.072 even under the
        // longer button, whose face is 0.3492 wide.
        EXPECT_NEAR(mesh_size(button.mesh(kButtonDownSlot)).x, 0.072f, kWidgetFactoriesTolerance) << c.up;
        if (c.highlight) {
            EXPECT_EQ(button.mesh(kButtonHighlightSlot)->name, core::EngineString(c.highlight));
            EXPECT_NEAR(mesh_size(button.mesh(kButtonHighlightSlot)).y, 0.036f, kWidgetFactoriesTolerance) << c.up;
            EXPECT_TRUE(button.get_text().empty());
        } else {
            // A button without a highlight leaves the slot empty; it does not get the replacement
            // mesh there.
            EXPECT_EQ(button.mesh(kButtonHighlightSlot), nullptr) << c.up;
        }
    }
}

// The order button's face and mesh follow its text scale, also when the
// layout gives the scale.
TEST_F(WidgetFactoriesTest, AnOrderButtonIsSizedByItsTextScale)
{
    add_mesh("mp_ui_order_button", 0.4f, 0.04f);
    // The second row reads its scale from these keys. No colour is set for the button, which is
    // why that row expects a colour other than the explicit one.
    config::game_variables()["screen_order_text_size_x"] = "0.03";
    config::game_variables()["screen_order_text_size_y"] = "0.03";
    struct Case {
        float t;  // 0: from the layout
        float scale;
        uint32_t color;
    };
    for (const Case& c : {Case{0.02f, 0.02f, 0xFFFFFFFFu}, Case{0.0f, 0.03f, 0xFF000000u}}) {
        // A t of 0 also turns both coordinates into -1, since the sentinel needs the three values
        // together.
        Widget& button = create_order_button(*parent, core::EngineString("order"), core::EngineString("Charge"),
                                             c.t == 0.0f ? -1.0f : 0.1f, c.t == 0.0f ? -1.0f : 0.1f, c.t);
        // At scale 0.02 the face is 0.268 x 0.028, at 0.03 it is 0.402 x 0.042.
        EXPECT_NEAR(button.extent_max.x, c.scale * 13.4f, kWidgetFactoriesTolerance) << c.t;
        EXPECT_NEAR(button.extent_max.y, c.scale * 1.4f, kWidgetFactoriesTolerance) << c.t;
        EXPECT_NEAR(button.text_offset.x, c.scale * 0.3f, kWidgetFactoriesTolerance) << c.t;
        // The mesh is scaled by 35 times the text scale, 0.7 in the first row, so the 0.4 wide
        // mesh becomes 0.28, slightly wider than the 0.268 of the face.
        EXPECT_NEAR(mesh_size(button.mesh(0)).x, 0.4f * c.scale * 35.0f, 1e-5f) << c.t;
        EXPECT_EQ(button.color, c.color) << c.t;
    }
}

// The party button's meshes cover a larger rectangle than the face that
// takes clicks; it starts showing its down mesh, the UI's focus untouched.
TEST_F(WidgetFactoriesTest, APartyButtonStartsFocusedWithoutTakingTheFocus)
{
    add_mesh("party_button", 0.1f, 0.1f);
    add_mesh("party_button_down", 0.1f, 0.1f);
    FocusWidget& button = create_party_button(*parent, core::EngineString("party"), core::EngineString("abc"), 0.1f,
                                              0.1f, 0.04f);
    // The widget's own flag is set directly. Going through the UI manager would also have made
    // this button the manager's focus, which has to stay null.
    EXPECT_TRUE(button.focused);
    EXPECT_EQ(ui_manager().focus, nullptr);
    EXPECT_NEAR(button.extent_max.x, 0.522f, kWidgetFactoriesTolerance);
    EXPECT_NEAR(button.extent_max.y, 0.0783f, kWidgetFactoriesTolerance);
    // 0.58 for the mesh against 0.522 for the face: the face is nine tenths as wide, so the rim of
    // the picture lies outside it.
    EXPECT_NEAR(mesh_size(button.mesh(kButtonUpSlot)).x, 0.58f, kWidgetFactoriesTolerance);
    EXPECT_NEAR(button.text_offset.x, 0.054f, kWidgetFactoriesTolerance);
    EXPECT_EQ(button.get_text(), core::EngineString("abc"));
}

}  // namespace

}  // namespace zyn::ui
