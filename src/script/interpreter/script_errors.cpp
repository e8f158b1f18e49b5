/*
 * Reports script errors and checks the ids and paths that operations receive. Most id checks go
 * through one range test against a record count; a failed one formats its message, raises the
 * error flag and answers false. Sounds, tracks and teams have conditions of their own. The counts
 * are read at each call, so a check follows its table as that is loaded or zeroed.
 */
#include "script/interpreter/script_errors.h"

#include <cstdarg>
#include <cstring>

#include "config/application_settings.h"
#include "core/context/game_context.h"
#include "core/text/engine_string.h"
#include "script/interpreter/operand.h"
#include "script/interpreter/script_context.h"
#include "script/interpreter/script_host.h"
#include "script/loading/module_strings.h"
#include "script/triggers/trigger_context.h"
#include "sound/sound_switches.h"

namespace zyn::script {

bool g_script_error_flag = false;

namespace {

constexpr int32_t kLastItemModifier = 42;

// The count is exclusive, so a count of 0 refuses every id. The message is used as a format and
// must hold exactly one %d, which takes the id.
bool check_below(int32_t id, int32_t count, const char* message)
{
    if (id >= 0 && id < count)
        return true;
    report_script_error(message, id);
    return false;
}

bool is_multiplayer() { return core::game_context().is_multiplayer(); }

}  // namespace

void report_script_error(const char* fmt, ...)
{
    // Leaving here also keeps the error flag unset, so a suppressed error does not set off the
    // call stack print that the flag asks for.
    if (core::log_settings().suppress_script_errors)
        return;
    va_list args;
    va_start(args, fmt);
    const core::EngineString text = core::format_log_message("SCRIPT ERROR: ", fmt, args);
    va_end(args);
    // The text is already formatted and may hold percent signs from script data, so it goes in as
    // an argument and not as the format.
    core::log_script_error("%s", text.c_str());
    g_script_error_flag = true;
}

bool check_script_param_id(int32_t id, int32_t param_count)
{
    return check_below(id, param_count, "Invalid Script Parameter ID: %d");
}

bool report_invalid_register_id(int32_t id) { return check_below(id, kRegisterCount, "Invalid Register ID: %d"); }
// The header repeats the register count as a number of its own; if the two ever differ, the build
// stops here instead of the inline check using another bound.
static_assert(kCheckedRegisterCount == kRegisterCount);

bool check_faction_id(int32_t id) { return check_below(id, script_record_counts().factions, "Invalid Faction ID: %d"); }
bool check_troop_id(int32_t id) { return check_below(id, script_record_counts().troops, "Invalid Troop ID: %d"); }
bool check_scene_id(int32_t id) { return check_below(id, script_record_counts().scenes, "Invalid Scene ID: %d"); }
bool check_quest_id(int32_t id) { return check_below(id, script_record_counts().quests, "Invalid Quest ID: %d"); }

bool check_info_page_id(int32_t id)
{
    return check_below(id, script_record_counts().info_pages, "Invalid Info_page ID: %d");
}

bool check_sound_id(int32_t id)
{
    if (id >= 0 && id < script_record_counts().sounds)
        return true;
    // With sound off the sound operations do nothing anyway: fail quietly.
    if (sound::sound_switches().sound)
        report_script_error("Invalid Sound ID: %d", id);
    return false;
}

bool check_track_id(int32_t id)
{
    if (id >= 0 && id < script_record_counts().music_tracks)
        return true;
    // Track errors need both switches on: with music on but sound off, a bad id still answers
    // false, without a report.
    if (sound::sound_switches().music && sound::sound_switches().sound)
        report_script_error("Invalid Track ID: %d", id);
    return false;
}

bool check_map_icon_id(int32_t id)
{
    return check_below(id, script_record_counts().map_icons, "Invalid Map Icon ID: %d");
}

bool check_party_template_id(int32_t id)
{
    return check_below(id, script_record_counts().party_templates, "Invalid Party Template ID: %d");
}

bool check_item_kind_id(int32_t id)
{
    return check_below(id, script_record_counts().item_kinds, "Invalid Item Kind ID: %d");
}

bool check_item_modifier_id(int32_t id)
{
    // The constant is the last valid id, so one is added to make a count: 42 passes and 43 fails.
    return check_below(id, kLastItemModifier + 1, "Invalid Item Modifier ID: %d");
}

bool check_scene_prop_id(int32_t id)
{
    return check_below(id, script_record_counts().scene_prop_kinds, "Invalid Scene_prop ID: %d");
}

bool check_menu_id(int32_t id) { return check_below(id, script_record_counts().menus, "Invalid Menu ID: %d"); }

bool check_string_operand_id(int32_t id, int32_t tag)
{
    // The tag decides which table the id indexes. A literal here is the number of a string
    // register, and a tag not listed passes without its id being looked at.
    switch (tag) {
    case kTagModuleString:
        return check_below(id, module_string_count(), "Invalid String ID: %d");
    case kTagQuickString:
        return check_below(id, quick_string_count(), "Invalid Quick String ID: %d");
    case kTagLiteral:
        return check_below(id, kRegisterCount, "Invalid String Register ID: %d");
    default:
        return true;
    }
}

bool check_tableau_id(int32_t id)
{
    return check_below(id, script_record_counts().tableau_materials, "Invalid Tableau ID: %d");
}

bool check_mesh_id(int32_t id) { return check_below(id, script_record_counts().meshes, "Invalid Mesh ID: %d"); }

bool check_post_effect_id(int32_t id)
{
    return check_below(id, script_record_counts().post_effects, "Invalid Post Effect ID: %d");
}

bool check_mission_template_id(int32_t id)
{
    return check_below(id, script_record_counts().mission_templates, "Invalid Mission Template ID: %d");
}

bool check_presentation_id(int32_t id)
{
    return check_below(id, script_record_counts().presentations, "Invalid Presentation ID: %d");
}

bool check_animation_id(int32_t id)
{
    return check_below(id, script_record_counts().animations, "Invalid Animation ID: %d");
}

bool check_particle_system_id(int32_t id)
{
    return check_below(id, script_record_counts().particle_system_kinds, "Invalid particle_system ID: %d");
}

bool check_team_id(int32_t id)
{
    // Only 0 and 1 pass, and only in multiplayer; in single player those two are reported as well.
    if (is_multiplayer() && (id == 0 || id == 1))
        return true;
    report_script_error("Invalid Team ID: %d", id);
    return false;
}

bool check_skin_id(int32_t id) { return check_below(id, script_record_counts().skins, "Invalid Skin ID: %d"); }

bool check_file_path(core::EngineString& path)
{
    // Refusing both slashes and the colon leaves a bare file name, with no directory or drive in
    // it. A path that fails here is returned unchanged.
    if (std::strpbrk(path.c_str(), "<>:\"/\\|?*") != nullptr) {
        report_script_error("invalid character in file path");
        return false;
    }
    // The first trim brings dots behind white space to the front, and the second removes the space
    // the dots leave: "  .. save" becomes ".. save", then " save", then "save". A name of dots
    // alone ends up empty and fails below, by which time the caller's string has already been
    // changed.
    path.trim();
    path.strip_leading_dots();
    path.trim();
    if (path.empty()) {
        report_script_error("invalid empty file path");
        return false;
    }
    return true;
}

bool check_extended_protocol()
{
    if (config::settings::network.bBreakKaldrinCompatibility)
        return true;
    report_script_error("Operation requires bBreakKaldrinCompatibility=true in config");
    return false;
}

wire::BitStream* get_network_buffer()
{
    wire::BitStream* buffer = trigger_context().network_message;
    // Reporting does not stop the operation: null is still returned, so the caller has to test the
    // pointer before it reads.
    if (buffer == nullptr)
        report_script_error("attempting to get data from uninitialized network buffer");
    return buffer;
}

}  // namespace zyn::script
