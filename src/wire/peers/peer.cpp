/*
 * Takes one slot of the peer table through its life and works out how fast it may be sent to.
 * connect_pending wipes the slot and stamps its clocks; connect_player then adds the player
 * without wiping, so it must come second. reset frees the slot but carries its packet record pool
 * over. update_send_interval turns the bandwidth limit and the average packet size into an
 * interval and a byte budget.
 */
#include "wire/peers/peer.h"

#include <algorithm>
#include <utility>

#include "wire/packets/network_clock.h"
#include "wire/network_limits.h"

namespace zyn::wire {

namespace {

constexpr float kMinSendInterval = 1.0f / 30.0f;
constexpr float kMaxSendInterval = 0.1f;
constexpr int32_t kMinPacketBudget = 300;
constexpr int32_t kMaxPacketBudget = 1350;

}  // namespace

// Bytes outside A-Z are left alone, so the length is unchanged and other letters still compare by
// case.
core::EngineString lower_ascii_name(const core::EngineString& name)
{
    core::EngineString lower(name);
    char* text = lower.data();
    for (int32_t i = 0; i < lower.get_length(); ++i)
        if (text[i] >= 'A' && text[i] <= 'Z')
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
    return lower;
}

Peer::Peer() : name("UNASSIGNED"), lower_name("unassigned")
{
    selected_items.fill(-1);
    selected_item_flags.fill(0);
    update_send_interval();
}

// A fresh slot, except that the pooled packet records stay with the slot.
void Peer::reset()
{
    // Taken out first, since the assignment below would replace the pool with that of a new Peer.
    PacketRecordPool records = std::move(packet_records);
    *this = Peer();
    packet_records = std::move(records);
    packet_records.return_all();
    reuse_after = network_seconds();
}

void Peer::reset_player_data()
{
    agent = -1;
    agent_link = -1;
    troop = -1;
    team = 2;
    view_position = core::Position{};
    std::fill(std::begin(view_values), std::end(view_values), 0.0f);
    clear_item_choice();
    slots.clear();
    agent_cursor = 0;
    player_cursor = 0;
    party_cursor = 0;
    choice_set = false;
    in_menu = false;
    distance_factor_valid = false;
}

void Peer::connect_pending(int32_t connection_key, const platform::NetAddress& from)
{
    // Must come first: it would clear the times, key and address set below.
    reset();
    const double now = network_seconds();
    last_receive_time = now;
    last_send_time = now;
    connecting_since = now;
    state = PeerState::connecting;
    closing = false;
    key = connection_key;
    address = from;
}

void Peer::connect_player(const PlayerJoin& join)
{
    state = PeerState::connected;
    connect_time = network_seconds();
    closing = false;
    join_type = join.join_type;
    unique_id = join.unique_id;
    name = join.name;
    lower_name = lower_ascii_name(join.name);
    skin = join.skin;
    banner = join.banner;
    face_keys = join.face_keys;
    blood_stain_level = join.blood_stain_level;
    particle_effects = join.particle_effects;
    agent_cursor = 0;
    player_cursor = 0;
    party_cursor = 0;
}

// The interval leaves room for a packet of the average size plus 300 bytes
// of state within the bandwidth limit, between 30 and 10 packets a second;
// the state budget then fills that interval, and the interval stretches
// when even the smallest budget would pass the limit.
void Peer::update_send_interval()
{
    const float average = static_cast<float>(packet_size_average);
    const float limit = static_cast<float>(std::max(bandwidth_limit, 1));
    // The average is in bits, so average / 8 is bytes; the second term, twice that, wins once the
    // average passes 2400 bits.
    const float needed = std::max(average / 8.0f + 300.0f, average / 4.0f);
    send_interval = std::clamp(needed / limit, kMinSendInterval, kMaxSendInterval);
    const int32_t budget = std::max(static_cast<int32_t>(1.2f * average / 8.0f),
                                    static_cast<int32_t>(limit * send_interval));
    packet_budget = std::clamp(budget, kMinPacketBudget, kMaxPacketBudget);
    // With an average of 200 bits and a limit of 2000 bytes per second, 325 / 2000 is clamped to
    // 0.1 s and the budget is raised from 200 to 300 bytes. That would be 3000 bytes per second,
    // so the interval grows to 0.15 s, past kMaxSendInterval.
    if (static_cast<float>(packet_budget) / send_interval > limit)
        send_interval = static_cast<float>(packet_budget) / limit;
}

int32_t Peer::item_choice(int32_t slot) const
{
    if (slot < 0 || slot >= kItemChoiceSlots || selected_item_flags[slot] == 0)
        return -1;
    return selected_items[slot];
}

bool Peer::set_item_choice(int32_t slot, int32_t item)
{
    if (slot < 0 || slot >= kItemChoiceSlots)
        return false;
    selected_items[slot] = item;
    // A negative item clears the choice, and item_choice then answers -1.
    selected_item_flags[slot] = item >= 0 ? 1 : 0;
    return true;
}

void Peer::clear_item_choice()
{
    selected_items.fill(-1);
    selected_item_flags.fill(0);
}

}  // namespace zyn::wire
