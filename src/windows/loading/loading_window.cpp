/*
 * Loads the module at start-up in small steps, then switches to the main menu or the game starter.
 * update() calls module_load_step(), which dispatches on m_stage and runs one case or one item of
 * it; finish_step() names the stage for the next call. m_part and m_parts, the position and count
 * of items, are shared by the two item-wise stages and progress(). create() must run first and be
 * paired with one close(), which restores the vertical sync setting and minimum frame time that
 * create() saved.
 */
#include "windows/loading/loading_window.h"

#include <string_view>

#include "windows/loading/module_data_loading.h"
#include "campaign/campaign_loading.h"
#include "campaign/game.h"
#include "config/application_settings.h"
#include "config/game_variables.h"
#include "config/rendering_settings.h"
#include "core/files/current_module.h"
#include "core/text/language_table.h"
#include "core/log/log.h"
#include "core/files/text_file_reader.h"
#include "extension/lua/lua_events.h"
#include "extension/lua/lua_runtime.h"
#include "graphics/graphics_manager.h"
#include "network/network_bit_widths.h"
#include "network/join/server_join_request.h"
#include "operations/interface/sound_operations.h"
#include "platform/clock/clock.h"
#include "resources/files/resource_loading.h"
#include "resources/resource_manager.h"
#include "script/interpreter/script_host.h"
#include "sound/music_player.h"
#include "sound/sound_channel_index.h"
#include "sound/sound_switches.h"
#include "resources/meshes/mesh.h"
#include "ui/widgets/progress_bar.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::windows {

namespace {

constexpr uint32_t kProgressTextColor = 0xFFBBAA22;
// The modes that join a multiplayer game or campaign: their new game keeps
// the windows' tutorial flags.
constexpr int32_t kModeMultiplayer = 4;
constexpr int32_t kModeMultiplayerCampaign = 6;
constexpr uint32_t kMissingBackgroundTextColor = 0xFFFF0000;  // makes the missing mesh visible
constexpr uint32_t kFallbackBackgroundColor = 0xFFBBBBBB;
constexpr uint32_t kProgressTextFlags = 16;

}  // namespace

void LoadingWindow::build_widgets()
{
    resources::ResourceLoading& resources = resources::resource_loading();
    ui::ui_manager().reset();
    zyn::ui::ScreenRoot& root = zyn::ui::create_screen_root(core::EngineString(kRegistryName), true);
    m_screen_root = &root;
    zyn::ui::ProgressBar& bar = zyn::ui::create_progress_bar(root, 0.1f, 0.07f, 0.8f, 0.03f);
    m_progress_bar = &bar;
    if (resources::Mesh* bar_mesh = bar.mesh(0))
        resources.linearize_mesh_vertex_colors(*bar_mesh);
    // The layout below may use the module's game variables.
    config::load_game_variables();

    auto progress_text = std::make_unique<ui::Widget>();
    progress_text->set_position(core::Vec2(0.0f, 0.025f));
    progress_text->set_extent(core::Vec2(1.0f, 0.04f));
    progress_text->set_text_scale(core::Vec2(0.028f, 0.028f));
    progress_text->set_text(core::EngineString());
    m_progress_text = &root.add_child(std::move(progress_text));
    m_progress_text->set_text_flags(kProgressTextFlags);
    m_progress_text->set_text_scale(core::Vec2(0.03f, 0.03f));
    const bool has_color = config::has_game_variable("starting_window_progress_text_color");
    m_progress_text->set_text_color(has_color ? config::get_game_variable_hex("starting_window_progress_text_color")
                                              : kProgressTextColor);

    // The logo is an empty widget until the image widgets' factory places it.
    m_logo = &root.add_child(std::make_unique<ui::Widget>());

    // The root takes ownership of its mesh, while find_mesh gives shared access, so the root gets
    // a copy. The pointer stays null when the mesh is not found, which selects the fallback below.
    std::unique_ptr<resources::Mesh> background;
    if (std::shared_ptr<resources::Mesh> mesh = resources.find_mesh(core::EngineString("load_menu_back_a")))
        background = mesh->create_copy();
    if (!background) {
        core::log_warning_once(
            "Could not load \"load_menu_back_a\" mesh for loading window background, please check you "
            "module loads all up-to-date core resources");
        std::shared_ptr<resources::Mesh> quad = resources.create_quad_mesh(0.0f, 0.0f, 1.0f, 1.0f,
                                                                           kFallbackBackgroundColor);
        background = quad->create_copy();
        background->unshare_geometry();
        m_progress_text->set_text_color(kMissingBackgroundTextColor);
    }
    root.set_mesh(0, std::move(background));
    // Read back from the root because the move above emptied `background`. The found mesh and the
    // fallback quad are both fitted to the same rectangle here.
    if (resources::Mesh* placed = root.mesh(0))
        resources.fit_mesh_to_rect(*placed, 0.0f, 0.0f, 1.0f, 0.7505f);
}

