// Messages that scripts show the player: a line on screen in a colour, which
// edit mode also logs so that a module's results can be read back from the
// log, and which may also go into the game log with the campaign's date;
// messages held back until a game window opens; message and question boxes;
// the centre text; the tooltip; the map's context menu; the game-menu
// option's tooltip; two script points, a flag and the background plane.

#include <utility>
#include <vector>

#include "campaign/economy/economy_texts.h"
#include "campaign/economy/item_description.h"
#include "campaign/game.h"
#include "campaign/world_map/world_map.h"
#include "config/application_settings.h"
#include "core/log/log.h"
#include "core/tasks/game_clock.h"
#include "core/text/language_table.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "resources/meshes/mesh.h"
#include "script/interpreter/script_errors.h"
#include "script/items/item_modifier.h"
#include "script/items/item_slot.h"
#include "operations/interface/screen_message.h"
#include "ui/manager/ui_manager.h"
#include "ui/window_stack/message_box_request.h"
#include "ui/window_stack/window_id.h"
#include "ui/window_stack/window_stack.h"

namespace zyn::operations {

namespace {

constexpr int32_t kTicksPerCampaignHour = 100000;
constexpr int32_t kShortestLog = 2;  // a log this long or shorter takes no separator first
constexpr char kLogSeparator = '|';
constexpr float kScriptPointScale = 1000.0f;
constexpr const char* kBackgroundPlaneMesh = "white_plane";
constexpr uint32_t kBackgroundPlaneColour = 0xAA000000;
constexpr int64_t kNoCentreText = -1;

// Colour operands of 0 mean the default colour.
uint32_t message_color(int32_t color) { return static_cast<uint32_t>(color == 0 ? -1 : color); }

// Shows string operand 0 in the colour of operand 1; in edit mode the log
// takes it too. False (nothing shown) after a failed string check.
bool show_string_operand(const script::OperationCall& call, core::EngineString& text)
{
    if (!check_string_operand(call, 0))
        return false;
    text = get_expanded_string_operand(call, 0);
    show_message(text, message_color(call.ints[1]));
    if (config::settings::general.bEditMode)
        core::log_message("%s", text.c_str());
    return true;
}

void display_message(script::OperationCall& call)
{
    core::EngineString text;
    (void)show_string_operand(call, text);
}

// A game log entry: the date text of the campaign's current hour, the
// colour and the text, each after a separator.
void display_log_message(script::OperationCall& call)
{
    core::EngineString text;
    if (!show_string_operand(call, text))
        return;
    campaign::Game* game = campaign::game();
    if (!game)
        return;
    core::EngineString& log = game->log_text;
    if (log.get_length() > kShortestLog)
        log.append_char(kLogSeparator);
    const auto hours = static_cast<int32_t>(campaign::campaign_ticks(*game) / kTicksPerCampaignHour);
    log.append(campaign::format_date_text(hours));
    log.append_char(kLogSeparator);
    log.append_format("%d", static_cast<int32_t>(message_color(call.ints[1])));
    log.append_char(kLogSeparator);
    log.append(text);
}

void reset_tooltip(script::OperationCall&) { ui::ui_manager().reset_tooltip(nullptr, true); }

// An item kind's description at a position register's point, priced at a
// share of its worth; a negative share (or modifier) shows nothing.
void show_item_description_at(const script::OperationCall& call, int32_t kind, int32_t modifier, int32_t at_operand,
                              int32_t percent)
{
    if (!script::check_item_kind_id(kind))
        return;
    const core::Position* at = get_position_register(call, at_operand);
    if (!at || percent < 0 || modifier < 0)
        return;
    script::ItemSlot slot(kind);
    if (modifier < script::kItemModifierCount)
        slot.set_modifier(modifier);
    campaign::ItemDescriptionPlace place;
    place.percent = percent;
    campaign::show_item_description(slot, core::Vec2(at->origin.x, at->origin.y), place);
}

void show_item_tooltip(script::OperationCall& call)
{
    show_item_description_at(call, call.ints[0], 0, 1, call.ints[2]);
}

void show_modified_item_tooltip(script::OperationCall& call)
{
    show_item_description_at(call, call.ints[0], call.ints[1], 2, call.ints[3]);
}

// Beyond the menu's last entry nothing is added.
void add_context_menu_entry(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (!game || !check_string_operand(call, 0))
        return;
    int32_t& count = game->free_camera_values[0];
    if (count < 0 || count >= campaign::kMapStringCount)
        return;
    game->map_strings[static_cast<size_t>(count)] = get_expanded_string_operand(call, 0);
    game->misc_values[static_cast<size_t>(count)] = static_cast<uint32_t>(call.ints[1]);
    ++count;
}

void set_message_deferral(script::OperationCall& call) { ui::ui_manager().defer_messages = call.values[0] != 0; }

bool message_window_on_top()
{
    const std::vector<int32_t>& ids = ui::window_stack().ids();
    return !ids.empty() && ids.back() == ui::window_slot(ui::WindowId::message);
}

// A button text from string operand i when it is given (above 0) and valid.
bool given_button_text(const script::OperationCall& call, int32_t operand, core::EngineString& text)
{
    if (call.values[operand] <= 0 || !check_string_operand(call, operand))
        return false;
    text = get_expanded_string_operand(call, operand);
    return true;
}

void open_message_box(ui::MessageBoxRequest&& request)
{
    request.pending = true;
    ui::message_box_request() = std::move(request);
    ui::window_stack().push(ui::WindowId::message);
}

// A box of the mode with string operand 0's text; false (nothing to open)
// after a failed string check or while a box is open.
bool prepare_box(const script::OperationCall& call, int32_t mode, ui::MessageBoxRequest& request)
{
    if (!check_string_operand(call, 0) || message_window_on_top())
        return false;
    request.mode = mode;
    request.text = get_expanded_string_operand(call, 0);
    return true;
}

void show_message_box(script::OperationCall& call)
{
    ui::MessageBoxRequest request;
    if (!prepare_box(call, ui::kMessageBoxMessage, request))
        return;
    (void)given_button_text(call, 1, request.first_button);
    open_message_box(std::move(request));
}

void show_question_box(script::OperationCall& call)
{
    ui::MessageBoxRequest request;
    if (!prepare_box(call, ui::kMessageBoxQuestion, request))
        return;
    if (!given_button_text(call, 1, request.first_button))
        request.first_button = core::localize(core::EngineString("ui_yes"));
    if (!given_button_text(call, 2, request.second_button))
        request.second_button = core::localize(core::EngineString("ui_no"));
    if (campaign::Game* game = campaign::game())
        request.answer = &game->question_answer;
    open_message_box(std::move(request));
}

void set_centre_text(script::OperationCall& call)
{
    ui::UiManager::CentreText& centre = ui::ui_manager().centre_text;
    if (call.values[0] == kNoCentreText) {
        centre.text.clear();
        return;
    }
    if (!check_string_operand(call, 0))
        return;
    centre.text = get_expanded_string_operand(call, 0);
    centre.argb = message_color(call.ints[1]);
    centre.seconds = static_cast<float>(call.ints[2]);
    centre.shown_at = core::get_app_clock_seconds();
}

core::Vec2 script_point(const script::OperationCall& call)
{
    return core::Vec2(static_cast<float>(call.ints[0]) / kScriptPointScale,
                      static_cast<float>(call.ints[1]) / kScriptPointScale);
}

void set_script_point_1(script::OperationCall& call) { ui::ui_manager().script_point_1 = script_point(call); }
void set_script_point_2(script::OperationCall& call) { ui::ui_manager().script_point_2 = script_point(call); }
void set_script_flag(script::OperationCall& call) { ui::ui_manager().script_flag = call.values[0] != 0; }

void set_background_plane_shown(script::OperationCall& call)
{
    ui::UiManager& ui = ui::ui_manager();
    if (call.values[0] != 0) {
        ui.background_plane_mesh = core::EngineString(kBackgroundPlaneMesh);
        ui.background_plane_argb = kBackgroundPlaneColour;
    } else {
        ui.background_plane_mesh.clear();
    }
}

void set_menu_option_tooltip(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (game && check_string_operand(call, 0))
        game->option_tooltip = get_expanded_string_operand(call, 0);
}

constexpr OperationEntry kScreenMessagesTable[] = {
    {script::kOpShowItemTooltip, show_item_tooltip},
    {script::kOpResetTooltip, reset_tooltip},
    {script::kOpShowModifiedItemTooltip, show_modified_item_tooltip},
    {script::kOpAddContextMenuEntry, add_context_menu_entry},
    {script::kOpDisplayLogMessage, display_log_message},
    {script::kOpDisplayMessage, display_message},
    {script::kOpSetMessageDeferral, set_message_deferral},
    {script::kOpShowMessageBox, show_message_box},
    {script::kOpShowQuestionBox, show_question_box},
    {script::kOpSetCentreText, set_centre_text},
    {script::kOpSetScriptPoint1, set_script_point_1},
    {script::kOpSetScriptPoint2, set_script_point_2},
    {script::kOpSetScriptFlag, set_script_flag},
    {script::kOpSetBackgroundPlaneShown, set_background_plane_shown},
    {script::kOpSetMenuOptionTooltip, set_menu_option_tooltip},
};
static_assert(entries_match(kScreenMessagesTable, kMessageOpcodes));

}  // namespace

std::span<const OperationEntry> message_operations() { return kScreenMessagesTable; }

void show_message(const core::EngineString& text, uint32_t argb) { core::show_screen_message(text, argb); }

void queue_message(const core::EngineString& text, uint32_t argb) { ui::ui_manager().queue_message(text, argb); }

}  // namespace zyn::operations
