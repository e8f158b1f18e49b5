// The tooltip panel beside what the mouse rests on: a party (its lines are
// map_party_tooltip.cpp's) or a track, which tells its age and how many
// passed as well as the main party's tracker can read them. The panel is
// laid out again only when it shows something else or once a second, so
// that changing values appear.

#include <cstdint>

#include "campaign/factions/relation_color.h"
#include "campaign/game.h"
#include "campaign/map/map_track.h"
#include "campaign/parties/party.h"
#include "campaign/party_templates/party_template.h"
#include "config/campaign_settings.h"
#include "core/text/format_check.h"
#include "core/text/language_table.h"
#include "resources/meshes/mesh.h"
#include "ui/manager/ui_manager.h"
#include "ui/widgets/scene_view_widget.h"
#include "windows/map/map_party_tooltip.h"
#include "windows/map/map_tooltip_texts.h"
#include "windows/map/map_window.h"

namespace zyn::windows {

namespace {

constexpr float kMapTooltipRefreshSeconds = 1.0f;
constexpr int32_t kMapTrackingSkill = 16;
constexpr uint32_t kMapTrackTitleColor = 0xFFF0E0D0;
constexpr uint32_t kMapTrackLineColor = 0xFFF0F0F0;
constexpr uint32_t kMapTrackWhite = 0xFFFFFFFF;
constexpr float kMapTrackTitleSize = 0.02f;
constexpr float kMapTrackLineSize = 0.025f;
constexpr uint32_t kMapTrackByteMask = 0xFF;

void add_track_line(const core::EngineString& text, uint32_t argb, float size)
{
    ui::ui_manager().add_tooltip_line(text, static_cast<int32_t>(argb), true, size);
}

// A translated text used as a format of the low and the high number: the
// language chooses whether it shows one or both. A translation that would
// read other arguments gives way to the built-in text, which shows one
// number when both are the same.
core::EngineString format_numbers(const char* key, const char* one_number, const char* two_numbers, int32_t low,
                                  int32_t high)
{
    // Looked up directly because the text becomes a printf-style format: it has to be compared
    // with the built-in ones before any argument is read through it.
    const core::EngineString* text = core::language_table().find_text(core::EngineString(key));
    const char* format = low == high ? one_number : two_numbers;
    if (text && (core::same_conversion_specifiers(one_number, text->c_str()) ||
                 core::same_conversion_specifiers(two_numbers, text->c_str())))
        format = text->c_str();
    core::EngineString out;
    // Both numbers are passed whichever format was chosen; one with a single %d reads the low
    // number and ignores the high one.
    out.append_format(format, low, high);
    return out;
}

}  // namespace

// Fills the panel for a kind and its argument, a party id or an index into map_tracks, and then
// remembers both so that a repeated call can return early.
void MapWindow::show_tooltip(int kind, int argument)
{
    const campaign::Game* g = campaign::game();
    core::Vec3 anchor(0.0f, 0.0f, 0.0f);
    if (g && kind == kMapTooltipParty && g->party_exists(argument))
        anchor = g->get_party(argument)->get_position();
    // The index is checked against the current list, since the number of tracks can differ from
    // one call to the next.
    const bool track = g && kind == kMapTooltipTrack && argument >= 0 &&
                       argument < static_cast<int32_t>(g->map_tracks.size());
    if (track) {
        const campaign::MapTrack& shown = g->map_tracks[static_cast<size_t>(argument)];
        anchor = core::Vec3(shown.x, shown.y, shown.z);
    }
    // The early return skips the placing as well, so the panel stays where it was put until the
    // next refill.
    if (kind == tooltip_shown_kind && argument == tooltip_shown_argument && tooltip_timer <= kMapTooltipRefreshSeconds)
        return;
    tooltip_timer = 0.0f;
    ui::UiManager& ui = ui::ui_manager();
    // The lines are added one by one, so the old ones are cleared first. For a kind that is
    // neither party nor track the panel is left empty and is not placed.
    ui.reset_tooltip(nullptr, true);
    if (g && kind == kMapTooltipParty)
        add_party_tooltip_lines(*g, argument);
    else if (track)
        show_track_tooltip(argument);
    if ((kind == kMapTooltipParty || kind == kMapTooltipTrack) && view)
        ui.set_tooltip_position(view->world_to_screen(anchor), 0);
    tooltip_shown_kind = kind;
    tooltip_shown_argument = argument;
}

// Adds lines in order of the skill they need: the title for everyone, age and size from skill 2,
// and the name of the template from skill 4 at the earliest.
void MapWindow::show_track_tooltip(int track)
{
    campaign::Game* g = campaign::game();
    if (!g || track < 0 || track >= static_cast<int32_t>(g->map_tracks.size()))
        return;
    const campaign::MapTrack& shown = g->map_tracks[static_cast<size_t>(track)];
    const bool battleground = (shown.packed & campaign::kTrackBattle) != 0;
    add_track_line(core::localize(core::EngineString(battleground ? "ui_battleground" : "ui_tracks")),
                   kMapTrackTitleColor, kMapTrackTitleSize);
    const campaign::Party* main = g->get_main_party();
    // Without a main party the skill counts as 0, which leaves only the title.
    const int32_t skill = main ? main->get_skill_level(kMapTrackingSkill) : 0;
    if (skill < kMapTrackReadingSkill)
        return;

    const MapTrackRange age = map_track_age_range(shown.age, skill);
    // The low end is never below 1, so this case is exactly one hour; a track 0.4 hours old is
    // shown that way too.
    if (age.low == age.high && age.low < 2)
        add_track_line(core::localize(core::EngineString("ui_1_hour")), kMapTrackLineColor, kMapTrackLineSize);
    else
        add_track_line(format_numbers("ui_n_hours", "%d hours", "%d-%d hours", age.low, age.high), kMapTrackLineColor,
                       kMapTrackLineSize);

    const int32_t size_byte = static_cast<int32_t>(shown.packed & campaign::kTrackSizeMask);
    const MapTrackRange men = map_track_size_range(size_byte, skill);
    core::EngineString size;
    // A battleground has one key for both forms, so its translation decides whether one or two
    // numbers appear. A party's tracks use separate keys for a single number and a range.
    if (battleground)
        size = format_numbers("ui_combatants", "%d combatants", "%d-%d combatants", men.low, men.high);
    else if (men.low == men.high)
        size = format_numbers("ui_party_size", "%d men", "%d men", men.low, men.high);
    else
        size = format_numbers("ui_party_size_between", "%d men", "%d-%d men", men.low, men.high);
    // The byte cannot count past 255, so the plus marks an open end. It follows the whole text,
    // after the word for the men, not the number.
    if (size_byte == kMapTrackSizeOpen)
        size.append_char('+');
    add_track_line(size, kMapTrackLineColor, kMapTrackLineSize);

    const int32_t template_id = static_cast<int32_t>((shown.packed >> campaign::kTrackTemplateShift) &
                                                     kMapTrackByteMask);
    // Both an unread template and an unknown id end the tooltip here, with the age and size lines
    // already added.
    if (!map_track_shows_template(template_id, skill, battleground))
        return;
    const campaign::PartyTemplate* left_by = campaign::find_party_template(template_id);
    if (!left_by)
        return;
    // White stays when the template's faction is no valid index into the game's factions.
    uint32_t color = kMapTrackWhite;
    const int32_t faction = left_by->faction;
    if (faction >= 0 && faction < g->faction_count()) {
        const campaign::Faction& side = g->factions[static_cast<size_t>(faction)];
        // With faction colours off, the colour comes from that faction's relation to the player's
        // faction.
        color = config::settings::campaign.bShowFactionColor
                    ? side.get_colour()
                    : campaign::get_relation_color(side.relations[campaign::kPlayerFaction], true);
    }
    add_track_line(left_by->get_display_name(), color, kMapTrackLineSize);
}

}  // namespace zyn::windows
