// The map window's frame: what the Game and the game flow asked for is
// served before the bar's buttons and the window keys, which work only while
// no rest runs and the command line is closed; then the camera, the clicks
// on the map and the campaign step. Any step that opens another window ends
// the frame there.

#include <initializer_list>

#include "campaign/flow/game_flow.h"
#include "campaign/game.h"
#include "campaign/map_events/map_event.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/world_map/map_scene_build.h"
#include "campaign/world_map/world_map.h"
#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "graphics/graphics_manager.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "resources/meshes/mesh.h"
#include "resources/renderer/render_view.h"
#include "resources/renderer/shadow_maps.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"
#include "script/hooks/engine_hooks.h"
#include "script/interpreter/script_context.h"
#include "script/triggers/campaign_triggers.h"
#include "script/triggers/simple_trigger.h"
#include "ui/manager/ui_manager.h"
#include "ui/ui_flags.h"
#include "ui/widget.h"
#include "ui/widget_container.h"
#include "ui/widgets/scene_view_widget.h"
#include "ui/window_stack/window_stack.h"
#include "windows/battle/hud/battle_raw_keys.h"
#include "windows/dialogs/message_window.h"
#include "windows/map/map_keys.h"
#include "windows/map/map_window.h"
#include "windows/presentations/pending_screen_kinds.h"

