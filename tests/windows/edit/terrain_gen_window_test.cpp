// The terrain generator window through the real window stack and UI
// manager: it opens on a 150 m Plain code with three drawn seeds, the
// controls and the code box follow each other both ways, a pasted code the
// region list cannot show leaves the list without a choice, an empty
// clipboard changes nothing, "Generate Terrain" builds the preview's ground
// and "Close" goes back to the window that opened it.

#include "windows/edit/terrain_gen_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/window/clipboard.h"
#include "scene/terrain/terrain_code.h"
#include "scene/scene.h"
#include "scene/terrain/terrain_generator.h"
#include "scene/terrain/terrain_grid.h"
#include "support/window_harness.h"
#include "ui/widgets/check_box.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/focus_widget.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/slider.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::windows {

namespace {

// Takes the main menu's slot and does nothing but count how often it is opened, which shows where
// the Close button leads.
class TerrainGenOpenings final : public ui::GameWindow {
public:
    explicit TerrainGenOpenings(int32_t& count) : m_count(count) {}
    void create() override { ++m_count; }
    [[nodiscard]] bool is_top_level() const override { return true; }

private:
    // Refers to the fixture's counter, so the window has to be deleted before the fixture goes;
    // TearDown sees to that.
    int32_t& m_count;
};

class TerrainGenWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui::WindowStack& stack = ui::window_stack();
        stack.register_window(ui::WindowId::terrain_generator, std::make_unique<TerrainGenWindow>());
        stack.register_window(ui::WindowId::main_menu, std::make_unique<TerrainGenOpenings>(menu_openings));
        // The generator and its code are shared by the whole program. The code is kept here and
        // put back in TearDown, so tests run later see no trace of this one.
        m_saved_code = scene::terrain_generator().code;
        (void)platform::set_clipboard_text("");
    }
    void TearDown() override
    {
        harness.stack().delete_game_windows();
        scene::terrain_generator().code = m_saved_code;
        (void)platform::set_clipboard_text("");
    }
    TerrainGenWindow& open()
    {
        ui::GameWindow* window = ui::window_stack().window(ui::WindowId::terrain_generator);
        // Set before the switch, as an opener would do; the Close button goes to this slot.
        window->next_window = ui::window_slot(ui::WindowId::main_menu);
        harness.switch_to(ui::WindowId::terrain_generator);
        // One frame is run so that the widgets are laid out before a test reads or clicks them.
        harness.frame();
        // The cast to a reference throws if another type of window sits in the slot, so the test
        // stops there.
        return dynamic_cast<TerrainGenWindow&>(*window);
    }
    void click(ui::Widget& widget)
    {
        // A widget whose extents give it no height could not be hit by a click, so it gets a
        // height of 0.03 first. With its lower edge at 0 the click then lands at 0.015.
        if (widget.extent_max.y <= widget.extent_min.y)
            widget.set_extent(core::Vec2(widget.extent_max.x, 0.03f));
        harness.click(widget.position + (widget.extent_min + widget.extent_max) * 0.5f);
    }
    // Returns a string of its own, because the text made by to_text() is gone once the statement
    // ends.
    static std::string code_text() { return scene::terrain_generator().code.to_text().c_str(); }

    int32_t menu_openings = 0;
    test_support::WindowHarness harness;

private:
    scene::TerrainCode m_saved_code;
};

}  // namespace

TEST_F(TerrainGenWindowTest, ItOpensOnAPlainCodeOfOneHundredAndFiftyMetresWithThreeDrawnSeeds)
{
    TerrainGenWindow& window = open();
    const scene::TerrainCode& code = scene::terrain_generator().code;
    EXPECT_EQ(code.size_x(), 150);
    EXPECT_EQ(code.size_y(), 150);
    EXPECT_EQ(code.hill_height(), 100);
    EXPECT_EQ(code.valley(), 50);
    EXPECT_EQ(code.ruggedness(), 30);
    EXPECT_EQ(code.vegetation(), 80);
    EXPECT_EQ(code.region_type(), static_cast<int32_t>(scene::TerrainRegion::kPlain));
    EXPECT_EQ(code.polygon_size(), 0);
    for (int32_t i = 0; i < TerrainGenWindow::kSeedCount; ++i) {
        EXPECT_LT(window.fields.seeds[i], kTerrainSeedRange);
        EXPECT_STREQ(window.seed_boxes[i]->get_text().c_str(), std::to_string(window.fields.seeds[i]).c_str());
    }
    // Seed 0 belongs to the terrain and seed 2 to the flora; seed 1 is the river's, which the next
    // test checks after drawing it anew.
    EXPECT_EQ(code.terrain_seed(), window.fields.seeds[0]);
    EXPECT_EQ(code.flora_seed(), window.fields.seeds[2]);
    EXPECT_EQ(window.code_box->get_text().c_str(), code_text());
    EXPECT_STREQ(window.region_list->get_text().c_str(), "Plain");
    // A size slider covers 140 to 840 metres, a span of 700, so 150 metres stand at (150 - 140) /
    // 700.
    EXPECT_FLOAT_EQ(window.sliders[0]->get_float_value(), 10.0f / 700.0f);
    EXPECT_STREQ(window.switch_labels[0]->get_text().c_str(), "Disabled");
}

