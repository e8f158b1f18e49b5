/*
 * Fills the shared window stack with the program's screens, pairing window ids with newly made
 * window objects whose ownership passes to the stack. Other code then reaches a screen by its id
 * alone, through window(), push() or switch_to(), and never needs its class unless it casts.
 * Construction is separate from opening: a screen such as the face generator builds its widgets in
 * create(), so registering it here makes no UI. The call has to come before the first lookup of
 * these ids, and it ends by letting the stack create the screens registered by factory.
 */
#include "windows/game_windows.h"

#include <memory>

#include "ui/window_stack/window_stack.h"
#include "windows/battle/tactical_window.h"
#include "windows/character/character_window.h"
#include "windows/character/stats_window.h"
#include "windows/loading/loading_window.h"
#include "windows/conversation/conversation_window.h"
#include "windows/dialogs/message_window.h"
#include "windows/edit/terrain_gen_window.h"
#include "windows/dialogs/selection_window.h"
#include "windows/face/face_generator_window.h"
#include "windows/inventory/inventory_window.h"
#include "windows/menus/menu_window.h"
#include "windows/mission_debug_window.h"
#include "windows/multiplayer/host_server_window.h"
#include "windows/options/battle_options_window.h"
#include "windows/options/campaign_options_window.h"
#include "windows/options/controls_window.h"
#include "windows/options/edit_mode_options_window.h"
#include "windows/options/input_options_window.h"
#include "windows/options/multiplayer_options_window.h"
#include "windows/options/sound_options_window.h"
#include "windows/options/video_options_window.h"
#include "windows/multiplayer/server_browser_window.h"
#include "windows/notes/game_log_window.h"
#include "windows/notes/notes_window.h"
#include "windows/party/group_window.h"
#include "windows/party/party_window.h"
#include "windows/presentations/banner_selection_window.h"
#include "windows/presentations/presentation_window.h"
#include "windows/profiles/profile_window.h"
#include "windows/presentations/quick_battle_window.h"
#include "windows/loading/game_starting_window.h"
#include "windows/map/map_window.h"
#include "windows/saves/save_load_window.h"
#include "windows/start/credits_window.h"
#include "windows/start/escape_menu_window.h"
#include "windows/start/main_menu_window.h"

namespace zyn::windows {

// One line per screen, in id order, so that the wiring test fails when one is missing.
void build_game_windows()
{
    ui::WindowStack& stack = ui::window_stack();
    // The face generator finds this window by id and casts it to MessageWindow to show its
    // tutorial; with another class under the id the cast gives null and the tutorial is silently
    // left out.
    stack.register_window(ui::WindowId::message, std::make_unique<MessageWindow>());
    stack.register_window(ui::WindowId::selection, std::make_unique<SelectionWindow>());
    stack.register_window(ui::WindowId::loading, std::make_unique<LoadingWindow>());
    stack.register_window(ui::WindowId::game_starter, std::make_unique<GameStartingWindow>());
    stack.register_window(ui::WindowId::main_menu, std::make_unique<MainMenuWindow>());
    stack.register_window(ui::WindowId::escape_menu, std::make_unique<EscapeMenuWindow>());
    // Where the game menu is sent after the first character creation, through its next_window.
    stack.register_window(ui::WindowId::campaign_map, std::make_unique<MapWindow>());
    stack.register_window(ui::WindowId::inventory, std::make_unique<InventoryWindow>());
    stack.register_window(ui::WindowId::party, std::make_unique<PartyWindow>());
    // The same class also serves second_credits and third_credits below, with a separate object
    // for each id, so the three share no member state.
    stack.register_window(ui::WindowId::credits, std::make_unique<CreditsWindow>());
    // The id and the class differ in name here: looking up battle yields a TacticalWindow, just as
    // screen_options yields a VideoOptionsWindow and character_export a StatsWindow.
    stack.register_window(ui::WindowId::battle, std::make_unique<TacticalWindow>());
    stack.register_window(ui::WindowId::character, std::make_unique<CharacterWindow>());
    stack.register_window(ui::WindowId::conversation, std::make_unique<ConversationWindow>());
    stack.register_window(ui::WindowId::battle_options, std::make_unique<BattleOptionsWindow>());
    stack.register_window(ui::WindowId::screen_options, std::make_unique<VideoOptionsWindow>());
    stack.register_window(ui::WindowId::controls_options, std::make_unique<ControlsWindow>());
    stack.register_window(ui::WindowId::save_load, std::make_unique<SaveLoadWindow>());
    stack.register_window(ui::WindowId::terrain_generator, std::make_unique<TerrainGenWindow>());
    // Both the game flow's menu reset and the face generator's Done look this window up by id and
    // use it through the GameWindow base, so any subclass registered here would serve them.
    stack.register_window(ui::WindowId::game_menu, std::make_unique<MenuWindow>());
    stack.register_window(ui::WindowId::game_log, std::make_unique<GameLogWindow>());
    stack.register_window(ui::WindowId::notes, std::make_unique<NotesWindow>());
    stack.register_window(ui::WindowId::character_export, std::make_unique<StatsWindow>());
    stack.register_window(ui::WindowId::presentation, std::make_unique<PresentationWindow>());
    stack.register_window(ui::WindowId::second_credits, std::make_unique<CreditsWindow>());
    stack.register_window(ui::WindowId::third_credits, std::make_unique<CreditsWindow>());
    // The face generator switches here once a multiplayer profile's face is done.
    stack.register_window(ui::WindowId::banner_selection, std::make_unique<BannerSelectionWindow>());
    stack.register_window(ui::WindowId::quick_battle, std::make_unique<QuickBattleWindow>());
    stack.register_window(ui::WindowId::group, std::make_unique<GroupWindow>());
    stack.register_window(ui::WindowId::campaign_options, std::make_unique<CampaignOptionsWindow>());
    stack.register_window(ui::WindowId::multiplayer_options, std::make_unique<MultiplayerOptionsWindow>());
    stack.register_window(ui::WindowId::sound_options, std::make_unique<SoundOptionsWindow>());
    stack.register_window(ui::WindowId::input_options, std::make_unique<InputOptionsWindow>());
    stack.register_window(ui::WindowId::profile, std::make_unique<ProfileWindow>());
    stack.register_window(ui::WindowId::multiplayer_client, std::make_unique<ServerBrowserWindow>());
    stack.register_window(ui::WindowId::multiplayer_server, std::make_unique<HostServerWindow>());
    stack.register_window(ui::WindowId::quick_battle, std::make_unique<QuickBattleWindow>());
    stack.register_window(ui::WindowId::group, std::make_unique<GroupWindow>());
    // Starts with null widget pointers and no scene; its update() returns at once until create()
    // has built the root.
    stack.register_window(ui::WindowId::face_generator, std::make_unique<FaceGeneratorWindow>());
    stack.register_window(ui::WindowId::mission_debug, std::make_unique<MissionDebugWindow>());
    stack.register_window(ui::WindowId::edit_mode_options, std::make_unique<EditModeOptionsWindow>());
    // Screens a test or the wiring registered by factory.
    stack.create_game_windows();
}

}  // namespace zyn::windows
