#pragma once
// An agent's sound on a multiplayer server: played here, and sent to the
// clients near enough to hear it. Engine sounds carry their own relay
// distance (SoundSystem::engine_sound_relay_distances), other sounds 30 m,
// and a sound flagged kSoundRelayToAll reaches every client. Distances are
// compared squared.

#include <cstdint>

#include "core/context/network_mode.h"
#include "core/math/vec3.h"

namespace zyn::core {
template <class Interface>
class Seam;
}  // namespace zyn::core

namespace zyn::sound {

class SoundSystem;
struct SoundPlayRequest;

constexpr float kDefaultSoundRelayDistance = 30.0f;  // metres

struct SoundRelayRange {
    bool every_client = false;
    float distance = kDefaultSoundRelayDistance;  // metres
};

// engine_sound: the engine sound index (0-129) the sound was looked up by, or -1.
SoundRelayRange get_sound_relay_range(const SoundSystem& system, int32_t sound_id, int32_t engine_sound);
bool is_in_relay_range(const SoundRelayRange& range, const core::Vec3& source, const core::Vec3& client);

// The server's clients, as far as the relay needs them: the network
// implements it and the program's wiring installs it. The default has no
// clients.
class SoundRelayClients {
public:
    virtual ~SoundRelayClients() = default;
    [[nodiscard]] virtual int32_t get_client_count() const { return 0; }
    // The client's agent's position; only asked for clients below the count.
    [[nodiscard]] virtual core::Vec3 get_client_position(int32_t client) const { return core::Vec3(); }
    virtual void send_sound(int32_t client, int32_t sound_id, const core::Vec3& position) {}
};


core::Seam<SoundRelayClients>& sound_relay_clients_seam();
SoundRelayClients& sound_relay_clients();
void set_sound_relay_clients(SoundRelayClients* clients);  // null restores the default

struct AgentSound {
    int32_t sound_id = -1;
    int32_t engine_sound = -1;        // 0-129 when it is one of the engine's sounds
    bool flat_for_own_agent = false;  // the caller asks for flat sound on the local player's agent
    bool is_own_agent = false;        // the agent is the local player's
};

// Plays the sound locally (flat when asked and the agent is the player's own)
// and, in the server network modes (2, 3, 5), sends it to the relay's
// clients in range.
void play_agent_sound(SoundSystem& system, const AgentSound& sound, SoundPlayRequest& request, int32_t tag,
                      core::NetworkMode network_mode);

}  // namespace zyn::sound
