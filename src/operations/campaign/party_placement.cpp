// A party's faction, its troop counts and room left, and where it stands on
// the world map: its frame in a position register and back, a place near
// another party, and random map points near a register's origin (in the
// same region, or on land or water). Party operands pass the party check,
// troops the troop check, factions the faction check and registers the
// register check. A point off the world map is refused with a script error
// and the party stays where it was.

#include <algorithm>
#include <cmath>

#include "campaign/game.h"
#include "campaign/parties/party.h"
#include "campaign/parties/party_network_events.h"
#include "campaign/world_map/world_map.h"
#include "core/math/position.h"
#include "operations/campaign/campaign_operands.h"
#include "operations/operand_values.h"
#include "operations/operation_families.h"
#include "script/interpreter/script_errors.h"

namespace zyn::operations {

namespace {

constexpr int32_t kNoFace = -1;
// A heading shorter than this has no direction to keep.
constexpr float kMinHeadingLength = 1e-6f;

// Whether the world map has a face under (x, y); reports the party's failed placement otherwise.
bool can_place_party_at(const campaign::Party& party, float x, float y)
{
    if (campaign::find_map_face_id(x, y, party.current_face) != kNoFace)
        return true;
    script::report_script_error("Unable to position party %s at (%2.2f, %2.2f).", party.get_name().c_str(),
                                static_cast<double>(x), static_cast<double>(y));
    return false;
}

void set_faction(script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    if (!party || !script::check_faction_id(call.ints[1]))
        return;
    party->faction = call.ints[1];
    party->label_dirty = true;
    if (party->tells_clients())
        campaign::party_network_events().party_faction_changed(party->id);
}

void place_near_party(script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    const campaign::Party* near = party ? checked_party(call.ints[1]) : nullptr;
    if (!near)
        return;
    const core::Vec2 centre{near->position.x, near->position.y};
    if (!can_place_party_at(*party, centre.x, centre.y))
        return;
    campaign::game()->place_party_near(static_cast<float>(call.values[2]), centre, party->id);
}

// The frame stands at the party with its forward axis along the heading.
void store_frame(script::OperationCall& call)
{
    core::Position* frame = get_position_register(call, 0);
    const campaign::Party* party = frame ? checked_party(call.ints[1]) : nullptr;
    if (!party)
        return;
    frame->set_identity();
    frame->f = core::Vec4{party->direction.x, party->direction.y, 0.0f, 0.0f};
    frame->orthonormalize();
    frame->origin = core::Vec4{party->position.x, party->position.y, party->position.z, 0.0f};
}

void set_frame(script::OperationCall& call)
{
    campaign::Party* party = checked_party(call.ints[0]);
    const core::Position* frame = party ? get_position_register(call, 1) : nullptr;
    if (!frame || !can_place_party_at(*party, frame->origin.x, frame->origin.y))
        return;
    party->position = frame->origin.to_vec3();
    const float length = std::hypot(frame->f.x, frame->f.y);
    if (length > kMinHeadingLength)
        party->direction = core::Vec2{frame->f.x / length, frame->f.y / length};
    party->place_on_map();
}

void store_random_point_near(script::OperationCall& call)
{
    core::Position* target = nullptr;
    const core::Position* centre = nullptr;
    if (!get_position_registers(call, 0, target, centre) || call.values[2] < 0)
        return;
    const core::Vec2 point = campaign::random_point_near(static_cast<float>(call.values[2]),
                                                         core::Vec2{centre->origin.x, centre->origin.y});
    target->origin.x = point.x;
    target->origin.y = point.y;
}

// The condition tells whether a point of that ground was found; the register
// holds the last point tried either way.
void store_random_point_on(script::OperationCall& call, bool water)
{
    core::Position* target = nullptr;
    const core::Position* centre = nullptr;
    if (!get_position_registers(call, 0, target, centre) || call.values[2] < 0)
        return;
    core::Vec2 point;
    call.condition = campaign::random_point_with_terrain(static_cast<float>(call.values[2]),
                                                         core::Vec2{centre->origin.x, centre->origin.y}, water, point);
    target->origin.x = point.x;
    target->origin.y = point.y;
}

void store_random_land_point(script::OperationCall& call) { store_random_point_on(call, false); }
void store_random_water_point(script::OperationCall& call) { store_random_point_on(call, true); }

// Operand 1 the party, 2 the troop, both checked.
const campaign::Party* counted_party(const script::OperationCall& call)
{
    const campaign::Party* party = checked_party(call.ints[1]);
    return party && script::check_troop_id(call.ints[2]) ? party : nullptr;
}

void store_troop_count(script::OperationCall& call)
{
    if (!counted_party(call))
        return;
    const campaign::Game& game = *campaign::game();
    call.store_int(game.count_troop_in_party(call.ints[1], call.ints[2], false) +
                   game.count_troop_in_party(call.ints[1], call.ints[2], true));
}

void store_member_troop_count(script::OperationCall& call)
{
    if (counted_party(call))
        call.store_int(campaign::game()->count_troop_in_party(call.ints[1], call.ints[2], false));
}

void store_prisoner_troop_count(script::OperationCall& call)
{
    if (counted_party(call))
        call.store_int(campaign::game()->count_troop_in_party(call.ints[1], call.ints[2], true));
}

// A party above its limit has no room: 0, never less.
void store_member_room(script::OperationCall& call)
{
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(std::max(0, party->get_companion_limit() - party->count_member_troops()));
}

// Below 0 when the party holds more prisoners than it may.
void store_prisoner_room(script::OperationCall& call)
{
    if (const campaign::Party* party = checked_party(call.ints[1]))
        call.store_int(party->get_prisoner_limit() - party->count_prisoner_troops());
}

constexpr OperationEntry kPartyPlacementTable[] = {
    {script::kOpSetPartyFaction, set_faction},
    {script::kOpPlacePartyNearParty, place_near_party},
    {script::kOpStorePartyFrame, store_frame},
    {script::kOpSetPartyFrame, set_frame},
    {script::kOpStoreRandomMapPointNear, store_random_point_near},
    {script::kOpStoreRandomLandPointNear, store_random_land_point},
    {script::kOpStoreRandomWaterPointNear, store_random_water_point},
    {script::kOpStorePartyTroopCount, store_troop_count},
    {script::kOpStorePartyMemberTroopCount, store_member_troop_count},
    {script::kOpStorePartyPrisonerTroopCount, store_prisoner_troop_count},
    {script::kOpStorePartyMemberRoom, store_member_room},
    {script::kOpStorePartyPrisonerRoom, store_prisoner_room},
};
static_assert(entries_match(kPartyPlacementTable, kPartyPlacementOpcodes));

}  // namespace

std::span<const OperationEntry> party_placement_operations() { return kPartyPlacementTable; }

}  // namespace zyn::operations