void LoadingWindow::create()
{
    build_widgets();
    text.clear();
    m_stage = LoadStage::start;
    m_part = 0;
    m_parts = 1;

    graphics::GraphicsManager& graphics = graphics::graphics_manager();
    // Both values are saved before they are overwritten below, as close() has nothing else to
    // restore them from. A second create() without a close() would save the switched-off values.
    m_saved_force_vsync = config::settings::graphics.bForceVSync;
    m_saved_min_frame_time = graphics.min_frame_time;
    graphics.min_frame_time = 0.0;
    config::settings::graphics.bForceVSync = false;
    graphics.load_time_budget = 0.0;
    m_start_time = platform::milliseconds_since_start();
}

void LoadingWindow::close()
{
    graphics::GraphicsManager& graphics = graphics::graphics_manager();
    config::settings::graphics.bForceVSync = m_saved_force_vsync;
    if (m_saved_force_vsync)
        graphics.force_reset = true;  // the next frame resets the device with vertical sync again
    graphics.set_min_frame_time(m_saved_min_frame_time);
    // Turns the start time into the elapsed time: opened at 1200 ms and closed at 9700 ms gives
    // 8500. This works once per create(), since a second call would subtract the elapsed time
    // instead.
    m_start_time = platform::milliseconds_since_start() - m_start_time;
    ui::ui_manager().reset();
    // The UI manager has just been reset, so the widget pointers are dropped with it; update()
    // tests the text and bar pointers before use.
    m_screen_root = m_progress_text = m_progress_bar = m_logo = nullptr;
    core::log_message("Loading time: %d", static_cast<int32_t>(m_start_time));
}

// An item-wise stage adds the share of its items already handled: in module_ini (2) with 50 of 200
// lines done the result is 2 + 50 / 200 = 2.25, and update() sets the bar to 2.25 / 7, about 0.32.
// A count of 1 or 0 adds no share, which also avoids dividing by zero.
float LoadingWindow::progress() const
{
    float value = static_cast<float>(static_cast<int32_t>(m_stage));
    if (m_parts > 1)
        value += static_cast<float>(m_part) / static_cast<float>(m_parts);
    return value;
}

void LoadingWindow::update(float seconds)
{
    (void)seconds;
    graphics::GraphicsManager& graphics = graphics::graphics_manager();
    // The configuration read at the end of module.ini, or a device reset,
    // may have set a frame limit again.
    if (graphics.min_frame_time > 0.0)
        graphics.set_min_frame_time(0.0);

    const LoadStage previous_stage = m_stage;
    const bool done = module_load_step();
    if (m_stage != previous_stage && m_progress_text)
        m_progress_text->set_text(text);
    if (m_progress_bar)
        m_progress_bar->set_float_value(progress() / kProgressStages);
    if (!done)
        return;

    ui::WindowStack& stack = ui::window_stack();
    const network::ServerJoinRequest& join = network::server_join_request();
    if (join.join_server_on_start) {
        // The mode is 6 to join a multiplayer campaign, else 4 for a multiplayer game. The call
        // comes before switch_to so that the game starter has its mode when it opens.
        stack.prepare_game_starter(join.join_as_campaign ? 6 : 4, ui::window_slot(ui::WindowId::main_menu), 0);
        stack.switch_to(ui::WindowId::game_starter);
    } else {
        stack.switch_to(ui::WindowId::main_menu);
    }
}

// Localizes the label of the stage that comes next, not of the one just finished: update() shows
// it after this step, so it is in place while the next step works. m_part and m_parts are left
// alone; a stage that precedes an item-wise one sets m_part to -1 itself.
void LoadingWindow::finish_step(const char* text_key, LoadStage next_stage)
{
    text = core::localize(core::EngineString(text_key));
    m_stage = next_stage;
}

bool LoadingWindow::step_module_ini()
{
    if (m_part == -1) {
        m_module_ini.read_module_ini();
        m_part = 0;
        m_parts = static_cast<int32_t>(m_module_ini.module_ini_lines.size());
    }
    // Without lines the end steps still run once.
    m_module_ini.process_module_ini_line(m_module_ini.module_ini_lines.empty() ? -1 : m_part);
    ++m_part;
    if (m_part < m_parts)
        return false;
    if (mode == 0)
        ui::ui_manager().build_panel_meshes();
    finish_step("ui_loading_music", LoadStage::music);
    return false;
}

