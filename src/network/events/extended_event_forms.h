#pragma once
// The forms of server event 24 and the extended forms of server event 1.
//
// Event 24 is the protocol's extension point: its base form (flag 0, or no
// flag at all from a server of build 1078 or older) carries a mount's two
// movement controls; the extended form (flag 1) a 4-bit family and, for the
// campaign families 0 (parties) and 1 (map events and players' parties), a
// 4-bit subtype. Event 1 starts with the extended flag only when the
// compatibility switch is on; its extended families carry a script message
// (0), a player's skin (1) and a player's release from its agent (3).
//
// A builder fills ExtendedEventValues' fields of its form; the reader fills
// the same fields back. The party and map-event states travel as the
// campaign's own records (campaign_network_records.h), which need the
// campaign's Game to be read; without one, the reader cannot place the rest
// of the payload and refuses the event.

#include <array>
#include <cstdint>

#include "core/math/vec3.h"
#include "core/text/engine_string.h"
#include "network/events/event_catalogue.h"

namespace zyn::campaign {
class Game;
class Party;
class MapEvent;
struct CampaignRecordFormat;
}  // namespace zyn::campaign

namespace zyn::network {

constexpr int32_t kExtendedFamilyBits = 4;
constexpr int32_t kExtendedSubtypeBits = 4;
constexpr int32_t kMountControlFormVersion = 1079;  // servers before it send event 24 without the flag
constexpr int32_t kNetworkStackIndexBits = 9;
constexpr int32_t kNetworkTroopCountBits = 17;
constexpr int32_t kRagdollBoneBits = 6;
constexpr int32_t kSecondOptionCount = 5;

// The families of event 24 (those of event 1 are ScriptFamily below).
enum class CampaignFamily : uint8_t {
    party = 0,
    map_event = 1,
    ragdoll_impulse = 5,
    fov_lock = 6,
    fast_download_url = 7,
    mission_options_2 = 8,
};

enum class PartySubtype : uint8_t {
    state,
    removed,
    flags,
    faction,
    name,
    campaign_time,
    add_members,
    insert_stack,
    clear_stacks,
    stack_wounded,
    stack_size,
    sort_stacks,
    remove_stack,
    swap_stacks,
    attach,
    detach,
};

enum class MapEventSubtype : uint8_t { state, removed, party_map_event, player_party };

enum class PlayerFamily : uint8_t { script_message = 0, player_skin = 1, player_agent_detach = 3 };

// One event 24 or extended event 1, field by field. Which fields a form
// uses is said at each; the others keep their defaults.
struct ExtendedEventValues {
    bool extended = true;  // false: event 24's base form (mount controls)
    int32_t family = 0;
    int32_t subtype = 0;   // families 0 and 1 of event 24
    int32_t subject = -1;  // the party, map event, player or agent the form is about
    int32_t other = -1;    // troop, faction, host party, map event, party, stack index, skin or bone
    int32_t count = 0;     // troops of a stack, the second stack index
    int32_t wounded = 0;
    bool flag = false;                               // party_add_members' flag
    uint64_t word = 0;                               // party flags, the campaign clock
    core::EngineString text;                         // party name, fast-download address
    core::Vec3 vector;                               // ragdoll impulse; the base form's x and y
    std::array<bool, kSecondOptionCount> options{};  // mission_options_2
    // Where, in the payload, a read record or script message begins (bit
    // cursor); the reader leaves the stream there for the caller.
    int32_t body_cursor = -1;
};

// The values of a party form (family 0) and of a map event form (family 1).
[[nodiscard]] ExtendedEventValues party_event_values(PartySubtype subtype, int32_t party, int32_t other = -1,
                                                     int32_t count = 0);
[[nodiscard]] ExtendedEventValues map_event_values(MapEventSubtype subtype, int32_t subject, int32_t other = -1);

// The forms with fields of their own (every family and subtype of the
// table but the two state records and the script message). False (the
// event unchanged) for a form that is not sent or a payload that does not fit.
[[nodiscard]] bool build_campaign_family_event(const ExtendedEventValues& values, const EventContext& context,
                                               wire::NetworkEvent& event);
[[nodiscard]] bool build_player_family_event(const ExtendedEventValues& values, const EventContext& context,
                                             wire::NetworkEvent& event);
// The two state records, written by the campaign after the id.
[[nodiscard]] bool build_party_state_event(const campaign::Party& party, const campaign::CampaignRecordFormat& format,
                                           wire::NetworkEvent& event);
[[nodiscard]] bool build_map_event_state_event(int32_t event_slot, const campaign::MapEvent& map_event,
                                               wire::NetworkEvent& event);

// What the reader of an event made of its payload.
enum class ExtendedRead : uint8_t {
    read,        // the fields are in the values
    state,       // a party or map-event state record follows at body_cursor (party / map event in subject)
    script,      // a script message follows at body_cursor
    unknown,     // a family or subtype that is not sent: the rest of the payload stays unread
    unreadable,  // it ran short
};

// Event 24: the base form for a server below build 1079 (context.peer_version).
[[nodiscard]] ExtendedRead read_campaign_family_values(wire::BitStream& stream, const EventContext& context,
                                                       ExtendedEventValues& values);
// Event 1 after its extended flag (which the caller read as 1).
[[nodiscard]] ExtendedRead read_player_family_values(wire::BitStream& stream, const EventContext& context,
                                                     ExtendedEventValues& values);

// The campaign's record format of the context's widths.
[[nodiscard]] campaign::CampaignRecordFormat campaign_record_format(const EventContext& context, int32_t player_limit);

}  // namespace zyn::network
