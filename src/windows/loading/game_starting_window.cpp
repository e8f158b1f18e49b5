/*
 * Loads a game in stages behind a loading screen and then opens the window the start mode calls
 * for. open() stores the request and the savegame path before switching here, and create() builds
 * the screen and sets the stage counter to 0. Each update() runs one stage through run_stage(), so
 * the status text can change between the slow steps. When the stages are done, open_next_window()
 * picks the follow-up, which may be a server join that this window runs itself. A savegame that
 * can't be read ends in abandon_start(), and update() then returns to the main menu.
 */
#include "windows/loading/game_starting_window.h"

#include <memory>

#include "campaign/campaign_loading.h"
#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "campaign/world_map/world_map.h"
#include "config/application_settings.h"
#include "config/game_variables.h"
#include "core/context/game_context.h"
#include "core/files/binary_file_reader.h"
#include "core/log/log.h"
#include "core/random/crt_random.h"
#include "core/text/language_table.h"
#include "extension/lua/lua_events.h"
#include "network/join/server_join_request.h"
#include "network/network_bit_widths.h"
#include "platform/window/scripted_keys.h"
#include "resources/files/resource_loading.h"
#include "resources/meshes/mesh.h"
#include "script/hooks/engine_hooks.h"
#include "ui/manager/ui_manager.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widget_layout.h"
#include "ui/widget_mesh_slots.h"
#include "ui/widgets/widget_factories.h"
#include "ui/window_stack/window_stack.h"
#include "windows/character/character_window.h"
#include "windows/loading/module_data_loading.h"
#include "windows/loading/module_ini.h"
#include "windows/start/screen_background.h"
#include "windows/multiplayer/client_join_flow.h"

