// A party's tooltip: for a battle both sides with "versus" between them;
// for each side its strength (the party and each party attached to it, one
// line each, as members, wounded and prisoners), its faction, its extra
// text, what it is doing and how fast it goes, and the list of its troops
// and prisoners, heroes first. What the player has not spotted shows its
// name alone.

#include "windows/map/map_party_tooltip.h"

#include <algorithm>
#include <vector>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/troops/troop_levels.h"
#include "config/campaign_settings.h"
#include "campaign/factions/relation_color.h"
#include "core/text/language_table.h"
#include "script/records/troop.h"
#include "ui/manager/ui_manager.h"
#include "windows/map/map_tooltip_texts.h"

namespace zyn::windows {

namespace {

constexpr uint64_t kMapPartyHidesStrength = 0x200000;  // its troops are never counted or listed
constexpr uint64_t kMapPartyShowsFaction = 0x400000;
constexpr uint32_t kMapFactionHidden = 0x1;  // a faction flag: never named in tooltips

// Colours are packed with alpha in the top byte, so the leading FF makes each one opaque.
constexpr uint32_t kMapTooltipWhite = 0xFFFFFFFF;
constexpr uint32_t kMapHostileBackground = 0xFF200000;
constexpr uint32_t kMapFriendlyBackground = 0xFF002000;
constexpr uint32_t kMapNeutralBackground = 0xFF101010;
constexpr uint32_t kMapAttitudeHostile = 0xFFAA22DD;
constexpr uint32_t kMapAttitudeFriendly = 0xFF22AAFF;
constexpr uint32_t kMapFactionHostile = 0xFFFF4422;
constexpr uint32_t kMapFactionFriendly = 0xFF44FF22;
constexpr uint32_t kMapActivityColor = 0xFFC0B0A0;
constexpr uint32_t kMapSpeedColor = 0xFFB0A090;
constexpr uint32_t kMapHeadingColor = 0xFFC08020;
constexpr uint32_t kMapMemberColor = 0xFFD0B0E0;
constexpr uint32_t kMapPrisonerColor = 0xFFC0A060;
// ORed into a line's colour to lighten a hero's row. The low four bits of each channel in the
// member and prisoner colours are zero, so this adds 15 per channel without a carry: 0xFFD0B0E0
// becomes 0xFFDFBFEF. A base colour with low bits set would be lightened less.
constexpr uint32_t kMapHeroTint = 0x0F0F0F;

constexpr float kMapBattleTitleSize = 0.02f;
constexpr float kMapGapSize = 0.01f;
constexpr float kMapVersusSize = 0.024f;
constexpr float kMapStrengthSize = 0.021f;
constexpr float kMapFactionSize = 0.022f;
constexpr float kMapExtraTextSize = 0.023f;
constexpr float kMapActivitySize = 0.021f;
constexpr float kMapHeadingSize = 0.02f;
constexpr float kMapTroopSize = 0.015f;

// Relations from -0.001 to 0.001 count as neutral for the background and the faction line.
constexpr float kMapRelationBand = 0.001f;
constexpr float kMapAttitudeBand = 0.01f;
constexpr int32_t kMapExtraTextMinLength = 3;
constexpr float kMapHeroPercent = 100.0f;
// Added before the cast to an integer cuts off the fraction, so a quotient that lands just under a
// whole number still shows that number: 69.99998 becomes 70.00008 and reads 70.
constexpr float kMapPercentRounding = 0.0001f;

// The cast keeps the colour's bits and changes just the type to the signed one the manager takes.
// Lines are centred unless the caller says otherwise, as the troop rows do.
void add_line(const core::EngineString& text, uint32_t argb, float size, bool centred = true)
{
    ui::ui_manager().add_tooltip_line(text, static_cast<int32_t>(argb), centred, size);
}

void add_key_line(const char* key, uint32_t argb, float size)
{
    add_line(core::localize(core::EngineString(key)), argb, size);
}

// A removed party keeps its record, so the existence test has to come before the lookup. Callers
// get null for such an id and skip it or fall back.
const campaign::Party* live_party(const campaign::Game& game, int32_t id)
{
    return game.party_exists(id) ? game.get_party(id) : nullptr;
}

uint32_t faction_color(const campaign::Game& game, int32_t faction)
{
    // Keeps the index inside the faction table; a party without a valid faction gets white.
    if (faction < 0 || faction >= game.faction_count())
        return kMapTooltipWhite;
    return game.factions[static_cast<size_t>(faction)].get_colour();
}

// A hero's share of his most hit points, in percent.
int32_t hero_health_percent(int32_t troop)
{
    const script::Troop* record = script::find_troop(troop);
    if (!record)
        return 0;
    const int32_t most = record->get_max_hit_points();
    // Guards the division below; a troop with no hit points to have reads as 0 percent.
    if (most <= 0)
        return 0;
    return static_cast<int32_t>(record->hit_points * kMapHeroPercent / static_cast<float>(most) + kMapPercentRounding);
}

core::EngineString troop_name(int32_t troop)
{
    const script::Troop* record = script::find_troop(troop);
    return record ? record->get_name() : core::EngineString();
}

struct MapPartyCounts {
    int32_t members = 0;
    int32_t wounded = 0;
    int32_t prisoners = 0;
};

// Sums the stacks of this one party, without those attached to it. Wounded are included in
// members, not taken off them: a healthy hero, 20 soldiers with 5 wounded and 4 prisoners give 21
// members, 5 wounded and 4 prisoners.
MapPartyCounts count_party(const campaign::Game& game, const campaign::Party& party)
{
    MapPartyCounts counts;
    for (int32_t i = 0; i < party.stack_count; ++i) {
        const campaign::PartyStack& stack = party.get_stack(i);
        // Tested before the hero case, so a captive hero counts among the prisoners and not as a
        // member.
        if (stack.is_prisoner()) {
            counts.prisoners += stack.count;
        } else if (campaign::is_hero_troop(stack.troop)) {
            // A hero counts as one whatever the stack says, and his wounds are asked of the troop,
            // because the stack's wounded number is not read for heroes.
            ++counts.members;
            if (campaign::is_troop_wounded(stack.troop, game.player_troop))
                ++counts.wounded;
        } else {
            counts.members += stack.count;
            counts.wounded += stack.wounded;
        }
    }
    return counts;
}

void add_strength_lines(const campaign::Game& game, const campaign::Party& side)
{
    // The array is filled by the call below; just the first tree_count entries hold ids.
    int32_t tree[campaign::kMaxPartyTree];
    int32_t tree_count = 0;
    game.collect_party_tree(side.id, tree, tree_count);
    for (int32_t i = 0; i < tree_count; ++i) {
        const campaign::Party* listed = live_party(game, tree[i]);
        if (!listed)
            continue;
        uint32_t color = map_party_name_color(game, listed->id);
        // This flag replaces the usual name colour with one of two, with no neutral between them:
        // a relation of -0.02 shows as hostile, while -0.005, zero and everything above show as
        // friendly.
        if (listed->flags & campaign::kPartyLabelByAttitude) {
            const float relation = game.party_relation(listed->id, game.main_party);
            color = relation < -kMapAttitudeBand ? kMapAttitudeHostile : kMapAttitudeFriendly;
        }
        const MapPartyCounts counts = count_party(game, *listed);
        add_line(party_strength_text(listed->get_name(), counts.members, counts.wounded, counts.prisoners,
                                     (listed->flags & kMapPartyHidesStrength) != 0),
                 color, kMapStrengthSize);
    }
}

void add_faction_line(const campaign::Game& game, const campaign::Party& side)
{
    // The range test also protects the table lookup below, so it must stay ahead of it.
    if ((side.flags & kMapPartyShowsFaction) == 0 || side.faction < 0 || side.faction >= game.faction_count())
        return;
    const campaign::Faction& faction = game.factions[static_cast<size_t>(side.faction)];
    if (faction.flags & kMapFactionHidden)
        return;
    uint32_t color = kMapTooltipWhite;
    if (config::settings::campaign.bShowFactionColor) {
        color = faction.get_colour();
    } else {
        // Without faction colours the line is coloured by how this faction stands to the player's
        // faction; inside the neutral band it stays white.
        const float relation = faction.relations[campaign::kPlayerFaction];
        if (relation < -kMapRelationBand)
            color = kMapFactionHostile;
        else if (relation > kMapRelationBand)
            color = kMapFactionFriendly;
    }
    add_line(core::EngineString::format("(%s)", faction.get_name().c_str()), color, kMapFactionSize);
}

// Cuts the text at its newlines and adds each piece as a tooltip line. "ab\ncd" gives "ab" and
// "cd"; two newlines in a row give an empty line between, and a newline at the end gives an empty
// last line.
void add_extra_text_lines(const campaign::Party& side)
{
    const core::EngineString& text = side.extra_text;
    if (text.get_length() < kMapExtraTextMinLength)
        return;
    const char* start = text.c_str();
    // The loop has no end condition because the terminator has to be handled as a separator too;
    // otherwise the last piece would be dropped.
    for (const char* at = start;; ++at) {
        if (*at != '\n' && *at != '\0')
            continue;
        core::EngineString piece;
        piece.append_bytes(start, static_cast<int32_t>(at - start));
        add_line(piece, kMapTooltipWhite, kMapExtraTextSize);
        // Leaves before start is moved past the terminator.
        if (*at == '\0')
            break;
        start = at + 1;
    }
}

// The activity key and, for the behaviours that name one, the party it names (-1 none).
struct MapActivity {
    const char* key = nullptr;
    int32_t named_party = -1;
};

// Maps the party's behaviour to a text key and the party to name after it. Behaviours that concern
// no other party leave named_party at -1, so a target left over from an earlier order is not
// shown. An unlisted behaviour gives a null key.
MapActivity party_activity(const campaign::Game& game, const campaign::Party& side)
{
    const int32_t target = side.current_target;
    switch (side.current_behaviour) {
    case campaign::kBehaviourHold:
        return {"ui_waiting"};
    case campaign::kBehaviourTravelToParty:
        return {"ui_travelling_to", target};
    case campaign::kBehaviourPatrolPoint:
        return {"ui_patrolling"};
    case campaign::kBehaviourPatrolParty:
        return {"ui_patrolling_around", target};
    case campaign::kBehaviourEngage: {
        const campaign::Party* chased = live_party(game, target);
        // The main party, or any party heading for one that is static, is said to travel to its
        // target; others follow it. A target that no longer exists reads as followed, and the
        // caller then leaves its name out.
        const bool travels = side.id == game.main_party || (chased && chased->is_static());
        return {travels ? "ui_travelling_to" : "ui_following", target};
    }
    case campaign::kBehaviourFlee:
        return {"ui_running_from", target};
    case campaign::kBehaviourTravelToPoint:
        return {side.is_at_waypoint() ? "ui_holding" : "ui_travelling"};
    case campaign::kBehaviourInBattle: {
        int32_t other = -1;
        if (game.map_events.is_live(side.map_event)) {
            const campaign::MapEvent& event = game.map_events.get(side.map_event);
            // Names the opposite side of the event: party_b when this party is party_a, otherwise
            // party_a.
            other = event.party_a == side.id ? event.party_b : event.party_a;
        }
        return {"ui_fighting_against", other};
    }
    case campaign::kBehaviourEscort:
        return {"ui_accompanying", target};
    default:
        return {};
    }
}

void add_activity_lines(const campaign::Game& game, const campaign::Party& side)
{
    if (side.is_static())
        return;
    const MapActivity activity = party_activity(game, side);
    // Stays empty when the behaviour has no key, and the line is added all the same.
    core::EngineString text;
    if (activity.key) {
        text = core::localize(core::EngineString(activity.key));
        if (activity.named_party >= 0) {
            // The name is joined on with nothing between, so any space has to come from the
            // localized text.
            if (const campaign::Party* named = live_party(game, activity.named_party))
                text.append(named->get_name());
        }
    }
    add_line(text, kMapActivityColor, kMapActivitySize);
    // An exact comparison: a party standing precisely on its final destination gets no speed line.
    if (side.position.x == side.final_destination.x && side.position.y == side.final_destination.y)
        return;
    // A translated format takes the place of the default, so it must also hold exactly one
    // floating point conversion to match the argument below.
    const char* speed_format = core::language_table().find_format(core::EngineString("ui_speed_equals"), "Speed: %.2f");
    core::EngineString speed;
    speed.append_format(speed_format, static_cast<double>(side.get_current_speed()));
    add_line(speed, kMapSpeedColor, kMapActivitySize);
}

// The stacks of the party and of every party attached to it, members before
// prisoners and heroes first within each, the order otherwise kept.
std::vector<campaign::PartyStack> merged_stacks(const campaign::Game& game, const campaign::Party& side)
{
    int32_t tree[campaign::kMaxPartyTree];
    int32_t tree_count = 0;
    game.collect_party_tree(side.id, tree, tree_count);
    std::vector<campaign::PartyStack> stacks;
    for (int32_t i = 0; i < tree_count; ++i) {
        if (const campaign::Party* member = live_party(game, tree[i])) {
            for (int32_t s = 0; s < member->stack_count; ++s)
                stacks.push_back(member->get_stack(s));
        }
    }
    // Ranks are 0 for hero members, 1 for other members, 2 for captive heroes and 3 for other
    // prisoners. The sort runs over all the parties together, so an attached party's hero comes
    // before the leader's common troops. It must be stable to keep equal ranks in the order they
    // were collected.
    std::stable_sort(stacks.begin(), stacks.end(), [](const campaign::PartyStack& a, const campaign::PartyStack& b) {
        const auto rank = [](const campaign::PartyStack& stack) {
            return (stack.is_prisoner() ? 2 : 0) + (campaign::is_hero_troop(stack.troop) ? 0 : 1);
        };
        return rank(a) < rank(b);
    });
    return stacks;
}

void add_troop_lines(const campaign::Game& game, const campaign::Party& side)
{
    add_key_line(side.is_static() ? "ui_defenders" : "ui_troops", kMapHeadingColor, kMapHeadingSize);
    uint32_t color = kMapMemberColor;
    bool prisoners = false;
    for (const campaign::PartyStack& stack : merged_stacks(game, side)) {
        // Relies on merged_stacks putting prisoners last: the heading is added once, at the first
        // prisoner, and the colour then holds for the rest of the list.
        if (stack.is_prisoner() && !prisoners) {
            prisoners = true;
            add_key_line("ui_prisoners", kMapHeadingColor, kMapHeadingSize);
            color = kMapPrisonerColor;
        }
        const core::EngineString name = troop_name(stack.troop);
        if (campaign::is_hero_troop(stack.troop)) {
            add_line(core::EngineString::format("%s (%d%%)", name.c_str(), hero_health_percent(stack.troop)),
                     color | kMapHeroTint, kMapTroopSize, false);
        } else if (stack.wounded > 0) {
            // Shows the healthy out of the total, so 20 troops with 5 wounded read as (15/20).
            add_line(core::EngineString::format("%s (%d/%d)", name.c_str(), stack.count - stack.wounded, stack.count),
                     color, kMapTroopSize, false);
        } else {
            add_line(core::EngineString::format("%s (%d)", name.c_str(), stack.count), color, kMapTroopSize, false);
        }
    }
}

void add_side_lines(const campaign::Game& game, const campaign::Party& side, bool first, bool alone)
{
    if (!first) {
        add_line(core::EngineString(" "), kMapTooltipWhite, kMapGapSize);
        add_key_line("ui_capital_versus", kMapTooltipWhite, kMapVersusSize);
    }
    // The tooltip has one background, so the first side alone sets it and the second side of a
    // battle leaves it as it is.
    if (first) {
        const float relation = game.party_relation(side.id, game.main_party);
        ui::ui_manager().tooltip_background_color = relation < -kMapRelationBand  ? kMapHostileBackground
                                                    : relation > kMapRelationBand ? kMapFriendlyBackground
                                                                                  : kMapNeutralBackground;
    }
    const bool spotted = side.spotted != 0;
    if (spotted)
        add_strength_lines(game, side);
    else
        add_line(side.get_name(), map_party_name_color(game, side.id), kMapStrengthSize);
    add_faction_line(game, side);
    add_extra_text_lines(side);
    // In a battle the title and the two sides already say what is going on, so the activity and
    // speed lines are left out.
    if (alone)
        add_activity_lines(game, side);
    if (spotted && (side.flags & kMapPartyHidesStrength) == 0)
        add_troop_lines(game, side);
}

}  // namespace

// With faction colours on, an existing party takes its faction's colour; in every other case the
// colour comes from its relation to the main party.
uint32_t map_party_name_color(const campaign::Game& game, int32_t party)
{
    const campaign::Party* shown = live_party(game, party);
    if (shown && config::settings::campaign.bShowFactionColor)
        return faction_color(game, shown->faction);
    return campaign::get_relation_color(game.party_relation(party, game.main_party), true);
}

// A party in a live map event is shown through that event, with both sides listed, rather than by
// itself. If neither side exists any more, the tooltip falls back to the party alone, without the
// battle title.
void add_party_tooltip_lines(const campaign::Game& game, int32_t party)
{
    const campaign::Party* shown = live_party(game, party);
    if (!shown)
        return;
    std::vector<const campaign::Party*> sides;
    if (game.map_events.is_live(shown->map_event)) {
        const campaign::MapEvent& event = game.map_events.get(shown->map_event);
        // The order matters: party_b goes first, so it sets the background and stands above the
        // "versus" line. If it is gone, party_a takes that place.
        for (const int32_t id : {event.party_b, event.party_a}) {
            if (const campaign::Party* side = live_party(game, id))
                sides.push_back(side);
        }
    }
    const bool battle = !sides.empty();
    if (battle)
        add_key_line("ui_capital_battle", kMapTooltipWhite, kMapBattleTitleSize);
    else
        sides.push_back(shown);
    for (size_t i = 0; i < sides.size(); ++i)
        add_side_lines(game, *sides[i], i == 0, !battle);
}

}  // namespace zyn::windows
