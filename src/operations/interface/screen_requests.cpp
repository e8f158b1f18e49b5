// The campaign's screens as scripts steer them: the conversation window's
// side panel (relation bar and five lines), the game menu's picture, the
// current menu and its disabled item, and the screen requests the game-menu
// window takes from the Game's pending-screen stack (inventory, party,
// battle, notes and others). The last ends the running game and goes back
// to the main menu. A failed id check reports its error and pushes nothing.

#include <cmath>

#include "campaign/game.h"
#include "config/application_settings.h"
#include "operations/checks/id_checks.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"
#include "ui/window_stack/window_id.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::operations {

namespace {

// The kinds of screen request the game-menu window serves.
constexpr int32_t kRequestReturnFromMenus = 1;
constexpr int32_t kRequestTroopView = 2;
constexpr int32_t kRequestTroopTrade = 3;  // the request troop's inventory, trading
constexpr int32_t kRequestTroopInventory = 4;
constexpr int32_t kRequestPartyExchange = 5;
constexpr int32_t kRequestPartyExchangeSecondMode = 6;
constexpr int32_t kRequestPartyView = 7;
constexpr int32_t kRequestPartyScreen = 8;
constexpr int32_t kRequestKind9 = 9;
constexpr int32_t kRequestKind10 = 10;
constexpr int32_t kRequestTroopScreen = 11;
constexpr int32_t kRequestKind12 = 12;
constexpr int32_t kRequestBattle = 13;
constexpr int32_t kRequestTroopMission = 14;
constexpr int32_t kRequestNotes = 16;
constexpr int32_t kRequestKind17 = 17;
constexpr int32_t kRequestGameMenu = 18;
constexpr int32_t kRequestKind19 = 19;
constexpr int32_t kRequestKind20 = 20;

// The notes pages a notes request may open.
constexpr int32_t kNotesTroop = 1;
constexpr int32_t kNotesFaction = 2;
constexpr int32_t kNotesParty = 3;
constexpr int32_t kNotesQuest = 4;
constexpr int32_t kNotesInfoPage = 5;

// The game starter's mode that builds the main menu's scene.
constexpr int32_t kMainMenuSceneStarterMode = 5;
// The menu picture keeps its position in thousandths of the screen.
constexpr float kPicturePositionScale = 1000.0f;
constexpr int32_t kPictureKey = 0;
constexpr int32_t kPictureX = 1;
constexpr int32_t kPictureY = 2;

void set_panel_shown(script::OperationCall& call)
{
    if (campaign::Game* game = campaign::game())
        game->dialogue_values.show_relation = call.values[0] != 0 ? 1 : 0;
}

// The conversation window shows the bar only for values within -101..101.
void set_panel_bar(script::OperationCall& call)
{
    if (campaign::Game* game = campaign::game())
        game->dialogue_values.relation = call.ints[0];
}

void set_panel_text(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    const int32_t line = call.ints[0];
    if (!game || call.values[0] < 0 || call.values[0] >= campaign::kDialogueTextCount || !check_string_operand(call, 1))
        return;
    game->dialogue_texts[static_cast<size_t>(line)] = get_expanded_string_operand(call, 1);
    game->dialogue_flag = 1;
}

void set_menu_tableau_picture(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (!game || !script::check_menu_id(game->window_state) || !script::check_tableau_id(call.ints[0]))
        return;
    const core::Position* at = get_position_register(call, 2);
    if (!at)
        return;
    campaign::MenuPicture& picture = game->menu_window_values;
    picture.tableau = call.ints[0];
    picture.values[kPictureKey] = call.ints[1];
    picture.values[kPictureX] = static_cast<int32_t>(std::lround(at->origin.x * kPicturePositionScale));
    picture.values[kPictureY] = static_cast<int32_t>(std::lround(at->origin.y * kPicturePositionScale));
}

void push_request(int32_t kind)
{
    if (campaign::Game* game = campaign::game())
        game->push_menu_request(kind);
}

// A troop request: the troop checked (unless `checked` is false), kept as the
// request troop, then the kind pushed.
void push_troop_request(const script::OperationCall& call, int32_t kind, bool checked = true)
{
    campaign::Game* game = campaign::game();
    if (!game || (checked && !script::check_troop_id(call.ints[0])))
        return;
    game->conversation_troop = call.ints[0];
    game->push_menu_request(kind);
}

// A party request: a party above 0 is checked and kept, 0 or less means the main party.
void push_party_request(int32_t party, int32_t kind)
{
    campaign::Game* game = campaign::game();
    if (!game)
        return;
    if (party > 0 && !check_party_id(party))
        return;
    game->request_extra = party > 0 ? party : game->main_party;
    game->push_menu_request(kind);
}

void request_return_from_menus(script::OperationCall&) { push_request(kRequestReturnFromMenus); }
void request_troop_view(script::OperationCall& call) { push_troop_request(call, kRequestTroopView); }
void request_troop_inventory(script::OperationCall& call) { push_troop_request(call, kRequestTroopInventory); }
void request_troop_trade(script::OperationCall& call) { push_troop_request(call, kRequestTroopTrade); }
void request_troop_mission(script::OperationCall& call) { push_troop_request(call, kRequestTroopMission); }
void request_troop_screen_unchecked(script::OperationCall& call)
{
    push_troop_request(call, kRequestTroopScreen, false);
}

void request_party_exchange(script::OperationCall& call)
{
    push_party_request(call.ints[1], call.values[0] != 0 ? kRequestPartyExchangeSecondMode : kRequestPartyExchange);
}

// The party screen takes the party as it is: it is checked even when 0.
void request_party_screen(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (!game || !check_party_id(call.ints[0]))
        return;
    game->request_extra = call.ints[0];
    game->push_menu_request(kRequestPartyScreen);
}

void request_party_view(script::OperationCall& call) { push_party_request(call.ints[0], kRequestPartyView); }

void request_kind_9(script::OperationCall&) { push_request(kRequestKind9); }
void request_kind_10(script::OperationCall&) { push_request(kRequestKind10); }
void request_kind_12(script::OperationCall&) { push_request(kRequestKind12); }
void request_battle(script::OperationCall&) { push_request(kRequestBattle); }
void request_kind_17(script::OperationCall&) { push_request(kRequestKind17); }
void request_kind_19(script::OperationCall&) { push_request(kRequestKind19); }
void request_kind_20(script::OperationCall&) { push_request(kRequestKind20); }

bool check_notes_target(int32_t kind, int32_t id)
{
    switch (kind) {
    case kNotesTroop:
        return script::check_troop_id(id);
    case kNotesFaction:
        return script::check_faction_id(id);
    case kNotesParty:
        return check_party_id(id);
    case kNotesQuest:
        return script::check_quest_id(id);
    case kNotesInfoPage:
        return script::check_info_page_id(id);
    default:
        return false;  // not a notes page: nothing to report
    }
}

void request_notes(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (!game || !check_notes_target(call.ints[0], call.ints[1]))
        return;
    game->note_kind = call.ints[0];
    game->note_entry = call.ints[1];
    game->push_menu_request(kRequestNotes);
}

void end_running_game(script::OperationCall&)
{
    ui::WindowStack& stack = ui::window_stack();
    stack.reset_windows();
    campaign::game_holder().destroy_game();
    if (config::settings::general.bMainMenuScene) {
        stack.prepare_game_starter(kMainMenuSceneStarterMode, ui::window_slot(ui::WindowId::main_menu), 0);
        stack.switch_to(ui::WindowId::game_starter);
        return;
    }
    stack.switch_to(ui::WindowId::main_menu);
}

void open_game_menu(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (!game || !script::check_menu_id(call.ints[0]))
        return;
    game->window_state = call.ints[0];
    game->push_menu_request(kRequestGameMenu);
}

void disable_menu_item(script::OperationCall&)
{
    if (campaign::Game* game = campaign::game())
        game->option_disabled = 1;
}

constexpr OperationEntry kScreenRequestsTable[] = {
    {script::kOpSetConversationPanelShown, set_panel_shown},
    {script::kOpSetConversationPanelBar, set_panel_bar},
    {script::kOpSetConversationPanelText, set_panel_text},
    {script::kOpSetMenuTableauPicture, set_menu_tableau_picture},
    {script::kOpRequestReturnFromMenus, request_return_from_menus},
    {script::kOpRequestTroopView, request_troop_view},
    {script::kOpRequestTroopInventory, request_troop_inventory},
    {script::kOpRequestPartyExchange, request_party_exchange},
    {script::kOpRequestScreenKind9, request_kind_9},
    {script::kOpRequestScreenKind10, request_kind_10},
    {script::kOpRequestTroopScreenUnchecked, request_troop_screen_unchecked},
    {script::kOpRequestScreenKind12, request_kind_12},
    {script::kOpRequestBattle, request_battle},
    {script::kOpRequestTroopMission, request_troop_mission},
    {script::kOpRequestPartyScreen, request_party_screen},
    {script::kOpRequestTroopTrade, request_troop_trade},
    {script::kOpRequestScreenKind17, request_kind_17},
    {script::kOpRequestNotes, request_notes},
    {script::kOpEndRunningGame, end_running_game},
    {script::kOpRequestPartyView, request_party_view},
    {script::kOpRequestScreenKind19, request_kind_19},
    {script::kOpRequestScreenKind20, request_kind_20},
    {script::kOpOpenGameMenu, open_game_menu},
    {script::kOpDisableMenuItem, disable_menu_item},
};
static_assert(entries_match(kScreenRequestsTable, kScreenRequestOpcodes));

}  // namespace

std::span<const OperationEntry> screen_request_operations() { return kScreenRequestsTable; }

}  // namespace zyn::operations
