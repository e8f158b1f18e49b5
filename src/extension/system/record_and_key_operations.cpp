// Tests on the game's records and keys for module scripts: a slot of any
// kind of record above a value, a skill's flag, the campaign's player party,
// key bindings and the keys released this frame, and a screenshot under a
// name the script gives.

#include <optional>
#include <string>

#include "campaign/game.h"
#include "core/context/game_context.h"
#include "extension/extension_families.h"
#include "graphics/screenshot.h"
#include "input/game_keys.h"
#include "input/input_state.h"
#include "operations/checks/id_checks.h"
#include "operations/presentations/overlay_operands.h"
#include "operations/values/record_slots.h"
#include "script/interpreter/script_errors.h"
#include "script/records/skill.h"

namespace zyn::extension {

namespace {

using operations::SlotRecordKind;

constexpr int32_t kRecordKeyCount = 256;
constexpr int32_t kSkillFlagTested = 16;
constexpr int32_t kBindingParts = 3;  // the main key, the first and the second modifier

// slot(object, slot) > value; a failed check or slot index is false.
template <SlotRecordKind kind>
void slot_is_above(script::OperationCall& call)
{
    const std::optional<int64_t> slot = operations::read_record_slot(kind, call.ints[0], call.values[1]);
    call.condition = slot && *slot > call.values[2];
}

// 3036: skill.
void skill_has_tested_flag(script::OperationCall& call)
{
    if (!script::is_valid_skill(call.ints[0]))
        return;
    call.condition = (script::skills()[static_cast<size_t>(call.ints[0])].flags & kSkillFlagTested) != 0;
}

// 3030: party.
void set_player_party(script::OperationCall& call)
{
    campaign::Game* game = campaign::game();
    if (game != nullptr && operations::check_party_id(call.ints[0]))
        game->main_party = call.ints[0];
}

// 3031: d.
void store_player_party(script::OperationCall& call)
{
    const campaign::Game* game = campaign::game();
    if (game != nullptr)
        call.store(game->main_party);
}

// 3100: d, game key, binding, part.
void store_game_key_binding(script::OperationCall& call)
{
    if (call.ints[3] < 0 || call.ints[3] >= kBindingParts)
        return;
    int32_t code = 0;
    if (input::get_game_key_binding_field(call.ints[1], call.ints[2], call.ints[3], code))
        call.store(code);
}

// 3101: key, always. (A line the player types into would hold the test back
// when always is 0; the program has none.)
void key_is_released(script::OperationCall& call)
{
    if (call.ints[0] < 0 || call.ints[0] >= kRecordKeyCount)
        return;
    call.condition = input::input_state().is_key_released(call.ints[0]);
}

// 3102: game key, always.
void game_key_is_released(script::OperationCall& call)
{
    if (call.ints[0] < 0 || call.ints[0] >= input::kGameKeyCount)
        return;
    call.condition = input::is_game_key_released(call.ints[0]);
}

// The script's formats and the engine's numbering of the same.
struct ScreenshotFormat {
    const char* extension;
    int32_t engine_format;
};
constexpr ScreenshotFormat kScreenshotFormats[] = {{"bmp", 2}, {"jpg", 0}, {"tga", 3}, {"png", 1}};

// 3032: format, file. The name is one file of the module's screenshot folder.
void save_named_screenshot(script::OperationCall& call)
{
    const int32_t format = call.ints[0];
    if (format < 0 || format >= static_cast<int32_t>(std::size(kScreenshotFormats))) {
        script::report_script_error("Support only BMP - 0, JPG - 1, TGA - 2, PNG - 3 formats.");
        return;
    }
    std::optional<core::EngineString> name = operations::checked_text(call, 1);
    if (!name)
        return;
    const std::string text = name->c_str();
    if (text.empty()) {
        script::report_script_error("invalid empty file path");
        return;
    }
    if (text.find_first_of("<>:\"/\\|?*") != std::string::npos) {
        script::report_script_error("invalid character in file path");
        return;
    }
    const ScreenshotFormat& chosen = kScreenshotFormats[format];
    const core::EngineString path = core::game_context().get_screenshot_path(
        core::EngineString::format("%s.%s", text.c_str(), chosen.extension));
    if (path.empty() || !graphics::save_screenshot(path, chosen.engine_format))
        core::log_warning("Screenshot %s not saved", path.c_str());
}

constexpr operations::OperationEntry kRecordAndKeyOperationsTable[] = {
    {script::kOpItemKindSlotIsAbove, slot_is_above<SlotRecordKind::item_kind>},
    {script::kOpPartyTemplateSlotIsAbove, slot_is_above<SlotRecordKind::party_template>},
    {script::kOpTroopSlotIsAbove, slot_is_above<SlotRecordKind::troop>},
    {script::kOpFactionSlotIsAbove, slot_is_above<SlotRecordKind::faction>},
    {script::kOpQuestSlotIsAbove, slot_is_above<SlotRecordKind::quest>},
    {script::kOpSceneSlotIsAbove, slot_is_above<SlotRecordKind::site>},
    {script::kOpPartySlotIsAbove, slot_is_above<SlotRecordKind::party>},
    {script::kOpPlayerSlotIsAbove, slot_is_above<SlotRecordKind::player>},
    {script::kOpTeamSlotIsAbove, slot_is_above<SlotRecordKind::team>},
    {script::kOpAgentSlotIsAbove, slot_is_above<SlotRecordKind::agent>},
    {script::kOpPropInstanceSlotIsAbove, slot_is_above<SlotRecordKind::prop_instance>},
    {script::kOpSetPlayerParty, set_player_party},
    {script::kOpStorePlayerParty, store_player_party},
    {script::kOpSaveNamedScreenshot, save_named_screenshot},
    {script::kOpSkillHasTestedFlag, skill_has_tested_flag},
    {script::kOpStoreGameKeyBinding, store_game_key_binding},
    {script::kOpKeyIsReleased, key_is_released},
    {script::kOpGameKeyIsReleased, game_key_is_released},
};
static_assert(operations::entries_match(kRecordAndKeyOperationsTable, kRecordAndKeyOpcodes));

}  // namespace

std::span<const operations::OperationEntry> record_and_key_operations() { return kRecordAndKeyOperationsTable; }

}  // namespace zyn::extension
