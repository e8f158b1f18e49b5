// The map window's panels drawn by the renderer on the OpenGL device (EGL
// offscreen) through the real window stack, over the writer's small test
// map with the Sample's troops: a party's tooltip beside it, and the list
// the map offers over two parties, whose rows the mouse hovers and picks by
// the text the UI font lays out. Each frame is saved as a PNG in the test's
// game folder, and also into the folder ZYN2_UI_PICTURES names when it is
// set, to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/world_map/map_file.h"
#include "campaign/world_map/map_scene_build.h"
#include "campaign/world_map/map_terrain_build.h"
#include "campaign/world_map/world_map.h"
#include "campaign/world_map_cells.h"
#include "core/files/text_file_reader.h"
#include "core/text/language_table.h"
#include "gl_ui/gl_ui_fixture.h"
#include "resources/renderer/shadow_maps.h"
#include "resources/bodies/manifold.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/renderer.h"
#include "resources/renderer/shadow_maps.h"
#include "script/loading/module_record_files.h"
#include "script/records/troop.h"
#include "support/source_dir.h"
#include "support/window_harness.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widgets/scene_view_widget.h"
#include "ui/window_stack/window_stack.h"
#include "windows/map/map_window.h"

namespace zyn::windows {

namespace {

// The fixture puts a small campaign on the test map: two parties, a built map scene and the map
// window, zoomed in and driven through a window harness. The tests move or click the mouse at
// points computed from party positions or from the floating panel's box, then read the tooltip,
// the window's menu state and the main party's orders. A context menu is spread over shared arrays
// of the game: free_camera_values holds the number of rows and the hovered row, map_strings the
// texts and misc_values the value behind each row. The map, the renderer's shadow maps and the
// panels' meshes are global and use the test's resources, so they must be released before the base
// fixture goes.
constexpr uint32_t kMapPanelsScreenWidth = 640;
constexpr uint32_t kMapPanelsScreenHeight = 480;
constexpr int32_t kMapPanelsSpearman = 1;  // trp_sample_spearman
constexpr int32_t kMapPanelsBandit = 5;    // trp_sample_bandit
// A sample counts as changed only when its channel distance is greater than this; a distance of
// exactly 24 is still taken as noise.
constexpr uint32_t kMapPanelsNoiseLevel = 24;

// The whole map goes, its compass and the terrain's materials with it: they
// are the test's resources, which go with it.
void forget_map() { campaign::release_world_map(campaign::world_map_cells()); }

// The parties belong to the game and the fixture keeps only their ids, so party() looks them up
// afresh at each use.
class GlMapPanelsTest : public ui::GlUiTest {
protected:
    GlMapPanelsTest()
    {
        screen_width = kMapPanelsScreenWidth;
        screen_height = kMapPanelsScreenHeight;
    }
    void SetUp() override
    {
        GlUiTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        draw_as_the_game_does();
        ui::ui_manager().build_panel_meshes();
        // The whole language table is copied before it is changed, so that TearDown can put it
        // back for later tests.
        m_saved_language = core::language_table();
        core::language_table().set_language_code(core::EngineString("en"));
        core::language_table().load_language_files(core::EngineString((source_game_folder() + "/").c_str()));
        const std::string sample = source_game_folder() + "/Modules/Sample/";
        script::load_troops_file(core::EngineString(sample.c_str()), core::EngineString("troops.txt"));
        load_test_map();
        // The game has to exist before the first add_party(), which creates its parties through
        // campaign::game().
        campaign::set_game(std::make_unique<campaign::Game>());
        campaign::Game& g = *campaign::game();
        g.reveal_map = 1;
        main_party = add_party({{1, 0, 0}, {12, kMapPanelsSpearman, 0}}, 2.5f, 2.5f, "Your party");
        g.main_party = main_party;
        g.map_flags.party = main_party;
        // Ten bandits, two of them wounded, and three spearmen held as prisoners: the numbers the
        // tooltip test expects to read.
        raiders = add_party({{10, kMapPanelsBandit, 2}, {3, kMapPanelsSpearman, 0, campaign::kPrisonerStack}}, 4.5f,
                            3.5f, "Raiders");
        // Both parties are already in place when the scene is built. One added later needs its map
        // entity created separately, as the party list test does.
        g.build_map_scene();
        m_harness = std::make_unique<test_support::WindowHarness>();
        ui::window_stack().register_window(ui::WindowId::campaign_map, std::make_unique<MapWindow>());
        m_harness->switch_to(ui::WindowId::campaign_map);
        window().zoom = 12.0f;
        // One frame runs after the zoom is set, so the view has taken it up before a test asks
        // where a party is on screen.
        m_harness->frame();
    }
    void TearDown() override
    {
        if (!IsSkipped()) {
            // The harness goes first, then the windows, then the game they show, and only after
            // these the map and the troops.
            m_harness.reset();
            ui::window_stack().delete_game_windows();
            campaign::set_game(nullptr);
            // The map window drew the map's shadow map with the test's device
            // and resources, which go with the test.
            resources::renderer().clear_render_lists();
            resources::shadow_mapper().release();
            resources::shadow_mapper().size = 0;
            resources::shadow_mapper().view.reset();
            forget_map();
            script::clear_troops();
            core::language_table() = m_saved_language;
            // The panels' meshes hold the test's materials, which go with it.
            ui::ui_manager().release_meshes();
            // The map's shadow map holds its target material, a resource of the test's that goes with it.
            resources::shadow_mapper().release();
        }
        GlUiTest::TearDown();
    }