namespace zyn::windows {

namespace {

constexpr float kHintX = 0.61625f;
constexpr float kHintY = 0.51125f;
constexpr float kHintWidth = 0.3375f;
constexpr float kHintHeight = 0.03f;
constexpr uint32_t kHintTextFlags = 256;
constexpr float kHintPlaneSide = 0.005f;
constexpr float kHintPlaneBelowAbove = 0.02f;
constexpr uint32_t kHintPlaneColour = 0xAAFFFFFF;
constexpr uint32_t kStatusBarColour = 0xAA000000;
constexpr uint32_t kStatusTextFlags = 16;
constexpr float kStatusTextScale = 0.03f;
constexpr uint32_t kStatusTextColour = 0xFFF3DDE0;
constexpr int32_t kCharacterWindowSubject = 0;
constexpr int32_t kNewCampaignMenu = 0;
constexpr int32_t kTutorialMenu = 3;

// The status text each stage leaves, shown until the next one has run.
constexpr const char* kStageTexts[GameStartingWindow::kStageCount] = {
    "ui_creating_game",    "ui_loading_setting_data", "ui_loading_savegame_file",
    "ui_loading_map_file", "ui_initializing_map",     "ui_launching_game",
    "ui_finished",
};

// Gives the random generator the plain function form that loading_hint_text() takes, so the source
// of the number can be swapped.
int32_t draw_hint_number() { return core::crt_rand(); }

}  // namespace

// Builds the text "hint #n: " from localized parts. With a count of 5 and a draw of 13, n is 13 %
// 5 = 3, so the number shown is 4 and the text comes from hint_4. The draw must not be negative,
// or the number would fall below 1.
core::EngineString loading_hint_text(int32_t count, int32_t (*draw)())
{
    if (count <= 0)
        return core::EngineString();
    // A single hint needs no draw, so the generator is left untouched.
    const int32_t n = count >= 2 ? draw() % count : 0;
    core::EngineString text = core::localize(core::EngineString("ui_hint"));
    text.append_format(" #%d: ", n + 1);
    return text.concat(core::localize(core::EngineString::format("hint_%d", n + 1)));
}

GameStartingWindow::GameStartingWindow() = default;
GameStartingWindow::~GameStartingWindow() = default;

// The request must be complete before the switch, because create() reads the save slot from it.
// The path is not part of the request; it is put on the starter window directly.
void GameStartingWindow::open(GameStartMode start_mode, int32_t slot, int32_t after, const core::EngineString& path)
{
    ui::WindowStack& stack = ui::window_stack();
    stack.prepare_game_starter(static_cast<int32_t>(start_mode), after, slot);
    if (auto* starter = dynamic_cast<GameStartingWindow*>(stack.get_window()))
        starter->savegame_path = path;
    stack.switch_to(ui::WindowId::game_starter);
}

// These three modes get the map file, the map scene and a fresh game flow in the later stages; the
// others skip them.
bool GameStartingWindow::builds_world_map() const
{
    const GameStartMode m = start_mode();
    return m == GameStartMode::new_campaign || m == GameStartMode::savegame || m == GameStartMode::multiplayer_campaign;
}

// Creates the hint widget in any case, and fills it only if the settings give a number of hints
// above 0.
void GameStartingWindow::show_hint(ui::WidgetContainer& parent)
{
    const float x = kHintX + config::get_game_variable_float("hint_text_offset_x", 0.0f);
    const float y = kHintY + config::get_game_variable_float("hint_text_offset_y", 0.0f);
    hint_text = &ui::create_plain_widget_at(parent, core::EngineString(), x, y, kHintWidth, kHintHeight);
    hint_text->set_text_flags(kHintTextFlags);
    const int32_t hints = config::settings::general.iNumHints;
    if (hints <= 0)
        return;
    // The seed must be set before the hint is drawn, otherwise the choice would follow from
    // whatever state the generator was in.
    core::crt_srand(platform::scripted_or_clock_seed());
    // set_text() returns the size of the text, which the plane below is cut to.
    const core::Vec2 size = hint_text->set_text(loading_hint_text(hints, &draw_hint_number));
    // A light plane behind the text keeps it readable over any background.
    std::unique_ptr<resources::Mesh> plane = ui::copy_ui_mesh(core::EngineString("white_plane"));
    if (!plane || size.x <= 0.0f)
        return;
    plane->set_color(kHintPlaneColour);
    // The plane goes past the text by 0.005 at the sides and 0.02 above and below. A text of 0.3
    // by 0.03 gets a plane from (-0.005, -0.02) to (0.305, 0.05).
    resources::resource_loading().fit_mesh_to_rect(*plane, -kHintPlaneSide, -kHintPlaneBelowAbove,
                                                   size.x + kHintPlaneSide, size.y + kHintPlaneBelowAbove);
    hint_text->set_mesh(0, std::move(plane));
}

// Resets the UI first, so that the new root does not join widgets of the window before it. The
// status text spans the full width near the bottom edge and carries its dark bar as mesh 0.
void GameStartingWindow::build_widgets()
{
    ui::ui_manager().reset();
    root = &ui::create_screen_root(core::EngineString(kRootName), false);
    logo = &ui::create_image_widget(*root, core::EngineString("game_logo"), core::EngineString("drakhun_logo"), -1.0f,
                                    -1.0f, 0.0f, 0.0f);
    status_text = &ui::create_plain_widget_at(*root, core::EngineString(), 0.0f, 0.025f, 1.0f, 0.04f);
    show_hint(*root);
    // Without the mesh the status text is still shown, just with no bar behind it.
    if (std::unique_ptr<resources::Mesh> bar = ui::copy_ui_mesh(core::EngineString("white_plane"))) {
        bar->set_color(kStatusBarColour);
        resources::resource_loading().fit_mesh_to_rect(*bar, 0.0f, 0.005f, 1.0f, 0.05f);
        status_text->set_mesh(0, std::move(bar));
    }
    status_text->set_text_flags(kStatusTextFlags);
    status_text->set_text_scale(core::Vec2(kStatusTextScale, kStatusTextScale));
    status_text->set_text_color(kStatusTextColour);
    put_screen_background(*root, {"loading_background", "load_screen_2"});
}

// Starts again from stage 0 on each opening. savegame_path is left alone because open() has
// already set it.
void GameStartingWindow::create()
{
    save_slot = ui::window_stack().game_starter_request().save_slot;
    build_widgets();
    text.clear();
    load_step = 0;
    m_abandoned = false;
    m_joining = false;
}

// Drops a savegame reader that is still open, and clears the widget pointers once the UI is reset.
// update_join() and update() test status_text for this reason.
void GameStartingWindow::close()
{
    m_savegame_reader.reset();
    ui::ui_manager().reset();
    root = nullptr;
    status_text = hint_text = logo = nullptr;
}

// A running join takes over the frame entirely. Otherwise one stage runs, its text is shown, and
// the result decides between the main menu, the next window and another frame.
void GameStartingWindow::update(float seconds)
{
    (void)seconds;
    if (m_joining) {
        update_join();
        return;
    }
    const bool done = run_stage();
    if (status_text)
        status_text->set_text(text);
    // An abandoned start goes back to the main menu. The flag is cleared first, and the return
    // keeps open_next_window() from running.
    if (m_abandoned) {
        m_abandoned = false;
        ui::window_stack().switch_to(ui::WindowId::main_menu);
        return;
    }
    if (done)
        open_next_window();
}

// One frame of the join this window runs: its status line follows the
// join; the join opens the battle window, or its failure the message box
// over this window, after which this window opens the profile window.
void GameStartingWindow::update_join()
{
    ClientJoinFlow& flow = client_join_flow();
    const ClientJoinState state = flow.update();
    if (status_text)
        status_text->set_text(flow.status_text());
    // Once m_joining is false, a further update() finds all the stages done and calls
    // open_next_window() again. join_server_on_start was cleared before the join, so this time it
    // goes to the profile window.
    if (state == ClientJoinState::playing || state == ClientJoinState::failed || state == ClientJoinState::idle)
        m_joining = false;
}

// Logs the reason with the path, releases the reader and destroys the partly loaded game. It only
// raises m_abandoned; the window switch is left to update(), so a stage never changes windows in
// the middle of its work.
void GameStartingWindow::abandon_start(const char* reason)
{
    core::log_error_on_screen("%s: %s", reason, savegame_path.c_str());
    m_savegame_reader.reset();
    campaign::game_holder().destroy_game();
    m_abandoned = true;
}

// Opens the file and reads its header in stage 0, so a bad savegame is refused before a game is
// created. The reader stays open behind the header for stage 3, and the header later supplies the
// names and the version.
bool GameStartingWindow::open_savegame()
{
    m_savegame_reader = std::make_unique<core::BinaryFileReader>();
    if (!m_savegame_reader->open(savegame_path)) {
        abandon_start("Unable to open savegame");
        return false;
    }
    if (!header.read(*m_savegame_reader) || !m_savegame_reader->is_ok() || !header.is_valid()) {
        abandon_start("Unable to read the savegame's header");
        return false;
    }
    return true;
}

// Reads the rest of the savegame into the game made in stage 1, with the version from the header.
// The reader is checked again after the read, so a file that ends early counts as a failure too.
bool GameStartingWindow::read_savegame_state()
{
    campaign::Game* game = campaign::game();
    const bool read = game && m_savegame_reader && game->read_state(*m_savegame_reader, header.version) &&
                      m_savegame_reader->is_ok();
    if (!read) {
        abandon_start("cannot load");
        return false;
    }
    m_savegame_reader.reset();
    return true;
}

// Runs the stage at load_step and moves on by one. It returns false after each stage, including
// the last, and true only when called with none left, so the final status text gets its frame
// before the next window opens.
bool GameStartingWindow::run_stage()
{
    // An abandoned start also has nothing left to run, but must answer false so that it isn't
    // taken for a finished one.
    if (load_step >= kStageCount || m_abandoned)
        return !m_abandoned;
    const GameStartMode m = start_mode();
    const bool from_savegame = m == GameStartMode::savegame;
    switch (load_step) {
    case 0:
        if (m == GameStartMode::multiplayer_campaign)
            core::game_context().network_mode = core::NetworkMode::campaign_client;
        // Returning here skips the step and the text at the end, so the counter stays on the
        // failed stage.
        if (from_savegame && !open_savegame())
            return false;
        break;
    case 1:
        campaign::campaign_loading().create_game(save_slot, campaign::is_special_start_kind(mode) ? 1 : 0);
        // Stamps the new game with the version of the loaded module, before any campaign data is
        // read.
        if (campaign::Game* game = campaign::game())
            game->module_version = module_versions().module_version;
        break;
    case 2:
        core::log_message("Loading setting data...");
        module_data_loading().load_campaign_data();
        // The names come from the header, since the savegame's state is read only in the next
        // stage.
        if (from_savegame) {
            module_data_loading().set_player_troop_name(header.player_name);
            if (campaign::Game* game = campaign::game())
                game->save_name = header.save_name;
        }
        break;
    case 3:
        if (from_savegame) {
            core::log_message("Loading game...");
            if (!read_savegame_state())
                return false;
        }
        break;
    case 4:
        // A savegame already has its state from stage 3; starting a new game here would overwrite
        // it.
        if (!from_savegame) {
            core::log_message("Starting game...");
            const bool multiplayer = m == GameStartMode::multiplayer || m == GameStartMode::multiplayer_campaign;
            campaign::campaign_loading().start_new_game(multiplayer);
            if (m == GameStartMode::main_menu_scene) {
                ui::window_stack().reset_windows();
                // Resetting the windows may change this window's mode, so it is written back.
                // open_next_window() asks start_mode() again and must still find the main menu
                // scene.
                mode = static_cast<int32_t>(GameStartMode::main_menu_scene);
            }
            // Modes such as custom battle, tutorial and multiplayer give the player's troop a
            // stock localized name. A savegame never gets here and keeps the name from its header.
            if (m != GameStartMode::new_campaign && m != GameStartMode::main_menu_scene)
                module_data_loading().set_player_troop_name(core::localize(core::EngineString("ui_player")));
        }
        // Computed for every mode, once the campaign data of stage 2 is loaded.
        network::network_bit_widths().compute_network_bit_widths();
        if (builds_world_map()) {
            core::log_message("Loading map...");
            campaign::campaign_loading().read_map_file();
        }
        // Runs for savegames as well as new games.
        campaign::campaign_loading().reequip_regular_troops();
        break;
    case 5:
        if (builds_world_map()) {
            core::log_message("Initializing map...");
            // Built once in a run; a later campaign's build reuses its chunks.
            if (campaign::map_scene() == nullptr)
                campaign::build_map_scene_grid();
        }
        break;
    case 6:
        // A campaign's "game_start" runs once the flow has started afresh,
        // before the map's build sets every party and map event on the map
        // with its icon and label (the build then finds it run); a game of
        // no campaign runs none.
        if (builds_world_map())
            campaign::campaign_loading().reset_game_flow();
        else
            campaign::campaign_loading().restart_game_flow();
        if (builds_world_map()) {
            core::log_message("Launching game...");
            // Parties without a place get one before build_map_scene() sets them on the map.
            campaign::campaign_loading().place_unplaced_parties();
            if (campaign::Game* campaign = campaign::game())
                campaign->build_map_scene();
        }
        // The load hooks come last, so the Lua event and the script, which is given the save slot,
        // find the state read and the map built.
        if (from_savegame) {
            extension::lua_on_load_save();
            (void)script::run_engine_script(script::kHookZynSavegameLoaded, save_slot, 0);
        }
        break;
    default:
        break;
    }
    // The index is the stage that has just run: stage 0 leaves "ui_creating_game", which stays on
    // screen while stage 1 creates the game. kStageTexts needs one entry for each stage.
    text = core::localize(core::EngineString(kStageTexts[load_step]));
    ++load_step;
    return false;
}

// Chooses the follow-up by start mode and, where a chain of windows is needed, sets each one's
// next_window before switching. It may run twice when this window joins a server itself.
void GameStartingWindow::open_next_window()
{
    ui::WindowStack& stack = ui::window_stack();
    switch (start_mode()) {
    case GameStartMode::new_campaign:
        // The menu window shows the Game's current menu: a new campaign
        // begins in the module's start menu.
        if (campaign::Game* campaign = campaign::game())
            campaign->window_state = kNewCampaignMenu;
        // The start menu hands over to the player's character; a program
        // without that window goes on to the map instead of a blank screen.
        if (ui::GameWindow* menu = stack.window(ui::WindowId::game_menu)) {
            ui::GameWindow* character = stack.window(ui::WindowId::character);
            if (character) {
                character->subject = kCharacterWindowSubject;
                // The first opening creates the player's character, which
                // then sets out onto the map.
                character->stage = kCharacterCreationStage;
                character->next_window = ui::window_slot(ui::WindowId::campaign_map);
            }
            // The links are set from the back: the character window leads to the map, and the menu
            // leads to the character window if there is one.
            menu->next_window = ui::window_slot(character ? ui::WindowId::character : ui::WindowId::campaign_map);
        }
        stack.switch_to(ui::WindowId::game_menu);
        break;
    case GameStartMode::savegame:
        stack.switch_to(ui::WindowId::campaign_map);
        break;
    case GameStartMode::custom_battle:
        (void)script::run_engine_script(script::kHookGameQuickStart, 0, 0);
        // The window to open after the quick battle is handed on from this window's own
        // next_window.
        if (ui::GameWindow* quick = stack.window(ui::WindowId::quick_battle))
            quick->next_window = next_window;
        stack.switch_to(ui::WindowId::quick_battle);
        break;
    case GameStartMode::tutorial: {
        (void)script::run_engine_script(script::kHookGameQuickStart, 0, 0);
        if (campaign::Game* campaign = campaign::game())
            campaign->window_state = kTutorialMenu;
        campaign::GameFlow& flow = campaign::game_flow();
        // The menu number goes both into the game's window state and into the flow's values, and
        // it must be in place before the request is processed. This branch lets the flow choose
        // the window instead of switching itself.
        flow.spare_values = {-1, kTutorialMenu};
        flow.process_next_request();
        break;
    }
    case GameStartMode::multiplayer:
    case GameStartMode::multiplayer_campaign: {
        if (start_mode() == GameStartMode::multiplayer)
            (void)script::run_engine_script(script::kHookGameQuickStart, 0, 0);
        // The server a command line or a script named is joined at once;
        // otherwise the player picks a profile first.
        network::ServerJoinRequest& join = network::server_join_request();
        if (join.join_server_on_start) {
            // A multiplayer campaign keeps the campaign_client mode set in stage 0.
            if (start_mode() == GameStartMode::multiplayer)
                core::game_context().network_mode = core::NetworkMode::client;
            // Without a server browser this window joins the server itself.
            if (start_mode() == GameStartMode::multiplayer && !stack.window(ui::WindowId::multiplayer_client)) {
                // Cleared before the join starts, so that the next pass through here takes the
                // profile branch instead of joining again.
                join.join_server_on_start = false;
                // If the join can't be started, m_joining stays false and the next update() goes
                // on to the profile window.
                m_joining = client_join_flow().start(join.server_address, join.server_password);
                return;
            }
            // With a server browser, the join is left to that window, which leads on to the
            // profile window.
            if (ui::GameWindow* client = stack.window(ui::WindowId::multiplayer_client))
                client->next_window = ui::window_slot(ui::WindowId::profile);
            stack.switch_to(ui::WindowId::multiplayer_client);
        } else {
            stack.switch_to(ui::WindowId::profile);
        }
        break;
    }
    case GameStartMode::main_menu_scene:
        stack.switch_to(ui::WindowId::main_menu);
        break;
    }
}

}  // namespace zyn::windows
