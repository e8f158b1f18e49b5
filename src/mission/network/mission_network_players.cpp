// Network players entering the mission: each connected player who asked
// for an agent gets one at its template group's entry point, armed with the
// items it chose. The group and the items are the player's own choice, so
// they are held to what exists: a group past the template's groups enters
// at the last group, one below at the first, and an item kind outside the
// module's table or one the troop cannot use is left out (the troop's own
// item takes its slot).

#include <algorithm>

#include "core/context/game_context.h"
#include "core/random/crt_random.h"
#include "mission/mission.h"
#include "mission/network/mission_network.h"
#include "mission/network/network_players.h"
#include "script/items/item_kind.h"
#include "script/records/mission_template.h"
#include "script/records/troop.h"

namespace zyn::mission {

namespace {

constexpr int32_t kSpectatorTeam = 2;
constexpr int32_t kUnassignedTeam = 3;
constexpr uint32_t kMissionNetworkPlayersNetworkOverrideMask = 0x1FF;
constexpr int32_t kArmedSlots = 8;  // weapons and armour: 0..7

bool is_usable_choice(const script::Troop& troop, int32_t kind, int32_t slot)
{
    return kind >= 0 && kind < script::item_kind_count() && troop.can_equip(script::ItemSlot(kind, 0), slot);
}

}  // namespace

void Mission::spawn_joining_players()
{
    if (!core::game_context().is_server() || template_no < 0 || template_no >= script::mission_template_count())
        return;
    const script::MissionTemplate& mission_template = get_template();
    if (mission_template.group_count() == 0)
        return;
    NetworkHandOverLock hold;
    const NetworkPlayers players = network_players();
    for (int32_t player = 0; player < players.player_slot_count(); ++player) {
        JoiningPlayer joining;
        if (!players.joining_player(player, joining) || joining.team == kSpectatorTeam ||
            joining.team == kUnassignedTeam)
            continue;
        const script::Troop* troop = script::find_troop(joining.troop);
        if (troop == nullptr)
            continue;
        const int32_t group = std::clamp(joining.group, 0, mission_template.group_count() - 1);
        const int32_t entry = std::clamp(mission_template.groups[static_cast<size_t>(group)].entry_point, 0,
                                         kEntryPointCount - 1);
        SpawnRequest request;
        request.frame = entry_points[static_cast<size_t>(entry)].cursor;
        request.entry = entry;
        request.troop = joining.troop;
        request.team = joining.team;
        request.command_group = player;
        request.party_member = core::crt_rand();
        const script::Troop* skin_troop = script::find_troop(joining.troop + 1);
        request.skin = skin_troop != nullptr ? skin_troop->get_skin() : troop->get_skin();
        request.override_mask = kMissionNetworkPlayersNetworkOverrideMask;
        request.override_count = kJoiningItemSlots;
        for (int32_t slot = 0; slot < kJoiningItemSlots; ++slot) {
            const int32_t kind = joining.items[static_cast<size_t>(slot)];
            request.overrides[static_cast<size_t>(slot)] = is_usable_choice(*troop, kind, slot) ? kind : -1;
        }
        request.network_player = player;
        const int32_t agent = spawn_agent_with_horse(request);
        if (agent >= 0) {
            advance_entry_point(entry);
            Agent& spawned = get_agent(agent);
            if (joining.item_values[kJoiningHorseSlot] > 0 && is_live_agent(spawned.mount))
                get_agent(spawned.mount).spawn_rider = -1;
            for (int32_t slot = 0; slot < kArmedSlots; ++slot)
                if (!spawned.items[static_cast<size_t>(slot)].is_empty())
                    spawned.item_from_troop[static_cast<size_t>(slot)] =
                        joining.item_values[static_cast<size_t>(slot)] < 1 ? 1 : 0;
        }
        players.joining_player_spawned(player, agent);
    }
}

}  // namespace zyn::mission