    // This returns nothing because GoogleTest's fatal assertions compile only in void functions.
    // An earlier map is released first, and the scene grid is built last, once the mesh has been
    // read.
    static void load_test_map()
    {
        forget_map();
        core::TextFileReader reader;
        const std::string path = test_support::source_dir() + "/tests/campaign/world_map/data/fixture_map.txt";
        ASSERT_TRUE(reader.open(core::EngineString(path.c_str())));
        campaign::world_map_cells().world_map_mesh = std::make_unique<resources::Manifold>();
        core::EngineString error;
        ASSERT_TRUE(campaign::read_map_mesh(reader, *campaign::world_map_cells().world_map_mesh, error))
            << error.c_str();
        campaign::build_map_scene_grid();
    }
    // The wounded stand third here but after the flags in campaign::PartyStack, so add_party()
    // maps the fields one by one. Flags may be left out and then mark an ordinary stack.
    struct Stack {
        int32_t count, troop, wounded;
        uint32_t flags = 0;
    };
    static int32_t add_party(const std::vector<Stack>& stacks, float x, float y, const char* name)
    {
        campaign::Game& g = *campaign::game();
        const int32_t id = g.parties.create_party();
        campaign::Party& made = *g.get_party(id);
        // The reset comes before the id, position and name are written, so it cannot undo them.
        made.reset();
        made.id = id;
        made.position = core::Vec3(x, y, 0.0f);
        made.set_name(core::EngineString(name));
        // Room for the stacks must be reserved before the loop writes them by index. The check is
        // a non-fatal one because the function returns a value.
        EXPECT_TRUE(made.reserve_stacks(static_cast<int32_t>(stacks.size())));
        for (size_t i = 0; i < stacks.size(); ++i)
            made.stacks[i] =
                campaign::PartyStack{stacks[i].count, stacks[i].troop, stacks[i].flags, 0, stacks[i].wounded, 0, 0.0f};
        return id;
    }
    static MapWindow& window()
    {
        return *static_cast<MapWindow*>(ui::window_stack().get_window(ui::window_slot(ui::WindowId::campaign_map)));
    }
    static campaign::Party& party(int32_t id) { return *campaign::game()->get_party(id); }
    // The result holds only for the view's present camera and zoom, so it should be asked for
    // right before the mouse moves.
    static core::Vec2 screen_of_party(int32_t id) { return window().view->world_to_screen(party(id).position); }
    // The middle of the context menu's row (0 the top one) on screen.
    static core::Vec2 menu_row(int32_t row)
    {
        // The panel must already be shown, since its mesh's box gives the place of the rows.
        const ui::UiManager& ui = ui::ui_manager();
        core::Vec3 low, high;
        ui.floating_text_mesh->get_bounding_box(low, high);
        const int32_t count = campaign::game()->free_camera_values[0];
        const float band = 0.015f;
        // Rows are 0.015 high and counted from the top, while the box is measured from its bottom,
        // hence the reversed index. With three rows, row 1 has its middle at 0.015 * 1.5 = 0.0225
        // above the bottom edge and row 0 at 0.0375.
        return {ui.floating_position.x + 0.5f * (low.x + high.x),
                ui.floating_position.y + low.y + band * (static_cast<float>(count - 1 - row) + 0.5f)};
    }
    [[nodiscard]] static size_t pixel_at(core::Vec2 screen)
    {
        const auto x = static_cast<size_t>(screen.x * kMapPanelsScreenWidth);
        const auto y = static_cast<size_t>((0.75f - screen.y) / 0.75f * kMapPanelsScreenHeight);
        // Rows of pixels run from the top down, so the point (0.5, 0.375) gives column 320 of row
        // 240, index 153920. The clamp takes in the right and bottom edges, where y = 0 would give
        // row 480; x must not be negative, nor y above 0.75.
        return std::min<size_t>(y, kMapPanelsScreenHeight - 1) * kMapPanelsScreenWidth +
               std::min<size_t>(x, kMapPanelsScreenWidth - 1);
    }
    static int count_changed(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, core::Vec2 low,
                             core::Vec2 high)
    {
        int count = 0;
        // The grid's step of 0.004 is about 2.6 pixels both ways, so the result counts samples,
        // not pixels. Both pictures must have the fixture's screen size.
        for (float y = low.y; y < high.y; y += 0.004f) {
            for (float x = low.x; x < high.x; x += 0.004f) {
                const size_t at = pixel_at(core::Vec2(x, y));
                count += ui::channel_distance(a[at], b[at]) > static_cast<int>(kMapPanelsNoiseLevel);
            }
        }
        return count;
    }