TEST_F(TerrainGenWindowTest, ControlsWriteTheCodeAndASwitchItsLabel)
{
    TerrainGenWindow& window = open();
    ui::Slider& size_x = *window.sliders[0];
    if (size_x.extent_max.y <= size_x.extent_min.y)
        size_x.set_extent(core::Vec2(size_x.extent_max.x, 0.03f));
    // Clicks just inside the right edge, as a point on the edge itself might miss the slider. The
    // value still has to come out as exactly 1, which gives 140 + 700 = 840 metres.
    harness.click(size_x.position + core::Vec2(size_x.extent_max.x - 0.001f, size_x.extent_max.y * 0.5f));
    ASSERT_FLOAT_EQ(size_x.get_float_value(), 1.0f);
    EXPECT_EQ(scene::terrain_generator().code.size_x(), 840) << "a size slider at its end";
    EXPECT_EQ(window.code_box->get_text().c_str(), code_text());

    ASSERT_NE(window.switches[0]->box, nullptr);
    // The click goes to the box inside the switch, not to the middle of the whole switch.
    click(*window.switches[0]->box);
    EXPECT_TRUE(scene::terrain_generator().code.place_river());
    EXPECT_STREQ(window.switch_labels[0]->get_text().c_str(), "Enabled");

    click(*window.randomize_buttons[1]);
    EXPECT_EQ(scene::terrain_generator().code.river_seed(), window.fields.seeds[1]);
    EXPECT_STREQ(window.seed_boxes[1]->get_text().c_str(), std::to_string(window.fields.seeds[1]).c_str());
}

TEST_F(TerrainGenWindowTest, PastingAMountainCodeLeavesTheRegionListEmptyAndAnEmptyClipboardChangesNothing)
{
    TerrainGenWindow& window = open();
    const std::string before = code_text();
    // SetUp emptied the clipboard, so this paste has nothing to read and the code has to stay as
    // it was.
    click(*window.paste_button);
    EXPECT_EQ(code_text(), before) << "an empty clipboard";

    // Differs from the opening code in region, both sizes and the first seed, so a field that the
    // paste did not carry over shows up.
    scene::TerrainCode mountain;
    mountain.set_region_type(static_cast<int32_t>(scene::TerrainRegion::kMountain));
    mountain.set_size_x(300.0f);
    mountain.set_size_y(200.0f);
    mountain.set_seed(0, 1234);
    ASSERT_TRUE(platform::set_clipboard_text(mountain.to_text().c_str()));
    click(*window.paste_button);
    EXPECT_EQ(scene::terrain_generator().code, mountain);
    // -1 means no choice. The code itself keeps its Mountain region, as the comparison above
    // shows; only the list cannot display it.
    EXPECT_EQ(window.region_list->get_int_value(), -1) << "Mountain is not in the list";
    EXPECT_TRUE(window.region_list->get_text().empty());
    EXPECT_FLOAT_EQ(window.fields.size_x, 300.0f);
    EXPECT_STREQ(window.seed_boxes[0]->get_text().c_str(), "1234");
    // On the slider's scale from 140 metres, 300 metres stand at (300 - 140) / 700.
    EXPECT_FLOAT_EQ(window.sliders[0]->get_float_value(), 160.0f / 700.0f);

    // Copying has to return the pasted text unchanged, including the region that the list could
    // not show.
    click(*window.copy_button);
    EXPECT_EQ(platform::get_clipboard_text(), mountain.to_text().c_str());
}

TEST_F(TerrainGenWindowTest, GenerateBuildsTheGroundOfTheCodeAndCloseGoesBack)
{
    TerrainGenWindow& window = open();
    click(*window.generate_button);
    const scene::TerrainGenerator& generator = scene::terrain_generator();
    EXPECT_FLOAT_EQ(generator.cell_size, 2.0f);
    EXPECT_FLOAT_EQ(generator.extent_x, 150.0f);
    ASSERT_NE(window.preview_scene->terrain_grid, nullptr) << "the preview took the ground";
    // The ground of 150 metres is cut into cells of 2 metres: 150 / 2 = 75 along each side.
    EXPECT_EQ(window.preview_scene->terrain_grid->cells_x(), 75);
    EXPECT_EQ(window.preview_scene->terrain_grid->cells_y(), 75);
    // The camera looks at the middle of the ground, 150 / 2 = 75 metres along x; that this equals
    // the number of cells is chance.
    EXPECT_FLOAT_EQ(window.camera_target.x, 75.0f);
    click(*window.close_button);
    // Exactly one opening: the menu was only registered before, and Close switched to it through
    // next_window.
    EXPECT_EQ(menu_openings, 1);
    EXPECT_TRUE(ui::window_stack().is_on_top(ui::WindowId::main_menu));
}

}  // namespace zyn::windows