bool LoadingWindow::step_textures()
{
    resources::ResourceManager& resources = resources::resource_manager();
    if (m_part == -1) {
        core::log_message("Loading textures...");
        m_parts = resources.texture_count();
        m_part = 0;
    }
    // With an empty list one call loads nothing and runs the finishing steps.
    resources.load_texture_step(m_parts > 0 ? m_part : -1);
    ++m_part;
    if (m_part < m_parts)
        return false;
    finish_step("ui_loading_data", LoadStage::engine_data);
    m_part = -1;
    // A count of 1 stops progress() from adding a share in the stages that follow, none of which
    // runs item by item.
    m_parts = 1;
    return false;
}

// Each call runs a single case, so all the work of that case falls into one frame. For 3
// module.ini lines and 2 textures the calls are 1 start, 1 game variables, 3 lines, 1 music, 2
// textures, 1 engine data, 1 module data, 4 campaign stages and 1 done: 15, or 11 without the
// campaign stages.
bool LoadingWindow::module_load_step()
{
    switch (m_stage) {
    case LoadStage::start:
        // Loads nothing: this step only puts the first label up before the real work starts.
        finish_step("ui_loading_module_info_file", LoadStage::game_variables);
        return false;
    case LoadStage::game_variables:
        core::log_message("Loading settings...");
        config::load_game_variables();
        m_part = -1;
        finish_step("ui_processing_ini_file", LoadStage::module_ini);
        return false;
    case LoadStage::module_ini:
        return step_module_ini();
    case LoadStage::music:
        // With either switch off, music.txt is not opened and the track count for scripts is left
        // as it was; with both on, a missing file is a fatal error.
        if (sound::sound_switches().music && sound::sound_switches().sound) {
            core::log_message("Loading music...");
            core::TextFileReader reader;
            if (!reader.open(core::module_selection().module_path.concat_cstr("music.txt")))
                core::fatal_error("Unable to find module music file");
            sound::music_player().read_music(reader);
            reader.close();
            script::script_record_counts().music_tracks = sound::music_player().track_count();
        }
        m_part = -1;
        finish_step("ui_loading_textures", LoadStage::textures);
        return false;
    case LoadStage::textures:
        return step_textures();
    case LoadStage::engine_data:
        core::log_message("Reading module data...");
        module_data_loading().load_engine_data();
        finish_step("ui_loading_setting_data", LoadStage::module_data);
        return false;
    case LoadStage::module_data:
        core::log_message("Reading settings data...");
        // The sound table is read anew: no script has played one of its sounds yet.
        operations::last_played_sound_channel().set(-1);
        module_data_loading().load_module_data();
        extension::create_lua_state();
        if (config::settings::general.bMainMenuScene)
            finish_step("ui_creating_game", LoadStage::create_game);
        else
            finish_step("ui_finished", LoadStage::done);
        return false;
    case LoadStage::create_game:
        // The Game made here is what load_campaign_data() fills: its faction, quest and info page
        // loaders leave their files unread when there is none.
        campaign::campaign_loading().create_game(0, 1);
        // Savegame headers carry the module's version.
        if (campaign::Game* campaign = ::zyn::campaign::game())
            campaign->module_version = module_versions().module_version;
        finish_step("ui_loading_setting_data", LoadStage::campaign_data);
        return false;
    case LoadStage::campaign_data:
        module_data_loading().load_campaign_data();
        if (campaign::Game* campaign = ::zyn::campaign::game())
            campaign->map_weather_samples = campaign::kMapWeatherSamplesAtLoad;
        extension::lua_on_game_load();
        finish_step("ui_loading_map_file", LoadStage::new_game);
        return false;
    case LoadStage::new_game:
        campaign::campaign_loading().start_new_game(mode == kModeMultiplayer || mode == kModeMultiplayerCampaign);
        ui::window_stack().reset_windows();
        network::network_bit_widths().compute_network_bit_widths();
        module_data_loading().set_player_troop_name(core::localize(core::EngineString("ui_player")));
        campaign::campaign_loading().read_map_file();
        campaign::campaign_loading().reequip_regular_troops();
        finish_step("ui_launching_game", LoadStage::game_flow);
        return false;
    case LoadStage::game_flow:
        // The main menu's game is no campaign: only its flow starts afresh.
        // Its "game_start" would run again for the campaign a player starts
        // (and show every line it writes twice on the map).
        campaign::campaign_loading().restart_game_flow();
        finish_step("ui_finished", LoadStage::done);
        return false;
    case LoadStage::done:
        break;
    }
    // The stage stays at done, so update() sees no change and the label keeps the finished text
    // although `text` is now empty.
    text.clear();
    return true;
}

}  // namespace zyn::windows