    int32_t main_party = -1;
    int32_t raiders = -1;
    std::unique_ptr<test_support::WindowHarness> m_harness;

private:
    core::LanguageTable m_saved_language;
};

TEST_F(GlMapPanelsTest, APartysTooltipShowsBesideItOverTheMap)
{
    // The mouse first rests in the upper left corner, away from the raiders, to get a picture of
    // the map without their tooltip for comparison.
    m_harness->move_mouse(core::Vec2(0.05f, 0.7f));
    m_harness->frame();
    const std::vector<uint32_t> plain = draw_ui_picture("map_without_tooltip");
    m_harness->move_mouse(screen_of_party(raiders));
    m_harness->frame();
    ASSERT_GT(ui::ui_manager().get_tooltip_line_count(), 0);
    // Two of the ten bandits are wounded, which leaves 8 of 10 fit; the three prisoners follow the
    // plus sign.
    EXPECT_STREQ(ui::ui_manager().get_tooltip_line(0).c_str(), "Raiders (8/10 + 3)");
    const std::vector<uint32_t> shown = draw_ui_picture("map_party_tooltip");
    const core::Vec2 at = ui::ui_manager().tooltip_position;
    // The rectangle reaches down from the tooltip's position and to both sides of it, about 325
    // samples, of which more than 40 must have changed.
    EXPECT_GT(count_changed(plain, shown, at - core::Vec2(0.05f, 0.05f), at + core::Vec2(0.05f, 0.0f)), 40)
        << "the panel shows where it was placed";
}

TEST_F(GlMapPanelsTest, AClickOverSeveralPartiesListsThemAndTheRowPickedIsChased)
{
    // The two extra parties stand 0.1 to either side of the raiders, at x 4.6 and 4.4, close
    // enough for one click to find all three.
    for (const float dx : {0.1f, -0.1f}) {
        const int32_t beside = add_party({{5, kMapPanelsSpearman, 0}}, 4.5f + dx, 3.5f,
                                         dx > 0.0f ? "Caravan" : "Pilgrims");
        campaign::game()->create_party_map_entity(beside);
    }
    m_harness->frame();
    m_harness->click(screen_of_party(raiders));
    MapWindow& map = window();
    ASSERT_EQ(map.menu_kind, kMapMenuPartyList);
    ASSERT_EQ(campaign::game()->free_camera_values[0], 3);
    EXPECT_EQ(party(main_party).current_behaviour, campaign::kBehaviourHold) << "the click opened the list only";
    EXPECT_FALSE(map.view->take_event(ui::kInputLeftRelease))
        << "the click that opened the list is spent: no later frame reads it as a pick from the list";
    ASSERT_TRUE(ui::ui_manager().floating_text_mesh);
    m_harness->frame();
    ASSERT_EQ(map.menu_kind, kMapMenuPartyList) << "the list stays open under the resting mouse";

    // The order of the parties in the list is not assumed: the id behind the second row is read
    // before the click, while the list is still open, and compared with the target afterwards.
    const int32_t second = static_cast<int32_t>(campaign::game()->misc_values[1]);
    m_harness->move_mouse(menu_row(1));
    m_harness->frame();
    EXPECT_EQ(campaign::game()->free_camera_values[1], 1) << "the mouse hovers the second row";
    draw_ui_picture("map_party_list");
    m_harness->click(menu_row(1));
    EXPECT_EQ(map.menu_kind, kMapMenuNone);
    EXPECT_FALSE(ui::ui_manager().floating_text_mesh) << "the panel goes with the choice";
    EXPECT_EQ(party(main_party).current_behaviour, campaign::kBehaviourEngage);
    EXPECT_EQ(party(main_party).current_target, second);
}

TEST_F(GlMapPanelsTest, TheModulesMenuItemsGiveTheBuiltInOrdersOrGoToTheModule)
{
    MapWindow& map = window();
    campaign::Game& g = *campaign::game();
    struct Case {
        const char* what;
        int32_t value;
        int32_t behaviour;
    };
    // The values -7 and -6 are orders the map window carries out itself. With 12 the main party
    // must keep the hold and the empty target it was given before the click.
    const Case cases[] = {{"engage", -7, campaign::kBehaviourEngage},
                          {"accompany", -6, campaign::kBehaviourEscort},
                          {"the module's own", 12, campaign::kBehaviourHold}};
    for (const Case& c : cases) {
        // The case before may have left an order behind, so each one starts from holding with no
        // target.
        party(main_party).current_behaviour = campaign::kBehaviourHold;
        party(main_party).current_target = -1;
        g.free_camera_values[0] = 2;
        g.map_strings[0] = core::EngineString("Talk");
        g.map_strings[1] = core::EngineString("Order");
        g.misc_values[0] = 99;
        // The array is unsigned, so -7 is stored as 4294967289, which is the same 32 bits. The
        // first row holds 99, so the case's value is reached only if the click picks the second
        // row.
        g.misc_values[1] = static_cast<uint32_t>(c.value);
        // The party and the kind of menu are set before the panel is shown, standing in for the
        // click on a party that would open it.
        map.menu_party = raiders;
        map.menu_kind = kMapMenuPartyScript;
        map.show_context_menu(raiders);
        ASSERT_TRUE(ui::ui_manager().floating_text_mesh) << c.what;
        m_harness->click(menu_row(1));
        EXPECT_EQ(map.menu_kind, kMapMenuNone) << c.what;
        EXPECT_EQ(party(main_party).current_behaviour, c.behaviour) << c.what;
        EXPECT_EQ(party(main_party).current_target, c.behaviour == campaign::kBehaviourHold ? -1 : raiders) << c.what;
    }
}

TEST_F(GlMapPanelsTest, AMenuStaysWhileTheMouseStraysBesideItAndClosesAboveItOrFarAway)
{
    struct Case {
        const char* what;
        core::Vec2 offset;  // from the middle of its row
        bool stays;
    };
    // Straying sideways by 0.1 is tolerated, but the same distance upwards, more than six row
    // heights, closes the menu.
    const Case cases[] = {{"beside it", {0.1f, 0.0f}, true},
                          {"above it", {0.0f, 0.1f}, false},
                          {"far away", {0.45f, -0.3f}, false}};
    MapWindow& map = window();
    for (const Case& c : cases) {
        campaign::game()->free_camera_values[0] = 1;
        campaign::game()->map_strings[0] = core::EngineString("Talk");
        map.menu_party = raiders;
        map.menu_kind = kMapMenuPartyScript;
        map.show_context_menu(raiders);
        ASSERT_TRUE(ui::ui_manager().floating_text_mesh) << c.what;
        m_harness->move_mouse(menu_row(0) + c.offset);
        m_harness->frame();
        EXPECT_EQ(map.menu_kind, c.stays ? kMapMenuPartyScript : kMapMenuNone) << c.what;
        // The menu that stayed open is closed by hand, so the next case does not start with its
        // panel.
        map.menu_kind = kMapMenuNone;
        map.show_context_menu(-1);
    }
}

}  // namespace

}  // namespace zyn::windows
