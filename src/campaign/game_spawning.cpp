// Parties spawned from the module's party templates: the record the
// template names, its stacks sized within their ranges, and hero parties.

#include <cmath>

#include "campaign/campaign_draws.h"
#include "campaign/campaign_numbers.h"
#include "campaign/game.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/parties/party_network_events.h"
#include "campaign/party_templates/party_template.h"
#include "campaign/world_map/world_map.h"
#include "core/context/game_context.h"
#include "core/log/log.h"
#include "core/math/math_constants.h"
#include "core/text/language_table.h"
#include "script/records/troop.h"

namespace zyn::campaign {

namespace {

// The template a hero's own party is spawned from.
constexpr int32_t kHeroPartyTemplate = 3;
constexpr float kSpawnPercent = 0.01f;

}  // namespace

// Marks the party live after the reset, since party_exists, on which later steps such as
// add_template_members depend, refuses a party that is not live. Returns -1 when the table gives
// no id.
int32_t Game::create_blank_party(const core::Vec2& point)
{
    const int32_t id = parties.create_party();
    if (id < 0)
        return -1;
    Party& party = *get_party(id);
    party.reset();
    party.live = kPartyLive;
    party.position = core::Vec3{point.x, point.y, 0.0f};
    return id;
}

// Returns the new party's id, or -1 without creating anything when the template is unknown.
int32_t Game::spawn_party(const core::Vec2& point, int32_t party_template)
{
    PartyTemplate* recipe = find_party_template(party_template);
    if (recipe == nullptr) {
        core::log_warning("Unable to spawn a party: there is no party template %d.", party_template);
        return -1;
    }
    const int32_t id = create_blank_party(point);
    if (id < 0)
        return -1;
    // The reference is taken only after the creation, which may grow the pool and move the parties
    // in it.
    Party& party = *get_party(id);
    party.party_template = party_template;
    // A random heading as a unit vector: a draw of 0.25 gives a quarter turn, about (0, 1).
    const float angle = core::kTwoPi * draw_campaign_fraction();
    party.direction = core::Vec2{std::cos(angle), std::sin(angle)};
    // The language table's text for the template's id wins; the template's own name is the
    // fallback.
    const core::EngineString* localised = core::language_table().find_text(recipe->string_id);
    party.name = localised != nullptr ? *localised : recipe->name;
    party.custom_name = true;
    party.string_id = recipe->string_id;
    party.flags = recipe->flags;
    party.menu = recipe->menu;
    party.faction = recipe->faction;
    party.personality = static_cast<uint32_t>(recipe->personality);
    party.ai_behaviour = kBehaviourPatrolPoint;  // around its spawn point
    party.ai_target_point = point;
    // Clients must learn of every party, network-local ones included.
    if (core::game_context().is_campaign_server())
        party_network_events().party_created(id);
    add_template_members(id, party_template, false);
    // On the world map, once there is one, it stands on the face under it.
    if (map_mesh() != nullptr)
        party.place_on_map();
    // Reached only by a successful spawn, so failed attempts are not counted.
    ++recipe->spawned_count;
    return id;
}

int32_t Game::spawn_party_near(const core::Vec2& point, int32_t party_template)
{
    return spawn_party(random_point_near(spawn_radius, point), party_template);
}

void Game::place_party_near(float radius, const core::Vec2& point, int32_t party_id)
{
    if (!party_exists(party_id))
        return;
    Party* party = get_party(party_id);
    // Only x and y are set here; place_on_map comes last so that it works from the new spot.
    const core::Vec2 spot = random_point_near(radius, point);
    party->position.x = spot.x;
    party->position.y = spot.y;
    party->place_on_map();
}

// Spawns the hero template's party first, then puts the hero's name and faction over the
// template's. The hero joins whatever members the template brought.
int32_t Game::spawn_hero_party(const core::Vec2& point, int32_t troop_id)
{
    const script::Troop* troop = find_troop(troop_id);
    if (troop == nullptr) {
        core::log_warning("Unable to spawn a hero party: there is no troop %d.", troop_id);
        return -1;
    }
    const int32_t id = spawn_party(point, kHeroPartyTemplate);
    if (id < 0)
        return -1;
    Party& party = *get_party(id);
    party.set_name(troop->get_name());
    party.faction = troop->faction;
    (void)party.add_members(troop_id, 1, 0, 0, false);
    // On a campaign server spawn_party announced the party before these changes, so the new name
    // and faction have to be sent separately.
    if (party.tells_clients()) {
        party_network_events().party_renamed(id);
        party_network_events().party_faction_changed(id);
    }
    return id;
}

// Adds to the members already there instead of replacing them, and each stack draws its own size.
void Game::add_template_members(int32_t party_id, int32_t party_template, bool invert_prisoners)
{
    const PartyTemplate* recipe = find_party_template(party_template);
    if (recipe == nullptr || !party_exists(party_id))
        return;
    Party& party = *get_party(party_id);
    for (const TemplateStack& stack : recipe->stacks) {
        // A negative troop marks an unused entry of the template.
        if (stack.troop < 0)
            continue;
        // The share is a percentage drawn between the script's two limits and applied to the
        // stack's spread. With limits 50 and 100 a draw of 0.5 gives 75, so a stack of 10 to 30
        // gets 20 * 75 * 0.01 = 15 extra, 25 in all. Limits above 100 can take a stack past its
        // maximum.
        const float share = draw_campaign_fraction() * static_cast<float>(script_range_max - script_range_min) +
                            static_cast<float>(script_range_min);
        const float extra = static_cast<float>(stack.maximum - stack.minimum) * share * kSpawnPercent;
        const int32_t count = round_to_i32(extra) + stack.minimum;
        if (count <= 0)
            continue;
        // Only the prisoner bit is taken from the template's flags; inverting turns its members
        // into prisoners and its prisoners into members.
        uint32_t flags = stack.flags & kPrisonerStack;
        if (invert_prisoners)
            flags ^= kPrisonerStack;
        (void)party.add_members(stack.troop, count, flags, 0, false);
    }
}

}  // namespace zyn::campaign
