/*
 * Sets the state a mission starts from and keeps a working copy of the player's items. The
 * template, the site and the parties of each side are stored first; the reset comes last because
 * it reads the stored template number. In single player, a template with the copying flag also
 * makes the reset fill the item copies from the player's troop. Item changes are then made in the
 * copies, and the troop gets them when they are copied out.
 */
#include "core/context/game_context.h"
#include "mission/mission.h"
#include "mission/mission_entity_owners.h"
#include "scene/sites/site.h"
#include "scene/sites/site_table.h"
#include "scene/terrain/terrain_generator.h"
#include "script/items/item_kind.h"
#include "script/records/mission_template.h"
#include "script/records/troop.h"
#include "sound/sound_system.h"

namespace zyn::mission {

namespace {

constexpr int32_t kMaxModifier = 42;  // modifiers above it are not applied to a copy

}  // namespace

// The ids already on the side go into the vector given to the collector, so a further party joins
// the list instead of replacing it. The copy back has no bound of its own and relies on the limit
// passed here. Entries past the count are stale.
void Mission::append_side_parties(int32_t side, int32_t party)
{
    std::array<int32_t, kMaxSideParties>& list = side_parties[static_cast<size_t>(side)];
    int32_t& count = side_party_counts[static_cast<size_t>(side)];
    std::vector<int32_t> ids(list.begin(), list.begin() + count);
    collect_party_ids(campaign, party, ids, kMaxSideParties);
    count = static_cast<int32_t>(ids.size());
    std::copy(ids.begin(), ids.end(), list.begin());
}

// A negative party adds nothing to its side. The main party's side is the opposite of other_side:
// 0 puts it on side 1, and any other value on side 0.
void Mission::prepare(int32_t template_no_, int32_t site_no, int32_t player_entry_point, int32_t advantage,
                      const std::array<int32_t, kSideCount>& parties, int32_t mode_of_sides, int32_t other_side_index)
{
    template_no = template_no_;
    site = site_no;
    player_entry = player_entry_point;
    battle_advantage = advantage;
    side_mode = mode_of_sides;
    other_side = other_side_index;
    side_party_counts = {};
    for (int32_t side = 0; side < kSideCount; ++side) {
        if (parties[static_cast<size_t>(side)] >= 0)
            append_side_parties(side, parties[static_cast<size_t>(side)]);
    }
    // The player's own party joins the player's side, whoever else is there.
    append_side_parties(1 - (other_side != 0 ? 1 : 0), campaign.main_party);
    reset();
}

// Leaves the template, site and side parties as they are, so the same mission can be started over
// without another prepare.
void Mission::reset()
{
    // The objects of the last mission go.
    mission_object_pool.clear();
    entity_fade_pool.clear();
    mission_entity_owners().clear();
    // A template number the module does not have leaves no flags.
    template_flags = template_no >= 0 && template_no < script::mission_template_count() ? get_template().flags : 0u;
    // The conversation, start and request flags.
    in_conversation = false;
    starting = true;
    campaign.mission_request_pending = false;
    talk_target_agent = -1;
    conversation_end_agent = -1;
    ai_casualty_switch = true;
    player_agent = -1;
    player_horse = -1;
    player_spawned = false;
    // Team relations and teams start over.
    for (int32_t i = 0; i < kRelationTeamCount; ++i)
        team_relations[static_cast<size_t>(i)].reset(i);
    for (int32_t i = 0; i < team_count(); ++i)
        teams[static_cast<size_t>(i)].reset(i);
    // The camera, the terrain layers, the sounds and the arrival notices.
    camera_frame.set_identity();
    scene::terrain_generator().free_layers();
    scene::terrain_generator().reset_flora_lists();
    sound::stop_all_sounds(false);
    announce_friendly_arrivals = false;
    announce_enemy_arrivals = false;
    terrain_name.clear();
    direction_key = 0;
    if (core::game_context().is_single_player() && (template_flags & kTemplateCopiesPlayerItems) != 0)
        copy_player_items_in();
}

void Mission::copy_player_items_in()
{
    const script::Troop* player = script::find_troop(campaign.player_troop);
    if (!player)
        return;
    std::copy(player->inventory.begin(), player->inventory.end(), player_inventory.begin());
    std::copy(player->equipment.begin(), player->equipment.end(), player_equipment.begin());
}

// Does not test the template flag, so it must follow a copy_player_items_in; otherwise the troop's
// items are overwritten with whatever the copies hold.
void Mission::copy_player_items_out()
{
    script::Troop* player = script::find_troop(campaign.player_troop);
    if (!player)
        return;
    std::copy(player_inventory.begin(), player_inventory.end(), player->inventory.begin());
    std::copy(player_equipment.begin(), player_equipment.end(), player->equipment.begin());
}

void Mission::update_player_item(const script::ItemSlot& old_slot, const script::ItemSlot& new_slot)
{
    if ((template_flags & kTemplateCopiesPlayerItems) == 0)
        return;
    const script::ItemKind* old_kind = old_slot.find_kind();
    const bool ammunition = old_kind && old_kind->is_missile_item();
    // Used amounts tell apart stacks that are otherwise equal: of two quivers with 3 and 10 used,
    // an old slot with 10 picks the second. The old slot must therefore hold the state before the
    // change.
    auto matches = [&](const script::ItemSlot& slot) {
        return slot.kind == old_slot.kind && slot.get_modifier() == old_slot.get_modifier() &&
               (!ammunition || slot.get_used_amount() == old_slot.get_used_amount());
    };
    // The equipment is searched before the inventory; only the first match changes.
    script::ItemSlot* match = nullptr;
    for (script::ItemSlot& slot : player_equipment) {
        if (matches(slot)) {
            match = &slot;
            break;
        }
    }
    for (size_t i = 0; !match && i < player_inventory.size(); ++i) {
        if (matches(player_inventory[i]))
            match = &player_inventory[i];
    }
    if (!match)
        return;
    match->kind = new_slot.kind;
    // A new modifier of 43 leaves the slot its old modifier, though the kind is still replaced; 42
    // is applied.
    if (new_slot.get_modifier() <= kMaxModifier)
        match->set_modifier(new_slot.get_modifier());
    if (ammunition)
        match->set_amount_byte(new_slot.get_used_amount());
}

// There is no null test here, so the stored site number must be one the table has.
scene::Site& Mission::get_site() const { return *scene::find_site(site); }

}  // namespace zyn::mission
