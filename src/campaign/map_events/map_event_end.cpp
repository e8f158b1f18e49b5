// The end of a map event. A battle gives both sides back to their AI (the
// side of party_a decides again after 0.4 campaign hours, party_b's after
// 0.1), sends home the parties that joined for the battle, leaves a battle
// track when troops fell, and removes the parties that rode with a side and
// have no troops left (a settlement stays). Every event then leaves the map
// and frees its slot.

#include <array>
#include <vector>

#include "campaign/game.h"
#include "campaign/map_events/map_event.h"
#include "campaign/parties/party_behaviour_codes.h"
#include "campaign/parties/party_network_events.h"
#include "campaign/world_map/world_map.h"
#include "core/context/game_context.h"
#include "core/math/vec3.h"
#include "scene/entities/entity.h"
#include "scene/scene.h"

namespace zyn::campaign {

namespace {

constexpr float kFirstSideDecisionHours = 0.4f;  // party_a's next AI decision
constexpr float kSecondSideDecisionHours = 0.1f;

struct PartyTree {
    std::array<int32_t, kMaxPartyTree> ids{};
    int32_t count = 0;
};

PartyTree collect_tree(const Game& campaign, int32_t party)
{
    PartyTree tree;
    campaign.collect_party_tree(party, tree.ids.data(), tree.count);
    return tree;
}

// The side's head back to its AI and its helpers sent home; the troops it
// kept (prisoners not counted), 0 for a side that no longer exists.
int32_t release_side(Game& campaign, int32_t head, const PartyTree& tree, float decision_hours)
{
    if (!campaign.party_exists(head))
        return 0;
    Party& party = *campaign.get_party(head);
    party.ai_decision_interval = decision_hours;
    party.current_behaviour = kBehaviourHold;
    party.ai_decision_timer.reset();
    party.map_event = -1;
    const int32_t troops = party.count_troops(kCountNoPrisoners);
    if (core::game_context().is_campaign_server() && party.tells_clients())
        party_network_events().party_updated(head);
    for (int32_t i = 0; i < tree.count; ++i) {
        const int32_t id = tree.ids[static_cast<size_t>(i)];
        Party* helper = campaign.get_party(id);
        if (!campaign.party_exists(id) || !helper->joined_for_battle)
            continue;
        helper->current_behaviour = kBehaviourHold;
        campaign.detach_party(id);
    }
    return troops;
}

// The parties still riding with the side that have no troops at all, a
// settlement excepted, are gone with the battle.
void remove_beaten_riders(Game& campaign, int32_t head)
{
    if (!campaign.party_exists(head))
        return;
    // Removal takes each rider off the head's list: walk a copy.
    const std::vector<int32_t> riders = campaign.get_party(head)->attached_parties;
    for (const int32_t id : riders) {
        if (!campaign.party_exists(id))
            continue;
        const Party& rider = *campaign.get_party(id);
        if (!rider.is_static() && rider.count_all_troops() == 0)
            campaign.remove_party(id);
    }
}

void remove_entity_from_map(scene::Entity*& entity)
{
    if (!entity)
        return;
    scene::Scene* map = map_scene();
    if (map && map->find_entity(entity->id) == entity)
        map->remove_entity(entity->id);
    entity = nullptr;
}

}  // namespace

void MapEvent::end()
{
    // Only an event of the running Game's pool ends: its slot is freed there.
    Game* campaign = game();
    if (!campaign || !campaign->map_events.is_live(index) || &campaign->map_events.get(index) != this)
        return;
    const int32_t slot = index;
    if (kind == kMapEventBattle) {
        const PartyTree first_side = collect_tree(*campaign, party_a);
        const PartyTree second_side = collect_tree(*campaign, party_b);
        const int32_t troops = release_side(*campaign, party_a, first_side, kFirstSideDecisionHours) +
                               release_side(*campaign, party_b, second_side, kSecondSideDecisionHours);
        if (troops < track_size)
            add_battle_track(*campaign, core::Vec3(position.x, position.y, height), track_size);
        remove_beaten_riders(*campaign, party_b);
        remove_beaten_riders(*campaign, party_a);
    }
    remove_entity_from_map(entity);
    if (Party* main = campaign->get_main_party(); main && main->map_event == slot)
        main->map_event = -1;
    (void)campaign->map_events.free(slot);
    if (core::game_context().is_campaign_server())
        party_network_events().map_event_removed(slot);
}

}  // namespace zyn::campaign
