#pragma once
// The inside of NetworkSession that its source files share: what the
// session keeps per peer slot beside the Peer record, the readers of each
// side's packets, and the constants of the runtime.

#include <optional>
#include <vector>

#include "network/replication/view_marks.h"
#include "network/session/network_session.h"
#include "wire/events/event_reading.h"

namespace zyn::network {

constexpr size_t kNetworkThreadStackBytes = 479232;
constexpr uint32_t kNetworkThreadSleepMs = 1;
constexpr uint32_t kGoodbyeTickMs = 40;
constexpr double kConnectingSendInterval = 0.1;
constexpr double kBandwidthInterval = 1.0;
constexpr int32_t kConnectingStage = 7;
constexpr int32_t kStatusConnectionLost = 9;
constexpr int32_t kStatusUnableToConnect = 8;
constexpr int32_t kStatusKicked = 12;
constexpr int32_t kStatusUnableToBind = 15;
constexpr int32_t kSecondOptionSetVersion = 1113;
constexpr int32_t kFovLockVersion = 1079;
constexpr double kPlayerSlotReuseSeconds = 180.0;
constexpr uint64_t kClockTicksPerSecond = 100000;

// Server event 3 of a player: its slot, name, skin, banner, face keys, team and troop.
[[nodiscard]] EventValues player_joined_values(int32_t slot, const wire::Peer& peer);

struct NetworkSession::SlotRuntime {
    std::array<ViewColumns, kReplicationRowCount> views;
    PendingAcknowledgements acknowledgements;  // marked in the views before the next packet's choice
    ControlState control;                      // the control state of the newest packet read
    bool control_read = false;                 // a newer packet of this receive pass carried one
    uint32_t event_flags = 0;                  // the commands of event 1, ORed over the receive pass
    std::optional<JoinRequest> pending_join;   // waits until the slot proved its address
    uint64_t allocation_serial = 0;            // the slot's sender this belongs to (Peer::allocation_serial)
    double info_request_sent = -1.0;           // a searching client's information request went out (network seconds)
};

// The server's reading of one client packet of a slot.
struct NetworkSession::ServerReader final : wire::PacketContentReader {
    ServerReader(NetworkSession& session, int32_t slot) : session(session), slot(slot) {}
    bool read_event(const wire::ReceivedEvent& event, wire::BitStream& stream, wire::ReadPass pass) override;
    void read_state(int32_t from_slot, wire::BitStream& stream, wire::ReadPass pass, bool newer) override;
    void packet_acknowledged(int32_t from_slot, wire::PacketRecord& record) override;

    NetworkSession& session;
    int32_t slot;
};

// The client's reading of one server packet.
struct NetworkSession::ClientReader final : wire::PacketContentReader {
    explicit ClientReader(NetworkSession& session) : session(session) {}
    bool read_event(const wire::ReceivedEvent& event, wire::BitStream& stream, wire::ReadPass pass) override;
    void read_state(int32_t from_slot, wire::BitStream& stream, wire::ReadPass pass, bool newer) override;

    NetworkSession& session;
    uint32_t packet_number = 0;

private:
    // server_event_handling.cpp: each server event the session reads itself,
    // read whole and applied only when apply is set. False when the event
    // could not be read (the packet's later events are then dropped).
    bool read_mission_info_event(wire::BitStream& stream, const EventContext& context, bool apply);
    bool read_mission_options_event(const wire::ReceivedEvent& event, wire::BitStream& stream,
                                    const EventContext& context, bool apply);
    bool read_team_info_event(const wire::ReceivedEvent& event, wire::BitStream& stream, const EventContext& context,
                              bool apply);
    bool read_player_joined_event(const wire::ReceivedEvent& event, wire::BitStream& stream,
                                  const EventContext& context, bool apply);
    bool read_player_stats_event(const wire::ReceivedEvent& event, wire::BitStream& stream, const EventContext& context,
                                 bool apply);
    bool read_player_team_or_troop_event(const wire::ReceivedEvent& event, wire::BitStream& stream,
                                         const EventContext& context, bool apply);
    bool read_player_left_event(const wire::ReceivedEvent& event, wire::BitStream& stream, const EventContext& context,
                                bool apply);
    bool read_player_value_event(const wire::ReceivedEvent& event, wire::BitStream& stream, const EventContext& context,
                                 bool apply);
    bool read_player_agent_event(const wire::ReceivedEvent& event, wire::BitStream& stream, const EventContext& context,
                                 bool apply);
    bool read_header_index_event(wire::BitStream& stream, bool apply);
    bool read_leave_or_kick_event(const wire::ReceivedEvent& event, bool apply);
    bool read_join_reply_event(wire::BitStream& stream, const EventContext& context, bool apply);
    // extended_event_handling.cpp: event 24's forms, event 1's extended
    // forms, chat lines and scene chunks.
    bool read_campaign_family_event(wire::BitStream& stream, const EventContext& context, bool apply);
    bool read_player_family_event(wire::BitStream& stream, const EventContext& context, bool apply);
    bool read_chat_event(const wire::ReceivedEvent& event, wire::BitStream& stream, const EventContext& context,
                         bool apply);
    bool read_scene_chunk(wire::BitStream& stream, bool apply);
    bool read_server_info_event(const wire::ReceivedEvent& event, wire::BitStream& stream, const EventContext& context,
                                bool apply_pass);
    // The events the mission side reads and applies (the catalogue's, or the
    // module's own payloads).
    bool read_mission_side_event(const wire::ReceivedEvent& event, wire::BitStream& stream, const EventContext& context,
                                 bool apply);
    // A player's slot of the peer table, null for a slot outside it.
    [[nodiscard]] wire::Peer* player_slot(int32_t player) const;
    // Makes the slot a joined player's; the local player keeps its shot draws.
    void connect_joined_player(wire::Peer& peer, int32_t player, const core::EngineString& name) const;
};

}  // namespace zyn::network