namespace zyn::windows {

namespace {

// The game keys the map reads.
constexpr int32_t kMapKeyCharacterWindow = 43;
constexpr int32_t kMapKeyInventoryWindow = 44;
constexpr int32_t kMapKeyPartyWindow = 45;
constexpr int32_t kMapKeyQuestsWindow = 46;
constexpr int32_t kMapKeyGameLogWindow = 47;
constexpr int32_t kMapKeyQuickSave = 48;
constexpr int32_t kMapKeyWait = 73;
constexpr int32_t kMapRawKeyE = 0x12;

// The simple-trigger codes the frame runs.
constexpr int32_t kMapTriggerContextCode = -8;
constexpr int32_t kMapEncounterCode = -6;

constexpr int32_t kMapQuestsNoteKind = 4;
constexpr int32_t kMapReportsMenu = 4;
// Stands in for the second party when the main party is itself one side of the battle; the
// encounter script receives it as its second argument.
constexpr int32_t kMapNoSecondParty = -100000;

// What the view's render view is told each frame.
constexpr float kMapDepthRangePerForwardZ = 2.75f;
constexpr float kMapDepthFocus = 0.01f;

// The compass at the view's lower left, in the camera's frame.
constexpr float kMapCompassScale = 8.5f;
constexpr float kMapCompassSide = -0.17f;
constexpr float kMapCompassSideScale = 10.555f;
constexpr float kMapCompassForward = -1.1194259f;
constexpr float kMapCompassUp = -4.0960207f;
constexpr int32_t kMapCompassDrawOrder = 200;

// A button that does not exist counts as not activated, so callers need no null check of their
// own.
bool activated(ui::Widget* button) { return button && button->take_event(ui::kEventActivated); }

bool ctrl_held(const input::InputState& keys)
{
    return keys.is_key_down(kMapRawLeftCtrl) || keys.is_key_down(kMapRawRightCtrl);
}

// The behaviours in which the main party is under way. update_rest_and_camera uses the answer to
// choose between the moving and the still speed mode.
bool is_moving_behaviour(int32_t behaviour)
{
    using namespace campaign;
    return behaviour == kBehaviourTravelToParty || behaviour == kBehaviourEngage ||
           behaviour == kBehaviourTravelToPoint || behaviour == kBehaviourBoardShip || behaviour == kBehaviourEscort;
}

// A bound x moved away from the middle by the UI's stretch on a wide screen.
float stretched_x(float x)
{
    const ui::UiManager& manager = ui::ui_manager();
    if (!manager.is_aspect_adjusted())
        return x;
    // The middle stays in place: with a stretch of 1.2, x = 0 becomes -0.1, 0.5 stays 0.5 and 1
    // becomes 1.1.
    return (x - 0.5f) * manager.get_horizontal_stretch() + 0.5f;
}

}  // namespace

// Answers from the Game's mode, not from the widgets' visibility, and is false when there is no
// Game.
bool MapWindow::command_line_is_open() const
{
    const campaign::Game* game = campaign::game();
    return game && game->map_window_values.mode == kMapCommandLineOpen;
}

// The helpers called below dereference the Game without testing it, so the null test here has to
// stay ahead of them. A helper that returns true has used up the frame, and the camera, the map
// clicks and the campaign step are then skipped.
void MapWindow::update(float seconds)
{
    campaign::Game* game = campaign::game();
    if (!game || !root)
        return;
    // A campaign client takes its own path and runs none of the steps below, so nothing on this
    // machine advances the campaign from here.
    if (core::game_context().network_mode == core::NetworkMode::campaign_client) {
        update_client_mode();
        return;
    }
    const float dt = seconds;
    refresh_shadow_maps();
    fit_bar_to_screen();
    if (view && view->view) {
        view->view->dof_range = kMapDepthRangePerForwardZ * camera.frame.f.z;
        view->view->dof_focus = kMapDepthFocus;
    }
    update_time_texts();
    update_command_line();

    // Taken after update_command_line, so a line opened in this frame already blocks the buttons
    // and one closed by Return frees them. The value is then fixed for the frame, even if a later
    // step changes the rest or the mode.
    const bool interactive = game->rest_hours <= 0.0f && game->map_window_values.mode == 0;
    // Tests the mode rather than interactive, so quick saving also works during a rest.
    if (game->map_window_values.mode == 0 && game->is_special_start == 0 &&
        input::is_game_key_pressed(kMapKeyQuickSave))
        game->quick_save();
    // A one-shot request: zero or more means a context is waiting and is handed to the triggers in
    // register 0, then -1 marks it served. It runs before the pending screens are looked at, so a
    // screen queued by a trigger is found in the same frame.
    if (game->trigger_context >= 0) {
        script::script_context().registers[0] = game->trigger_context;
        script::campaign_simple_triggers().process(kMapTriggerContextCode);
        game->trigger_context = -1;
    }
    // A pending screen goes first; when one is served, Escape is not looked at in this frame.
    if (serve_pending_screens() || serve_escape())
        return;
    // Testing interactive first keeps the button's event from being asked for while the bar rests.
    // This check also stands ahead of notices and encounters, unlike the other window keys.
    if (interactive && (activated(quests_button) || input::is_game_key_pressed(kMapKeyQuestsWindow))) {
        game->note_kind = kMapQuestsNoteKind;
        game->note_entry = 0;
        switch_from_map(ui::WindowId::notes);
        return;
    }
    if (serve_notice_meeting_and_encounter())
        return;
    if (interactive && serve_buttons_and_keys())
        return;
    // Creates a battle event between the main party and the camp party where the main party
    // stands. No window is opened here: that is left to serve_notice_meeting_and_encounter, once
    // the main party's map_event names a live battle. The frame ends even if there is no main
    // party.
    if (core::game_context().network_mode == core::NetworkMode::single_player && interactive &&
        activated(camp_button)) {
        if (const campaign::Party* main = game->get_main_party())
            (void)game->create_battle_event(core::Vec2(main->position.x, main->position.y), game->main_party,
                                            game->camp_party);
        return;
    }
    if (interactive && activated(reports_button)) {
        game->window_state = kMapReportsMenu;
        switch_from_map(ui::WindowId::game_menu);
        return;
    }
    // Shown while the campaign step is zero hours long; this is tested before advance_campaign
    // runs in this frame.
    if (paused_text) {
        if (game->step_hours == 0.0f)
            paused_text->show();
        else
            paused_text->hide();
    }
    ui::ui_manager().flush_queued_messages();
    // Order matters for the three steps: this one sets the speed mode and may end a rest before
    // the campaign advances, and it moves the camera before place_compass reads the camera's
    // frame.
    update_rest_and_camera(dt);
    game->advance_campaign(dt);
    place_compass();
    const input::InputState& keys = input::input_state();
    // Flips the edit value between 0 and 1. The closed command line is required so that typing
    // does not toggle it.
    if (config::settings::general.bEditMode && ctrl_held(keys) && keys.is_key_pressed(kMapRawKeyE) &&
        game->map_window_values.mode == 0)
        game->map_window_values.edit = game->map_window_values.edit == 0 ? 1 : 0;
}

// Looks only at the last entry of the stack and serves one per frame. An entry of another kind is
// left in place and does not hold up the frame. Each served entry is popped before the switch, so
// it is not served again on return to the map.
bool MapWindow::serve_pending_screens()
{
    campaign::Game& game = *campaign::game();
    if (game.screen_stack.empty())
        return false;
    switch (game.screen_stack.back().kind) {
    case kPendingGameMenu:
        game.pop_pending_screen();
        switch_from_map(ui::WindowId::game_menu);
        return true;
    case kPendingPresentation:
        // The argument is fetched while its entry is still on the stack; after the pop it would no
        // longer be the last one.
        if (ui::GameWindow* presentation = ui::window_stack().window(ui::WindowId::presentation))
            presentation->mode = game.get_pending_screen_argument();
        game.pop_pending_screen();
        switch_from_map(ui::WindowId::presentation);
        return true;
    case kPendingNotes:
        game.pop_pending_screen();
        switch_from_map(ui::WindowId::notes);
        return true;
    default:
        return false;
    }
}

// Escape either opens the escape menu or leaves the current mode, never both in one press. Both
// cases return true and end the frame.
bool MapWindow::serve_escape()
{
    if (!input::input_state().is_key_pressed(kRawKeyEscape))
        return false;
    campaign::Game& game = *campaign::game();
    if (game.map_window_values.mode == 0) {
        switch_from_map(ui::WindowId::escape_menu);
        return true;
    }
    // update_command_line has already dropped the text and hidden the line but left the mode set;
    // this is where that Escape finishes closing it.
    game.map_window_values.mode = 0;
    ui::ui_manager().text_input_active = false;
    hide_command_line();
    return true;
}

// Serves at most one matter per frame, in the order notice, meeting, battle. What is left keeps
// its flag or event and is found again in a later frame.
bool MapWindow::serve_notice_meeting_and_encounter()
{
    campaign::Game& game = *campaign::game();
    ui::WindowStack& stack = ui::window_stack();
    if (game.notice_pending != 0) {
        if (auto* message = dynamic_cast<MessageWindow*>(stack.window(ui::WindowId::message)))
            message->setup_message(game.notice_title, game.notice_text);
        // The message is pushed on top of the stack instead of replacing the map, unlike the
        // windows opened through switch_from_map.
        stack.push(ui::WindowId::message);
        game.notice_pending = 0;
        return true;
    }
    campaign::GameFlow& flow = campaign::game_flow();
    if (game.pending_meeting_map != 0) {
        // Cleared before the meeting starts, so a request made while it starts is not wiped out.
        game.pending_meeting_map = 0;
        flow.start_requested_meeting();
        switch_from_map(ui::WindowId::conversation);
        return true;
    }
    const campaign::Party* main = game.get_main_party();
    // The event index is checked for being negative and then for being live before get is called,
    // since the party may hold an index whose event has ended.
    if (core::game_context().network_mode != core::NetworkMode::single_player || !main || main->map_event < 0 ||
        !game.map_events.is_live(main->map_event))
        return false;
    const campaign::MapEvent& event = game.map_events.get(main->map_event);
    if (event.kind != campaign::kMapEventBattle)
        return false;
    const int32_t battle = main->map_event;
    // The script gets the opponent first. If the main party is side A against party 12, it
    // receives 12 and the no-party value. If the main party is in a battle between 7 as side A and
    // 12 as side B, it receives 12 and 7.
    if (event.party_a == game.main_party) {
        game.encounter_party_a = event.party_b;
        game.encounter_party_b = kMapNoSecondParty;
    } else if (event.party_b == game.main_party) {
        game.encounter_party_a = event.party_a;
        game.encounter_party_b = kMapNoSecondParty;
    } else {
        game.encounter_party_a = event.party_b;
        game.encounter_party_b = event.party_a;
    }
    flow.begin_encounter(battle);
    // Zeroed before the triggers and the script run, so that a positive value afterwards can only
    // mean that one of them chose a menu.
    game.window_state = 0;
    game.request_value = 0;
    script::campaign_simple_triggers().process(kMapEncounterCode);
    (void)script::run_engine_script(script::kHookGameEventPartyEncounter, game.encounter_party_a,
                                    game.encounter_party_b);
    if (game.window_state > 0) {
        flow.prepare_battle_sides(game.window_state);
        flow.spare_values = {battle, game.window_state};
    } else {
        // No menu was chosen: -1 takes the menu's place both for the sides and in the spare
        // values, and the flow is told to go on without one.
        flow.prepare_battle_sides(-1);
        flow.encounter_without_menu = 1;
        flow.spare_values = {battle, -1};
    }
    // Comes last because the sides and spare values of this encounter must be in place before the
    // flow acts on its next request.
    flow.process_next_request();
    return true;
}

// The first match wins, so two keys pressed together open only one window. The caller has already
// made sure that the map is interactive.
bool MapWindow::serve_buttons_and_keys()
{
    campaign::Game& game = *campaign::game();
    if (activated(inventory_button) || input::is_game_key_pressed(kMapKeyInventoryWindow)) {
        switch_from_map(ui::WindowId::inventory, 0);
        return true;
    }
    if (activated(party_button) || input::is_game_key_pressed(kMapKeyPartyWindow)) {
        switch_from_map(ui::WindowId::party, 0);
        return true;
    }
    if (activated(character_button) || input::is_game_key_pressed(kMapKeyCharacterWindow)) {
        // Register 0 is the script's answer: it is cleared first, and a script that leaves it
        // nonzero keeps the character window from opening. The frame ends in both cases.
        script::script_context().registers[0] = 0;
        (void)script::run_engine_script(script::kHookGameCharacterScreenRequested, game.player_troop, 0);
        if (script::script_context().registers[0] == 0) {
            if (ui::GameWindow* character = ui::window_stack().window(ui::WindowId::character))
                character->subject = game.player_troop;
            switch_from_map(ui::WindowId::character, 0);
        }
        return true;
    }
    if (input::is_game_key_pressed(kMapKeyGameLogWindow)) {
        switch_from_map(ui::WindowId::game_log, 0);
        return true;
    }
    return false;
}

// Runs the camera in every case, but map clicks, the tooltip and menu timers and the speed mode
// only outside a rest.
void MapWindow::update_rest_and_camera(float dt)
{
    campaign::Game& game = *campaign::game();
    const input::InputState& keys = input::input_state();
    const bool resting = game.rest_hours > 0.0f;
    if (wait_text) {
        // Only a rest with rest_option_b set shows the text and can be ended by releasing the left
        // button.
        if (resting && game.rest_option_b != 0) {
            wait_text->show();
            if (keys.is_key_released(kMapLeftButton))
                game.rest_hours = 0.0f;
        } else {
            wait_text->hide();
        }
    }
    // A rest without that option ignores camera input, though update_camera below still runs.
    if (!resting || game.rest_option_b != 0)
        camera_input(dt);
    update_camera(dt);
    // Reads rest_hours again instead of using resting, so a rest ended by the button above goes on
    // to the map interaction in this same frame.
    if (game.rest_hours > 0.0f)
        return;
    map_interaction();
    tooltip_timer += dt;
    menu_timer += dt;
    campaign::Party* main = game.get_main_party();
    game.map_speed_mode = main && is_moving_behaviour(main->current_behaviour) ? campaign::kMapSpeedWhileMoving
                                                                               : campaign::kMapSpeedStill;
    // Must follow the assignment above, which it overrides while the key is held. Without Ctrl the
    // main party is also told to hold; with Ctrl time runs while the party keeps its behaviour.
    if (game.map_window_values.mode == 0 && input::is_game_key_down(kMapKeyWait)) {
        if (main && !ctrl_held(keys)) {
            main->current_behaviour = campaign::kBehaviourHold;
            main->start_behaviour_movement();
        }
        game.map_speed_mode = campaign::kMapSpeedAlways;
    }
}

void MapWindow::refresh_shadow_maps()
{
    scene::Scene* scene = campaign::map_scene();
    if (scene && scene->casts_current_shadows() && resources::shadow_mapper().needs_rebuild())
        resources::shadow_mapper().recreate_locked();
}

void MapWindow::fit_bar_to_screen()
{
    const graphics::ScreenState& screen = graphics::graphics_manager().screen;
    // The mesh is refitted only when the screen size differs from the one last stored.
    if (screen.width == screen_width && screen.height == screen_height)
        return;
    screen_width = screen.width;
    screen_height = screen.height;
    if (!bar)
        return;
    resources::Mesh* mesh = bar->mesh(kBarMeshSlot);
    if (!mesh)
        return;
    const core::Vec2 low = bar->position;
    const core::Vec2 high = bar->position + bar->extent_max;
    // Only x is stretched; the height stays as the widget's own bounds give it.
    mesh->fit_xy_to_rect(core::Vec3(stretched_x(low.x), low.y, 0.0f), core::Vec3(stretched_x(high.x), high.y, 0.0f));
}

void MapWindow::place_compass()
{
    scene::Entity* compass = campaign::map_compass_entity();
    if (!compass)
        return;
    const graphics::ScreenState& screen = graphics::graphics_manager().screen;
    const ui::UiManager& manager = ui::ui_manager();
    // A ratio of zero or less is replaced by 1 to avoid dividing by zero.
    const float aspect = screen.aspect_ratio > 0.0f ? screen.aspect_ratio : 1.0f;
    // A wider screen gives a smaller offset: at 16:9 this is -0.17 / 1.778 x 10.555, about -1.01.
    float side = kMapCompassSide / aspect * kMapCompassSideScale;
    if (manager.is_aspect_adjusted())
        side /= manager.get_horizontal_stretch();
    const core::Position& eye = camera.frame;
    core::Position frame;
    // The axes stay those of the world while only the origin follows the camera, so the compass
    // appears to turn as the camera turns.
    frame.set_identity();
    const core::Vec4 origin = eye.origin + eye.s * side + eye.f * kMapCompassForward + eye.u * kMapCompassUp;
    frame.origin = core::Vec4{origin.x, origin.y, origin.z, 1.0f};
    compass->set_frame_scaled(frame, core::Vec3(kMapCompassScale, kMapCompassScale, kMapCompassScale));
    if (!compass->meshes.empty() && compass->meshes.front()) {
        resources::Mesh& mesh = *compass->meshes.front();
        mesh.render_order_base = kMapCompassDrawOrder;
        // The draw order has just been set, so the mesh's sort key is marked as no longer valid.
        mesh.sort_key_valid = false;
    }
}

}  // namespace zyn::windows
